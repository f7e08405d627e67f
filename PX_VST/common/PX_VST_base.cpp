// PX_VST_base: construction, identity, buses, speaker arrangements and the module folder.
#include "PX_VST/common/PX_VST_base.h"

#include "PX_VST/common/PX_AdapterCommon.h"

#include "Marlo/Marlo_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace PX_VST2 {

namespace {

// No product of this build has file-name rules: "nvMR" keeps its ID and stays an effect.
constexpr PX_UniqueIdRule* kUniqueIdRules = nullptr;
// With a null table and zero rules, applyUniqueIdRules returns the given ID unchanged.
constexpr int32_t kUniqueIdRuleCount = 0;

// Fourteen scales from 0.7 to 2.0, indexed by the GScale value plus 3 (see guiScale).
constexpr float kGuiScales[PX_VST_base::kGuiScaleEntries] = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f,
                                                             1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f};

// The arrangement type for n channels.
int32_t arrangementTypeFor(int32_t channels) {
    switch (channels) {
    case 1:
        return kSpeakerArrMono;
    case 2:
        return kSpeakerArrStereo;
    case 3:
        return kSpeakerArr30Music;
    case 4:
        return kSpeakerArr40Music;
    case 5:
        return kSpeakerArr50;
    case 6:
        return kSpeakerArr51;
    case 7:
        return kSpeakerArr70Music;
    case 8:
        return kSpeakerArr71Music;
    default:
        // 9 to 11 channels map to 8.1 Music, 12 or more to 10.2, and zero or negative counts to
        // stereo.
        return channels >= 12 ? kSpeakerArr102 : channels >= 9 ? kSpeakerArr81Music : kSpeakerArrStereo;
    }
}

void makeArrangement(VstSpeakerArrangement& arrangement, int32_t type, int32_t channels) {
    // Every speaker record is zeroed; only the type and the channel count are set.
    std::memset(&arrangement, 0, sizeof arrangement);
    arrangement.type = type;
    arrangement.numChannels = channels;
}

// Copies a host's arrangement: its type and channel count, and the speaker records that fit ours.
void copyArrangement(VstSpeakerArrangement& target, const VstSpeakerArrangement& source) {
    target.type = source.type;
    target.numChannels = source.numChannels;
    // At most 8 speaker records are copied, while numChannels keeps the source's count; a
    // 12-channel source copies 8 records and still reports 12.
    const int32_t speakers = std::clamp(source.numChannels, 0, 8);
    std::memcpy(target.speakers, source.speakers, sizeof(VstSpeakerProperties) * speakers);
}

// Only the all-lowercase and all-uppercase forms of the fragment are searched, so "Fx" in a name
// matches neither "fx" nor "FX".
bool containsEitherCase(const std::string& name, const char* fragment) {
    std::string lower(fragment), upper(fragment);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.find(lower) != std::string::npos || name.find(upper) != std::string::npos;
}

} // namespace

// Only the first rule whose uniqueID matches is used. Its fragments are checked in order, and each
// match may set isInstrument (when instrument >= 0) and replace the ID with variantID. A later
// match overrides an earlier one unless the earlier fragment is marked last. Without a matching
// rule the ID is returned unchanged.
uint32_t applyUniqueIdRules(const PX_UniqueIdRule* rules, int32_t ruleCount, uint32_t uniqueID,
                            const char* fileName, bool& isInstrument) {
    const std::string name = fileName ? fileName : "";
    for (int32_t r = 0; rules && r < ruleCount; ++r) {
        if (rules[r].uniqueID != uniqueID) continue;
        uint32_t result = uniqueID;
        for (int32_t f = 0; f < rules[r].count; ++f) {
            const PX_UniqueIdFragment& fragment = rules[r].fragments[f];
            if (!fragment.text || !containsEitherCase(name, fragment.text)) continue;
            if (fragment.instrument >= 0) isInstrument = fragment.instrument != 0;
            if (fragment.variantID) result = fragment.variantID;
            if (fragment.last) break;
        }
        return result;
    }
    return uniqueID;
}

//--- construction ----------------------------------------------------------------------------------

