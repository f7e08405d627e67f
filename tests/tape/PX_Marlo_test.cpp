#include "tests/support/PX_TestSupport.h"
#include "tests/tape/MarloHostKit.h"
#include "tests/tape/MarloModuleKit.h"
#include "tests/tape/TapeEngineKit.h"

#include "Marlo/Marlo_AudioMan.h"
#include "Marlo/PX_MarloBlock.h"
#include "ObjectLibrary/PX_ModuleInsp.h"
#include "PlexarFrame/runtime/PX_MemoryRecord.h"
#include "platform/PX_Timer.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using TapeTest::ModuleRig;

namespace {

std::vector<float> sine(int32_t frames, float frequency, float rate, float amplitude) {
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        x[static_cast<std::size_t>(i)] =
            amplitude * std::sin(2.0f * 3.14159265f * frequency * static_cast<float>(i) / rate);
    return x;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Marlo_suite)

// The table: 82 records with the names, kinds and choice lists the presets, the skin and the
// hosts rely on; every word of the value block belongs to exactly one parameter.
BOOST_AUTO_TEST_CASE(parameter_table_and_choice_lists) {
    ModuleRig r;
    PX_Marlo& m = *r.main;
    BOOST_TEST(m.getNumParameters(false) == 82);
    BOOST_TEST(m.getParameterDefinition(-1) == nullptr);
    BOOST_TEST(m.getParameterDefinition(82) == nullptr);
    BOOST_TEST(m.getParameterAddress(82) == nullptr);
    BOOST_TEST(m.getParameterAddress(-1) == nullptr);
    BOOST_TEST(r.rig.core.table.size() >= 82u); // the core collected them all

    std::set<std::string> names;
    std::set<int32_t> offsets;
    for (int32_t i = 0; i < 82; ++i) {
        const ParameterInfo* info = m.getParameterDefinition(i);
        BOOST_REQUIRE(info);
        names.insert(info->shortName);
        BOOST_TEST(info->unitText[0] == 0);
        BOOST_TEST(info->ParamID == 0);
        BOOST_TEST(info->moduleID == -1);
        const int32_t offset = PX_Marlo::parameterOffset(i);
        BOOST_TEST(offset >= 0);
        BOOST_TEST(offset < static_cast<int32_t>(sizeof(PX_MarloParams)));
        offsets.insert(offset);
        BOOST_TEST(m.getParameterAddress(i) == static_cast<char*>(m.getParameterBlock()) + offset);
        // Shared by all instances.
        BOOST_TEST(info == r.main->getParameterInfo(i));
    }
    BOOST_TEST(names.size() == 82u);
    BOOST_TEST(offsets.size() == 82u);

    struct Row {
        int32_t index;
        const char* shortName;
        const char* longName;
        uint32_t kind;
        float lo, hi, def, shape;
        uint32_t flags;
        int32_t choices;
        const char* first;
    };
    const Row rows[] = {
        {0, "ingain", "Input Gain", k_float, -20, 20, 0, 0.5f, 0x5, 0, nullptr},
        {2, "speed", "Speed (ips)", k_float, 1.8749f, 30, 15, 0.5f, 0x5, 0, nullptr},
        {6, "makeup", "Auto Makeup", k_integer, 0, 1, 1, 0.5f, 0x4, 0, nullptr},
        {11, "wowfltr", "Wow & Flutter", k_float, 0, 100, 10, 0.33f, 0x5, 0, nullptr},
        {12, "m_vu1", "VU 1", k_meter, 0, 1, 0, 0.5f, 0, 0, nullptr},
        {25, "m_byp", "Bypass Blink", k_meter, 0, 1, 0, 0.5f, 0, 0, nullptr},
        {26, "mtrsrc", "Meter In | Out", k_integer, 0, 1, 0, 0.5f, 0, 0, nullptr},
        {28, "outclp", "Out Clip", k_integer, 0, 1, 0, 0.5f, 0x4, 2, "Over"},
        {29, "bypass", "Bypass", k_integer, 0, 1, 0, 0.5f, 0x84, 0, nullptr},
        {30, "eqpre", "Rec EQ", k_integer, 0, 4, 3, 0.5f, 0x84, 5, "Flat"},
        {31, "eqpost", "Repro EQ", k_integer, -1, 4, -1, 0.5f, 0x84, 6, "Same as Rec"},
        {32, "tptype", "Tape Type", k_integer, 0, 1, 1, 0.5f, 0x4, 0, nullptr},
        {33, "nheads", "Repro Heads", k_integer, 0, 1, 0, 0.5f, 0x1004, 2, "2 Heads"},
        {37, "hdist4", "Head 4 Distance", k_float, 0, 8, 0, 0.5f, 0x1005, 0, nullptr},
        {38, "hlvl1", "Head 1 Level", k_float, 0, 100, 100, 0.5f, 0x1005, 0, nullptr},
        {39, "hlvl2", "Head 2 Level", k_float, 0, 100, 0, 0.5f, 0x1005, 0, nullptr},
        {42, "hpan1", "Head 1 Bal", k_float, -100, 100, 0, 0.5f, 0x1005, 0, nullptr},
        {46, "hmrate1", "Head 1 Mod Rate", k_float, 0.1f, 40, 4, 0.098f, 0x1005, 0, nullptr},
        {53, "hmamt4", "Head 4 Mod Amt", k_float, 0, 100, 0, 0.5f, 0x1005, 0, nullptr},
        {54, "feedbk", "Feedback", k_float, 0, 100, 0, 0.25f, 0x1005, 0, nullptr},
        {56, "fbhp", "Feedback Highpass", k_float, 20, 2000, 200, 0.092f, 0x1005, 0, nullptr},
        {57, "fblp", "Feedback Lowpass", k_float, 200, 20000, 4000, 0.192f, 0x1005, 0, nullptr},
        {58, "fblimit", "Feedback Limit", k_integer, 0, 1, 1, 0.5f, 0x1004, 0, nullptr},
        {61, "mode", "Mode", k_integer, 0, 2, 0, 0.5f, 0x1084, 3, "Studio"},
        {62, "service", "Service", k_integer, 0, 1, 0, 0.5f, 0x8000, 2, "Off"},
        {63, "dlymode", "Delay Routing", k_integer, 0, 3, 0, 0.5f, 0x1004, 4, "Multi-Mono"},
        {65, "cm_pre", "Encoder", k_integer, 0, 5, 0, 0.5f, 0x84, 6, "None"},
        {66, "cm_post", "Decoder", k_integer, -1, 5, -1, 0.5f, 0x84, 7, "Same as Enc"},
        {69, "bptape", "Bypass Tape", k_integer, 0, 1, 0, 0.5f, 0x84, 0, nullptr},
        {70, "frange", "Flng. Range Ms", k_float, 1, 20, 5, 0.21f, 0x1080, 0, nullptr},
        {71, "ffin", "Flng. FadeIn", k_integer, -3, 23, 6, 0.5f, 0x1004, 27, "0.1s"},
        {72, "ffout", "Flng. FadeOut", k_integer, -3, 23, 6, 0.5f, 0x1004, 27, "0.1s"},
        {76, "fshpout", "Flng. Fade Out Shape", k_float, 0.1f, 0.9f, 0.5f, 0.5f, 0x1005, 0, nullptr},
        {77, "ftrig", "Flng. Trigger", k_integer, 0, 1, 0, 0.5f, 0x9004, 0, nullptr},
        {78, "fmanual", "Flng. Manual Flange", k_float, 0, 1, 0, 0.5f, 0x1085, 0, nullptr},
        {80, "hssmute", "Hiss Auto Mute", k_integer, 0, 1, 0, 0.5f, 0x4, 2, "Off"},
        {81, "azimuth", "Azimuth", k_float, -2, 2, 0, -0.2f, 0x5, 0, nullptr},
    };
    for (const Row& row : rows) {
        const ParameterInfo* info = m.getParameterDefinition(row.index);
        BOOST_TEST_CONTEXT("parameter " << row.index) {
            BOOST_TEST(std::string(info->shortName) == row.shortName);
            BOOST_TEST(std::string(info->longName) == row.longName);
            BOOST_TEST(info->getKind() == row.kind);
            BOOST_TEST(info->minValue == row.lo);
            BOOST_TEST(info->maxValue == row.hi);
            BOOST_TEST(info->defaultValue == row.def);
            BOOST_TEST(info->shape == row.shape);
            BOOST_TEST(info->flags == row.flags);
            const char* const* texts = reinterpret_cast<const char* const*>(0x1);
            BOOST_TEST(m.getChoiceList(row.index, &texts) == row.choices);
            if (row.first)
                BOOST_TEST(std::string(texts[0]) == row.first);
            else
                BOOST_TEST(texts == reinterpret_cast<const char* const*>(0x1)); // left alone
        }
    }

    // Every choice list, as the editor reads it.
    const char* const* texts = nullptr;
    BOOST_TEST(m.getChoiceList(31, &texts) == 6);
    BOOST_TEST(std::string(texts[5]) == "AES 30 ips");
    BOOST_TEST(m.getChoiceList(63, &texts) == 4);
    BOOST_TEST(std::string(texts[3]) == "Ping-Pong (R)");
    BOOST_TEST(m.getChoiceList(66, &texts) == 7);
    BOOST_TEST(std::string(texts[6]) == "nvx Type II");
    BOOST_TEST(m.getChoiceList(72, &texts) == 27);
    BOOST_TEST(std::string(texts[3]) == "1/64");     // value 0
    BOOST_TEST(std::string(texts[12]) == "1/8 dot"); // value 9
    BOOST_TEST(std::string(texts[26]) == "8/1");     // value 23
    BOOST_TEST(m.getChoiceList(80, &texts) == 2);
    BOOST_TEST(std::string(texts[1]) == "On");
    int32_t listed = 0;
    for (int32_t i = -1; i <= 82; ++i) listed += m.getChoiceList(i, &texts) > 0 ? 1 : 0;
    BOOST_TEST(listed == 12);
}

// Writing every default through the core fills the value block exactly as a fresh instance holds
// it, so each parameter reaches its own word with its own type; the smoothers follow the right
// parameters.
BOOST_AUTO_TEST_CASE(defaults_land_in_their_words) {
    ModuleRig r;
    PX_MarloParams expected = TapeTest::defaultParams();
    const PX_MarloParams& p = r.params();
    // The flanger's working words are the module's own; compare the parameter words only.
    for (int32_t i = 0; i < 82; ++i) {
        const ParameterInfo* info = r.main->getParameterInfo(i);
        if (info->getKind() == k_meter) continue;
        const int32_t offset = PX_Marlo::parameterOffset(i);
        BOOST_TEST(std::memcmp(reinterpret_cast<const char*>(&p) + offset,
                               reinterpret_cast<const char*>(&expected) + offset, 4) == 0,
                   "parameter " << i << " " << info->shortName);
        BOOST_TEST(r.main->getParameterValue(i) == info->defaultValue);
    }
    for (int32_t s = 0; s < kNumSmoothers; ++s) {
        BOOST_TEST(PX_Marlo::smoothedValue(expected, s) == TapeTest::smoothedSource(expected, s));
        expected.hdist[2] = 6.5f; // a value only one smoother may follow
        BOOST_TEST(PX_Marlo::smoothedValue(expected, s) == TapeTest::smoothedSource(expected, s));
        expected.hdist[2] = 0.0f;
    }
    BOOST_TEST(PX_Marlo::smoothedParameter(kNumSmoothers) == -1);
}

// The preset-version message migrates the head modulation rates: 1900 and older get both steps,
// 1901 to 3739 only the second, newer presets and the message without a version nothing.
BOOST_AUTO_TEST_CASE(version_migration) {
    struct Row {
        intptr_t version;
        float stored, migrated;
    };
    for (const Row& row : {Row{1800, 5.0f, 4.0f}, Row{1900, 5.0f, 4.0f}, Row{1901, 2.0f, 8.0f},
                           Row{3000, 2.0f, 8.0f}, Row{3739, 2.0f, 8.0f}, Row{3740, 2.0f, 2.0f},
                           Row{4596, 5.0f, 5.0f}, Row{0, 5.0f, 5.0f}, Row{-5, 5.0f, 5.0f},
                           // below the range after the first step: raised to 0.1, then × 4
                           Row{1800, 0.5f, 0.4f}}) {
        ModuleRig r;
        for (int32_t h = 0; h < 4; ++h) r.set(PX_Marlo::kIndexHeadModRate1 + h, row.stored);
        const int32_t writes = r.rig.core.writes;
        r.main->receive(nullptr, PX_Marlo::kMessagePresetVersion, row.version, nullptr);
        for (int32_t h = 0; h < 4; ++h)
            BOOST_TEST(std::fabs(r.params().hmrate[h] - row.migrated) < 1e-5f,
                       "version " << row.version << " head " << h << ": " << r.params().hmrate[h]);
        const int32_t steps = row.version < 1 ? 0 : (row.version <= 1900 ? 2 : (row.version <= 3739 ? 1 : 0));
        BOOST_TEST(r.rig.core.writes - writes == 4 * steps);
    }
    // Other messages leave the rates alone.
    ModuleRig r;
    r.main->receive(nullptr, 76, 1800, nullptr);
    BOOST_TEST(r.params().hmrate[0] == 4.0f);
}

// The latency pair by mode, bypass and Bypass Tape.
BOOST_AUTO_TEST_CASE(latency_rule) {
    struct Row {
        int32_t mode, bypass, bypassTape;
        float range, rate;
        int32_t latency, delay;
    };
    for (const Row& row : {
             Row{2, 0, 0, 5.0f, 48000.0f, 966, 720},
             Row{2, 1, 0, 5.0f, 48000.0f, 966, 966},
             Row{2, 0, 0, 20.0f, 48000.0f, 966, 0},
             Row{2, 0, 0, 1.0f, 44100.0f, 888, 837},
             Row{2, 0, 0, 25.0f, 48000.0f, 966, 0},
             Row{2, 0, 0, -5.0f, 48000.0f, 966, 960},
             Row{0, 0, 1, 5.0f, 48000.0f, 6, 1},
             Row{0, 1, 1, 5.0f, 48000.0f, 6, 6},
             Row{0, 0, 0, 5.0f, 48000.0f, 6, 0},
             Row{1, 0, 1, 5.0f, 96000.0f, 6, 0},
             Row{1, 1, 0, 5.0f, 96000.0f, 6, 6},
             Row{2, 0, 0, 5.0f, 96000.0f, 1926, 1440},
         }) {
        PX_MarloParams p = TapeTest::defaultParams();
        p.mode = row.mode;
        p.bypass = row.bypass;
        p.bptape = row.bypassTape;
        p.frange = row.range;
        const PX_MarloLatency pair = PX_Marlo::latencyOf(p, row.rate);
        BOOST_TEST(pair.latency == row.latency, "mode " << row.mode << " bypass " << row.bypass);
        BOOST_TEST(pair.outputDelay == row.delay, "mode " << row.mode << " bypass " << row.bypass);
    }
}

// Bypass and Mode changes compute the pair into the state block and report a changed latency to
// the core; Studio to Delay keeps 6 and reports nothing, Flange reports once.
BOOST_AUTO_TEST_CASE(latency_reports_follow_bypass_and_mode) {
    ModuleRig r;
    r.state().hostRate = 48000.0f;
    BOOST_TEST(r.state().lastReportedLatency == 6); // the reset after the set-up reported it
    BOOST_TEST(r.rig.core.latencySamples == 6);

    r.set(PX_Marlo::kIndexMode, 1.0f);
    BOOST_TEST(r.rig.core.latencyChanged.load() == 0);
    r.set(PX_Marlo::kIndexMode, 2.0f);
    BOOST_TEST(r.rig.core.latencyChanged.exchange(0) == 1);
    BOOST_TEST(r.rig.core.latencySamples == 966);
    BOOST_TEST(r.state().reportedLatency == 966);
    BOOST_TEST(r.state().compensationDelay == 720);

    r.set(PX_Marlo::kIndexBypass, 1.0f);
    BOOST_TEST(r.rig.core.latencyChanged.load() == 0); // same latency, only D moved
    BOOST_TEST(r.state().compensationDelay == 966);

    r.set(PX_Marlo::kIndexBypass, 0.0f);
    r.set(PX_Marlo::kIndexMode, 0.0f);
    BOOST_TEST(r.rig.core.latencyChanged.exchange(0) == 1);
    BOOST_TEST(r.rig.core.latencySamples == 6);
    BOOST_TEST(r.state().compensationDelay == 0);
}

// Fault mended: Bypass Tape and the flanger's range move the output delay D (1 sample in Studio,
// the sweep's complement in Flange) but the design recomputed it only on Bypass and Mode, leaving
// the output misaligned with the reported latency until one of those moved. Both tell the module
// (flag 0x80); the pair follows them, without a new report when the latency itself stays.
BOOST_AUTO_TEST_CASE(output_delay_follows_bypass_tape_and_range) {
    ModuleRig r;
    r.state().hostRate = 48000.0f;
    r.set(69, 1.0f);
    BOOST_TEST(r.state().compensationDelay == 1);
    r.set(69, 0.0f);
    BOOST_TEST(r.state().compensationDelay == 0);
    r.set(PX_Marlo::kIndexMode, 2.0f);
    r.rig.core.latencyChanged.store(0);
    r.set(70, 10.0f);
    BOOST_TEST(r.state().compensationDelay == 480);
    BOOST_TEST(r.rig.core.latencyChanged.load() == 0);
    BOOST_TEST(r.rig.core.latencySamples == 966);
}

// Fault mended: the core resets its modules before the first block at a new rate, when the state
// block still holds the old rate, so the Flange latency and its compensation were computed at the
// old rate. The block set-up recomputes both when the host rate moves.
BOOST_AUTO_TEST_CASE(latency_follows_a_new_host_rate) {
    ModuleRig r(false, 44100.0f);
    r.set(PX_Marlo::kIndexMode, 2.0f);
    r.main->reset();
    BOOST_TEST(r.rig.core.latencySamples == 888); // made at the set-up rate of 44100
    r.rig.pd.sampleRate = 48000.0f;
    r.silence(1);
    BOOST_TEST(r.rig.core.latencySamples == 966);
    BOOST_TEST(r.state().compensationDelay == 720);
    r.rig.core.latencyChanged.store(0);
    r.silence(3);
    BOOST_TEST(r.rig.core.latencyChanged.load() == 0);
}

// Fault mended: the reference instance is not in the audio path and compensates nothing; its
// latency, made at its own rate from a copied value block, must not replace the main instance's.
BOOST_AUTO_TEST_CASE(reference_instance_reports_no_latency) {
    ModuleRig r(true);
    r.state().hostRate = 48000.0f;
    r.set(PX_Marlo::kIndexMode, 2.0f);
    BOOST_TEST(r.rig.core.latencySamples == 966);
    r.set(r.reference, PX_Marlo::kIndexMode, 2.0f);
    r.reference->reset();
    BOOST_TEST(r.rig.core.latencySamples == 966);
    // Its own figure, made for the core's current rate, and kept to itself.
    BOOST_TEST(ModuleRig::state(r.reference).reportedLatency == 6 + 960);
}

// Bypass switched on starts the blink lit at the next idle tick (the writer of the parameter only
// asks; the tick owns the blink); the phase turns over on every seventh idle tick and the blink
// follower writes the meter.
BOOST_AUTO_TEST_CASE(bypass_blink) {
    ModuleRig r;
    r.state().blinkPhase = 0.0f;
    r.state().blinkTicks = 4;
    r.set(PX_Marlo::kIndexBypass, 1.0f);
    BOOST_TEST(r.state().blinkRestart == 1);
    BOOST_TEST(r.state().blinkTicks == 4);
    std::vector<int32_t> flips;
    float phase = 1.0f;
    for (int32_t tick = 1; tick <= 21; ++tick) {
        r.main->idleTick();
        if (r.state().blinkPhase != phase) flips.push_back(tick);
        phase = r.state().blinkPhase;
    }
    BOOST_TEST(flips == (std::vector<int32_t>{7, 14, 21}), boost::test_tools::per_element());
    BOOST_TEST(r.state().blinkRestart == 0);
    BOOST_TEST(r.state().blinkFollowerReady == 1);
    // Two ticks to 1 %: after seven lit ticks the meter is all but 1.
    r.set(PX_Marlo::kIndexBypass, 1.0f);
    for (int32_t tick = 0; tick < 6; ++tick) r.main->idleTick();
    BOOST_TEST(r.params().meters[kMeterBypassBlink] > 0.99f);
    // Switching bypass off does not restart it, and the light goes dark and stays dark while the
    // phase goes on turning.
    r.state().blinkTicks = 3;
    r.set(PX_Marlo::kIndexBypass, 0.0f);
    r.main->idleTick();
    BOOST_TEST(r.state().blinkTicks == 4);
    for (int32_t tick = 0; tick < 30; ++tick) r.main->idleTick();
    BOOST_TEST(r.params().meters[kMeterBypassBlink] < 0.01f);
}

// With the transport stopped the meters keep their values for four idle ticks and decay from the
// fifth on, at idle pace; the reference instance is bypassed from the same tick on, and processing
// again takes the meters and the bypass back.
BOOST_AUTO_TEST_CASE(idle_tick_owns_the_meters_while_stopped) {
    ModuleRig r(true);
    const std::vector<float> x = sine(64, 1000.0f, 48000.0f, 0.9f);
    for (int32_t i = 0; i < 200; ++i) r.block(x.data(), x.data(), 4);
    r.main->idleTick(); // the count of this tick is the last one the process leaves
    r.reference->idleTick();
    BOOST_TEST(!r.reference->getReferenceBypassRequest());
    const float vu = r.params().meters[kMeterVu1];
    const float peak = r.params().meters[kMeterPeak1];
    BOOST_TEST(vu > 0.01f);
    BOOST_TEST(peak > 0.01f);
    for (int32_t tick = 1; tick <= 4; ++tick) {
        r.main->idleTick();
        r.reference->idleTick();
        BOOST_TEST(r.params().meters[kMeterVu1] == vu, "tick " << tick);
        BOOST_TEST(r.params().meters[kMeterPeak1] == peak, "tick " << tick);
        BOOST_TEST(!r.reference->getReferenceBypassRequest());
    }
    r.main->idleTick();
    r.reference->idleTick();
    BOOST_TEST(r.params().meters[kMeterVu1] < vu);
    BOOST_TEST(r.reference->getReferenceBypassRequest());
    BOOST_TEST(r.state().meterCoefPending == 1);
    BOOST_TEST(r.state().meterCoefReady == 0);
    // Idle pace: the VU releases over 1500 ms, 30 ticks to 1 %.
    for (int32_t tick = 0; tick < 30; ++tick) r.main->idleTick();
    BOOST_TEST(r.params().meters[kMeterVu1] < vu * 0.011f);
    BOOST_TEST(r.params().meters[kMeterHead1Mod] < 0.01f); // the head meters rest at rest too

    // A block takes everything back: audio-rate followers, the reference plays again.
    r.block(x.data(), x.data(), 4);
    BOOST_TEST(r.state().meterCoefPending == 0);
    BOOST_TEST(r.state().meterCoefReady == 1);
    r.reference->idleTick();
    BOOST_TEST(!r.reference->getReferenceBypassRequest());
    const float held = r.params().meters[kMeterVu1];
    r.main->idleTick();
    BOOST_TEST(r.params().meters[kMeterVu1] == held);
}

// The reference instance bypasses itself on request, unless a measurement holds the request off.
BOOST_AUTO_TEST_CASE(reference_bypass_request) {
    ModuleRig r(true);
    r.silence(20); // the tape's start-up fade has passed
    for (int32_t tick = 0; tick < 6; ++tick) {
        r.main->idleTick();
        r.reference->idleTick();
    }
    BOOST_REQUIRE(r.reference->getReferenceBypassRequest());
    r.silence(1);
    BOOST_TEST(ModuleRig::state(r.reference).lastBypass == 1);
    // The inspector's measurement message holds the request off while it runs.
    r.reference->receive(nullptr, PX_ModuleInspector::kMessageMeasurement, 1, nullptr);
    r.silence(1);
    BOOST_TEST(ModuleRig::state(r.reference).lastBypass == 0);
    r.reference->receive(nullptr, PX_ModuleInspector::kMessageMeasurement, 0, nullptr);
    r.silence(1);
    BOOST_TEST(ModuleRig::state(r.reference).lastBypass == 1);
    BOOST_TEST(r.state().lastBypass == 0); // the main instance never looks at the request
}

// A gate of 1 from the MIDI front end arms the flanger trigger; anything else is ignored.
BOOST_AUTO_TEST_CASE(gate_events_arm_the_trigger) {
    ModuleRig r;
    r.main->handleEvent(0, 0, 0.5f, 60.0f, 0);
    BOOST_TEST(r.params().triggerPending == 0);
    r.main->handleEvent(0, 2, 0.5f, 60.0f, 0);
    BOOST_TEST(r.params().triggerPending == 0);
    r.main->sendEvent(0, 1, 0.5f, 60.0f, 0);
    BOOST_TEST(r.params().triggerPending == 1);
    // Manual Flange marks the manual control as moved.
    r.set(PX_Marlo::kIndexManualFlange, 0.3f);
    BOOST_TEST(r.params().manualMoved == 1);
}

// Creating a host instance leaves the long tape rings untouched (a host scanning or loading a
// session creates many, and the core's initialisation resets several times); the host's first
// reset after it (its rate here) makes every page of them the process's own, so that the audio
// thread takes no page fault when Delay mode first writes them. An offline render leaves them to
// be touched as used.
BOOST_AUTO_TEST_CASE(the_hosts_first_reset_touches_the_long_rings) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto missingPages = [page](Marlo_AudioMan& core) {
        auto* tape = dynamic_cast<PX_Marlo*>(core.findModule("Marlo"));
        BOOST_REQUIRE(tape);
        std::size_t missing = 0;
        for (const PX_SampleDelay& line : ModuleRig::state(tape).tape.tapeDelay) {
            const auto first = (reinterpret_cast<uintptr_t>(line.data) + page - 1) / page * page;
            const auto end = reinterpret_cast<uintptr_t>(line.data + line.max) / page * page;
            std::vector<unsigned char> resident((end - first) / page);
            BOOST_REQUIRE(mincore(reinterpret_cast<void*>(first), end - first, resident.data()) == 0);
            for (const unsigned char bits : resident) missing += (bits & 1u) == 0;
        }
        return missing;
    };
    for (const bool offline : {false, true}) {
        BOOST_TEST_CONTEXT("offline " << offline) {
            PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
            Marlo_AudioMan core(MarloHostKit::kMarloID);
            core.setOfflineRendering(offline);
            core.initialize();
            BOOST_TEST(missingPages(core) > 1000u);
            BOOST_TEST(core.setHostSampleRate(48000.0));
            if (offline)
                BOOST_TEST(missingPages(core) > 1000u);
            else
                BOOST_TEST(missingPages(core) == 0u);
            core.writeMidiBankCache();
        }
    }
}

