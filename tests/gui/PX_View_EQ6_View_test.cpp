/*
 * Tests the six-band EQ view bound to a fake "EQ" module: its port and slot layout, the curves
 * each "EQ Mode" layout computes, handle drags, the menu, its scrapbook, timer polling and
 * drawing. Ports 0-5 are the frequencies, 6-11 the gains, 12-17 the Qs and 18 the output gain;
 * 19-37 repeat that order for the read-back " M" ports, and 38 is "EQ Mode". Settings go in
 * through desk.set, and results are read back from desk.eqBridge. Curves are checked against a
 * curve rebuilt from the view's own copies by expected(), compared exactly by same().
 */
#include "PX_View/editors/PX_View_EQ6_View.h"

#include "PX_View/editors/PX_View_EQView.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/EQKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

using Points = std::array<PX_EQPoint, PX_View_EQ6_View::kPoints>;

// A six-band view on the fake "EQ" module, every port bound.
struct EQ6Desk : EQKit::Desk {
    // The default 221 x 117 rect gives a curve baseline of (117 - 1) / 2 = 58, which the tests
    // below rely on.
    PX_View_EQ6_View* view(PX_Rect rect = {0, 0, 221, 117}) {
        auto* made = make<PX_View_EQ6_View>("EQ6_View", rect);
        bindAll(made, 6);
        return made;
    }
};

// The expected curve: the baseline, then the listed bands (frequency, gain, Q of the copies).
Points expected(const PX_View_EQ6_View* view, bool readBack, float baseline,
                const std::vector<std::pair<int32_t, PX_EQShape>>& bands) {
    // Point i sits at x = left + 10 + 2i, so frequency F maps to x = left + 10 + 2F; for example,
    // F 75 on a view at x 0 gives x 160.
    Points points;
    for (int32_t i = 0; i < PX_View_EQ6_View::kPoints; ++i)
        points[static_cast<std::size_t>(i)] = {view->getBounds().x + 10.0f + 2.0f * static_cast<float>(i),
                                               baseline};
    // Read-back copies start 19 slots after the value copies, so at(b) reaches port 19 + b.
    const std::size_t base = readBack ? 19 : 0;
    for (const auto& [b, shape] : bands) {
        const auto at = [&](int32_t port) { return view->copies[base + static_cast<std::size_t>(port)]; };
        // The gain is doubled to match the 2-pixels-per-dB vertical scale the view applies.
        PX_EQBandShapes::add(shape, points.data(), PX_View_EQ6_View::kPoints, at(b), 2.0f * at(6 + b),
                             at(12 + b), PX_EQShapeScale::reference());
    }
    return points;
}

// Exact float comparison: the test expects the view and PX_EQBandShapes to produce bit-identical
// points.
bool same(const Points& a, const Points& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

} // namespace

BOOST_AUTO_TEST_SUITE(eq6_view)