PX_VST_base::PX_VST_base(HostCallback hostCallback, uint32_t uniqueID) : AudioEffectX(hostCallback, 1, 1) {
    // modulePath is zeroed first, so if getModuleFolder fails, fileName below points at an empty
    // string at index 1.
    std::memset(modulePath, 0, sizeof modulePath);
    getModuleFolder(modulePath);
    // getModuleFolder stores the folder, a NUL, then the file name, so the file name begins one
    // byte past the folder's end.
    const char* fileName = modulePath + std::strlen(modulePath) + 1;
    PX_STD::print("%s", modulePath);
    PX_STD::print("%s", fileName);
    // A file name containing "_2io" makes declareBuses use two channels per bus whatever the
    // core's channel count.
    const bool forceStereo = std::strstr(fileName, "_2io") != nullptr;
    if (forceStereo) PX_STD::print("Force Stereo");

    const uint32_t id =
        applyUniqueIdRules(kUniqueIdRules, kUniqueIdRuleCount, uniqueID, fileName, instrument);
    PX_STD::print("preset=%s", programName);
    PX_STD::print("Trying setUniqueID(%d)...", static_cast<int32_t>(id));
    setUniqueID(static_cast<int32_t>(id));
    PX_STD::print("setUniqueID (%d)", static_cast<int32_t>(id));
    // If creating the core throws, it is deleted and set to null; every method then falls back to
    // its no-core answer.
    try {
        createCore(id, forceStereo);
    } catch (...) {
        PX_STD::print("PX_VST_base: the core could not be created");
        delete coreInstance;
        coreInstance = nullptr;
    }
}

// The host's product string is preferred. Otherwise a name is derived from the host's executable
// path, and an empty result leaves the core's host name unset.
std::string PX_VST_base::chooseHostName() {
    char product[kVstMaxProductStrLen];
    if (getHostProductString(product)) return product;
    const std::string path = PX_Platform::hostExecutablePath();
    return path.empty() ? std::string() : PX_AdapterCommon::hostNameFromPath(path);
}

void PX_VST_base::createCore(uint32_t id, bool forceStereo) {
    coreInstance = new Marlo_AudioMan(id);
    // When the host reports a process level below 1, render mode -1 is chosen instead of 0.
    coreInstance->setRenderMode(getCurrentProcessLevel() < 1 ? -1 : 0);
    if (getCurrentProcessLevel() < 1) PX_STD::print("PX_VST_base getCurrentProcessLevel() < 1");
    const std::string hostName = chooseHostName();
    // The host name and the plugin API are given before initialize, which runs after them.
    if (!hostName.empty()) coreInstance->setHostName(hostName.c_str());
    coreInstance->setPluginAPI("VST2");
    coreInstance->initialize();
    PX_PluginInfo* info = coreInstance->getPluginInfo();
    if (instrument && std::strcmp(coreInstance->getHostName(), "Digital Performer") == 0) {
        PX_STD::print("fix for Digital Performer VST2 (no inputs)");
        // The input count is zeroed before declareBuses reads it, so this instrument declares no
        // inputs in that host.
        info->numInputs = 0;
    }
    // The host sees only the published parameters, while editorMarks holds one entry per internal
    // parameter.
    setNumParams(coreInstance->getNumParameters(true));
    editorMarks.resize(coreInstance->getNumInternalParameters());
    std::memset(&inputArrangement, 0, sizeof inputArrangement);
    std::memset(&outputArrangement, 0, sizeof outputArrangement);
    std::memset(keyStates, 0, sizeof keyStates);
    // Buses, latency and flags are declared only when a host is present; the arrangements were
    // zeroed above either way.
    if (hasHost()) {
        declareBuses(forceStereo);
        setFlag(effFlagsCanReplacing, true);
        const int32_t latency = coreInstance->getReportedLatency(); // the core's timer runs already
        PX_STD::print("LATENCY %s:%d", info->productName, latency);
        setInitialDelay(latency);
        setFlag(effFlagsIsSynth, instrument);
        setFlag(effFlagsNoSoundInStop, false);
        setFlag(effFlagsProgramChunks, true);
    }
    // suspend here only sets renderModeDirty.
    suspend();
    // keyParameter is -1 when the core has no VCC/KeyP parameter.
    keyParameter = coreInstance->findParameterObject("VCC", "KeyP")
                       ? coreInstance->findParameterByName("VCC", "KeyP")
                       : -1;
}

