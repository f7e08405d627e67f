// The parameter manager's own parameters: the generated XY axes, meta targets and matrix slots, the
// two modulation-source usage meters and the 40 fixed settings of the instance, with their value
// cells, value texts, data and what a change of one of them does.
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ModulationRecord.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kText = 0x604;
constexpr uint32_t kLevelsKind = 0x104;

// Twenty-four texts, one for each value 0 to 23 of "SBase", so its default of 4 shows as "1/4".
const char* const kSwingBaseTexts[] = {"1/64",      "1/32",     "1/16",     "1/8",      "1/4",      "1/2",
                                       "1/1",       "1/32 dot", "1/16 dot", "1/8 dot",  "1/4 dot",  "1/2 dot",
                                       "1/16 trip", "1/8 trip", "1/4 trip", "1/2 trip", "1/1 trip", "2/1",
                                       "3/1",       "4/1",      "5/1",      "6/1",      "7/1",      "8/1"};
const char* const kPatchFormatTexts[] = {"native", "pxt", "pxt extended"};
const char* const kCompressionTexts[] = {"all modules", "active only"};
// Eight texts for the nine values of "ChLay": value 8 has none.
const char* const kChannelLayoutTexts[] = {"auto/surround", "multichannel", "stereo 1+2", "stereo 3+4",
                                           "stereo 5+6",    "stereo 7+8",   "mono",       "stereo-surround"};
const char* const kSurroundTexts[] = {"all channels", "no lfe", "dry c + lfe"};
const char* const kMidiLearnTexts[] = {"none",    "normal",   "integer",  "fine",
                                       "octaves", "semitone", "selected", "fineSelected"};
const char* const kMidiTypeTexts[] = {"Encoder127", "Encoder64", "Continuous7bit", "Continuous14bit"};

// The count comes from the array's own length, so the number returned always matches the list
// written to out; a null out just returns the count.
template <std::size_t N>
int32_t listOf(const char* const (&texts)[N], const char* const** out) {
    if (out) *out = texts;
    return static_cast<int32_t>(N);
}

// Builds the record from the six basic fields and then applies the flag bits through withFlags.
ParameterInfo record(const char* shortName, const char* longName, uint32_t kind, float minimum, float maximum,
                     float defaultValue, uint32_t flags) {
    return ParameterInfo(shortName, longName, kind, minimum, maximum, defaultValue).withFlags(flags);
}

// The code of one channel level for "Levels": 0 below 0 (and for NaN), 15 above 1, 1 below
// 0.001, else int(L x 13) + 2.
unsigned char levelCode(float level) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(level >= 0.0f)) return 0;
    if (level > 1.0f) return 15;
    if (level < 0.001f) return 1;
    // Examples: 0.5 gives int(6.5) + 2 = 8, 1.0 gives 13 + 2 = 15 and 0.0005 gives 1, so every
    // code fits in four bits.
    return static_cast<unsigned char>(static_cast<int32_t>(level * 13.0f) + 2);
}

} // namespace

