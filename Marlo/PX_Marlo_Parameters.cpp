// The tape module's parameter table, its choice lists and the map from parameters to the words of
// the value block.
#include "Marlo/PX_Marlo.h"

#include "PlexarFrame/core/PX_Relaxed.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <array>
#include <cstddef>

namespace {

namespace Flag = PX_ParamFlag;

// Published and moving in fine steps, the usual pair of a knob.
constexpr uint32_t kKnob = Flag::Published | Flag::Continuous;
// A head, delay or flanger control: a change stays in this instance.
constexpr uint32_t kLocalKnob = kKnob | Flag::NotGrouped;
// Published but not Continuous, and kept in this instance like kLocalKnob: a stepped control whose
// change stays local.
constexpr uint32_t kLocalSwitch = Flag::Published | Flag::NotGrouped;
// A switch the module answers itself.
constexpr uint32_t kNotifiedSwitch = Flag::Published | Flag::AlwaysNotify;

// Each choice list holds one text per value of its parameter's range, so the count must track the
// range given in buildTable.
constexpr const char* kOutClipChoices[] = {"Over", "Clip"};
// Rec EQ (t[30]) takes values 0 to 4, so five texts; its default of 3 shows "NAB".
constexpr const char* kRecEqChoices[] = {"Flat", "IEC 7.5 ips", "IEC 15 ips", "NAB", "AES 30 ips"};
// Repro EQ (t[31]) runs from -1 to 4, one value more than Rec EQ, and its lowest value and
// default, -1, is the "Same as Rec" entry.
constexpr const char* kReproEqChoices[] = {"Same as Rec", "Flat", "IEC 7.5 ips",
                                           "IEC 15 ips",  "NAB",  "AES 30 ips"};
// Repro Heads (t[33]) is a two-value switch, 0 or 1.
constexpr const char* kHeadChoices[] = {"2 Heads", "4 Heads"};
// Mode (t[61]) takes values 0 to 2.
constexpr const char* kModeChoices[] = {"Studio", "Delay", "Flange"};
// Shared by Service (t[62]) and Hiss Auto Mute (t[80]), both two-value switches.
constexpr const char* kOffOnChoices[] = {"Off", "On"};
// Delay Routing (t[63]) takes values 0 to 3.
constexpr const char* kRoutingChoices[] = {"Multi-Mono", "Cross", "Ping-Pong (L)", "Ping-Pong (R)"};
// Encoder (t[65]) takes values 0 to 5, six texts.
constexpr const char* kEncoderChoices[] = {"None",   "A-Type",     "A-Type Mod",
                                           "B-Type", "nvx Type I", "nvx Type II"};
// Decoder (t[66]) runs from -1 to 5: seven texts, with the default -1 as "Same as Enc".
constexpr const char* kDecoderChoices[] = {"Same as Enc", "None",       "A-Type",     "A-Type Mod",
                                           "B-Type",      "nvx Type I", "nvx Type II"};
// Values -3 to 23: three fixed times, then note lengths at the host tempo.
constexpr const char* kFadeChoices[] = {
    "0.1s",     "1s",       "10s",      "1/64",    "1/32",    "1/16",    "1/8",       "1/4",      "1/2",
    "1/1",      "1/32 dot", "1/16 dot", "1/8 dot", "1/4 dot", "1/2 dot", "1/16 trip", "1/8 trip", "1/4 trip",
    "1/2 trip", "1/1 trip", "2/1",      "3/1",     "4/1",     "5/1",     "6/1",       "7/1",      "8/1"};
// Ties the table to the range -3 to 23 of t[71] and t[72]: 23 - (-3) + 1 = 27 values.
static_assert(std::size(kFadeChoices) == 27, "one text per fade value from -3 to 23");

// Links a parameter index to its texts; count is the number of entries reachable from texts.
struct ChoiceList {
    int32_t index;
    const char* const* texts;
    int32_t count;
};

// Takes the count from the array's own length N, so a list and its count cannot drift apart when
// texts are added.
template <std::size_t N>
constexpr ChoiceList list(int32_t index, const char* const (&texts)[N]) {
    return {index, texts, static_cast<int32_t>(N)};
}

// Searched in order by getChoiceList, so each index should appear once; only the first match would
// ever be returned. The fade texts serve both fade parameters, 71 and 72.
constexpr ChoiceList kChoiceLists[] = {
    list(28, kOutClipChoices), list(30, kRecEqChoices), list(31, kReproEqChoices), list(33, kHeadChoices),
    list(61, kModeChoices),    list(62, kOffOnChoices), list(63, kRoutingChoices), list(65, kEncoderChoices),
    list(66, kDecoderChoices), list(71, kFadeChoices),  list(72, kFadeChoices),    list(80, kOffOnChoices),
};

// Builds a continuous-valued entry of type k_float with an empty unit text, applies the flags, and
// passes it through checked() before it enters the table.
ParameterInfo knob(const char* shortName, const char* longName, float lo, float hi, float def, float shape,
                   uint32_t flags) {
    return ParameterInfo(shortName, longName, k_float, lo, hi, def, shape, "").withFlags(flags).checked();
}

// Same as above with a shape of 0.5; the other knobs pass their own shape.
ParameterInfo knob(const char* shortName, const char* longName, float lo, float hi, float def,
                   uint32_t flags) {
    return knob(shortName, longName, lo, hi, def, 0.5f, flags);
}

// Integer-valued entry with no shape argument; lo and hi bound the values that the choice lists
// index.
ParameterInfo choice(const char* shortName, const char* longName, float lo, float hi, float def,
                     uint32_t flags) {
    return ParameterInfo(shortName, longName, k_integer, lo, hi, def, "").withFlags(flags).checked();
}

// Read-only display value from 0 to 1, starting at 0, with no flags at all, so it is neither
// published nor marked continuous.
ParameterInfo meter(const char* shortName, const char* longName) {
    return ParameterInfo(shortName, longName, k_meter, 0.0f, 1.0f, 0.0f, "").checked();
}

using Table = std::array<ParameterInfo, PX_Marlo::kNumParameters>;

// The slot of each entry is its parameter index and must match the order of kOffsets below and of
// kSmoothed. Every slot from 0 to 81 is written once, either directly or in the head loop.
Table buildTable() {
    Table t{};
    t[0] = knob("ingain", "Input Gain", -20.0f, 20.0f, 0.0f, kKnob);
    t[1] = knob("ogain", "Output Gain", -12.0f, 12.0f, 0.0f, kKnob);
    // The bottom of the range lies a hair below 1.875 ips.
    t[2] = knob("speed", "Speed (ips)", 1.8749f, 30.0f, 15.0f, kKnob);
    t[3] = knob("bias", "Bias", -5.0f, 5.0f, 0.0f, kKnob);
    t[4] = knob("pemph", "Pre-Emphasis", 0.0f, 100.0f, 50.0f, kKnob);
    t[5] = knob("cheadr", "Headroom", 0.0f, 18.0f, 9.0f, kKnob);
    // A two-value switch: published but not continuous, on by default.
    t[6] = choice("makeup", "Auto Makeup", 0.0f, 1.0f, 1.0f, Flag::Published);
    t[7] = knob("vuref", "0VU Ref.", -24.0f, 0.0f, -12.0f, kKnob);
    t[8] = knob("hiss", "Tape Hiss", -120.0f, -40.0f, -85.0f, kKnob);
    t[9] = knob("mnoise", "Asperity", -100.0f, -50.0f, -75.0f, kKnob);
    t[10] = knob("xtalk", "Crosstalk", -80.0f, -20.0f, -50.0f, kKnob);
    // One of the few knobs with its own shape (0.33) instead of the default 0.5.
    t[11] = knob("wowfltr", "Wow & Flutter", 0.0f, 100.0f, 10.0f, 0.33f, kKnob);
    // Meters 12 to 25 map, in order, onto meters[0] to meters[13] of the value block.
    t[12] = meter("m_vu1", "VU 1");
    t[13] = meter("m_vu2", "VU 2");
    t[14] = meter("m_pk1", "Peak 1");
    t[15] = meter("m_pk2", "Peak 2");
    t[16] = meter("m_cclip", "MeterClip");
    t[17] = meter("m_oclip", "MeterOutClip");
    t[18] = meter("m_fblim", "MeterFBLimit");
    t[19] = meter("m_h1mod", "Meter Head 1 Mod");
    t[20] = meter("m_h2mod", "Meter Head 2 Mod");
    t[21] = meter("m_h3mod", "Meter Head 3 Mod");
    t[22] = meter("m_h4mod", "Meter Head 4 Mod");
    t[23] = meter("m_fmidi", "Meter Flange MidiIn");
    t[24] = meter("m_fpos", "Meter Flange Pos.");
    t[25] = meter("m_byp", "Bypass Blink");
    // Flags 0: this switch and the next are neither published nor grouped.
    t[26] = choice("mtrsrc", "Meter In | Out", 0.0f, 1.0f, 0.0f, 0);
    t[27] = choice("mvurms", "Meter VU | RMS", 0.0f, 1.0f, 0.0f, 0);
    t[28] = choice("outclp", "Out Clip", 0.0f, 1.0f, 0.0f, Flag::Published);
    // Bypass carries AlwaysNotify, so the module hears every change of it.
    t[29] = choice("bypass", "Bypass", 0.0f, 1.0f, 0.0f, kNotifiedSwitch);
    t[30] = choice("eqpre", "Rec EQ", 0.0f, 4.0f, 3.0f, kNotifiedSwitch);
    // Default -1, the first Repro EQ text.
    t[31] = choice("eqpost", "Repro EQ", -1.0f, 4.0f, -1.0f, kNotifiedSwitch);
    t[32] = choice("tptype", "Tape Type", 0.0f, 1.0f, 1.0f, Flag::Published);
    t[33] = choice("nheads", "Repro Heads", 0.0f, 1.0f, 0.0f, kLocalSwitch);
    // Name pairs per head, short name first, consumed by the loop below.
    const char* const distance[4][2] = {{"hdist1", "Head 1 Distance"},
                                        {"hdist2", "Head 2 Distance"},
                                        {"hdist3", "Head 3 Distance"},
                                        {"hdist4", "Head 4 Distance"}};
    const char* const level[4][2] = {{"hlvl1", "Head 1 Level"},
                                     {"hlvl2", "Head 2 Level"},
                                     {"hlvl3", "Head 3 Level"},
                                     {"hlvl4", "Head 4 Level"}};
    const char* const balance[4][2] = {
        {"hpan1", "Head 1 Bal"}, {"hpan2", "Head 2 Bal"}, {"hpan3", "Head 3 Bal"}, {"hpan4", "Head 4 Bal"}};
    const char* const modRate[4][2] = {{"hmrate1", "Head 1 Mod Rate"},
                                       {"hmrate2", "Head 2 Mod Rate"},
                                       {"hmrate3", "Head 3 Mod Rate"},
                                       {"hmrate4", "Head 4 Mod Rate"}};
    const char* const modAmount[4][2] = {{"hmamt1", "Head 1 Mod Amt"},
                                         {"hmamt2", "Head 2 Mod Amt"},
                                         {"hmamt3", "Head 3 Mod Amt"},
                                         {"hmamt4", "Head 4 Mod Amt"}};
    // Each pass fills one head across five blocks of four slots; for example, h = 2 writes t[36]
    // hdist3, t[40] hlvl3, t[44] hpan3, t[48] hmrate3 and t[52] hmamt3.
    for (int h = 0; h < 4; ++h) {
        t[34 + h] = knob(distance[h][0], distance[h][1], 0.0f, 8.0f, 0.0f, kLocalKnob);
        // Only head 1 starts at full level; heads 2 to 4 start silent.
        t[38 + h] = knob(level[h][0], level[h][1], 0.0f, 100.0f, h == 0 ? 100.0f : 0.0f, kLocalKnob);
        t[42 + h] = knob(balance[h][0], balance[h][1], -100.0f, 100.0f, 0.0f, kLocalKnob);
        t[46 + h] = knob(modRate[h][0], modRate[h][1], 0.1f, 40.0f, 4.0f, 0.098f, kLocalKnob);
        t[50 + h] = knob(modAmount[h][0], modAmount[h][1], 0.0f, 100.0f, 0.0f, kLocalKnob);
    }
    t[54] = knob("feedbk", "Feedback", 0.0f, 100.0f, 0.0f, 0.25f, kLocalKnob);
    t[55] = knob("mix", "Mix", 0.0f, 100.0f, 100.0f, 0.25f, kLocalKnob);
    t[56] = knob("fbhp", "Feedback Highpass", 20.0f, 2000.0f, 200.0f, 0.092f, kLocalKnob);
    t[57] = knob("fblp", "Feedback Lowpass", 200.0f, 20000.0f, 4000.0f, 0.192f, kLocalKnob);
    t[58] = choice("fblimit", "Feedback Limit", 0.0f, 1.0f, 1.0f, kLocalSwitch);
    t[59] = knob("hbump", "Bump", 0.0f, 100.0f, 50.0f, kKnob);
    t[60] = knob("hgap", "Gap Width", 1.0f, 5.0f, 3.0f, kKnob);
    // Combines the notified switch with NotGrouped, so Mode is both answered by the module and
    // kept in this instance.
    t[61] = choice("mode", "Mode", 0.0f, 2.0f, 0.0f, kNotifiedSwitch | Flag::NotGrouped);
    // Only an instance setting: not published.
    t[62] = choice("service", "Service", 0.0f, 1.0f, 0.0f, Flag::InstanceSetting);
    t[63] = choice("dlymode", "Delay Routing", 0.0f, 3.0f, 0.0f, kLocalSwitch);
    t[64] = choice("dlysync", "Tempo Sync", 0.0f, 1.0f, 0.0f, kLocalSwitch);
    t[65] = choice("cm_pre", "Encoder", 0.0f, 5.0f, 0.0f, kNotifiedSwitch);
    // Default -1, "Same as Enc".
    t[66] = choice("cm_post", "Decoder", -1.0f, 5.0f, -1.0f, kNotifiedSwitch);
    t[67] = choice("cm_on", "Compander", 0.0f, 1.0f, 1.0f, Flag::Published);
    t[68] = knob("cm_mix", "Compander Mix", 0.0f, 100.0f, 100.0f, kKnob);
    t[69] = choice("bptape", "Bypass Tape", 0.0f, 1.0f, 0.0f, kNotifiedSwitch);
    // Not published, and moving in coarse steps.
    t[70] = knob("frange", "Flng. Range Ms", 1.0f, 20.0f, 5.0f, 0.21f, Flag::AlwaysNotify | Flag::NotGrouped);
    // Value v shows text v + 3: the default 6 gives kFadeChoices[9], "1/1", and -3 gives "0.1s".
    t[71] = choice("ffin", "Flng. FadeIn", -3.0f, 23.0f, 6.0f, kLocalSwitch);
    t[72] = choice("ffout", "Flng. FadeOut", -3.0f, 23.0f, 6.0f, kLocalSwitch);
    t[73] = knob("ffinmul", "Flng. FadeIn Mul", 0.1f, 2.0f, 1.0f, kLocalKnob);
    t[74] = knob("ffoumul", "Flng. FadeOut Mul", 0.1f, 2.0f, 1.0f, kLocalKnob);
    t[75] = knob("fshpin", "Flng. Fade In Shape", 0.1f, 0.9f, 0.5f, kLocalKnob);
    t[76] = knob("fshpout", "Flng. Fade Out Shape", 0.1f, 0.9f, 0.5f, kLocalKnob);
    // Also an instance setting, on top of the local switch flags.
    t[77] = choice("ftrig", "Flng. Trigger", 0.0f, 1.0f, 0.0f, kLocalSwitch | Flag::InstanceSetting);
    // Smoothed (see kSmoothed) and always notified on change.
    t[78] = knob("fmanual", "Flng. Manual Flange", 0.0f, 1.0f, 0.0f, kLocalKnob | Flag::AlwaysNotify);
    t[79] = choice("finvert", "Flng. Phase Invert", 0.0f, 1.0f, 0.0f, kLocalSwitch);
    t[80] = choice("hssmute", "Hiss Auto Mute", 0.0f, 1.0f, 0.0f, Flag::Published);
    // A negative shape bends each half of the travel around the centre.
    t[81] = knob("azimuth", "Azimuth", -2.0f, 2.0f, 0.0f, -0.2f, kKnob);
    // Returned by value into the static in table().
    return t;
}

const Table& table() {
    // Built once, on the first request from any instance; the initialisation is thread-safe.
    static const Table kTable = buildTable();
    return kTable;
}

// Returned by parameterOffset for an index outside the table; every index inside it has a real
// offset.
constexpr int32_t kNoWord = -1;

// Narrows a byte offset to the int32_t used in kOffsets, which keeps -1 free as kNoWord.
constexpr int32_t word(std::size_t offset) {
    return static_cast<int32_t>(offset);
}

// Byte offsets into PX_MarloParams. The element form adds i floats; for example, (meters, 3) gives
// offsetof(meters) + 12.
#define PX_MARLO_WORD(member) word(offsetof(PX_MarloParams, member))
#define PX_MARLO_ELEMENT(member, i) word(offsetof(PX_MarloParams, member) + (i) * sizeof(float))

// Byte offset of every parameter's word, in parameter order.
constexpr int32_t kOffsets[PX_Marlo::kNumParameters] = {
    PX_MARLO_WORD(ingain),        PX_MARLO_WORD(ogain),         PX_MARLO_WORD(speed),
    PX_MARLO_WORD(bias),          PX_MARLO_WORD(pemph),         PX_MARLO_WORD(cheadr),
    PX_MARLO_WORD(makeup),        PX_MARLO_WORD(vuref),         PX_MARLO_WORD(hiss),
    PX_MARLO_WORD(mnoise),        PX_MARLO_WORD(xtalk),         PX_MARLO_WORD(wowfltr),
    PX_MARLO_ELEMENT(meters, 0),  PX_MARLO_ELEMENT(meters, 1),  PX_MARLO_ELEMENT(meters, 2),
    PX_MARLO_ELEMENT(meters, 3),  PX_MARLO_ELEMENT(meters, 4),  PX_MARLO_ELEMENT(meters, 5),
    PX_MARLO_ELEMENT(meters, 6),  PX_MARLO_ELEMENT(meters, 7),  PX_MARLO_ELEMENT(meters, 8),
    PX_MARLO_ELEMENT(meters, 9),  PX_MARLO_ELEMENT(meters, 10), PX_MARLO_ELEMENT(meters, 11),
    PX_MARLO_ELEMENT(meters, 12), PX_MARLO_ELEMENT(meters, 13), PX_MARLO_WORD(mtrsrc),
    PX_MARLO_WORD(mvurms),        PX_MARLO_WORD(outclp),        PX_MARLO_WORD(bypass),
    PX_MARLO_WORD(eqpre),         PX_MARLO_WORD(eqpost),        PX_MARLO_WORD(tptype),
    PX_MARLO_WORD(nheads),        PX_MARLO_ELEMENT(hdist, 0),   PX_MARLO_ELEMENT(hdist, 1),
    PX_MARLO_ELEMENT(hdist, 2),   PX_MARLO_ELEMENT(hdist, 3),   PX_MARLO_ELEMENT(hlvl, 0),
    PX_MARLO_ELEMENT(hlvl, 1),    PX_MARLO_ELEMENT(hlvl, 2),    PX_MARLO_ELEMENT(hlvl, 3),
    PX_MARLO_ELEMENT(hpan, 0),    PX_MARLO_ELEMENT(hpan, 1),    PX_MARLO_ELEMENT(hpan, 2),
    PX_MARLO_ELEMENT(hpan, 3),    PX_MARLO_ELEMENT(hmrate, 0),  PX_MARLO_ELEMENT(hmrate, 1),
    PX_MARLO_ELEMENT(hmrate, 2),  PX_MARLO_ELEMENT(hmrate, 3),  PX_MARLO_ELEMENT(hmamt, 0),
    PX_MARLO_ELEMENT(hmamt, 1),   PX_MARLO_ELEMENT(hmamt, 2),   PX_MARLO_ELEMENT(hmamt, 3),
    PX_MARLO_WORD(feedbk),        PX_MARLO_WORD(mix),           PX_MARLO_WORD(fbhp),
    PX_MARLO_WORD(fblp),          PX_MARLO_WORD(fblimit),       PX_MARLO_WORD(hbump),
    PX_MARLO_WORD(hgap),          PX_MARLO_WORD(mode),          PX_MARLO_WORD(service),
    PX_MARLO_WORD(dlymode),       PX_MARLO_WORD(dlysync),       PX_MARLO_WORD(cm_pre),
    PX_MARLO_WORD(cm_post),       PX_MARLO_WORD(cm_on),         PX_MARLO_WORD(cm_mix),
    PX_MARLO_WORD(bptape),        PX_MARLO_WORD(frange),        PX_MARLO_WORD(ffin),
    PX_MARLO_WORD(ffout),         PX_MARLO_WORD(ffinmul),       PX_MARLO_WORD(ffoumul),
    PX_MARLO_WORD(fshpin),        PX_MARLO_WORD(fshpout),       PX_MARLO_WORD(ftrig),
    PX_MARLO_WORD(fmanual),       PX_MARLO_WORD(finvert),       PX_MARLO_WORD(hssmute),
    PX_MARLO_WORD(azimuth),
};

#undef PX_MARLO_WORD
#undef PX_MARLO_ELEMENT

// The parameter each smoother follows, in PX_MarloSmoother order.
constexpr int32_t kSmoothed[kNumSmoothers] = {
    2,  3,  60, 0,  1,  55, 4, // speed, bias, hgap, ingain, ogain, mix, pemph
    34, 35, 36, 37,            // hdist1 .. 4
    38, 39, 40, 41,            // hlvl1 .. 4
    42, 43, 44, 45,            // hpan1 .. 4
    54, 56, 57, 78, 68, 81,    // feedbk, fbhp, fblp, fmanual, cm_mix, azimuth
};

// A bypassed block steps its smoothers only when the words it compares, or the manual flange
// position, moved: every other smoothed parameter must be one of those words.
constexpr bool smoothedAmongBlockWords() {
    // Byte end of the words compared for a bypassed block, which start at offset 0 of the value
    // block.
    constexpr int32_t kWordsEnd = PX_MarloState::kBlockParamWords * static_cast<int32_t>(sizeof(float));
    // Each smoothed parameter must either lie inside those words or be fmanual; a negative offset
    // fails as well.
    for (const int32_t parameter : kSmoothed) {
        const int32_t offset = kOffsets[parameter];
        // fmanual is exempt because its own bits are watched on their own, outside the compared
        // words.
        if (offset != static_cast<int32_t>(offsetof(PX_MarloParams, fmanual)) &&
            (offset < 0 || offset >= kWordsEnd))
            return false;
    }
    return true;
}
// Evaluated at compile time, so reordering PX_MarloParams or kSmoothed so that a smoothed word
// leaves the compared range stops the build.
static_assert(smoothedAmongBlockWords(), "a smoothed parameter lies outside the compared words");

} // namespace

