#include "PX_View/editors/PX_View_EQView.h"

#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/EQKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

// An EQ view on the fake "EQ" module: every port bound (value ports to the values, " M" ports to
// the meters, port 26 to "EQ Mode").
struct EQDesk : EQKit::Desk {
    PX_View_EQView* view(PX_Rect rect = {0, 0, 221, 117}) {
        auto* made = make<PX_View_EQView>("EQView", rect);
        bindAll(made, 4);
        return made;
    }
    void handles(PX_View_EQView* view) { EQKit::Desk::handles(view, 5); }
};

float y(const std::array<PX_EQPoint, PX_View_EQView::kPoints>& points, int32_t i) {
    return points[static_cast<std::size_t>(i)].y;
}

} // namespace

BOOST_AUTO_TEST_SUITE(eq_view)

// The starting copies, the baselines of the two layout families, the read-back output gain and
// "EQ Mode" values outside 0..4 (huge ones too) drawing layout 0.
BOOST_AUTO_TEST_CASE(curves_follow_the_copies_and_the_layout) {
    EQDesk desk;
    PX_View_EQView* fresh = desk.make<PX_View_EQView>("EQView", {5, 7, 221, 117});
    for (int32_t b = 0; b < 4; ++b) {
        BOOST_TEST(fresh->copies[static_cast<std::size_t>(b)] == 20.0f * static_cast<float>(b + 1));
        BOOST_TEST(fresh->copies[static_cast<std::size_t>(13 + b)] == 20.0f * static_cast<float>(b + 1));
        BOOST_TEST(fresh->copies[static_cast<std::size_t>(4 + b)] == 0.0f);
    }
    PX_View_EQView* eq = desk.view({5, 7, 221, 117});
    std::array<PX_EQPoint, PX_View_EQView::kPoints> points;
    eq->computeCurve(false, points);
    BOOST_TEST(points[0].x == 15.0f);
    BOOST_TEST(points[100].x == 215.0f);
    BOOST_TEST(y(points, 50) == 7.0f + 58.0f); // flat at (h - 1) / 2 with every gain 0
    // "Peaks": a band at 50, gain 6, Q 0 raises point 50 by f(pi/2) x 12; point 100 untouched.
    desk.set(eq, 26, 1.0f);
    for (int32_t b = 0; b < 4; ++b) desk.set(eq, 4 + b, 0.0f);
    desk.set(eq, 1, 50.0f);
    desk.set(eq, 5, 6.0f);
    desk.set(eq, 9, 0.0f);
    eq->computeCurve(false, points);
    BOOST_TEST(y(points, 50) == 65.0f - 12.0000229f);
    BOOST_TEST(y(points, 100) == 65.0f);
    std::array<PX_EQPoint, PX_View_EQView::kPoints> alone;
    // The read-back curve rises by twice the read-back output gain in layouts 0 and 1.
    for (const float mode : {0.0f, 5.0f, 1e30f, -3.0f}) {
        desk.set(eq, 26, mode);
        eq->computeCurve(true, alone);
        desk.set(eq, 25, 3.0f);
        eq->computeCurve(true, points);
        BOOST_TEST(y(points, 0) == y(alone, 0) - 6.0f, "mode " << mode);
        desk.set(eq, 25, 0.0f);
    }
}

// The low pass of the filter layout on a 117-pixel view: 48 pixels over the bottom baseline left of
// 20, 42 at the corner, on the baseline from 80 on.
BOOST_AUTO_TEST_CASE(filter_layout_low_pass) {
    EQDesk desk;
    PX_View_EQView* eq = desk.view({0, 0, 221, 117});
    desk.set(eq, 26, 2.0f);
    // Band 0 the low pass at 50, gain 0, Q 0; bands 1 to 3 add nothing: at gain -24 the band
    // passes' and (with Q 50) the high pass's amounts are 0.
    const float settings[][3] = {{50, 0, 0}, {50, -24, 0}, {50, -24, 0}, {50, -24, 50}}; // F, gain, Q
    for (int32_t b = 0; b < 4; ++b)
        for (int32_t k = 0; k < 3; ++k) desk.set(eq, 4 * k + b, settings[b][k]);
    std::array<PX_EQPoint, PX_View_EQView::kPoints> points;
    eq->computeCurve(false, points);
    BOOST_TEST(y(points, 19) == 107.0f - 48.0f);
    BOOST_TEST(y(points, 50) == 107.0f - 42.0f);
    BOOST_TEST(y(points, 80) == 107.0f);
}

