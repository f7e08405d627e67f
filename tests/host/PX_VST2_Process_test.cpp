// The VST 2.4 adapter's real-time side: host parameter numbers, texts, the block entry with its
// transport, channel pointers and process levels, MIDI events, and the audio thread's rules (no
// allocation, nothing of the editor called off the GUI thread).
#include "PX_VST/common/PX_VST_Edit.h"
#include "tests/host/TransportCases.h"
#include "tests/host/Vst2HostKit.h"
#include "tests/support/CountingAllocator.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <xmmintrin.h>

using namespace PX_VST2;
using PX_Test::adapterOf;
using PX_Test::dispatch;
using PX_Test::dispatchText;

namespace {

// Builds the name the adapter should show: the group's 24-byte long name, copied into a zeroed
// 25-byte buffer so it ends even when full, then ": " and the 60-byte long or 8-byte short name;
// group "Marlo" and name "Mode" give "Marlo: Mode".
std::string nameOf(PX_AudioMan* core, const ParameterInfo& record, bool shortForm) {
    char group[25] = {}, name[61] = {};
    std::memcpy(group, core->getParameterGroup(record.moduleID)->longName, 24);
    std::memcpy(name, shortForm ? record.shortName : record.longName, shortForm ? 8 : 60);
    return std::string(group) + ": " + name;
}

// The status and data bytes come in as uint8_t and are stored as char, so 0x90 or 200 keep their
// bit patterns.
VstMidiEvent midi(uint8_t status, uint8_t data1, uint8_t data2, int32_t delta = 0) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof e;
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

} // namespace

// The fixture supplies effect, host, log, the left buffer and block(), which runs one
// processReplacing of the given frame count.
BOOST_FIXTURE_TEST_SUITE(vst2_process, PX_Test::OpenEffect)

BOOST_AUTO_TEST_CASE(parameter_numbers_published_and_internal) {
    PX_AudioMan* core = adapterOf(effect)->getCore();
    const int32_t published = core->getNumParameters(true);
    BOOST_CHECK_EQUAL(effect->numParams, published);
    int32_t checkedNames = 0, longNames = 0;
    // Internal parameters are addressed from 10000 plus their internal index; meters and complex
    // parameters are skipped.
    for (int32_t i = 0; i < core->getNumInternalParameters(); ++i) {
        const ParameterInfo* record = core->getParameterInfo(i, false);
        if (!record || record->getKind() == k_meter || record->getKind() == k_complex) continue;
        const int32_t number = 10000 + i;
        BOOST_TEST_CONTEXT("internal " << i) {
            const float value = core->getParameterValue(i, false);
            const float range = record->maxValue - record->minValue;
            // The expected value is (value - min) / range, or min when the range is zero; for
            // instance 4 in -3 to 10 gives 7/13.
            const float expected = range == 0.0f ? record->minValue : (value - record->minValue) / range;
            BOOST_CHECK_EQUAL(effect->getParameter(effect, number), expected);
            // Names are checked only where the group index is valid; a full name over 23
            // characters must give way to group plus short name, cut to 23.
            if (record->moduleID >= 0 && record->moduleID < core->getNumParameterGroups()) {
                const std::string full = nameOf(core, *record, false);
                const std::string text = dispatchText(effect, effGetParamName, number);
                BOOST_CHECK_EQUAL(text, full.size() <= 23 ? full : nameOf(core, *record, true).substr(0, 23));
                ++checkedNames;
                longNames += full.size() > 23;
            }
            // Published parameters with flag 0x4 must give the same name and value under both
            // numbers.
            if (record->publishedIndex >= 0 && (record->flags & 0x4)) {
                BOOST_CHECK_EQUAL(dispatchText(effect, effGetParamName, record->publishedIndex),
                                  dispatchText(effect, effGetParamName, number));
                BOOST_CHECK_EQUAL(effect->getParameter(effect, record->publishedIndex), expected);
            }
            char unit[17] = {};
            std::memcpy(unit, record->unitText, 16);
            // Without unit text the label is "%" for a 0 to 100 or -100 to 100 range, else empty.
            const bool percent =
                (record->minValue == 0.0f || record->minValue == -100.0f) && record->maxValue == 100.0f;
            BOOST_CHECK_EQUAL(dispatchText(effect, effGetParamLabel, number), unit[0]   ? std::string(unit)
                                                                              : percent ? "%"
                                                                                        : "");
        }
    }
    BOOST_CHECK_GT(checkedNames, 10);
    // At least one name must be over 23 characters, so the short-name branch is really exercised.
    BOOST_CHECK_GT(longNames, 0); // the short-name rule is met

    // Numbers that address nothing: neutral answers, the name left as the host gave it.
    for (int32_t number : {-1, published, 9999, 10000 + core->getNumInternalParameters(), 0x7FFFFFFF}) {
        BOOST_TEST_CONTEXT(number) {
            BOOST_CHECK_EQUAL(effect->getParameter(effect, number), 0.0f);
            effect->setParameter(effect, number, 0.5f);
            char text[32] = "untouched";
            dispatch(effect, effGetParamName, number, 0, text);
            BOOST_CHECK_EQUAL(std::string(text), "untouched");
            BOOST_CHECK_EQUAL(dispatchText(effect, effGetParamLabel, number), "unit");
            BOOST_CHECK_EQUAL(dispatchText(effect, effGetParamDisplay, number), "");
        }
    }
    // The refused writes are looked for in the log only after an idle call.
    dispatch(effect, effEditIdle);
    BOOST_CHECK(log.contains("writes of unknown parameters or values"));
}