// The ports, slots and starting copies of the six-band view.
BOOST_AUTO_TEST_CASE(ports_slots_and_starting_copies) {
    EQ6Desk desk;
    // Made without bindAll, so only the starting copies are observed here.
    PX_View_EQ6_View* eq = desk.make<PX_View_EQ6_View>("EQ6_View", {0, 0, 221, 117});
    // The name is the prototype name plus a space and a suffix, so only the prefix is compared.
    BOOST_TEST(std::string(eq->getName()).rfind("EQ6_View ", 0) == 0);
    BOOST_TEST(eq->getNumPorts() == 39);
    const std::vector<std::pair<int32_t, std::string>> names = {
        {0, "Freq LowShelf"},    {4, "Freq Mid4"},       {5, "Freq HiShelf"}, {6, "Gain LowShelf"},
        {12, "S/Q Low"},         {16, "Q Mid4"},         {17, "S/Q High"},    {18, "Output Gain"},
        {19, "Freq LowShelf M"}, {30, "Gain HiShelf M"}, {36, "S/Q High M"},  {37, "Output Gain M"},
        {38, "EQ Mode"}};
    for (const auto& [i, name] : names) BOOST_TEST(eq->getPortDefinition(i)->name == name);
    BOOST_TEST(eq->getPortDefinition(37)->types[0] == k_meter);
    BOOST_TEST(eq->getPortDefinition(38)->types[0] == k_integer);
    BOOST_TEST(eq->getColourName(3) == std::string("Meter"));
    BOOST_TEST(eq->getGraphicName(0) == std::string("EQ6_ViewBackground"));
    BOOST_TEST(eq->getGraphicName(6) == std::string("EQ6_ViewHandle6"));
    BOOST_TEST(eq->getGraphicName(7) == std::string("EQ6_ViewGainHandle"));
    // The read-back frequencies differ from the value frequencies, which shows the two copy sets
    // start apart.
    const float values[] = {0, 20, 40, 60, 80, 100}, readBacks[] = {20, 40, 60, 80, 20, 40};
    for (std::size_t b = 0; b < 6; ++b) {
        BOOST_TEST(eq->copies[b] == values[b]);
        BOOST_TEST(eq->copies[19 + b] == readBacks[b]);
    }
    // Value ports expose their copy for writing; read-back ports return nullptr.
    BOOST_TEST(eq->getParameterValue(18) == &eq->copies[18]);
    BOOST_TEST(eq->getParameterValue(19) == nullptr);
    // Before any parameter arrives the read-back curve uses the read-back frequencies.
    Points points;
    eq->computeCurve(true, points);
    const std::vector<std::pair<int32_t, PX_EQShape>> six = {
        {0, PX_EQShape::kLowShelf}, {1, PX_EQShape::kPeak}, {2, PX_EQShape::kPeak},
        {3, PX_EQShape::kPeak},     {4, PX_EQShape::kPeak}, {5, PX_EQShape::kHighShelf}};
    // Unset gains are 0, so every band adds nothing over the flat baseline of 58.
    BOOST_TEST(same(points, expected(eq, true, 58.0f, six)));
}

