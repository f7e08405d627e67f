// The host's state: a 32-bit little-endian length, then the core's state text led by "#pgm=".
// What one instance saves, another restores; what is malformed is refused and changes nothing.
#include "tests/host/ProcessorKit.h"

#include "PlexarFrame/core/PX_AudioMan.h"

#include <cstring>
#include <random>

using namespace PX_VST3;
using PX_Test::InitializedProcessor;
using PX_Test::TestStream;

namespace {

// Writes the four bytes low byte first, the order the state's length prefix uses; 400 (0x190)
// gives 0x90, 0x01, 0x00, 0x00.
std::string lengthBytes(uint32_t n) {
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
}

// The core's own state text. The malformed cases compare it before and after a refused setState,
// so a partial restore would show.
std::string stateOf(PX_AudioMan* core) {
    const std::vector<char> text = core->getStateInfo(1, nullptr);
    return std::string(text.begin(), text.end());
}

// Published parameter values in index order, so two instances of the same plugin can be compared
// index by index.
std::vector<float> valuesOf(PX_AudioMan* core) {
    std::vector<float> values;
    for (int32_t n = 0; n < core->getNumParameters(true); ++n)
        values.push_back(core->getParameterValue(n, true));
    return values;
}

// The text without the lines of the circuit's switches ("#Marlo=1").
std::string withoutSwitches(const std::string& text) {
    // Keeps empty lines, lines not led by '#', the header keys and '#' lines without '='. Every
    // other "#key=value" line is dropped: "#Marlo=1" goes, while "#pgm=Warm Delay" and "gain=0.5"
    // stay.
    std::string kept, line;
    // The added "\n" flushes a last line that has no newline of its own. The result therefore
    // always ends in "\n", which is harmless because both sides of a comparison pass through here.
    for (char c : text + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        const std::size_t equals = line.find('=');
        const bool header = line.rfind("#PX=", 0) == 0 || line.rfind("#Vers=", 0) == 0 ||
                            line.rfind("#pgm=", 0) == 0 || line.rfind("#Endian=", 0) == 0 ||
                            line.rfind("#cm=", 0) == 0 || line.rfind("#lock=", 0) == 0;
        if (line.empty() || line[0] != '#' || header || equals == std::string::npos) kept += line + "\n";
        line.clear();
    }
    return kept;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(vst3_state, InitializedProcessor)

BOOST_AUTO_TEST_CASE(every_parameter_survives_get_state_then_set_state_into_a_new_instance) {
    PX_AudioMan* core = processor->getCore();
    // A fixed seed makes every run set the same values, in steps of 0.001 from 0 to 1.
    std::mt19937 random(6107);
    for (int32_t n = 0; n < core->getNumParameters(true); ++n)
        processor->setParamNormalized(static_cast<PX_VST3::ParamID>(n),
                                      static_cast<double>(random() % 1001) / 1000.0);
    core->setPresetByName("Warm Delay.pxt"); // kept without its extension
    block(64);                               // the writes land

    TestStream saved;
    BOOST_REQUIRE_EQUAL(processor->getState(&saved), kResultOk);
    uint32_t length = 0;
    std::memcpy(&length, saved.bytes.data(), 4);
    // The prefix counts only the text after it, so the stream holds length + 4 bytes.
    BOOST_CHECK_EQUAL(static_cast<std::size_t>(length) + 4, saved.bytes.size());
    // "#pgm=" (5) + "Warm Delay" (10) + "\n" (1) is the 16 bytes taken after the prefix.
    BOOST_CHECK_EQUAL(saved.bytes.substr(4, 16), "#pgm=Warm Delay\n");
    BOOST_CHECK(log.contains("Save preset with chunk-header #pgm=Warm Delay"));

    // Component and controller state are the same: two identical blocks.
    TestStream twice;
    processor->getState(&twice);
    processor->getState(&twice);
    BOOST_CHECK_EQUAL(twice.bytes, saved.bytes + saved.bytes);

    // The second instance has no host context. It is terminated and then released at the end of
    // the test.
    PX_VST3_Processor* other = new PX_VST3_Processor_nvMR;
    BOOST_REQUIRE_EQUAL(other->initialize(nullptr), kResultOk);
    saved.position = 0;
    BOOST_CHECK_EQUAL(other->setState(&saved), kResultOk);
    BOOST_CHECK(log.contains("hasProgramName Warm Delay"));
    std::vector<float> left(64), right(64);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    ProcessData data = PX_Test::blockData(64, &bus, &bus);
    // One block lets the restored values land in the core before they are read, as block(64) does
    // for the first instance.
    other->process(data);
    const std::vector<float> restored = valuesOf(other->getCore()), original = valuesOf(core);
    BOOST_REQUIRE_EQUAL(restored.size(), original.size());
    // The state text keeps values to two decimals. The circuit's "#" switches (a module active or
    // not, which the tape's bypass also moves) are written into the text but the core does not
    // read them back: they are left out here.
    for (std::size_t n = 0; n < original.size(); ++n) {
        const ::ParameterInfo* record = core->getParameterInfo(static_cast<int32_t>(n), true);
        if (record->shortName[0] == '#') continue;
        BOOST_TEST_CONTEXT(record->shortName) {
            // Two decimals put a restored value at most 0.005 away; the extra 0.0001 allows for
            // float error.
            BOOST_CHECK_SMALL(restored[n] - original[n], 0.0051f);
        }
    }
    // Saved again, the restored instance gives the same state (but for those switches).
    TestStream again;
    BOOST_REQUIRE_EQUAL(other->getState(&again), kResultOk);
    // The prefix is skipped because the two texts may differ in length by their switch lines.
    BOOST_CHECK_EQUAL(withoutSwitches(again.bytes.substr(4)), withoutSwitches(saved.bytes.substr(4)));
    other->terminate();
    other->release();
}

BOOST_AUTO_TEST_CASE(malformed_states_are_refused_and_change_nothing) {
    processor->setParamNormalized(0, 0.3);
    block(64);
    // The snapshot is taken after a known edit, so a refused state that reset values to defaults
    // would also fail the check.
    const std::string before = stateOf(processor->getCore());
    const struct {
        const char* what;
        std::string bytes;
        bool seekable;
        tresult expected;
    } cases[] = {
        {"nothing at all", "", true, kResultFalse},
        {"a length of 0", lengthBytes(0), true, kResultFalse},
        {"eight bytes of text", lengthBytes(8) + "#pgm=abc", true, kResultFalse},
        {"two bytes of a length", std::string("\x10\x00", 2), true, kResultFalse},
        {"a length past the stream", lengthBytes(400) + "#pgm=x\n", true, kResultFalse},
        {"a length past the stream, unseekable", lengthBytes(400) + "#pgm=x\n", false, kResultFalse},
        {"a length of 4 GiB", lengthBytes(0xFFFFFFFFu) + "#pgm=x\n", false, kResultFalse},
        {"a length above the cap", lengthBytes((64u << 20) + 1) + "#pgm=x\n", false, kResultFalse},
        {"garbage text", lengthBytes(20) + "\x01\xff garbage \xfe\x02 text..", true, kResultFalse},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            TestStream stream;
            stream.bytes = c.bytes;
            stream.seekable = c.seekable;
            BOOST_CHECK_EQUAL(processor->setState(&stream), c.expected);
            // Any change a refused state had queued would land in this block before the
            // comparison.
            block(64);
            BOOST_CHECK(stateOf(processor->getCore()) == before);
        }
    }
    // A null stream is an argument error, apart from the kResultFalse given for bad contents.
    BOOST_CHECK_EQUAL(processor->setState(nullptr), kInvalidArgument);
}

BOOST_AUTO_TEST_CASE(get_state_reports_a_stream_that_takes_only_part) {
    TestStream full;
    BOOST_REQUIRE_EQUAL(processor->getState(&full), kResultOk);
    // The limits are: no bytes, half the prefix, only the prefix, and all but the last byte. Each
    // short write must make getState fail.
    for (int64_t limit : {int64_t{0}, int64_t{2}, int64_t{4}, static_cast<int64_t>(full.bytes.size()) - 1}) {
        TestStream partial;
        partial.limit = limit;
        BOOST_CHECK_EQUAL(processor->getState(&partial), kResultFalse);
    }
    // Unlike setState, getState answers a null stream with kResultFalse.
    BOOST_CHECK_EQUAL(processor->getState(nullptr), kResultFalse);
}

BOOST_AUTO_TEST_CASE(the_program_name_of_a_state_is_logged_with_at_most_28_characters) {
    const std::string forty = "A Preset Name Of Exactly Forty Letters!!";
    BOOST_REQUIRE_EQUAL(forty.size(), 40u);
    TestStream saved;
    BOOST_REQUIRE_EQUAL(processor->getState(&saved), kResultOk);
    std::string text = saved.bytes.substr(4);
    // Replaces the "#pgm=" first line with the 40-letter name and keeps everything from the first
    // newline on. The prefix is rebuilt below from the new size.
    text = "#pgm=" + forty + text.substr(text.find('\n'));
    TestStream renamed;
    renamed.bytes = lengthBytes(static_cast<uint32_t>(text.size())) + text;
    log.clear();
    BOOST_CHECK_EQUAL(processor->setState(&renamed), kResultOk);
    // The 28-letter prefix appears while the 29-letter one does not, so the logged name stops at
    // exactly 28 characters.
    BOOST_CHECK(log.contains("hasProgramName " + forty.substr(0, 28)));
    BOOST_CHECK(!log.contains("hasProgramName " + forty.substr(0, 29)));
}

BOOST_AUTO_TEST_SUITE_END()