BOOST_AUTO_TEST_CASE(set_parameter_writes_the_mapped_value) {
    PX_AudioMan* core = adapterOf(effect)->getCore();
    const ParameterInfo* scale = core->findParameterObject("PCore", "GScale"); // integer, -3 to 10
    BOOST_REQUIRE(scale);
    const int32_t number = 10000 + static_cast<int32_t>(scale->ParamID);
    effect->setParameter(effect, number, 0.5f); // -3 + 6.5 rounds to 4
    // Sixty blocks give the write time to reach the core before the value is read.
    for (int b = 0; b < 60; ++b) block(16);
    BOOST_CHECK_EQUAL(core->getParameterValue(static_cast<int32_t>(scale->ParamID), false), 4.0f);
    // The rounded 4 reads back as (4 - (-3)) / 13, not as the 0.5 that was written.
    BOOST_CHECK_CLOSE(effect->getParameter(effect, number), 7.0f / 13.0f, 1e-4);
    BOOST_CHECK_EQUAL(dispatchText(effect, effGetParamDisplay, number), "4.00");
    // A NaN write must leave the value at 4 after the blocks.
    effect->setParameter(effect, number, std::nanf(""));
    for (int b = 0; b < 10; ++b) block(16);
    BOOST_CHECK_EQUAL(core->getParameterValue(static_cast<int32_t>(scale->ParamID), false), 4.0f);
}

