// The VST 2.4 adapter's identity and buses: can-do answers, pins, speaker arrangements, host name,
// module folder, editor size and the unique-ID rules.
#include "PX_VST/common/PX_VST_base.h"
#include "tests/host/Vst2HostKit.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <boost/test/unit_test.hpp>

#include <cstring>

using namespace PX_VST2;
using PX_Test::adapterOf;
using PX_Test::dispatch;

namespace {

// Only type and channel count are set; the rest of the record stays zeroed, which is all the set
// call below needs from a host-side arrangement.
VstSpeakerArrangement arrangement(int32_t type, int32_t channels) {
    VstSpeakerArrangement a{};
    a.type = type;
    a.numChannels = channels;
    return a;
}

} // namespace

// Boost builds a new OpenEffect fixture for each case, so every test starts from an opened effect
// with its own host, log and block helper.
BOOST_FIXTURE_TEST_SUITE(vst2_identity, PX_Test::OpenEffect)

BOOST_AUTO_TEST_CASE(can_do_answers_one_or_minus_one) {
    // Each answer is 1 or -1, never 0. Matching is case-sensitive, since "receivevstevents" gets
    // -1, and the empty string gets -1 too.
    const struct {
        const char* text;
        intptr_t answer;
    } cases[] = {
        {"receiveVstEvents", 1},    {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", 1},  {"2in2out", 1},
        {"plugAsChannelInsert", 1}, {"plugAsSend", 1},
        {"NKSCallbacks", 1},        {"offline", -1},
        {"sendVstEvents", -1},      {"", -1},
        {"receivevstevents", -1},
    };
    for (const auto& c : cases) BOOST_TEST_CONTEXT(c.text) {
            BOOST_CHECK_EQUAL(dispatch(effect, effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer);
        }
    // Asking the can-do questions is expected to leave the NKS can-do routine's name in the
    // fixture's log.
    BOOST_CHECK(log.contains("nks::vse::effect_can_nks_string()"));
}

// Input pins count from 0 ("Marlo-In0") but output pins from 1 (output 0 is "Marlo-Out1"). All 8
// bytes of the short label are compared with memcmp because a string comparison would stop at the
// terminator in byte 5.
BOOST_AUTO_TEST_CASE(pins_are_labelled_from_the_plug_in_name) {
    VstPinProperties pin{};
    BOOST_CHECK_EQUAL(dispatch(effect, effGetInputProperties, 0, 0, &pin), 1);
    BOOST_CHECK_EQUAL(std::string(pin.label), "Marlo-In0");
    // The name's terminator stands in byte 5, the digit behind it.
    const char shortIn[8] = {'M', 'a', 'r', 'l', 'o', 0, '0', 0};
    BOOST_CHECK(std::memcmp(pin.shortLabel, shortIn, 8) == 0);
    BOOST_CHECK_EQUAL(pin.flags, kVstPinIsActive | kVstPinIsStereo);

    BOOST_CHECK_EQUAL(dispatch(effect, effGetInputProperties, 1, 0, &pin), 1);
    BOOST_CHECK_EQUAL(std::string(pin.label), "Marlo-In1");
    BOOST_CHECK_EQUAL(dispatch(effect, effGetOutputProperties, 0, 0, &pin), 1);
    BOOST_CHECK_EQUAL(std::string(pin.label), "Marlo-Out1");
    const char shortOut[8] = {'M', 'a', 'r', 'l', 'o', 0, '1', 0};
    BOOST_CHECK(std::memcmp(pin.shortLabel, shortOut, 8) == 0);
    BOOST_CHECK_EQUAL(dispatch(effect, effGetOutputProperties, 1, 0, &pin), 1);
    BOOST_CHECK_EQUAL(std::string(pin.label), "Marlo-Out2");

    // Only pins 0 and 1 exist on each side. Negative and out-of-range indices return 0.
    for (int32_t p : {2, -1, 1000}) {
        BOOST_CHECK_EQUAL(dispatch(effect, effGetInputProperties, p, 0, &pin), 0);
        BOOST_CHECK_EQUAL(dispatch(effect, effGetOutputProperties, p, 0, &pin), 0);
    }
    // An existing pin without a record to fill is still there.
    BOOST_CHECK_EQUAL(dispatch(effect, effGetInputProperties, 0, 0, nullptr), 1);
}

BOOST_AUTO_TEST_CASE(speaker_arrangements_per_channel_count) {
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // The input pointer's address goes in the value argument and the output pointer's address in
    // the pointer argument. Both start as stereo with 2 channels.
    BOOST_CHECK_EQUAL(dispatch(effect, effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out),
                      1);
    BOOST_REQUIRE(in && out);
    BOOST_CHECK_EQUAL(in->type, kSpeakerArrStereo);
    BOOST_CHECK_EQUAL(in->numChannels, 2);
    BOOST_CHECK_EQUAL(out->numChannels, 2);

    // A rejected arrangement (answer 0) leaves the last accepted one in place. For example, 4 in,
    // 2 out returns 0 and still reads back as 2 in, stereo. The final row, 0 in, is accepted and
    // reads back as an empty input.
    const struct {
        int32_t inChannels, outChannels;
        intptr_t answer;
        int32_t resultIn, resultOut, resultInType;
    } cases[] = {
        {2, 2, 1, 2, 2, kSpeakerArrStereo},  {1, 1, 1, 1, 1, kSpeakerArrMono},
        {4, 2, 0, 2, 2, kSpeakerArrStereo},  {2, 6, 0, 2, 2, kSpeakerArrStereo},
        {-3, 2, 0, 2, 2, kSpeakerArrStereo}, {0, 2, 1, 0, 2, kSpeakerArrEmpty},
    };
    for (const auto& c : cases) {
        // Counts other than 0 and 1 are given type 1 as a literal.
        const int32_t inType = c.inChannels == 1 ? kSpeakerArrMono : c.inChannels == 0 ? kSpeakerArrEmpty : 1;
        VstSpeakerArrangement hostIn = arrangement(inType, c.inChannels);
        VstSpeakerArrangement hostOut = arrangement(c.outChannels == 1 ? kSpeakerArrMono : 1, c.outChannels);
        BOOST_TEST_CONTEXT(c.inChannels << " in, " << c.outChannels << " out") {
            BOOST_CHECK_EQUAL(
                dispatch(effect, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&hostIn), &hostOut),
                c.answer);
            // Each set is read back at once, so the table checks the state left by every step in
            // order.
            dispatch(effect, effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out);
            BOOST_CHECK_EQUAL(in->numChannels, c.resultIn);
            BOOST_CHECK_EQUAL(in->type, c.resultInType);
            BOOST_CHECK_EQUAL(out->numChannels, c.resultOut);
        }
    }
    // A missing input pointer (value 0) or a null output pointer makes the set call return 0.
    VstSpeakerArrangement one = arrangement(kSpeakerArrStereo, 2);
    BOOST_CHECK_EQUAL(dispatch(effect, effSetSpeakerArrangement, 0, 0, &one), 0);
    BOOST_CHECK_EQUAL(
        dispatch(effect, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&one), nullptr), 0);
}

