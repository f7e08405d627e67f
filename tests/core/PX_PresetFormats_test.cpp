// The preset kinds the core reads through readers registered from above it: the reader's state
// text is loaded, and whatever the reader throws ends in the core with a log line and false.
#include "PlexarFrame/core/PX_PresetFormats.h"
#include "tests/core/ParaManTestKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <stdexcept>
#include <string>

using ParaManTest::Rig;
namespace PT = ParaManTest;

namespace {

const std::string kHead = "#PX=Marlo\n#Vers=1\n#Endian=little\n";

// The fake reader's answer for each input: its first byte picks the case.
bool fakeReader(const char* data, std::size_t size, std::string& state) {
    const char kind = size > 0 ? data[0] : '\0';
    switch (kind) {
    case 's':
        state = kHead + "#cm=Tape\nGain=" + std::string(data + 1, size - 1) + "\n";
        return true;
    case 'e':
        state.clear();
        return true;
    case 'f':
        state = "partial";
        return false;
    case 'x':
        throw std::runtime_error("Broken NKS file (missing PCHK chunk)");
    case 'c':
        throw "a bare text";
    default:
        throw 42;
    }
}

struct Registered {
    Registered() { PX_PresetFormats::registerReader(".nksf", fakeReader); }
    ~Registered() { PX_PresetFormats::registerReader(".nksf", nullptr); }
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_PresetFormats_core)

BOOST_AUTO_TEST_CASE(nksf_without_a_reader_is_refused) {
    Rig rig;
    PX_Test::LogCapture log;
    BOOST_TEST(!rig.core->loadPresetData("s12", 3, ".nksf"));
    BOOST_TEST(log.contains("this build reads no NKS files"));
}

BOOST_AUTO_TEST_CASE(a_registered_reader_loads_its_state_and_every_failure_stays_in_the_core) {
    Registered registered;
    Rig rig;
    BOOST_TEST(rig.core->loadPresetData("s17", 3, ".nksf"));
    rig.block();
    BOOST_TEST(rig.manager->getValue(rig.number(PT::kGain), false) == 17.0f);

    const struct {
        const char* input;
        const char* log;
    } failures[] = {
        {"e", "holds no usable state"},
        {"f", "the .nksf file holds no state"},
        {"x", "'Broken NKS file (missing PCHK chunk)' while reading a .nksf file"},
        {"c", "'a bare text' while reading a .nksf file"},
        {"?", "an unknown exception while reading a .nksf file"},
    };
    for (const auto& f : failures) {
        BOOST_TEST_CONTEXT(f.input) {
            PX_Test::LogCapture log;
            BOOST_TEST(!rig.core->loadPresetData(f.input, 1, ".nksf"));
            BOOST_TEST(log.contains(f.log), log.text());
        }
    }
    rig.block();
    BOOST_TEST(rig.manager->getValue(rig.number(PT::kGain), false) == 17.0f);
    // Other kinds are not touched by the registration.
    BOOST_TEST(!PX_PresetFormats::hasReader(".pxt"));
    BOOST_TEST(!PX_PresetFormats::hasReader(nullptr));
}

BOOST_AUTO_TEST_SUITE_END()