BOOST_AUTO_TEST_CASE(transport_from_the_hosts_time_information) {
    PX_ProcessDescription* pd = adapterOf(effect)->getCore()->getProcessDescription();
    pd->tempo = 77.0;
    block(0);
    BOOST_CHECK_EQUAL(pd->tempo, 77.0); // a block of 0 frames touches nothing
    block(32);
    // The host gives no time information yet, so the block falls back to 120 bpm and 4 quarters
    // per bar.
    BOOST_CHECK_EQUAL(pd->tempo, 120.0);
    BOOST_CHECK_EQUAL(pd->quartersPerBar, 4.0f);
    BOOST_CHECK_EQUAL(pd->numSamples, 32);

    // Every case puts ppqPos and barStartPos at 8, so only tempo and signature vary.
    host.giveTime = true;
    for (const auto& c : PX_Test::kTransportCases) {
        host.time = {};
        host.time.tempo = c.tempo;
        host.time.timeSigNumerator = c.numerator;
        host.time.timeSigDenominator = c.denominator;
        host.time.ppqPos = 8.0;
        host.time.barStartPos = 8.0;
        block(32);
        PX_Test::checkTransport(pd, c);
    }
    // The transport-started word: set by the block in which the host starts playing, then not
    // again until a block without a start re-arms it.
    host.time.flags = kVstTransportChanged | kVstTransportPlaying;
    // A reference, so each read sees what the last block wrote.
    int32_t& started = pd->adapterCounters[PX_VST_base::kTransportStartedWord];
    block(32);
    BOOST_CHECK_EQUAL(started, 1);
    block(32);
    BOOST_CHECK_EQUAL(started, 0);
    host.time.flags = kVstTransportPlaying;
    block(32);
    BOOST_CHECK_EQUAL(started, 0);
    host.time.flags = kVstTransportChanged | kVstTransportPlaying;
    block(32);
    BOOST_CHECK_EQUAL(started, 1);
}

BOOST_AUTO_TEST_CASE(time_information_is_asked_for_only_after_the_host_said_it_can_send_it) {
    host.giveTime = true;
    host.time.tempo = 90.0;
    host.time.timeSigNumerator = host.time.timeSigDenominator = 4;
    PX_ProcessDescription* pd = adapterOf(effect)->getCore()->getProcessDescription();
    // Rows run in order and the can-do map keeps its entry, so "cannot" overwrites the 1 from
    // "can"; a 0 answer adds no entry.
    const struct {
        const char* name;
        intptr_t answer; // the host's canDo answer; absent for none
        bool asks;
        double tempo;
    } cases[] = {{"no answer", 0, true, 90.0}, {"can", 1, true, 90.0}, {"cannot", -1, false, 120.0}};
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.name) {
            if (c.answer != 0) host.canDo["sendVstTimeInfo"] = c.answer;
            host.clearCalls();
            host.timeRequests = 0;
            dispatch(effect, effMainsChanged, 0, 0);
            dispatch(effect, effMainsChanged, 0, 1); // resume asks the host once
            block(32);
            block(32);
            int32_t asked = 0;
            for (const auto& call : host.callsOf(audioMasterCanDo))
                asked += std::string(call.data.begin(), call.data.end()) == "sendVstTimeInfo" ? 1 : 0;
            // Each suspend and resume cycle asks the can-do question exactly once.
            BOOST_CHECK_EQUAL(asked, 1);
            // Time is requested for both blocks unless the host answered -1; then neither block
            // asks and the tempo stays the 120 default.
            BOOST_CHECK_EQUAL(host.timeRequests.load(), c.asks ? 2 : 0);
            BOOST_CHECK_EQUAL(pd->tempo, c.tempo);
        }
    }
}

BOOST_AUTO_TEST_CASE(process_levels_and_the_sse_control_word) {
    PX_AudioMan* core = adapterOf(effect)->getCore();
    const struct {
        int32_t level, mode;
    } cases[] = {{4, 1}, {1, 0}, {2, 0}, {3, 0}, {0, -1}, {5, -1}, {-7, -1}};
    for (const auto& c : cases) {
        host.processLevel = c.level;
        dispatch(effect, effStartProcess);
        block(16);
        BOOST_TEST_CONTEXT("level " << c.level) {
            BOOST_CHECK_EQUAL(core->getRenderMode(), c.mode);
        }
    }
    // The bits are cleared before a block of denormal input (1e-39) and read straight after it;
    // the saved word is put back so later cases start unchanged.
    const uint32_t before = _mm_getcsr();
    _mm_setcsr(before & ~0x8040u);
    block(64, 1e-39f);
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(before);
    BOOST_CHECK_EQUAL(after & 0x8040u, 0u); // flush-to-zero only for the block
}