void PX_VST_base::declareBuses(bool forceStereo) {
    const PX_PluginInfo* info = coreInstance->getPluginInfo();
    const int32_t inputBuses = info->numInputs;
    // rendererKind is taken as the output bus count; with 1 input bus, 1 output bus and 2 channels
    // this gives 2 inputs and 2 outputs.
    const int32_t outputBuses = static_cast<int32_t>(info->rendererKind); // the definition's output buses
    const int32_t channels = static_cast<int32_t>(info->numChannels);
    PX_STD::print("ProcessDescription->inputBusses = %d", inputBuses);
    hasInputArrangement = inputBuses != 0;
    // For forced stereo, any channel count counts as two per bus, and the output arrangement is
    // always stereo with 2 channels.
    if (channels == 2 || forceStereo) {
        setNumInputs(2 * inputBuses);
        setNumOutputs(2 * outputBuses);
        if (hasInputArrangement) makeArrangement(inputArrangement, kSpeakerArrStereo, 2 * inputBuses);
        makeArrangement(outputArrangement, kSpeakerArrStereo, 2);
        return;
    }
    setNumInputs(inputBuses * channels);
    setNumOutputs(outputBuses * channels);
    if (channels <= 2) {
        if (hasInputArrangement) makeArrangement(inputArrangement, kSpeakerArrStereo, 2 * inputBuses);
        makeArrangement(outputArrangement, kSpeakerArrStereo, 2);
    } else if (channels == 6 || channels == 8) {
        if (hasInputArrangement) makeArrangement(inputArrangement, kSpeakerArr51, channels);
        makeArrangement(outputArrangement, kSpeakerArr51, channels);
    } else {
        PX_STD::print("WRONG NUMBER OF CHANNELS - FLEASE PIX!");
        // Other counts take the type from arrangementTypeFor, so 3 channels get 3.0 Music.
        if (hasInputArrangement) makeArrangement(inputArrangement, arrangementTypeFor(channels), channels);
        makeArrangement(outputArrangement, arrangementTypeFor(channels), channels);
    }
}

void PX_VST_base::listenToCore() {
    if (coreInstance) coreInstance->setHostCallback(&PX_VST_base::coreCallbackEntry, this);
}

void PX_VST_base::stopListeningToCore() {
    if (!coreInstance) return;
    // The callback is cleared first, so a tick that stopCallbacks waits for has no callback left
    // to call.
    coreInstance->setHostCallback(nullptr, nullptr);
    // The core's timer notifies from its own thread: a tick in progress ends before this returns.
    coreInstance->stopCallbacks();
}

// Everything runs inside try, so no exception leaves the destructor.
PX_VST_base::~PX_VST_base() {
    try {
        PX_STD::print("PX_VST_base::~PX_VST_base ()");
        if (coreInstance) {
            stopListeningToCore();
            // The MIDI bank cache is written only by the last remaining instance.
            if (coreInstance->getInstanceCount() == 1) coreInstance->writeMidiBankCache();
            delete coreInstance;
            coreInstance = nullptr;
        }
        writeDeferredLog();
        PX_STD::print("done PX_VST_base::~PX_VST_base () %s", "PX_PACKAGE_NAME");
    } catch (...) {
        PX_STD::print("PX_VST_base::~PX_VST_base: clean-up failed");
    }
}

//--- names and identity ------------------------------------------------------------------------------

bool PX_VST_base::getEffectName(char* name) {
    // Without a core, all three name strings give fixed fallback text and still return true.
    PX_STD::Strncpy(name, coreInstance ? coreInstance->getPluginInfo()->productName : "empty fx",
                    kVstMaxEffectNameLen);
    return true;
}

bool PX_VST_base::getProductString(char* text) {
    PX_STD::Strncpy(text, coreInstance ? coreInstance->getPluginInfo()->pluginName : "empty fx",
                    kVstMaxProductStrLen);
    return true;
}

bool PX_VST_base::getVendorString(char* text) {
    if (!coreInstance) {
        PX_STD::Strncpy(text, "navo fx", kVstMaxVendorStrLen);
        return true;
    }
    PX_STD::print("PX_VST_base::getVendorString (char* text)");
    PX_STD::Strncpy(text, coreInstance->getPluginInfo()->makerName, kVstMaxVendorStrLen);
    PX_STD::print("/ PX_VST_base::getVendorString (char* text)");
    return true;
}