// Handles: hit boxes, drags of frequency and gain, Q with the right button, the gain handle
// (held within -36..36, drawn at 28 dB beyond 24), and a missing handle graphic that is neither
// drawn nor hit.
BOOST_AUTO_TEST_CASE(handles_drag_bands_q_and_gain) {
    EQDesk desk;
    PX_View_EQView* eq = desk.view({0, 0, 221, 117});
    PX_Test::LogCapture log;
    BOOST_TEST(eq->mouseDown({10 + 40, 58}, 0)); // no graphics: nothing hit
    BOOST_TEST(eq->selectedHandle == -1);
    BOOST_TEST(GuiKit::countLines(log, "is not shown") == 1);
    desk.handles(eq);
    for (int32_t b = 0; b < 4; ++b) desk.set(eq, b, 20.0f * static_cast<float>(b + 1));
    // Band 1 at F 40, gain 0: box (10 + 80 - 5, 10 + 48.5 - 5).
    BOOST_TEST(eq->mouseDown({86, 54}, 0));
    BOOST_TEST(eq->selectedHandle == 1);
    eq->mouseDrag({110, 30});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][1]) == 50.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.gain[0][1]) == 14.0f);
    eq->mouseUp({1000, -1000});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][1]) == 100.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.gain[0][1]) == 24.0f);
    BOOST_TEST(eq->selectedHandle == -1);
    // Right button on band 0 (F 20): Q up by the upward travel.
    desk.set(eq, 8, 30.0f);
    BOOST_TEST(eq->mouseDown({50, 54}, PX_Modifier::kRightButton));
    BOOST_TEST(eq->qDrag);
    eq->mouseDrag({50, 44});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.q[0][0]) == 40.0f);
    eq->mouseUp({50, 44});
    // The gain handle at the right edge; an output gain of 30 is drawn at 28.
    desk.set(eq, 12, 30.0f);
    BOOST_TEST(eq->gainHandleRect().y == 58.0f - 5.0f - 56.0f);
    desk.set(eq, 12, 0.0f);
    BOOST_TEST(eq->mouseDown({215, 55}, 0));
    BOOST_TEST(eq->selectedHandle == 4);
    eq->mouseDrag({215, -500});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 36.0f);
}

// The menu with and without "EQ Mode", its commands, copy/paste/clear and the alt-click.
BOOST_AUTO_TEST_CASE(menu_layouts_scrapbook_clear_and_alt_click) {
    EQDesk desk;
    PX_View_EQView* eq = desk.view({0, 0, 221, 117});
    // "paste" before any copy sets every port to 0.
    BOOST_TEST(desk.menuOf(eq) ==
                   (std::vector<std::string>{"copy", "paste", "-", "clear", "-", "EQ", "Peaks",
                                             "Filter LP-BP-BP-HP", "Bandpasses", "panned BPs"}),
               boost::test_tools::per_element());
    // The layout in force is checked; "panned BPs" never is.
    const auto& items = desk.viewMan->items;
    BOOST_TEST(items[5].flags == (PX_MenuFlag::kCheckable | PX_MenuFlag::kChecked));
    BOOST_TEST(items[6].flags == PX_MenuFlag::kCheckable);
    BOOST_TEST(items[9].flags == 0u);
    BOOST_TEST(desk.choose(eq, "paste"));
    for (int32_t b = 0; b < 4; ++b) BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][b]) == 0.0f);
    BOOST_TEST(desk.choose(eq, "Bandpasses"));
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.mode) == 3.0f);
    // copy, clear to the defaults, paste back.
    for (int32_t port = 0; port < 13; ++port) desk.set(eq, port, static_cast<float>(port + 1));
    BOOST_TEST(desk.choose(eq, "copy"));
    BOOST_TEST(desk.choose(eq, "clear"));
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][2]) == 50.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.q[0][3]) == 30.0f);
    BOOST_TEST(desk.choose(eq, "paste"));
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][2]) == 3.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 13.0f);
    // Alt-click: the read-back settings into the value ports; the event is not taken.
    for (int32_t port = 13; port < 26; ++port) desk.set(eq, port, static_cast<float>(port - 3));
    BOOST_TEST(!eq->mouseDown({100, 100}, PX_Modifier::kAlt));
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][0]) == 10.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 22.0f);
    // Without "EQ Mode" the menu ends at "clear".
    PX_View_EQView* bare = desk.make<PX_View_EQView>("EQView", {0, 0, 221, 117});
    BOOST_TEST(desk.menuOf(bare) == (std::vector<std::string>{"copy", "paste", "-", "clear"}),
               boost::test_tools::per_element());
}

// Every layout with a "Value" and a "Meter" curve, handles and border, pixel for pixel.
BOOST_AUTO_TEST_CASE(drawing_every_layout) {
    EQDesk desk;
    const auto context = EQKit::Desk::canvas(231, 5 * 127);
    for (int32_t layout = 0; layout < 5; ++layout) {
        PX_View_EQView* eq = desk.view({5, 5.0f + 127.0f * static_cast<float>(layout), 221, 117});
        desk.dress(eq);
        desk.handles(eq);
        desk.set(eq, 26, static_cast<float>(layout));
        const float settings[4][3] = {{15, 6, 20}, {40, -8, 40}, {62, 10, 70}, {85, -5, 10}};
        for (int32_t b = 0; b < 4; ++b) {
            desk.set(eq, b, settings[b][0]);
            desk.set(eq, 4 + b, settings[b][1]);
            desk.set(eq, 8 + b, settings[b][2]);
            desk.set(eq, 13 + b, settings[b][0] + 5.0f);
            desk.set(eq, 17 + b, settings[b][1] * 0.5f);
            desk.set(eq, 21 + b, settings[b][2]);
        }
        desk.set(eq, 12, 4.0f);
        desk.set(eq, 25, 2.0f);
        eq->draw(context.get());
    }
    GuiKit::checkGoldenPicture("eq_view", *context);
}

BOOST_AUTO_TEST_SUITE_END()