// Each case constant is also the record's offset from fixedBase, because buildOwnParameters calls
// this for 0 up to kNumFixedParameters - 1 in order; an unknown number gives a default-constructed
// record.
ParameterInfo PX_ParaMan::makeFixedInfo(int32_t which) const {
    switch (which) {
    case kSBase:
        return record("SBase", "SwingBase", k_integer, 0, 23, 4, 0);
    case kSwing:
        return record("Swing", "Swing", k_float, 0, 100, 0, 0xB);
    case kSLite:
        return record("SLite", "Swing Light", k_meter, 0, 1, 0, 0);
    case kSTrig:
        return record("STrig", "SwingTrigger", k_integer, 0, 1, 1, 0);
    case kSelMod:
        return record("SelMod", "SelectModule", k_integer, 0, 1000, 0, 0x100);
    case kPForm:
        return record("PForm", "PatchFormat", k_integer, 0, 2, 1, 0x20000100);
    case kPComp:
        return record("PComp", "PatchCompression", k_integer, 0, 1, 0, 0x20000100);
    case kPName:
        return record("PName", "PatchNamed", k_integer, 0, 1, 1, 0x100);
    case kPFold:
        return record("PFold", "PatchFolder", kText, 0, 256, 0, 0x8000000);
    case kPFile:
        return record("PFile", "PatchFileName", kText, 0, 64, 0, 0x8000080);
    case kGFile:
        return record("GFile", "GUI FileName", kText, 0, 64, 0, 0x28008000);
    case kGScale:
        return record("GScale", "GUI Scale", k_integer, -3, 10, 0, 0x20008000);
    case kMetaA:
        return record("MetaA", "MetaA", kText, 0, 128, 0, 0x100);
    case kMetaD:
        return record("MetaD", "MetaD", kText, 0, 512, 0, 0x100);
    case kMetaH:
        return record("MetaH", "MetaH", kText, 0, 512, 0, 0x100);
    case kChLay:
        return record("ChLay", "Channel Layout", k_integer, 0, 8, 0, 0x8000);
    case kSurrO:
        return record("SurrO", "Surround Options", k_integer, 0, 2, 1, 0x8000);
    case kLevels:
        return record("Levels", "Levels", kLevelsKind, 0, 16, 1, 0x400);
    case kMidiLed:
        return record("MidiLed", "Midi Activity", k_meter, 0, 1, 0, 0);
    case kChanMet:
        return record("ChanMet", "ChanMet", k_meter, 0, 9, 0, 0);
    case kRev:
        // Minimum, maximum and default are all kRevision, so the value cannot move.
        return record("Rev", "Revision", k_integer, kRevision, kRevision, kRevision, 0);
    case kLED:
        return record("LED", "LED Colour", k_float, 0, 1, 0, 0x1);
    case kPAGE:
        return record("PAGE", "PAGE", k_integer, 0, 128, 0, 0x8080);
    case kMidiL:
        return record("MidiL", "MIDI Learn", k_integer, 0, 7, 1, 0x100);
    case kMidiT:
        return record("MidiT", "MIDI Type", k_integer, 0, 3, 2, 0x100);
    case kMidiC:
        return record("MidiC", "MIDI Learn Cmd", k_complex, 0, 8, 1, 0x1180);
    case kPagesOn:
        return record("PagesOn", "Display PAGES", k_integer, 0, 1, 0, 0x8000);
    case kUIop:
        return record("UI_op", "GUI opens", k_integer, 0, 100, 0, 0x9000);
    case kInVU:
        return record("inVU", "input VU", k_meter, -100, 6, 0, 0);
    case kInPeak:
        return record("inPeak", "input Peak", k_meter, -100, 6, 0, 0);
    case kOutVU:
        return record("outVU", "output VU", k_meter, -100, 6, 0, 0);
    case kOutPeak:
        return record("outPeak", "output Peak", k_meter, -100, 6, 0, 0);
    case kMidiA:
        return record("MidiA", "Midi A param", kText, 0, 256, 0, 0);
    case kMidiP:
        return record("MidiP", "Midi P param", kText, 0, 128, 0, 0);
    case kUpdCplx:
        return record("updCplx", "update complex", k_complex, 0, 4, 0, 0x100);
    case kCPU:
        return record("CPU", "CPU Load", k_meter, 0, 100, 0, 0);
    case kMetaCat:
        return record("MetaCat", "MetaCatebories", kText, 0, 128, 0, 0x100);
    case kMetaF:
        return record("MetaF", "MetaFeatures", kText, 0, 512, 0, 0x100);
    case kMetaCha:
        return record("MetaCha", "MetaCharacter", kText, 0, 512, 0, 0x100);
    case kInstance:
        return record("0Instnc", "Do Not Save Instance", k_integer, 0, 1, 0, 0x100);
    default:
        return ParameterInfo();
    }
}