// Layouts draw only the bands they list: layout 1 leaves Mid4 and HiShelf out of the curves (their
// handles stay, and drag); "EQ Mode" 7 draws the four-band shelf layout, its high shelf on Mid3;
// the read-back output gain raises the curve or (filter layouts) every band.
BOOST_AUTO_TEST_CASE(layouts_draw_their_bands_only) {
    EQ6Desk desk;
    PX_View_EQ6_View* eq = desk.view({0, 0, 221, 117});
    const float settings[6][3] = {{10, 6, 20},  {25, -8, 40}, {45, 10, 70},
                                  {60, -5, 10}, {75, 12, 30}, {90, -9, 0}};
    for (int32_t b = 0; b < 6; ++b)
        for (int32_t k = 0; k < 3; ++k) {
            // Value and read-back ports get the same settings, so both curves share the band
            // shapes.
            desk.set(eq, 6 * k + b, settings[b][k]);
            desk.set(eq, 19 + 6 * k + b, settings[b][k]);
        }
    using S = PX_EQShape;
    const std::vector<std::pair<int32_t, PX_EQShape>> peaks = {
        {0, S::kPeak}, {1, S::kPeak}, {2, S::kPeak}, {3, S::kPeak}};
    const std::vector<std::pair<int32_t, PX_EQShape>> shelves = {
        {0, S::kLowShelf}, {1, S::kPeak}, {2, S::kPeak}, {3, S::kHighShelf}};
    Points points;
    // Layout 1 draws four peaks, leaving Mid4 and HiShelf out.
    desk.set(eq, 38, 1.0f);
    eq->computeCurve(false, points);
    BOOST_TEST(same(points, expected(eq, false, 58.0f, peaks)));
    // Any mode outside the listed layouts, negative or huge, falls back to the four-band shelf
    // layout.
    for (const float mode : {7.0f, -1.0f, 1e9f}) {
        desk.set(eq, 38, mode);
        eq->computeCurve(false, points);
        BOOST_TEST(same(points, expected(eq, false, 58.0f, shelves)), "mode " << mode);
    }
    // A read-back output gain of 3 lifts the read-back baseline by 2 x 3 = 6 pixels, from 58 to
    // 52.
    desk.set(eq, 37, 3.0f);
    eq->computeCurve(true, points);
    BOOST_TEST(same(points, expected(eq, true, 52.0f, shelves)));
    desk.set(eq, 38, 3.0f);
    eq->computeCurve(true, points);
    // In the band-pass layout the baseline moves to the bottom (107), and the output gain is added
    // to each band's gain instead of shifting the curve.
    Points bandPasses = expected(eq, true, 107.0f, {});
    for (int32_t b = 0; b < 4; ++b)
        PX_EQBandShapes::addBandPass(bandPasses.data(), 101, settings[b][0], 2.0f * (settings[b][1] + 3.0f),
                                     settings[b][2], PX_EQShapeScale::reference());
    BOOST_TEST(same(points, bandPasses));
    // Mid4's handle (F 75, gain 12) is still hit and dragged in layout 1: frequency and gain to
    // ports 4 and 10; the gain handle writes port 18, a right-button drag Q to port 16.
    desk.set(eq, 38, 1.0f);
    desk.handles(eq, 7);
    // Mid4's handle is at x = 10 + 2 x 75 = 160 and y = 58 - 2 x 12 = 34, so (160, 30) falls
    // inside its hit box.
    BOOST_TEST(eq->mouseDown({160, 30}, 0));
    BOOST_TEST(eq->selectedHandle == 4);
    // Releasing at x 110 gives frequency (110 - 10) / 2 = 50, and y 30 gives gain (58 - 30) / 2 =
    // 14.
    eq->mouseUp({110, 30});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][4]) == 50.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.gain[0][4]) == 14.0f);
    desk.set(eq, 16, 30.0f);
    // A right-button press starts a Q drag; rising 10 pixels adds 10 to Q, taking it from 30 to
    // 40.
    BOOST_TEST(eq->mouseDown({110, 30}, PX_Modifier::kRightButton));
    eq->mouseUp({110, 20});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.q[0][4]) == 40.0f);
    desk.set(eq, 18, 30.0f); // drawn at 28 dB
    // An output gain of 30 is drawn at 28 dB: y = 58 - 5 - 2 x 28 = -3.
    BOOST_TEST(eq->gainHandleRect().y == 58.0f - 5.0f - 56.0f);
    BOOST_TEST(eq->mouseDown({215, 0}, 0));
    BOOST_TEST(eq->selectedHandle == 6);
    // Dropping 10 pixels lowers the output gain by 5, from 30 to 25.
    eq->mouseUp({215, 10});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 25.0f);
}

// The menu ("EQ" only while "EQ Mode" is bound, never checked), its commands, the six-band
// scrapbook (its own, not the four-band view's) and the alt-click.
BOOST_AUTO_TEST_CASE(menu_scrapbook_and_alt_click) {
    EQ6Desk desk;
    PX_View_EQ6_View* eq = desk.view();
    BOOST_TEST(desk.menuOf(eq) == (std::vector<std::string>{"copy", "paste", "-", "clear", "-", "EQ"}),
               boost::test_tools::per_element());
    // The trailing "EQ" item carries no flags, so it is never checkable or checked.
    BOOST_TEST(desk.viewMan->items.back().flags == 0u);
    desk.set(eq, 38, 3.0f);
    BOOST_TEST(desk.choose(eq, "EQ"));
    // Choosing "EQ" writes mode 0 whatever the current mode is.
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.mode) == 0.0f);
    for (int32_t port = 0; port < 19; ++port) desk.set(eq, port, static_cast<float>(port + 1));
    const auto fourBand = PX_View_EQView::scrapbook();
    BOOST_TEST(desk.choose(eq, "copy"));
    // Copy stores ports 0-18 in order, so slot 18 holds port 18's value of 19.
    BOOST_TEST(PX_View_EQ6_View::scrapbook()[18] == 19.0f);
    // Copying from the six-band view must leave the four-band view's scrapbook untouched.
    BOOST_TEST(PX_View_EQView::scrapbook() == fourBand);
    BOOST_TEST(desk.choose(eq, "clear"));
    // Clear restores the defaults, with Q 30 and output gain 0.
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.q[0][5]) == 30.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 0.0f);
    BOOST_TEST(desk.choose(eq, "paste"));
    for (int32_t b = 0; b < 6; ++b) {
        BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][b]) == static_cast<float>(b + 1));
        // Pasted Qs come from ports 12-17, which held 13-18.
        BOOST_TEST(desk.eqBridge.value(desk.eqBridge.q[0][b]) == static_cast<float>(13 + b));
    }
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 19.0f);
    // Read-back ports 19-37 get 2-20, so the alt-click results show which read-back fed each value
    // port.
    for (int32_t port = 19; port < 38; ++port) desk.set(eq, port, static_cast<float>(port - 17));
    // The alt-click copies read-backs into value ports but returns false, leaving the event
    // untaken.
    BOOST_TEST(!eq->mouseDown({100, 100}, PX_Modifier::kAlt));
    // Port 5 takes read-back port 24, which holds 7; the output gain takes port 37, which holds
    // 20.
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][5]) == 7.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 20.0f);
    // An unbound view lacks "EQ Mode", so its menu ends at "clear".
    PX_View_EQ6_View* bare = desk.make<PX_View_EQ6_View>("EQ6_View", {0, 0, 221, 117});
    BOOST_TEST(desk.menuOf(bare) == (std::vector<std::string>{"copy", "paste", "-", "clear"}),
               boost::test_tools::per_element());
}