// Bypassed outside Flange mode, the main instance works its block values out only when a parameter
// word they come from moved: an untouched bypass leaves the tape record as the last values left
// it, a move (Bypass Tape here, whose drive the next block reads) is worked out at the next block.
BOOST_AUTO_TEST_CASE(bypassed_blocks_work_their_values_out_when_parameters_move) {
    ModuleRig r;
    const std::vector<float> x = sine(64, 440.0f, 48000.0f, 0.5f);
    r.block(x.data(), x.data(), 4);
    r.set(PX_Marlo::kIndexBypass, 1.0f);
    r.block(x.data(), x.data(), 4);
    PX_MarloTape& tape = r.state().tape;
    const float makeup = tape.makeupGain;
    tape.makeupGain = 123.0f; // what a worked-out block would write over
    r.block(x.data(), x.data(), 4);
    BOOST_TEST(tape.makeupGain == 123.0f);
    r.set(PX_Marlo::kIndexBypassTape, 1.0f);
    r.block(x.data(), x.data(), 4);
    BOOST_TEST(tape.makeupGain != 123.0f);
    BOOST_TEST(tape.makeupGain != makeup); // the Bypass Tape row's makeup
    BOOST_TEST(tape.driveDb == PX_MarloBlock::tapeGains(tape.tapeType, true).driveDb);
    // In Flange mode the values are worked out at every block.
    r.set(PX_Marlo::kIndexMode, 2.0f);
    r.block(x.data(), x.data(), 4);
    tape.makeupGain = 123.0f;
    r.block(x.data(), x.data(), 4);
    BOOST_TEST(tape.makeupGain != 123.0f);
}