void PX_ParaMan::buildOwnParameters() {
    // The records are laid out as the axes, then three per axis and target, then the two usage
    // meters, then five per matrix slot, then the fixed ones; with 2 axes, 2 targets per axis and
    // 3 slots this gives 14 + 15 + 2 = 31 generated records, and fixedBase is 2 + 12 + 2 + 15 =
    // 31, the first fixed record.
    numOwnParameters = (3 * targetsPerAxis + 1) * numAxes + 5 * matrixSlots + 2 + kNumFixedParameters;
    fixedBase = numAxes + 3 * numAxes * targetsPerAxis + 2 + 5 * matrixSlots;
    // The block is raw memory; every slot is built with placement new below, and the number of
    // records built adds up exactly to numOwnParameters.
    void* memory = PX_MALLOC(sizeof(ParameterInfo) * static_cast<std::size_t>(numOwnParameters));
    ownInfo = static_cast<ParameterInfo*>(memory);
    int32_t i = 0;
    // Indexed by axis number, so numAxes must not exceed kMaxAxes; even axes are X and odd axes
    // are Y of pair a / 2 + 1.
    static const char* const kAxisNames[kMaxAxes][2] = {{"X_1", "X1"}, {"Y_1", "Y1"}, {"X_2", "X2"},
                                                        {"Y_2", "Y2"}, {"X_3", "X3"}, {"Y_3", "Y3"},
                                                        {"X_4", "X4"}, {"Y_4", "Y4"}};
    for (int32_t a = 0; a < numAxes; ++a)
        new (&ownInfo[i++])
            ParameterInfo(record(kAxisNames[a][0], kAxisNames[a][1], k_floatNoStore, -100, 100, 0, 0x7));
    // Each target gets three records in the order target, right or up, left or down, which is the
    // part order that isOwnMetaTarget decodes.
    for (int32_t a = 0; a < numAxes; ++a) {
        const bool xAxis = (a % 2) == 0;
        for (int32_t t = 0; t < targetsPerAxis; ++t) {
            char shortName[8], longName[60];
            PX_STD::Sprintf(shortName, "MT%d%d", a + 1, t + 1);
            // For a = 3 and t = 0 this gives "MT41" with "XY2 TargetY1", then "XY2 Up1" and "XY2
            // Down1".
            PX_STD::Sprintf(longName, xAxis ? "XY%d TargetX%d" : "XY%d TargetY%d", a / 2 + 1, t + 1);
            // A target of -1 means no target; parameterChanged turns any rejected target into -1.
            new (&ownInfo[i++]) ParameterInfo(record(shortName, longName, k_paramRef, -1, 0, -1, 0x10080));
            PX_STD::Sprintf(shortName, "ML%d%d", a + 1, t + 1);
            PX_STD::Sprintf(longName, xAxis ? "XY%d Right%d" : "XY%d Up%d", a / 2 + 1, t + 1);
            new (&ownInfo[i++]) ParameterInfo(record(shortName, longName, k_float, -100, 100, 50, 0x81));
            PX_STD::Sprintf(shortName, "MR%d%d", a + 1, t + 1);
            PX_STD::Sprintf(longName, xAxis ? "XY%d Left%d" : "XY%d Down%d", a / 2 + 1, t + 1);
            new (&ownInfo[i++]) ParameterInfo(record(shortName, longName, k_float, -100, 100, -50, 0x81));
        }
    }
    // The meter range 1 to 2 matches writeUsage, which stores 1.0f with the usage bits set in its
    // mantissa, giving a value from 1 up to just under 2.
    new (&ownInfo[i++]) ParameterInfo(record("ModU1", "Mod usage1", k_meter, 1, 2, 1, 0));
    new (&ownInfo[i++]) ParameterInfo(record("ModU2", "Mod usage2", k_meter, 1, 2, 1, 0));
    // Slots are named from 1, and their five records come in the same order as the cells array in
    // getValueCell.
    for (int32_t m = 1; m <= matrixSlots; ++m) {
        char shortName[8], longName[60];
        PX_STD::Sprintf(shortName, "MMT%d", m);
        PX_STD::Sprintf(longName, "Matrix%d Target", m);
        new (&ownInfo[i++]) ParameterInfo(record(shortName, longName, k_paramRef, -1, 0, -1, 0x10080));
        PX_STD::Sprintf(shortName, "MMS%d", m);
        PX_STD::Sprintf(longName, "Matrix%d Source", m);
        new (&ownInfo[i++]) ParameterInfo(record(shortName, longName, k_integer, 0, 0, 0, 0x14));
        PX_STD::Sprintf(shortName, "MMD%d", m);
        PX_STD::Sprintf(longName, "Matrix%d Depth", m);
        new (&ownInfo[i++]) ParameterInfo(record(shortName, longName, k_float, -100, 100, 0, 0x7));
        PX_STD::Sprintf(shortName, "MMVS%d", m);
        PX_STD::Sprintf(longName, "Matrix%d ViaSrc", m);
        new (&ownInfo[i++]) ParameterInfo(record(shortName, longName, k_integer, 0, 0, 0, 0x14));
        PX_STD::Sprintf(shortName, "MMVD%d", m);
        PX_STD::Sprintf(longName, "Matrix%d Via", m);
        new (&ownInfo[i++]) ParameterInfo(record(shortName, longName, k_float, -100, 100, 0, 0x7));
    }
    // Fixed records come last, so fixedBase + kName addresses each of them.
    for (int32_t f = 0; f < kNumFixedParameters; ++f) new (&ownInfo[i++]) ParameterInfo(makeFixedInfo(f));
    // Generated records carry their number as identifier and as index in the module.
    for (int32_t k = 0; k < fixedBase; ++k) {
        ownInfo[k].ParamID = k;
        ownInfo[k].indexInModule = k;
    }
    for (int32_t k = fixedBase; k < numOwnParameters; ++k) ownInfo[k].ParamID = k;
}