// Returns null outside 0 to kNumParameters - 1. Otherwise it returns a pointer into the
// function-local static table, which stays valid for the rest of the program.
const ParameterInfo* PX_Marlo::getParameterInfo(int32_t index) {
    if (index < 0 || index >= kNumParameters) return nullptr;
    return &table()[static_cast<std::size_t>(index)];
}

// Linear scan of kChoiceLists: for index 71 it stores kFadeChoices and returns 27. For a parameter
// without a list, such as 29 (Bypass), it returns 0 and leaves *firstChoiceOut untouched. A null
// out pointer still yields the count.
int32_t PX_Marlo::getChoiceList(int32_t index, const char* const** firstChoiceOut) {
    for (const ChoiceList& l : kChoiceLists) {
        if (l.index != index) continue;
        if (firstChoiceOut) *firstChoiceOut = l.texts;
        return l.count;
    }
    return 0;
}

// Byte offset of the parameter's word within PX_MarloParams, or kNoWord when the index is out of
// range.
int32_t PX_Marlo::parameterOffset(int32_t index) {
    if (index < 0 || index >= kNumParameters) return kNoWord;
    return kOffsets[index];
}

// Null when the index is out of range or no parameter block is attached. For example, index 12
// gives the address of meters[0] within the block.
void* PX_Marlo::getValueCell(int32_t index) {
    const int32_t offset = parameterOffset(index);
    if (offset == kNoWord || !parameterBlock) return nullptr;
    return static_cast<char*>(parameterBlock) + offset;
}

// Maps a smoother to the parameter it follows, -1 out of range; for example, smoother 2 follows 60
// (hgap).
int32_t PX_Marlo::smoothedParameter(int32_t smoother) {
    if (smoother < 0 || smoother >= kNumSmoothers) return -1;
    return kSmoothed[smoother];
}

// The smoother index is not checked here and must lie in 0 to kNumSmoothers - 1.
float PX_Marlo::smoothedValue(const PX_MarloParams& params, int32_t smoother) {
    // Every smoothed parameter is a float.
    const char* base = reinterpret_cast<const char*>(&params);
    // Resolves smoother → parameter → byte offset, then reads the word through PX_Relaxed::load
    // like the other reads of the value block.
    const float* word = reinterpret_cast<const float*>(base + kOffsets[kSmoothed[smoother]]);
    return PX_Relaxed::load(*word);
}