BOOST_AUTO_TEST_CASE(host_name_from_product_string_else_executable) {
    // This fixture's host gives no product string: the test program's own name is taken.
    BOOST_CHECK_EQUAL(std::string(adapterOf(effect)->getCore()->getHostName()), "host_tests");
    // The product string is read when an instance is created, so a second effect is needed to see
    // it. The 100 characters come back cut to 63.
    host.productString = std::string(100, 'P'); // longer than the interface allows
    AEffect* second = createEffectInstance(&PX_Test::Vst2Host::callback);
    BOOST_REQUIRE(second);
    BOOST_CHECK_EQUAL(std::string(adapterOf(second)->getCore()->getHostName()), std::string(63, 'P'));
    dispatch(second, effClose);
    // The base's internal offset constant is fixed at 10000.
    BOOST_CHECK_EQUAL(PX_VST_base::kInternalOffset, 10000);
}

BOOST_AUTO_TEST_CASE(module_folder_editor_size_and_scale) {
    PX_VST_base* adapter = adapterOf(effect);
    // The module path holds the folder ending in '/', then a terminator, then the file name, which
    // path + folder + 1 reads.
    const char* path = adapter->getModulePath();
    const std::size_t folder = std::strlen(path);
    BOOST_REQUIRE_GT(folder, 1u);
    BOOST_CHECK_EQUAL(path[0], '/');
    BOOST_CHECK_EQUAL(path[folder - 1], '/');
    BOOST_CHECK_EQUAL(std::string(path + folder + 1), "host_tests"); // the library holding the code
    char copy[PX_VST_base::kModulePathSize];
    // Only the folder part up to the first terminator is copied into the kModulePathSize buffer.
    adapter->copyModuleFolder(copy);
    BOOST_CHECK_EQUAL(std::string(copy), std::string(path));

    // Default editor size is 920 by 680.
    BOOST_CHECK_EQUAL(adapter->getEditorWidth(), 920);
    BOOST_CHECK_EQUAL(adapter->getEditorHeight(), 680);
    PX_AudioMan* core = adapter->getCore();
    const ParameterInfo* scale = core->findParameterObject("PCore", "GScale");
    BOOST_REQUIRE(scale);
    const struct {
        float value;
        int32_t width, height;
    } cases[] = {{0.0f, 920, 680}, {-3.0f, 644, 476}, {2.0f, 1104, 816}, {10.0f, 1840, 1360}};
    for (const auto& c : cases) {
        core->setParameterValue(static_cast<int32_t>(scale->ParamID), c.value, false);
        // The parameter write is only applied while audio blocks run, so 60 blocks of 16 frames
        // are processed before the value is required.
        for (int b = 0; b < 60; ++b) block(16); // the write lands in the blocks
        BOOST_TEST_CONTEXT("GScale " << c.value) {
            BOOST_REQUIRE_EQUAL(core->getParameterValue(static_cast<int32_t>(scale->ParamID), false),
                                c.value);
            BOOST_CHECK_EQUAL(adapter->getSizedWidth(), c.width);
            BOOST_CHECK_EQUAL(adapter->getSizedHeight(), c.height);
        }
    }
}