bool PX_ParaMan::isOwnMetaTarget(int32_t own, int32_t* axis, int32_t* slot, int32_t* part) const {
    // With 2 axes and 2 targets per axis, own 9 gives k = 7 and group 2, so axis 1, slot 0, part
    // 1; the outputs are written only when true is returned.
    const int32_t k = own - numAxes;
    if (k < 0 || k >= 3 * numAxes * targetsPerAxis) return false;
    const int32_t group = k / 3;
    *axis = group / targetsPerAxis;
    *slot = group % targetsPerAxis;
    *part = k % 3;
    return true;
}

bool PX_ParaMan::isOwnMatrix(int32_t own, int32_t* slot, int32_t* part) const {
    // The offset skips the axes, the meta triples and the two meters; with the sizes above own 20
    // gives k = 4, so slot 0, part 4, the via depth.
    const int32_t k = own - (numAxes + 3 * numAxes * targetsPerAxis + 2);
    if (k < 0 || k >= 5 * matrixSlots) return false;
    *slot = k / 5;
    *part = k % 5;
    return true;
}

const ParameterInfo* PX_ParaMan::getParameterInfo(int32_t index) {
    if (index < 0 || index >= numOwnParameters || !ownInfo) return nullptr;
    // The default is rewritten in the shared record on every call from the host name at that
    // moment; 2 selects "stereo 1+2" and 0 selects "auto/surround" in kChannelLayoutTexts.
    if (index == fixedBase + kChLay) {
        // The default follows the host: "Live" wants the first stereo pair.
        const char* hostName = audioMan ? audioMan->getHostName() : nullptr;
        ownInfo[index].defaultValue = hostName && std::strcmp(hostName, "Live") == 0 ? 2.0f : 0.0f;
    }
    return &ownInfo[index];
}