BOOST_AUTO_TEST_CASE(channel_pointers_follow_the_arrangements) {
    PX_ProcessDescription* pd = adapterOf(effect)->getCore()->getProcessDescription();
    std::vector<float> a(64), b(64), c(64), d(64);
    float* inputs[2] = {a.data(), b.data()};
    float* outputs[2] = {c.data(), d.data()};

    effect->processReplacing(effect, inputs, outputs, 64); // before any arrangement: stereo
    BOOST_CHECK(pd->inputs[0] == a.data() && pd->inputs[1] == b.data());
    BOOST_CHECK(pd->outputs[0] == c.data() && pd->outputs[1] == d.data());
    BOOST_CHECK(!pd->sideChain[0] && !pd->inputs[2] && !pd->outputs[2]);

    // The same mono arrangement is passed as value and pointer, for inputs and outputs alike.
    VstSpeakerArrangement mono{};
    mono.type = kSpeakerArrMono;
    mono.numChannels = 1;
    BOOST_CHECK_EQUAL(dispatch(effect, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &mono),
                      1);
    effect->processReplacing(effect, inputs, outputs, 64);
    // With one channel per side the core's second input and output point at the first buffer.
    BOOST_CHECK(pd->inputs[0] == a.data() && pd->inputs[1] == a.data());
    BOOST_CHECK(pd->outputs[0] == c.data() && pd->outputs[1] == c.data());

    // No output buffers: nothing runs. No input buffers: silence in, never a null read.
    pd->numSamples = 5;
    effect->processReplacing(effect, inputs, nullptr, 64);
    BOOST_CHECK_EQUAL(pd->numSamples, 5);
    effect->processReplacing(effect, nullptr, outputs, 64);
    // With no inputs the pointers stay null and the outputs must still be finite.
    BOOST_CHECK(!pd->inputs[0] && !pd->inputs[1]);
    for (float v : c) BOOST_CHECK(std::isfinite(v));
}

BOOST_AUTO_TEST_CASE(midi_events_reach_the_core) {
    // The list mixes note on and off, poly pressure, a controller, channel pressure, both
    // pitch-bend extremes, a clock byte, a data byte in the status place, out-of-range data with a
    // negative offset, then a non-MIDI event of type 6 and a null entry; the call must still
    // answer 1 and the block stay finite.
    std::vector<VstMidiEvent> list = {
        midi(0x90, 60, 100), midi(0x80, 60, 0, 3),     midi(0xA1, 61, 127),  midi(0xB0, 1, 64),
        midi(0xD2, 90, 0),   midi(0xE0, 0, 64),        midi(0xE0, 127, 127), midi(0xF8, 0, 0),
        midi(0x45, 1, 2),    midi(0x9F, 200, 255, -5),
    };
    VstEvent sysex{};
    sysex.type = 6;
    // Room for every pointer beyond the VstEvents header.
    std::vector<char> storage(sizeof(VstEvents) + sizeof(VstEvent*) * (list.size() + 2));
    VstEvents* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = static_cast<int32_t>(list.size() + 2);
    for (std::size_t i = 0; i < list.size(); ++i) events->events[i] = reinterpret_cast<VstEvent*>(&list[i]);
    events->events[list.size()] = &sysex;
    events->events[list.size() + 1] = nullptr;
    BOOST_CHECK_EQUAL(dispatch(effect, effProcessEvents, 0, 0, events), 1);
    block(64);
    for (float v : left) BOOST_CHECK(std::isfinite(v));

    // A program change the core does not take (no MIDI programs here) leaves the name alone.
    dispatch(effect, effSetProgramName, 0, 0, const_cast<char*>("Kept"));
    VstMidiEvent change = midi(0xC0, 5, 0);
    // The same storage is reused for a single program-change event.
    events->numEvents = 1;
    events->events[0] = reinterpret_cast<VstEvent*>(&change);
    dispatch(effect, effProcessEvents, 0, 0, events);
    // The name is read after an idle call.
    dispatch(effect, effEditIdle);
    BOOST_CHECK_EQUAL(dispatchText(effect, effGetProgramName), "Kept");
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

// An effect whose editor side records what reaches it and on which thread.
class RecordingEffect : public PX_VST_Edit {
public:
    using PX_VST_Edit::PX_VST_Edit;
    // Each delivery records the parameter number and the thread it arrived on.
    std::vector<std::pair<int32_t, std::thread::id>> parameters;
    int32_t presetChanges = 0;

protected:
    void deliverParameterToEditor(int32_t number) override {
        parameters.emplace_back(number, std::this_thread::get_id());
    }
    void deliverPresetChangedToEditor() override { ++presetChanges; }
};

} // namespace