int32_t PX_VST_base::getVendorVersion() {
    return coreInstance ? static_cast<int32_t>(coreInstance->getPluginInfo()->version) : 0;
}

int32_t PX_VST_base::getPlugCategory() {
    return instrument ? kPlugCategSynth : kPlugCategEffect;
}

// Answers 1 for the six listed abilities and -1 for everything else.
int32_t PX_VST_base::canDo(const char* text) {
    static const char* const kCanDo[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
                                         "2in2out",          "plugAsChannelInsert", "plugAsSend"};
    for (const char* yes : kCanDo)
        if (std::strcmp(text, yes) == 0) return 1;
    return -1;
}

//--- pins and speaker arrangements ------------------------------------------------------------------------

bool PX_VST_base::getInputProperties(int32_t pin, VstPinProperties* properties) {
    if (!coreInstance) return false;
    const PX_PluginInfo* info = coreInstance->getPluginInfo();
    const int32_t channels = static_cast<int32_t>(info->numChannels);
    // Valid pins run from 0 to numInputs*channels-1; with null properties a valid pin just answers
    // true.
    if (pin < 0 || pin >= info->numInputs * channels) return false;
    if (!properties) return true;
    const int32_t outputBuses = static_cast<int32_t>(info->rendererKind);
    // With two input buses, one output bus and two channels, pin 2 is the first channel of the
    // second bus and is labelled as the sidechain.
    if (info->numInputs == 2 && outputBuses == 1 && pin == 2)
        PX_STD::Sprintf(properties->label, "%s External Sidechain", info->productName);
    else
        PX_STD::Sprintf(properties->label, "%s-In%d", info->productName, pin);
    std::memcpy(properties->shortLabel, info->productName, 6);
    // Input short labels are numbered from 0, output labels from 1: the first 6 bytes of the
    // product name, then one digit.
    properties->shortLabel[6] = static_cast<char>('0' + pin);
    properties->shortLabel[7] = 0;
    properties->flags = kVstPinIsActive | (channels == 1 ? 0 : kVstPinIsStereo);
    return true;
}

bool PX_VST_base::getOutputProperties(int32_t pin, VstPinProperties* properties) {
    if (!coreInstance) return false;
    const PX_PluginInfo* info = coreInstance->getPluginInfo();
    const int32_t channels = static_cast<int32_t>(info->numChannels);
    if (pin < 0 || pin >= static_cast<int32_t>(info->rendererKind) * channels) return false;
    if (!properties) return true;
    PX_STD::Sprintf(properties->label, "%s-Out%d", info->productName, pin + 1);
    std::memcpy(properties->shortLabel, info->productName, 6);
    properties->shortLabel[6] = static_cast<char>('1' + pin);
    properties->shortLabel[7] = 0;
    properties->flags = kVstPinIsActive | (channels == 1 ? 0 : kVstPinIsStereo);
    return true;
}

bool PX_VST_base::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) {
    // With no core, any arrangement is accepted.
    if (!coreInstance) return true;
    if (!input || !output) return false;
    arrangementsSet = true;
    const PX_PluginInfo* info = coreInstance->getPluginInfo();
    const int32_t channels = static_cast<int32_t>(info->numChannels);
    const int32_t inputChannels = info->numInputs * channels;
    PX_STD::print("PX_VST_base::setSpeakerArrangement, pluginInput->numChannels = %d, "
                  "ProcessDescription->channelsPerBus = %d",
                  input->numChannels, inputChannels);
    bool accepted = true;
    // The input limit is every input channel; for 1 bus of 2 channels, 2 is accepted and 4 falls
    // back to the default and returns false.
    if (input->numChannels > inputChannels || input->numChannels < 0) {
        makeArrangement(inputArrangement, arrangementTypeFor(channels), channels);
        accepted = false;
    } else {
        copyArrangement(inputArrangement, *input);
    }
    // Set even when the plugin has no input buses, so getSpeakerArrangement will then report an
    // input arrangement.
    hasInputArrangement = true;
    // The output limit is one bus's channel count.
    if (output->numChannels > channels || output->numChannels < 0) {
        makeArrangement(outputArrangement, arrangementTypeFor(channels), channels);
        accepted = false;
    } else {
        copyArrangement(outputArrangement, *output);
    }
    PX_STD::print("resulting in SpeakerArrangement %d - %d", inputArrangement.numChannels,
                  outputArrangement.numChannels);
    return accepted;
}

