#include "PX_VST/common/PX_DragDropFormats.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace {

struct FakeServer {
    std::vector<std::string> interned;
    unsigned long firstAtom = 300;
};

unsigned long fakeIntern(void* context, const char* name) {
    auto* server = static_cast<FakeServer*>(context);
    server->interned.push_back(name);
    return server->firstAtom + server->interned.size() - 1;
}

std::string assertionOf(int32_t type) {
    try {
        getDragDropFormat(type);
    } catch (const char* message) {
        return message;
    }
    return "";
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_DragDropFormats_suite)

BOOST_AUTO_TEST_CASE(four_types_and_their_format_names) {
    BOOST_TEST(Num_PX_DragDropTypes == 4);
    const char* const expected[] = {"NAVO_CLIPBOARD_UNKNOWN", "NAVO_CLIPBOARD_PresetFile",
                                    "NAVO_CLIPBOARD_MidiFile", "NAVO_CLIPBOARD_Text"};
    for (int32_t type = 0; type < Num_PX_DragDropTypes; ++type) {
        BOOST_TEST(isDragDropType(type));
        BOOST_TEST(std::string(getDragDropFormatName(type)) == expected[type]);
    }
    BOOST_TEST(!isDragDropType(-1));
    BOOST_TEST(!isDragDropType(4));
    BOOST_TEST(getDragDropFormatName(4) == nullptr);
}

// The table is filled once for the process, on the first connection; later connections (another
// editor, another display) share it. Before that every format is 0, no atom.
BOOST_AUTO_TEST_CASE(formats_are_interned_once_in_type_order) {
    for (int32_t type = 0; type < Num_PX_DragDropTypes; ++type) BOOST_TEST(getDragDropFormat(type) == 0u);
    BOOST_TEST(!registerDragDropFormats(static_cast<Display*>(nullptr)));

    FakeServer first;
    BOOST_TEST(registerDragDropFormats(&fakeIntern, &first));
    BOOST_TEST(first.interned ==
               (std::vector<std::string>{"NAVO_CLIPBOARD_UNKNOWN", "NAVO_CLIPBOARD_PresetFile",
                                         "NAVO_CLIPBOARD_MidiFile", "NAVO_CLIPBOARD_Text"}));
    for (int32_t type = 0; type < Num_PX_DragDropTypes; ++type)
        BOOST_TEST(getDragDropFormat(type) == 300u + static_cast<unsigned long>(type));

    FakeServer second;
    second.firstAtom = 900;
    BOOST_TEST(registerDragDropFormats(&fakeIntern, &second));
    BOOST_TEST(second.interned.empty());
    BOOST_TEST(getDragDropFormat(PX_DragDropType_Text) == 303u);
}

// A type out of range is the caller's fault: the assertion names the bound it broke and throws.
BOOST_AUTO_TEST_CASE(a_type_out_of_range_fails_its_assertion) {
    PX_Test::LogCapture log;
    BOOST_TEST(assertionOf(-1).find("\"type >= PX_DragDropType_Unknown\"") != std::string::npos);
    BOOST_TEST(assertionOf(4).find("\"type < Num_PX_DragDropTypes\"") != std::string::npos);
    BOOST_TEST(assertionOf(3).empty());
}

// On a real X server the names become atoms of that server: interning them again (another client,
// another library) answers the same atoms. Runs only where a display is reachable.
BOOST_AUTO_TEST_CASE(an_x_server_answers_the_same_atoms_to_every_client) {
    if (!std::getenv("DISPLAY")) return;
    Display* one = XOpenDisplay(nullptr);
    if (!one) return;
    Display* two = XOpenDisplay(nullptr);
    for (int32_t type = 0; type < Num_PX_DragDropTypes; ++type)
        BOOST_TEST(XInternAtom(one, getDragDropFormatName(type), False) ==
                   XInternAtom(two, getDragDropFormatName(type), False));
    XCloseDisplay(two);
    XCloseDisplay(one);
}

BOOST_AUTO_TEST_CASE(build_number) {
    BOOST_TEST(getBuildNo() == 4596);
}

BOOST_AUTO_TEST_SUITE_END()