BOOST_AUTO_TEST_CASE(unique_id_rules_leave_nvmr_alone) {
    // Fragment fields as the cases show them: a name fragment; an instrument flag where 1 sets it,
    // 0 clears it and -1 leaves it; a replacement ID where 0 keeps the current ID; and a stop
    // flag.
    const PX_UniqueIdFragment fragments[] = {
        {"synth", 1, 0, false},
        {"_fx", 0, 0x41424344, false},
        {"stop", -1, 0x45464748, true},
        {"after", -1, 0x494A4B4C, false},
    };
    const PX_UniqueIdRule rules[] = {{0x11111111, fragments, 4}};
    const struct {
        uint32_t id;
        const char* file;
        uint32_t result;
        bool instrument;
    } cases[] = {
        {0x6E764D52, "Marlo_synth_fx.so", 0x6E764D52, false}, // no rule for "nvMR"
        {0x11111111, "Plain.so", 0x11111111, false},           {0x11111111, "My_SYNTH.so", 0x11111111, true},
        {0x11111111, "synth_fx.so", 0x41424344, false},        // the later fragment overrides
        {0x11111111, "synth_stop_after.so", 0x45464748, true}, // "stop" ends the rules
    };
    for (const auto& c : cases) {
        // The flag is reset for each case because the rules only change it when a fragment
        // matches.
        bool instrument = false;
        BOOST_TEST_CONTEXT(c.file) {
            // In "synth_fx.so", "synth" sets the flag and "_fx" clears it and replaces the ID,
            // which is why the result is false with 0x41424344.
            BOOST_CHECK_EQUAL(applyUniqueIdRules(rules, 1, c.id, c.file, instrument), c.result);
            BOOST_CHECK_EQUAL(instrument, c.instrument);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