// Set-up and reset: the flanger's words, the state block at the set-up rate with its rings, and
// the request to re-initialise at the next block.
BOOST_AUTO_TEST_CASE(setup_and_reset) {
    ModuleRig r(true);
    PX_MarloState& s = r.state();
    BOOST_TEST(s.osRate == 44100.0f);
    BOOST_TEST(s.hostRate == 44100.0f);
    BOOST_TEST(s.tapeResetDone == 1);
    BOOST_TEST(s.prepared == 1);
    BOOST_TEST(s.reinitRequest == 1); // the reset after the set-up asked for it
    BOOST_TEST(s.lastMode == -1);
    BOOST_TEST(s.tape.tapeDelay[0].max == PX_MarloTape::kMainDelayLength);
    BOOST_TEST(ModuleRig::state(r.reference).tape.reference == 1);
    BOOST_TEST(ModuleRig::state(r.reference).tape.tapeDelay[1].max == PX_MarloTape::kShortDelayLength);

    PX_MarloParams& p = r.params();
    p.flangeState = kFlangeFadeOut;
    p.flangeDepth = 3.0f;
    p.flangeCentre = 0.1f;
    p.triggerPending = 1;
    p.ftrig = 1;
    p.lastManual = 0.4f;
    s.reinitRequest = 0;
    r.main->reset();
    BOOST_TEST(p.flangeState == kFlangeIdle);
    BOOST_TEST(p.flangeDepth == 0.0f);
    BOOST_TEST(p.flangeCentre == 0.5f);
    BOOST_TEST(p.triggerPending == 0);
    BOOST_TEST(p.ftrig == 0);
    BOOST_TEST(p.lastManual == 0.0f);
    BOOST_TEST(s.reinitRequest == 1);

    // A second set-up keeps the rings it has.
    const float* ring = s.tape.tapeDelay[0].data;
    const int allocations = PX_MemoryRecord::global().allocCount();
    r.main->setup(&r.rig.pd);
    BOOST_TEST(s.tape.tapeDelay[0].data == ring);
    BOOST_TEST(PX_MemoryRecord::global().allocCount() == allocations);
    BOOST_TEST(p.frange == 1.0f);
    BOOST_TEST(p.flangeDirection == 1.0f);
    BOOST_TEST(p.ffin == 1);
    BOOST_TEST(p.fshpout == 0.5f);
}