int32_t PX_ParaMan::getChoiceList(int32_t index, const char* const** firstChoiceOut) {
    // Cleared first so that every path returning no list also leaves a null pointer.
    if (firstChoiceOut) *firstChoiceOut = nullptr;
    if (index < 0 || index >= numOwnParameters || !ownInfo) return 0;
    const ParameterInfo& info = ownInfo[index];
    // Source selectors list the manager's source names and are capped by both the record's maximum
    // and the names available: a maximum of 30 with 24 sources gives 24 entries. Records with bit
    // 0x400000 use the sub-source names and count.
    if (info.flags & PX_ParamFlag::ModSourceSelector) {
        const bool sub = (info.flags & 0x400000) != 0;
        const int32_t entries = static_cast<int32_t>(info.maxValue) + 1;
        const int32_t available = sub ? numSubSources : numModSources;
        if (firstChoiceOut) *firstChoiceOut = sub ? subSourceNames : sourceNames;
        return entries < available ? entries : available;
    }
    switch (index - fixedBase) {
    case kSBase:
        return listOf(kSwingBaseTexts, firstChoiceOut);
    case kPForm:
        return listOf(kPatchFormatTexts, firstChoiceOut);
    case kPComp:
        return listOf(kCompressionTexts, firstChoiceOut);
    case kChLay:
        return listOf(kChannelLayoutTexts, firstChoiceOut);
    case kSurrO:
        return listOf(kSurroundTexts, firstChoiceOut);
    case kMidiL:
        return listOf(kMidiLearnTexts, firstChoiceOut);
    case kMidiT:
        return listOf(kMidiTypeTexts, firstChoiceOut);
    default:
        return 0;
    }
}

// Returns a pointer to the live storage of a value, or null where there is none; text parameters
// return their character buffers.
void* PX_ParaMan::getValueCell(int32_t index) {
    if (index < 0 || index >= numOwnParameters) return nullptr;
    PX_ProcessDescription* pd = processDescription;
    int32_t axis = 0, slot = 0, part = 0;
    // The XY axes have no cell here.
    if (index < numAxes) return nullptr;
    if (isOwnMetaTarget(index, &axis, &slot, &part)) {
        // The target part has no cell; the up and down depths live in the shared meta target for
        // axis and slot.
        if (part == 0 || !store || !store->metaTargets) return nullptr;
        MetaTarget& target = store->metaTargets[axis * targetsPerAxis + slot];
        return part == 1 ? static_cast<void*>(&target.up) : static_cast<void*>(&target.down);
    }
    // The two usage meters follow the meta triples directly: with 2 axes and 2 targets, indexes 14
    // and 15 give usage 0 and 1.
    const int32_t usage = index - (numAxes + 3 * numAxes * targetsPerAxis);
    if (usage == 0 || usage == 1) return pd ? &pd->modulationUsage[usage] : nullptr;
    if (isOwnMatrix(index, &slot, &part)) {
        // Matrix slots beyond the process description's record count have no cell.
        if (!pd || !pd->modulationRecords || slot >= pd->numModulationRecords) return nullptr;
        PX_ModulationRecord& r = pd->modulationRecords[slot];
        void* const cells[5] = {&r.target, &r.source, &r.depth, &r.viaSource, &r.viaDepth};
        return cells[part];
    }
    switch (index - fixedBase) {
    case kSBase:
        return pd ? &pd->swingBase : nullptr;
    case kSwing:
        return pd ? &pd->swingAmount : nullptr;
    case kSLite:
        return pd ? &pd->swingLight : nullptr;
    case kSTrig:
        return pd ? &pd->swingTrigger : nullptr;
    case kSelMod:
        return &selectedModule;
    case kPForm:
        return &patchFormat;
    case kPComp:
        return &patchCompression;
    case kPName:
        return &patchNamed;
    case kPFold:
        return patchFolder;
    case kPFile:
        return patchFileName;
    case kGFile:
        return guiFileName;
    case kGScale:
        return &guiScale;
    case kMetaA:
        return metaTexts[kAuthor];
    case kMetaD:
        return metaTexts[kDescription];
    case kMetaH:
        return metaTexts[kUsage];
    case kChLay:
        return pd ? &pd->channelLayout : nullptr;
    case kSurrO:
        return pd ? &pd->surroundOptions : nullptr;
    case kMidiLed:
        return &midiLed;
    case kChanMet:
        // Without an audio manager the meter falls back to the manager's own channelMeter.
        return audioMan ? &audioMan->channelLayout.layoutKind : &channelMeter;
    case kLED:
        return &ledColour;
    case kPAGE:
        return &page;
    case kMidiL:
        return &midiLearnMode;
    case kMidiT:
        return &midiType;
    case kMidiC:
        return midiCommand;
    case kPagesOn:
        return &pagesOn;
    case kUIop:
        return &guiOpens;
    case kInVU:
        return audioMan ? &audioMan->inputLevelDB : nullptr;
    case kInPeak:
        return audioMan ? &audioMan->inputPeakDB : nullptr;
    case kOutVU:
        return audioMan ? &audioMan->outputLevelDB : nullptr;
    case kOutPeak:
        return audioMan ? &audioMan->outputPeakDB : nullptr;
    case kMidiA:
        return midiAuthor;
    case kMidiP:
        return midiPreset;
    case kCPU:
        return &cpuLoad;
    case kMetaCat:
        return metaTexts[kCategories];
    case kMetaF:
        return metaTexts[kFeatures];
    case kMetaCha:
        return metaTexts[kCharacter];
    case kInstance:
        return &doNotSaveInstance;
    default:
        return nullptr; // "Levels", "Rev" and "updCplx" have none
    }
}

