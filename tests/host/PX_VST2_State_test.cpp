// The VST 2.4 state chunk and program name: bank chunks led by "#pgm=" and the reported program
// name, preset chunks without it, chunks with nothing of a state refused (0) and not restored,
// malformed chunks.
#include "PX_VST/common/PX_VST_base.h"
#include "tests/host/Vst2HostKit.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace PX_VST2;
using PX_Test::adapterOf;
using PX_Test::dispatch;
using PX_Test::dispatchText;

namespace {

// Asks for the chunk through effGetChunk, with index 1 for a single program (preset) and 0 for the
// bank, and copies the `size` bytes the effect points `data` at. A null pointer or a size of zero
// or less gives "", so an empty answer compares equal to the empty string.
std::string chunkOf(AEffect* effect, bool preset) {
    void* data = nullptr;
    const intptr_t size = dispatch(effect, effGetChunk, preset ? 1 : 0, 0, &data);
    return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                            : "";
}

// Passes the string's bytes to effSetChunk with their count as the value and returns the effect's
// answer. The tests read 1 as taken and 0 as refused. Without the third argument the chunk goes in
// as a bank.
intptr_t setChunk(AEffect* effect, const std::string& chunk, bool preset = false) {
    return dispatch(effect, effSetChunk, preset ? 1 : 0, static_cast<intptr_t>(chunk.size()),
                    const_cast<char*>(chunk.data()));
}

// Reads in binary so the line feeds in the golden chunk compare byte for byte. A missing file
// gives an empty string, which the caller stops on with BOOST_REQUIRE.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first published float parameter: a value every kind of chunk carries.
int32_t witnessOf(AEffect* effect) {
    // Skips records that are not floats and records whose range is empty, so setting the witness
    // to 1.0 is a real change that every chunk must carry back.
    PX_AudioMan* core = adapterOf(effect)->getCore();
    for (int32_t p = 0; p < core->getNumParameters(true); ++p) {
        const ParameterInfo* record = core->getParameterInfo(p, true);
        if (record && record->getKind() == k_float && record->maxValue > record->minValue) return p;
    }
    // BOOST_FAIL ends the test case; the return after it only satisfies the signature.
    BOOST_FAIL("no published float parameter");
    return -1;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(vst2_state, PX_Test::OpenEffect)

BOOST_AUTO_TEST_CASE(a_fresh_bank_chunk_has_its_golden_bytes) {
    const std::string bank = chunkOf(effect, false);
    // PX_TEST_SOURCE_DIR comes from the build, so the golden file is found whatever the working
    // directory is.
    const std::string golden = readFile(std::string(PX_TEST_SOURCE_DIR) + "/host/golden/vst2_bank_chunk.txt");
    BOOST_REQUIRE(!golden.empty());
    BOOST_CHECK(bank == golden);
    // On a mismatch the actual bank is written beside the test binary, where it can be compared
    // with the golden file or copied over it.
    if (bank != golden) {
        std::ofstream out("vst2_bank_chunk.actual.txt", std::ios::binary);
        out << bank;
    }
    const std::string preset = chunkOf(effect, true);
    // "#pgm=initialize\n" is 16 characters: five for the header, ten for the name and one line
    // feed.
    BOOST_CHECK_EQUAL(bank.substr(0, 16), "#pgm=initialize\n");
    // rfind at position 0 only tests whether the preset starts with "#pgm=".
    BOOST_CHECK(preset.rfind("#pgm=", 0) == std::string::npos);
    BOOST_CHECK_EQUAL(preset.substr(0, 4), "#PX=");
}

BOOST_AUTO_TEST_CASE(round_trips_with_and_without_the_header) {
    const int32_t number = witnessOf(effect);
    dispatch(effect, effSetProgramName, 0, 0, const_cast<char*>("Warm Delay"));
    effect->setParameter(effect, number, 1.0f);
    // Sixty blocks of 16 frames give the parameter change time to reach the state before the
    // chunks are taken.
    for (int b = 0; b < 60; ++b) block(16);
    const std::string bank = chunkOf(effect, false), preset = chunkOf(effect, true);
    BOOST_CHECK_EQUAL(bank.substr(0, 16), "#pgm=Warm Delay\n");

    for (bool withHeader : {true, false}) {
        BOOST_TEST_CONTEXT((withHeader ? "bank" : "preset")) {
            PX_Test::OpenEffect other;
            // Each form goes into a fresh instance, the bank as a bank and the preset as a preset,
            // so nothing of the first effect is carried over.
            BOOST_CHECK_EQUAL(setChunk(other.effect, withHeader ? bank : preset, !withHeader), 1);
            BOOST_CHECK_EQUAL(other.effect->getParameter(other.effect, number), 1.0f);
            // Only the bank's header carries the name; after a preset the fresh instance keeps its
            // default "initialize".
            BOOST_CHECK_EQUAL(dispatchText(other.effect, effGetProgramName),
                              withHeader ? "Warm Delay" : "initialize");
            // Both restores must produce the same preset chunk, so the header is the only
            // difference between the two forms.
            BOOST_CHECK_EQUAL(chunkOf(other.effect, true), preset);
        }
    }
}

BOOST_AUTO_TEST_CASE(program_names_reported_and_cut) {
    // Thirty characters, which is more than the reported name keeps.
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    dispatch(effect, effSetProgramName, 0, 0, const_cast<char*>(thirty.c_str()));
    // The reported name keeps the first 20 characters and adds "...", 23 characters in all.
    BOOST_CHECK_EQUAL(dispatchText(effect, effGetProgramName), "ABCDEFGHIJKLMNOPQRST...");
    char indexed[64] = {};
    // Index 3 and value 7 make no difference: the indexed call answers the current name.
    BOOST_CHECK_EQUAL(dispatch(effect, effGetProgramNameIndexed, 3, 7, indexed), 1);
    BOOST_CHECK_EQUAL(std::string(indexed), dispatchText(effect, effGetProgramName));
    // 5 + 23 + 1 = 29: the bank header carries the shortened name, not the thirty characters
    // given.
    BOOST_CHECK_EQUAL(chunkOf(effect, false).substr(0, 29), "#pgm=ABCDEFGHIJKLMNOPQRST...\n");
    BOOST_CHECK_EQUAL(dispatch(effect, effGetProgram), 0);
    dispatch(effect, effSetProgram, 0, 0);
    // With a single program, selecting 0 leaves the program at 0.
    BOOST_CHECK_EQUAL(dispatch(effect, effGetProgram), 0);
    // At least one of the calls above asks the host to refresh its display.
    BOOST_CHECK_GT(host.callsOf(audioMasterUpdateDisplay).size(), 0u);
}

BOOST_AUTO_TEST_CASE(tracktion_sees_no_guillemet) {
    // The product string is set before the second instance is created, so only that instance sees
    // this host; the fixture's effect was made earlier.
    host.productString = "Tracktion";
    AEffect* second = createEffectInstance(&PX_Test::Vst2Host::callback);
    BOOST_REQUIRE(second);
    // The literal is split so the escape ends after AB and "B" is not read as another hex digit.
    const std::string name = "A\xAB"
                             "B";
    dispatch(second, effSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
    // Under this host the byte 0xAB comes back as an underscore.
    BOOST_CHECK_EQUAL(dispatchText(second, effGetProgramName), "A_B");
    dispatch(effect, effSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
    BOOST_CHECK_EQUAL(dispatchText(effect, effGetProgramName), name); // other hosts keep it
    // The second instance was created outside the fixture, so it is closed here.
    dispatch(second, effClose);
}

BOOST_AUTO_TEST_CASE(short_and_malformed_chunks) {
    const int32_t number = witnessOf(effect);
    // Taken from the untouched fixture effect. It is the source of the cut and prefixed cases, and
    // the value the refused calls below must leave unchanged.
    const std::string before = chunkOf(effect, true);
    const std::string longName(300, 'n');
    const struct {
        const char* what;
        std::string chunk;
        intptr_t answer;
        bool restored; // the state may have changed
        std::string name;
    } cases[] = {
        {"empty", "", 0, false, "initialize"},
        {"eight bytes with a header", "#pgm=abc", 0, false, "initialize"},
        {"nine bytes, a header without a line feed", "#pgm=abcd", 0, false, "initialize"},
        {"a header and nothing else", "#pgm=Only a name\n", 0, false, "initialize"},
        {"a name of 300 characters, no line feed", "#pgm=" + longName, 0, false, "initialize"},
        {"binary noise", std::string("\x00\xff\x10#pgm=\n\x01\x02\x03\x04", 14), 0, false, "initialize"},
        {"a state text cut short", before.substr(0, before.size() / 2), 1, true, "initialize"},
        {"the program name ...", "#pgm=...\n" + before, 1, true, "..."},
    };
    // Each case gets a fresh instance with the witness at 1.0, so a refused chunk is shown to
    // leave a state that differs from the default. The 8- and 9-byte cases show that a header
    // without a line feed is refused at either length.
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            PX_Test::OpenEffect fresh;
            fresh.effect->setParameter(fresh.effect, number, 1.0f);
            for (int b = 0; b < 60; ++b) fresh.block(16);
            const std::string state = chunkOf(fresh.effect, true);
            // Each case is sent as a bank chunk.
            BOOST_CHECK_EQUAL(setChunk(fresh.effect, c.chunk), c.answer);
            BOOST_CHECK_EQUAL(dispatchText(fresh.effect, effGetProgramName), c.name);
            // Only refused cases are compared, because a taken chunk may change the state.
            if (!c.restored) BOOST_CHECK(chunkOf(fresh.effect, true) == state);
            // Whether the chunk was taken or refused, the next block must still render finite
            // samples.
            fresh.block(256, 0.5f);
            for (float v : fresh.left) BOOST_REQUIRE(std::isfinite(v));
        }
    }
    // A null pointer with a size, a negative size, and a size one byte over 64 << 20 = 67,108,864
    // are each answered with 0.
    BOOST_CHECK_EQUAL(dispatch(effect, effSetChunk, 0, 100, nullptr), 0);
    BOOST_CHECK_EQUAL(dispatch(effect, effSetChunk, 0, -5, const_cast<char*>("#pgm=abcdefghij")), 0);
    BOOST_CHECK_EQUAL(dispatch(effect, effSetChunk, 0, (64 << 20) + 1, const_cast<char*>("#pgm=x\n")), 0);
    // None of the three refused calls changes the fixture effect's state.
    BOOST_CHECK(chunkOf(effect, true) == before);

    PX_Test::OpenEffect dots;
    setChunk(dots.effect, "#pgm=...\n" + before);
    // A restored name of "..." is written to the log.
    BOOST_CHECK(dots.log.contains("Program Name is ..."));
}

BOOST_AUTO_TEST_SUITE_END()