bool PX_VST_base::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) {
    *input = hasInputArrangement ? &inputArrangement : nullptr;
    *output = &outputArrangement;
    arrangementsSet = true;
    return true;
}

void PX_VST_base::inputConnected(int32_t pin, bool connected) {
    PX_STD::print("inputConnected %d %d", pin, connected ? 1 : 0);
}

//--- life of the processing ---------------------------------------------------------------------------

void PX_VST_base::resume() {
    AudioEffectX::resume();
    PX_STD::print("PX_VST_base::resume ()");
    if (coreInstance) {
        coreInstance->reset();
        // Hosts read initialDelay for their delay compensation when resume returns: a latency that
        // changed while suspended (a mode or a rate) is reported now (initialDelay, then
        // ioChanged), not at the core's next tick.
        coreInstance->reportLatency();
    }
    renderModeDirty.store(true);
    // A "no" (-1) from the host is stored as -1; a "yes" or "don't know" is stored as 1.
    hostTimeInfo.store(canHostDo("sendVstTimeInfo") == -1 ? -1 : 1);
    PX_STD::print("done PX_VST_base::resume ()");
}

void PX_VST_base::suspend() {
    PX_STD::print("PX_VST_base::suspend ()");
    renderModeDirty.store(true);
    PX_STD::print("done PX_VST_base::suspend ()");
}

int32_t PX_VST_base::startProcess() {
    // Every processing-life call here sets renderModeDirty; startProcess and stopProcess then
    // answer 1.
    renderModeDirty.store(true);
    return 1;
}

int32_t PX_VST_base::stopProcess() {
    renderModeDirty.store(true);
    return 1;
}

//--- editor size and module folder --------------------------------------------------------------------

float PX_VST_base::guiScale() {
    if (!coreInstance) return 1.0f;
    const ParameterInfo* record = coreInstance->findParameterObject("PCore", "GScale");
    if (!record) return 1.0f;
    const float value = coreInstance->getParameterValue(static_cast<int32_t>(record->ParamID), false);
    // The value may come from a state text: the index stays within the table.
    if (value == 0.0f || !std::isfinite(value)) return 1.0f;
    return kGuiScales[static_cast<int32_t>(std::clamp(value + 3.0f, 0.0f, kGuiScaleEntries - 1.0f))];
}

int32_t PX_VST_base::getSizedWidth() {
    const float scale = guiScale();
    // The scaled size is truncated; for example, 800 wide at 1.1 gives 880.
    const int32_t width = static_cast<int32_t>(editorWidth * scale);
    PX_STD::print("PX_VST_base::getSizedWidth GUIScale %f -> %d", scale, width);
    return width;
}

int32_t PX_VST_base::getSizedHeight() {
    return static_cast<int32_t>(editorHeight * guiScale());
}

bool PX_VST_base::getModuleFolder(char* buffer) {
    std::memset(buffer, 0, kModulePathSize);
    const std::string path = PX_Platform::moduleFileName();
    const std::size_t slash = path.rfind('/');
    // Room is needed for the path plus two NULs; only '/' counts as a separator.
    if (path.empty() || slash == std::string::npos ||
        path.size() + 2 > static_cast<std::size_t>(kModulePathSize)) {
        PX_STD::print(
            "Error! could not get location of the library. This might cause problems when trying to "
            "load the GUI!");
        return false;
    }
    // "folder/" NUL "file name" NUL
    std::memcpy(buffer, path.data(), slash + 1);
    // For "/a/b/fx.so", the buffer holds "/a/b/", a NUL, then "fx.so"; the earlier memset provides
    // both terminators.
    std::memcpy(buffer + slash + 2, path.data() + slash + 1, path.size() - slash - 1);
    return true;
}

void PX_VST_base::copyModuleFolder(char* buffer) {
    // modulePath starts with the folder as a C string, followed by a NUL and then the file name.
    PX_STD::Strncpy(buffer, modulePath, kModulePathSize);
}

} // namespace PX_VST2