// The timer copies the read-back parameters into the read-back copies.
BOOST_AUTO_TEST_CASE(timer_polls_the_read_backs) {
    EQ6Desk desk;
    PX_View_EQ6_View* eq = desk.view();
    const float gain = 7.5f, output = -3.0f;
    // Slots [1] of the bridge are the read-back parameters: gain band 5 is port 30, and the output
    // gain is port 37.
    desk.eqBridge.view_setParameter(desk.eqBridge.gain[1][5], &gain);
    desk.eqBridge.view_setParameter(desk.eqBridge.output[1], &output);
    desk.set(eq, 30, 0.0f);
    desk.set(eq, 37, 0.0f);
    // The copies are zeroed first, so only the timer's poll can put 7.5 and -3 there.
    eq->timer();
    BOOST_TEST(eq->copies[30] == 7.5f);
    BOOST_TEST(eq->copies[37] == -3.0f);
}

// Layouts 0 to 4 and the fallback (7), each with a "Value" and a "Meter" curve, pixel for pixel.
BOOST_AUTO_TEST_CASE(drawing_every_layout) {
    EQ6Desk desk;
    const float layouts[] = {0, 1, 2, 3, 4, 7};
    // Each view takes a 127-pixel row of one shared canvas: its 117-pixel height plus spacing.
    const auto context = EQKit::Desk::canvas(231, 6 * 127);
    for (int32_t k = 0; k < 6; ++k) {
        PX_View_EQ6_View* eq = desk.view({5, 5.0f + 127.0f * static_cast<float>(k), 221, 117});
        desk.dress(eq);
        desk.handles(eq, 7);
        desk.set(eq, 38, layouts[k]);
        const float settings[6][3] = {{8, 6, 20},   {25, -8, 40}, {42, 10, 70},
                                      {58, -5, 10}, {74, 7, 30},  {90, -6, 0}};
        for (int32_t b = 0; b < 6; ++b)
            for (int32_t s = 0; s < 3; ++s) {
                desk.set(eq, 6 * s + b, settings[b][s]);
                // Read-backs use half the gain and frequency + 4, so the "Meter" curve is drawn
                // apart from the "Value" curve.
                desk.set(eq, 19 + 6 * s + b,
                         settings[b][s] * (s == 1 ? 0.5f : 1.0f) + (s == 0 ? 4.0f : 0.0f));
            }
        desk.set(eq, 18, 4.0f);
        desk.set(eq, 37, 2.0f);
        eq->draw(context.get());
    }
    // Compares the whole canvas with the stored "eq6_view" golden picture.
    GuiKit::checkGoldenPicture("eq6_view", *context);
}

BOOST_AUTO_TEST_SUITE_END()