// A block of no chunks changes nothing at all, not even the processed flag.
BOOST_AUTO_TEST_CASE(zero_chunks_leave_everything_untouched) {
    ModuleRig r;
    const std::vector<float> x = sine(64, 440.0f, 48000.0f, 0.5f);
    r.block(x.data(), x.data(), 4);
    PX_MarloState::storeFlag(r.state().processed, false);
    for (int32_t f = 0; f < 64; ++f) r.rig.workChannel(0)[f] = x[static_cast<std::size_t>(f)];
    const std::vector<unsigned char> state(reinterpret_cast<unsigned char*>(&r.state()),
                                           reinterpret_cast<unsigned char*>(&r.state()) +
                                               sizeof(PX_MarloState));
    const PX_MarloParams params = r.params();
    const std::vector<float> work = r.rig.work;
    PX_ModuleRecord record{};
    record.stateBlock = &r.state();
    record.parameterBlock = &r.params();
    record.module = r.main;
    for (int32_t chunks : {0, -1}) {
        int32_t start = 0;
        r.main->process(&start, &chunks, &record, &r.rig.pd);
        PX_Marlo::processEntry(&start, &chunks, &record, &r.rig.pd);
    }
    BOOST_TEST(std::memcmp(state.data(), &r.state(), sizeof(PX_MarloState)) == 0);
    BOOST_TEST(std::memcmp(&params, &r.params(), sizeof(PX_MarloParams)) == 0);
    BOOST_TEST(work == r.rig.work);
}