BOOST_AUTO_TEST_SUITE(vst2_audio_thread)

BOOST_AUTO_TEST_CASE(random_blocks_and_automation_allocate_nothing_and_reach_the_editor_on_idle) {
    PX_Test::LogCapture log;
    PX_Test::Vst2Host host;
    // Timers are driven by hand in this case and set back to the thread driver at the end.
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
    host.giveTime = true;
    host.time.tempo = 128.0;
    host.time.timeSigNumerator = host.time.timeSigDenominator = 4;
    // Built directly so the override records what the editor receives.
    RecordingEffect* effect = new RecordingEffect(&PX_Test::Vst2Host::callback, 0x6E764D52);
    AEffect* record = effect->getAeffect();
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(record, effMainsChanged, 0, 1);
    const int32_t published = record->numParams;
    BOOST_REQUIRE_GT(published, 4);

    std::set<int32_t> automated;
    // Stays -1 if the counted section never finishes.
    int allocations = -1;
    std::thread audio([&] {
        std::mt19937 random(7);
        std::vector<float> left(4096), right(4096);
        float* channels[2] = {left.data(), right.data()};
        for (int b = 0; b < 40; ++b) // warm-up: first-use work is not the steady state
            record->processReplacing(record, channels, channels, 1 + static_cast<int32_t>(random() % 4096));
        // Numbers, values and frame counts are drawn before counting starts, as filling these
        // vectors allocates; frame counts of 0 to 4096 include empty blocks.
        std::vector<int32_t> numbers(300 * 3);
        std::vector<float> values(numbers.size());
        std::vector<int32_t> frames(300);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            numbers[i] = static_cast<int32_t>(random() % published);
            values[i] = std::uniform_real_distribution<float>(0, 1)(random);
        }
        for (int32_t& n : frames) n = static_cast<int32_t>(random() % 4097);
        {
            // Only the 300 automated blocks fall inside the counter's scope.
            PX_Test::AllocationCounter counter;
            for (int b = 0; b < 300; ++b) {
                for (int p = 0; p < 3; ++p)
                    record->setParameter(record, numbers[b * 3 + p], values[b * 3 + p]);
                host.time.ppqPos += 0.5;
                record->processReplacing(record, channels, channels, frames[b]);
            }
            allocations = counter.count();
        }
        // Filling the set allocates, so it happens after the counter has closed.
        automated.insert(numbers.begin(), numbers.end());
    });
    audio.join();
    BOOST_CHECK_EQUAL(allocations, 0);
    BOOST_CHECK(effect->parameters.empty()); // nothing reached the editor from the audio thread

    // The idle call on the main thread must deliver every automated number, on this thread.
    dispatch(record, effEditIdle);
    std::set<int32_t> delivered;
    for (const auto& [number, thread] : effect->parameters) {
        BOOST_CHECK(thread == std::this_thread::get_id());
        delivered.insert(number);
    }
    for (int32_t number : automated) BOOST_CHECK(delivered.count(number));
    effect->parameters.clear();
    // A second idle call finds nothing left to deliver.
    dispatch(record, effEditIdle);
    BOOST_CHECK(effect->parameters.empty()); // each mark is delivered once
    dispatch(record, effClose);
    PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Thread);
}

BOOST_AUTO_TEST_SUITE_END()
