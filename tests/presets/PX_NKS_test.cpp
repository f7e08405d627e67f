/*
 * Tests the NKS preset reader. A helper writes a preset named "Warm" holding a given state text
 * and returns the file's bytes. The tests pass those bytes, or cut or foreign bytes, to
 * PX_NKS::readPresetState. They check the state text it gives back, the start of each
 * FormatException message, and that the core PX_PresetFormats table reaches the reader under
 * ".nksf" once registerPresetReader has run.
 */
#include "PlexarFrame/core/PX_PresetFormats.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_File.h"
#include "Presets/PX_Exception.h"
#include "Presets/PX_NKS.h"
#include "Presets/PX_TempFile.h"
#include "tests/presets/NKS_TestPresets.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>

using namespace NKS_Test;

namespace {

// The bytes of an NKS file holding `state`.
std::string nksBytes(const std::string& state) {
    PX_TempFile out;
    writeNksPreset(out.path(), "Warm", state);
    return out.read();
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_NKS_reader)

BOOST_AUTO_TEST_CASE(the_state_comes_out_of_the_bytes_of_a_file) {
    const std::string text = "#PX=Marlo\n#cm=Marlo\nmode=1\n";
    const std::string file = nksBytes(text);
    std::string state;
    BOOST_TEST(PX_NKS::readPresetState(file.data(), file.size(), state));
    BOOST_TEST(state == text);
    // With a size of zero the read returns false and empties the output, even though the string
    // still held the text of the previous read.
    BOOST_TEST(!PX_NKS::readPresetState(file.data(), 0, state));
    BOOST_TEST(state.empty());
}

BOOST_AUTO_TEST_CASE(riff_errors_come_as_format_exceptions) {
    const std::string file = nksBytes("x");
    const struct {
        const char* what;
        std::string bytes;
        std::string start;
    } cases[] = {
        {"not RIFF", "plain text, no RIFF", "Broken NKS file ("},
        {"cut in its form type", file.substr(0, 10), "Not a NKS file"},
        {"another form", riffFile("WAVE", ""), "Not a NKS file"},
        {"cut after its first chunk", file.substr(0, 12 + 56), "Broken NKS file (truncated)"},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            // The state starts as "old", so the empty check below shows that a throwing read
            // clears the output.
            std::string state = "old";
            // This default makes the prefix check fail for a case that throws nothing.
            std::string message = "(nothing thrown)";
            try {
                PX_NKS::readPresetState(c.bytes.data(), c.bytes.size(), state);
            } catch (const FormatException& e) {
                message = e.what();
            }
            // rfind with position 0 tests only for a prefix, and the full message is reported when
            // it fails.
            BOOST_TEST(message.rfind(c.start, 0) == 0, message);
            BOOST_TEST(state.empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(the_core_reads_nksf_through_the_registered_reader) {
    PX_NKS::registerPresetReader();
    BOOST_TEST(PX_PresetFormats::hasReader(".nksf"));
    const std::string file = nksBytes("#PX=Marlo\n");
    std::string state;
    BOOST_TEST(PX_PresetFormats::readState(".nksf", file.data(), file.size(), state));
    BOOST_TEST(state == "#PX=Marlo\n");
    PX_Test::LogCapture log;
    const std::string broken = file.substr(0, 40);
    // Through the core, a broken file gives false and a log line instead of an exception reaching
    // the caller.
    BOOST_TEST(!PX_PresetFormats::readState(".nksf", broken.data(), broken.size(), state));
    BOOST_TEST(log.contains("while reading a .nksf file"));
    // Registering a null reader removes the extension, so the registration does not outlast this
    // test.
    PX_PresetFormats::registerReader(".nksf", nullptr);
    BOOST_TEST(!PX_PresetFormats::hasReader(".nksf"));
}

BOOST_AUTO_TEST_SUITE_END()