void* PX_ParaMan::getParameterData(int32_t index) {
    // Packs 16 channels into one byte each, with the input code in the high nibble and the output
    // code in the low one: input 0.5 and output 1.0 give 0x8F. Without an audio manager both
    // levels are 0, so each byte is 0x11.
    if (index == fixedBase + kLevels) {
        for (int32_t c = 0; c < 16; ++c) {
            const float in = audioMan ? audioMan->getInputLevel(c) : 0.0f;
            const float out = audioMan ? audioMan->getOutputLevel(c) : 0.0f;
            levels[c] = static_cast<unsigned char>((levelCode(in) << 4) | levelCode(out));
        }
        return levels;
    }
    if (index == fixedBase + kUpdCplx) {
        // One pending number is taken per call, the first non-zero entry, and exchange clears it
        // in the same atomic step so a concurrent scheduler cannot lose an update; the rest stay
        // for later calls, and 0 is returned when none is pending.
        complexUpdateResult = 0;
        for (std::atomic<int32_t>& entry : complexUpdates) {
            const int32_t number = entry.exchange(0);
            if (number != 0) {
                complexUpdateResult = number;
                break;
            }
        }
        if (complexUpdateResult > 0)
            PX_STD::print("PX_ParaMan::getParameterData complexParamUpdateResult %d", complexUpdateResult);
        return &complexUpdateResult;
    }
    PX_STD::print("PX_ParaMan::getParameterData ( int id ) wrong id!!!|n");
    return nullptr;
}

void PX_ParaMan::scheduleComplexParamNotification(int32_t number) {
    // A number that is already pending is not queued twice.
    for (std::atomic<int32_t>& entry : complexUpdates)
        if (entry.load() == number) return;
    PX_STD::print("PX_ParaMan::scheduleComplexParamNotification( %d )", number);
    // The first empty entry is claimed with compare-and-swap; when all are taken, entry 0 is
    // overwritten and its earlier number dropped.
    for (std::atomic<int32_t>& entry : complexUpdates) {
        int32_t expected = 0;
        if (entry.compare_exchange_strong(expected, number)) return;
    }
    complexUpdates[0].store(number);
}