// The oversampled rate moving by more than 1 Hz re-initialises (44100 to 44100.5 is 4 Hz at
// factor 8), 0.1 Hz (0.8 Hz) does not; a re-initialisation puts the smoothers on the values.
BOOST_AUTO_TEST_CASE(rate_changes_and_reinitialisation) {
    ModuleRig r(false, 44100.0f);
    r.silence(3);
    PX_MarloState& s = r.state();
    BOOST_TEST(s.osRate == 352800.0f);
    s.prepared = 0;
    r.rig.pd.sampleRate = 44100.1f;
    r.silence(1);
    BOOST_TEST(s.prepared == 0);
    BOOST_TEST(s.hostRate == 44100.1f);
    r.rig.pd.sampleRate = 44100.5f;
    r.silence(1);
    BOOST_TEST(s.prepared == 1);
    BOOST_TEST(s.osRate == 8.0f * 44100.5f);

    // No glide after a re-initialisation: the smoothers start on the current values.
    r.set(2, 30.0f);  // speed
    r.set(55, 20.0f); // mix
    s.reinitRequest = 1;
    r.silence(1);
    BOOST_TEST(s.smoothers[kSmoothSpeed].state == 30.0f);
    BOOST_TEST(s.smoothers[kSmoothMix].state == 20.0f);
    // Without one they glide: one block at 3 Hz moves a little.
    r.set(2, 15.0f);
    r.silence(1);
    BOOST_TEST(s.smoothers[kSmoothSpeed].state < 30.0f);
    BOOST_TEST(s.smoothers[kSmoothSpeed].state > 29.0f);

    // The factor by rate, through the block set-up.
    for (const auto& [rate, factor] : std::vector<std::pair<float, float>>{
             {48000.0f, 8.0f}, {48001.0f, 4.0f}, {96000.0f, 4.0f}, {96001.0f, 2.0f}, {192000.0f, 2.0f}}) {
        r.rig.pd.sampleRate = rate;
        r.silence(1);
        BOOST_TEST(s.osRate == factor * rate, "rate " << rate);
        BOOST_TEST(s.tape.osRate == factor * rate, "rate " << rate);
    }
}