void PX_ParaMan::parameterChanged(int32_t* index, float* value, float*) {
    // The value may be rewritten in place, so the caller sees the target that was actually
    // applied.
    if (!index || !value) return;
    const int32_t own = *index;
    int32_t axis = 0, slot = 0, part = 0;
    if (isOwnMetaTarget(own, &axis, &slot, &part)) {
        if (part == 0) {
            // The value is truncated, so 5.7 becomes 5; a target is kept only if it is a float
            // parameter with an index from 3 * numAxes * targetsPerAxis up to count, and anything
            // else becomes -1.
            int32_t t = static_cast<int32_t>(*value);
            const bool valid = t >= 3 * numAxes * targetsPerAxis && t < count && params_Info &&
                               params_Info[t].getKind() == k_float;
            if (t != -1 && !valid) t = -1;
            *value = static_cast<float>(t);
            assignMetaTarget(axis, slot, t);
        } else if (store && store->metaTargets) {
            // After an up or down depth changes, the current target is passed to assignMetaTarget
            // again; it is read through atomic_ref, as the other shared cells in this file are.
            const int32_t current =
                std::atomic_ref<int32_t>(store->metaTargets[axis * targetsPerAxis + slot].target).load();
            assignMetaTarget(axis, slot, current);
        }
        return;
    }
    if (isOwnMatrix(own, &slot, &part)) {
        // Only the target part is checked; source, depth and via changes return without marking
        // modulation dirty.
        if (part != 0) return;
        int32_t t = static_cast<int32_t>(*value);
        const int32_t self = firstParameterIndex + own;
        // A matrix target must be a float parameter at or after this slot's own global index, and
        // its module must exist and have a group of 0 or more.
        bool valid = t >= self && t < count && params_Info && params_Info[t].getKind() == k_float;
        if (valid) {
            PX_AudioObject* module = moduleAt(params_Info[t].moduleID);
            valid = module && module->getGroup() >= 0;
        }
        if (t != -1 && !valid) t = -1;
        *value = static_cast<float>(t);
        PX_ProcessDescription* pd = processDescription;
        if (pd && pd->modulationRecords && slot < pd->numModulationRecords)
            pd->modulationRecords[slot].target = t;
        // Marked dirty after the record holds the new target.
        if (audioMan) audioMan->markModulationDirty();
        return;
    }
    switch (own - fixedBase) {
    case kPFile:
        if (audioMan) audioMan->callHost(2, 0);
        break;
    case kMidiC:
        applyMidiCommand();
        break;
    default:
        break;
    }
}

void PX_ParaMan::applyMidiCommand() {
    if (!audioMan) return;
    // The first command word is the argument and the second selects the action; 2 and any other
    // value do nothing.
    const int32_t argument = midiCommand[0];
    switch (midiCommand[1]) {
    case 0:
        // The core forgets the parameter's assignments and writes its bank cache.
        audioMan->removeMidiAssign(argument);
        break;
    case 1:
        audioMan->setMidiLearnTarget(argument);
        break;
    case 3:
        audioMan->addMidiLearnTarget(argument);
        break;
    case 4:
        audioMan->clearMidiAssigns();
        break;
    default:
        break;
    }
}

// The first non-empty author seeds midiAuthor; once a different author appears and midiPreset is
// still empty, the current patch file name is stored there, so each of the two texts is set only
// while it is empty.
void PX_ParaMan::notePresetAuthor() {
    const char* author = metaTexts[kAuthor];
    if (!author || !*author) return;
    if (!midiAuthor[0]) PX_STD::Sprintf(midiAuthor, "%s", author);
    if (std::strcmp(midiAuthor, author) != 0 && !midiPreset[0])
        PX_STD::Sprintf(midiPreset, "%s", patchFileName);
}

//--- modulation-source usage ------------------------------------------------------------------------

int32_t PX_ParaMan::getModSourceUseCount(int32_t source) const {
    // Sources are numbered from 1, so entry 0 is never read; numbers outside the range report 0.
    return source >= 1 && source <= kNumModSourceUses ? modSourceUses[source] : 0;
}

void PX_ParaMan::writeUsage() {
    uint32_t bits[2] = {0, 0};
    // Sources 1 to 23 set bits 0 to 22 of the first word and 24 to 46 the same bits of the second,
    // so each fits in the 23 mantissa bits of a float.
    for (int32_t s = 1; s <= 46; ++s) {
        if (modSourceUses[s] == 0) continue;
        if (s <= 23)
            bits[0] |= 1u << (s - 1);
        else
            bits[1] |= 1u << (s - 24);
    }
    PX_ProcessDescription* pd = processDescription;
    if (!pd) return;
    for (int w = 0; w < 2; ++w)
        std::atomic_ref<float>(pd->modulationUsage[w]).store(std::bit_cast<float>(0x3F800000u | bits[w]));
}

void PX_ParaMan::markModSourceUsed(int32_t source) {
    if (source < 1 || source > kNumModSourceUses) {
        PX_STD::print("PX_ParaMan::markModSourceUsed: no source %d", source);
        return;
    }
    // 255 marks a source as used for good: countModSourceUse leaves it alone and
    // recountModSourceUse keeps it.
    modSourceUses[source] = 255;
    writeUsage();
}

void PX_ParaMan::countModSourceUse(int32_t source, bool add) {
    if (source < 1 || source > kNumModSourceUses) return;
    uint8_t& uses = modSourceUses[source];
    // Counts stop at 254 so they can never reach the 255 mark, and they stop at 0 going down; the
    // meters are rewritten even when nothing changed.
    if (uses != 255) {
        if (add) {
            if (uses < 254) ++uses;
        } else if (uses > 0) {
            --uses;
        }
    }
    writeUsage();
}

void PX_ParaMan::recountModSourceUse(bool force) {
    // Counts are rebuilt from scratch, but sources marked 255 are kept.
    for (int32_t s = 1; s <= kNumModSourceUses; ++s)
        if (modSourceUses[s] != 255) modSourceUses[s] = 0;
    // The module's enable state is looked up once for each run of records with the same moduleID;
    // starting at -2 makes the first selector trigger a lookup unless its moduleID is -2.
    int32_t askedModule = -2;
    bool enabled = false;
    // The loop also ends at once when there is no store.
    for (int32_t n = 0; n < count && store; ++n) {
        const ParameterInfo& info = params_Info[n];
        void* cell = store->valueCells[n];
        if (!(info.flags & PX_ParamFlag::ModSourceSelector) || !cell) continue;
        if (info.moduleID != askedModule) {
            askedModule = info.moduleID;
            PX_AudioObject* module = moduleAt(askedModule);
            enabled = module && module->isEnabled(module->getModuleIndex());
        }
        if (enabled) {
            const int32_t selection = std::atomic_ref<int32_t>(*static_cast<int32_t*>(cell)).load();
            // A selection of 0 means no source and is not counted.
            if (selection == 0) continue;
            int32_t source = selection;
            if (info.flags & 0x400000)
                source = selection > 0 && selection < numSubSources ? store->sourceSubList[selection] : 0;
            if (source >= 1 && source <= kNumModSourceUses && modSourceUses[source] < 254)
                ++modSourceUses[source];
        } else if (force) {
            // For a disabled module, force resets the selector to its rounded default in both the
            // stored value and the cell, and it is not counted.
            const float value = roundForKind(info.getKind(), info.defaultValue);
            std::atomic_ref<float>(store->values[n]).store(value);
            writeCell(cell, info.getKind(), value);
        }
    }
    writeUsage();
}