// The tape rings: Studio and Flange 8192, Delay 2097152 (the reference always 8192); a mode change
// or bypass switched on re-sizes and clears them, bypass switched off does not. Fault mended: the
// bypass state is kept at every block, so every later switch-on clears the echo tail again.
BOOST_AUTO_TEST_CASE(delay_rings_follow_mode_and_bypass) {
    ModuleRig r(true);
    const std::vector<float> x = sine(64, 440.0f, 48000.0f, 0.5f);
    r.silence(2);
    PX_MarloState& s = r.state();
    BOOST_TEST(s.tape.tapeDelay[0].mask == 8191);
    r.set(PX_Marlo::kIndexMode, 1.0f);
    r.block(x.data(), x.data(), 4);
    BOOST_TEST(s.tape.tapeDelay[0].mask == 2097151);
    BOOST_TEST(ModuleRig::state(r.reference).tape.tapeDelay[0].mask == 8191);
    r.set(PX_Marlo::kIndexMode, 2.0f);
    r.block(x.data(), x.data(), 4);
    BOOST_TEST(s.tape.tapeDelay[0].mask == 8191);
    r.set(PX_Marlo::kIndexMode, 1.0f);

    const auto ringHolds = [&s]() {
        const PX_SampleDelay& line = s.tape.tapeDelay[0];
        for (int32_t i = 0; i <= line.mask; ++i)
            if (line.data[i] != 0.0f) return true;
        return false;
    };
    for (int32_t cycle = 0; cycle < 2; ++cycle) {
        r.set(PX_Marlo::kIndexBypass, 0.0f);
        for (int32_t i = 0; i < 4; ++i) r.block(x.data(), x.data(), 4);
        BOOST_TEST(ringHolds(), "cycle " << cycle);
        r.set(PX_Marlo::kIndexBypass, 1.0f);
        r.block(x.data(), x.data(), 4);
        BOOST_TEST(!ringHolds(), "cycle " << cycle); // switched on: cleared
        BOOST_TEST(s.tape.tapeDelay[0].mask == 2097151);
    }
    // Switching bypass off keeps what the ring holds.
    s.tape.tapeDelay[0].data[100000] = 0.25f; // far from where the next block writes
    r.set(PX_Marlo::kIndexBypass, 0.0f);
    r.block(x.data(), x.data(), 4);
    BOOST_TEST(s.tape.tapeDelay[0].data[100000] == 0.25f);
}

// Bypassed in Flange at 48 kHz with a range of 5 ms the output is the input delayed by exactly the
// reported latency of 966 samples. Nothing is allocated while blocks run.
BOOST_AUTO_TEST_CASE(flange_bypass_delays_by_the_latency) {
    ModuleRig r;
    r.set(PX_Marlo::kIndexMode, 2.0f);
    r.set(PX_Marlo::kIndexBypass, 1.0f);
    r.silence(1);
    BOOST_TEST(r.rig.core.latencySamples == 966);
    const int32_t blocks = 20;
    const std::vector<float> x = sine(64 * blocks, 997.0f, 48000.0f, 0.5f);
    std::vector<float> y(x.size());
    const int allocations = PX_MemoryRecord::global().allocCount();
    for (int32_t b = 0; b < blocks; ++b) r.block(x.data() + 64 * b, x.data() + 64 * b, 4, y.data() + 64 * b);
    BOOST_TEST(PX_MemoryRecord::global().allocCount() == allocations);
    for (std::size_t i = 0; i < y.size(); ++i) {
        const float expected = i >= 966 ? x[i - 966] : 0.0f;
        BOOST_TEST(y[i] == expected, "sample " << i);
        if (y[i] != expected) break;
    }
}

// A whole run through the circuit in every mode and at the rates that change the factor: the
// output stays finite and bounded, the meters are exported, nothing is allocated.
BOOST_AUTO_TEST_CASE(runs_in_every_mode_and_factor) {
    for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
        for (int32_t mode = 0; mode < 3; ++mode) {
            ModuleRig r(true, rate);
            r.set(PX_Marlo::kIndexMode, static_cast<float>(mode));
            r.set(54, 50.0f);     // feedback
            r.set(34 + 1, 2.0f);  // head 2 distance
            r.set(38 + 1, 80.0f); // head 2 level
            const std::vector<float> x = sine(64 * 100, 440.0f, rate, 0.7f);
            std::vector<float> y(x.size()), yr(x.size());
            const int allocations = PX_MemoryRecord::global().allocCount();
            float peak = 0.0f;
            bool finite = true;
            for (int32_t b = 0; b < 100; ++b) {
                r.block(x.data() + 64 * b, x.data() + 64 * b, 4, y.data() + 64 * b, yr.data() + 64 * b);
                if (b % 7 == 3) r.main->sendEvent(0, 1, 1.0f, 60.0f, 0); // flanger triggers
            }
            for (std::size_t i = 0; i < y.size(); ++i) {
                finite = finite && std::isfinite(y[i]) && std::isfinite(yr[i]);
                peak = std::max(peak, std::max(std::fabs(y[i]), std::fabs(yr[i])));
            }
            BOOST_TEST(PX_MemoryRecord::global().allocCount() == allocations);
            BOOST_TEST(finite, "mode " << mode << " at " << rate);
            BOOST_TEST(peak > 0.01f, "mode " << mode << " at " << rate);
            BOOST_TEST(peak < 16.0f, "mode " << mode << " at " << rate);
            BOOST_TEST(r.params().meters[kMeterVu1] > 0.0f);
            BOOST_TEST_MESSAGE("mode " << mode << " at " << rate << " Hz: F " << r.state().osRate / rate
                                       << ", output peak " << peak);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
