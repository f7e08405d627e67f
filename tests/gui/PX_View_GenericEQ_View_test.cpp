#include "PX_View/editors/PX_View_GenericEQ_View.h"

#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/editors/PX_View_EQ6_View.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "tests/gui/EQKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

using View = PX_View_GenericEQ_View;

// A generic view on the fake "EQ" module: all eight bands bound, "EQ Mode" to the parameter given.
struct GenericDesk : EQKit::Desk {
    View* view(PX_Rect rect = {0, 0, 221, 117}, int32_t mode = -1) {
        auto* made = make<View>("GenericEQ_View", rect);
        bindAll(made, 8, mode);
        return made;
    }
    // A view with only "EQ Mode" bound (the bridge keeps 8 ports per parameter).
    View* layoutOnly(PX_Rect rect) {
        auto* made = make<View>("GenericEQ_View", rect);
        bind(made, 50, eqBridge.mode);
        return made;
    }
    // The layouts read, as the first draw reads them.
    View* ready(PX_Rect rect = {0, 0, 221, 117}, int32_t mode = -1) {
        View* made = view(rect, mode);
        made->initializeFilterConfigurations();
        return made;
    }
};

std::vector<int32_t> types(const View* view) {
    return {view->filterTypes.begin(), view->filterTypes.begin() + view->bandCount};
}

} // namespace

BOOST_AUTO_TEST_SUITE(generic_eq_view)

// The composed port names, their "info" lines, the slots, the two descriptors and the starting
// state (the fallback layout until the first switch).
BOOST_AUTO_TEST_CASE(ports_slots_descriptors_and_start) {
    GenericDesk desk;
    PX_Test::LogCapture log;
    View* eq = desk.make<View>("GenericEQ_View", {0, 0, 221, 117});
    BOOST_TEST(std::string(eq->getName()).rfind("EQ_Generic_View ", 0) == 0);
    BOOST_TEST(eq->getNumPorts() == 51);
    const std::vector<std::pair<int32_t, std::string>> names = {
        {0, "Freq band1"},     {7, "Freq band8"},    {8, "Gain band1"},    {23, "Q band8"},
        {24, "Output Gain"},   {25, "Freq band1 M"}, {35, "Gain band3 M"}, {48, "Q band8 M"},
        {49, "Output Gain M"}, {50, "EQ Mode"}};
    for (const auto& [i, name] : names) BOOST_TEST(eq->getPortDefinition(i)->name == name);
    BOOST_TEST(eq->getPortDefinition(49)->types[0] == k_meter);
    BOOST_TEST(GuiKit::countLines(log, "info ") == 51);
    BOOST_TEST(log.contains("info 35: Gain band3 M"));
    BOOST_TEST(eq->getColourName(4) == std::string("EQ6_ViewHandle1"));
    BOOST_TEST(eq->getColourName(11) == std::string("EQ6_ViewHandle8"));
    BOOST_TEST(eq->getColourName(12) == std::string("GainHanlde"));
    BOOST_TEST(eq->getGraphicName(0) == std::string("EQ6_ViewBackground"));
    PX_PropertyDescriptor list[8];
    BOOST_TEST_REQUIRE(eq->getPropertyDescriptors(list, 8) == 2);
    BOOST_TEST(list[0].name == std::string("MeterLineWidth"));
    BOOST_TEST((list[0].minValue == 0.1f && list[0].maxValue == 10.0f && list[0].defaultValue == 0.1f &&
                list[0].step == 0.01f && *static_cast<float*>(list[0].member) == 1.0f));
    BOOST_TEST(list[1].name == std::string("FillEQAlpha"));
    BOOST_TEST((list[1].minValue == 0.0f && list[1].maxValue == 1.0f && list[1].defaultValue == 0.25f &&
                list[1].step == 0.02f && *static_cast<float*>(list[1].member) == 0.25f));
    const float frequencies[] = {0, 100, 50, 100.0f / 3.0f, 25, 20, 100.0f / 6.0f, 100.0f / 7.0f};
    for (std::size_t b = 0; b < 8; ++b) {
        BOOST_TEST(eq->copies[b] == frequencies[b]);
        BOOST_TEST(eq->copies[25 + b] == frequencies[b]);
    }
    BOOST_TEST(eq->getParameterValue(24) == &eq->copies[24]);
    BOOST_TEST(eq->getParameterValue(25) == nullptr);
    BOOST_TEST(eq->bandCount == 6);
    BOOST_TEST(types(eq) == (std::vector<int32_t>{2, 0, 0, 0, 0, 4}), boost::test_tools::per_element());
    BOOST_TEST(eq->eqModeId == -1);
}

// The layouts from the value texts: six bands for "LS-P-P-P-P-HS", four for "4 Peaks", the
// fallback for a value whose text names none; a switch to the id in force logs nothing; switches
// before the layouts are read are ignored; at most 256 values are read.
BOOST_AUTO_TEST_CASE(layouts_from_value_texts) {
    GenericDesk desk;
    PX_Test::LogCapture log;
    View* unbound = desk.make<View>("GenericEQ_View", {0, 0, 221, 117});
    unbound->initializeFilterConfigurations();
    BOOST_TEST(log.contains("called initializeFilterConfigurations"));
    BOOST_TEST(log.contains("no ports yet?"));
    BOOST_TEST(!unbound->filterConfigurationsInitialized);
    unbound->switchEqMode(1);
    BOOST_TEST(log.contains("call ignored, isFilterConfigurationInitialized is false"));
    BOOST_TEST(unbound->eqModeId == -1);

    View* eq = desk.ready({0, 0, 221, 117}, desk.eqBridge.shortMode);
    BOOST_TEST(eq->filterConfigurationsInitialized);
    BOOST_TEST(eq->configurations.size() == 2u);
    BOOST_TEST(log.contains("addFilterConfigurationForName is called with id 1 and string 4 Peaks"));
    BOOST_TEST(log.contains("adding configuration for id 0, LS-P-P-P-P-HS"));
    BOOST_TEST(GuiKit::countLines(log, "Error: no configuration found for mode: ") == 6);
    log.clear();
    desk.set(eq, 50, 1.0f);
    BOOST_TEST(log.contains("searching eq mode for id 1"));
    BOOST_TEST(log.contains("found eq mode and switched"));
    BOOST_TEST(types(eq) == (std::vector<int32_t>{0, 0, 0, 0}), boost::test_tools::per_element());
    desk.set(eq, 50, 0.4f);
    BOOST_TEST(types(eq) == (std::vector<int32_t>{2, 0, 0, 0, 0, 4}), boost::test_tools::per_element());
    desk.set(eq, 50, 7.0f);
    BOOST_TEST(
        log.contains("no matching filter configuration found for mode: 7. will use 6 band as fallback"));
    BOOST_TEST(eq->bandCount == 6);
    BOOST_TEST(eq->eqModeId == 7);
    log.clear();
    desk.set(eq, 50, 7.0f);
    eq->switchEqMode(7);
    BOOST_TEST(log.text().empty());
    // A huge value saturates to a layout id no configuration has.
    desk.set(eq, 50, 1e30f);
    BOOST_TEST(eq->eqModeId == 2147483647);

    // The timer brings the layout in step once the layouts are read.
    View* late = desk.view({0, 0, 221, 117}, desk.eqBridge.mode);
    const float three = 3.0f;
    desk.eqBridge.view_setParameter(desk.eqBridge.mode, &three);
    late->timer();
    BOOST_TEST(late->eqModeId == -1);
    late->initializeFilterConfigurations();
    late->timer();
    BOOST_TEST(late->eqModeId == 3);
    BOOST_TEST(types(late) == (std::vector<int32_t>{3, 1, 1, 5}), boost::test_tools::per_element());

    log.clear();
    desk.ready({0, 0, 221, 117}, desk.eqBridge.wideMode);
    BOOST_TEST(GuiKit::countLines(log, "addFilterConfigurationForName is called") == 256);
    BOOST_TEST(log.contains("\"EQ Mode\" has 1000 values, the first 256 are read as layouts"));
}

// The scale: 442 x 234 gives sx = sy = 2 and 202 points, a band at 50 sits at x0 + 20 + 200; a
// width of 10^7 asks no more than 7474 points; inset and scale recompute the factors; below 221
// pixels there are no points.
BOOST_AUTO_TEST_CASE(geometry_scales_with_the_size) {
    GenericDesk desk;
    View* eq = desk.ready({3, 4, 442, 234});
    BOOST_TEST(eq->sx == 2.0f);
    BOOST_TEST(eq->sy == 2.0f);
    BOOST_TEST(eq->pointCount() == 202);
    desk.set(eq, 2, 50.0f);
    desk.set(eq, 10, 0.0f);
    BOOST_TEST(eq->handleCentre(2).x == 3.0f + 20.0f + 200.0f);
    BOOST_TEST(eq->handleCentre(2).y == 4.0f + 116.5f);
    // The curve at twice the size: the peak of band 3 (F 50 x sx, gain 6, Q 0) at point 100.
    desk.set(eq, 50, 0.0f); // "4 Peaks"
    for (int32_t b = 0; b < 4; ++b) desk.set(eq, 8 + b, 0.0f);
    desk.set(eq, 10, 6.0f);
    desk.set(eq, 18, 0.0f);
    const std::vector<PX_EQPoint>& curve = eq->computeCurve(false);
    BOOST_TEST_REQUIRE(curve.size() == 202u);
    BOOST_TEST(curve[0].x == 3.0f + 20.0f);
    BOOST_TEST(curve[100].y == 4.0f + 116.5f - 24.0000458f);
    eq->scale(0.5f, 0.5f, false, false);
    BOOST_TEST(eq->sx == 1.0f);
    BOOST_TEST(eq->pointCount() == 101);
    eq->inset(0, 0, -1, 0, false);
    BOOST_TEST(eq->pointCount() == 0);
    BOOST_TEST(eq->computeCurve(false).empty());
    View* wide = desk.view({0, 0, 1e7f, 117});
    BOOST_TEST(wide->pointCount() == 7474);
}

// Hit boxes 1.15 times the handle, the last band kept off the right edge, the gain box following
// up to 28 dB; drags divide by 2 sx and 2 sy; no drag at a size of 0.
BOOST_AUTO_TEST_CASE(handles_hit_and_drag_at_scale) {
    GenericDesk desk;
    View* eq = desk.ready({0, 0, 442, 234});
    desk.set(eq, 50, 2.0f); // "LS-P-P-P-P-HS"
    BOOST_TEST(eq->bandCount == 6);
    desk.set(eq, 1, 30.0f);
    desk.set(eq, 9, 5.0f);
    // Band 2's box: 23 wide and high, centred at (20 + 120, 20 + 97 - 20) = (140, 97).
    const PX_Rect box = eq->bandHitRect(1);
    BOOST_TEST(box.w == 10.0f * 2.0f * 1.15f);
    BOOST_TEST(box.x == 140.0f - box.w / 2.0f);
    BOOST_TEST(box.y == 20.0f + 97.0f - box.h / 2.0f - 20.0f);
    // The last band at 100 is kept at x0 - 20 + 442 - 20 at most.
    desk.set(eq, 5, 100.0f);
    BOOST_TEST(eq->bandHitRect(5).x == 402.0f);
    BOOST_TEST(eq->handleCentre(5).x == 412.0f);
    BOOST_TEST(eq->mouseDown({141, 98}, 0));
    BOOST_TEST(eq->selectedHandle == 1);
    eq->mouseDrag({220, 77});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][1]) == 50.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.gain[0][1]) == 24.0f - 57.0f / 4.0f);
    eq->mouseUp({220, 77});
    BOOST_TEST(eq->selectedHandle == -1);
    desk.set(eq, 21, 30.0f);
    desk.set(eq, 5, 90.0f);
    desk.set(eq, 13, 0.0f);
    BOOST_TEST(eq->mouseDown(eq->handleCentre(5), PX_Modifier::kRightButton));
    BOOST_TEST(eq->selectedHandle == 5);
    eq->mouseUp({0, eq->handleCentre(5).y - 12.0f});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.q[0][5]) == 42.0f);
    // The gain box follows the output gain up to 28 dB (times sy), the triangle only to 24.
    desk.set(eq, 24, 30.0f);
    BOOST_TEST(eq->gainHitRect().y == 116.5f - 10.0f - 112.0f);
    BOOST_TEST(eq->mouseDown({430, -1}, 0));
    BOOST_TEST(eq->selectedHandle == 6);
    eq->mouseUp({430, 9});
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 30.0f - 2.5f);
    // A view squeezed to nothing drags nothing.
    View* flat = desk.ready({0, 0, 221, 117});
    flat->selectedHandle = 0;
    flat->scale(0.0f, 1.0f, false, false);
    desk.set(flat, 0, 10.0f);
    flat->mouseDrag({100, 50});
    BOOST_TEST(flat->copies[0] == 10.0f);
}

// The menu lists the value texts of "EQ Mode" (at most 10), item 4 writes the entry's value;
// copy then paste restores all 25 ports through the generic view's own scrapbook; clear; the
// alt-click writes the own values again.
BOOST_AUTO_TEST_CASE(menu_layouts_scrapbook_and_alt_click) {
    GenericDesk desk;
    View* eq = desk.ready();
    BOOST_TEST(desk.menuOf(eq) == (std::vector<std::string>{"copy", "paste", "-", "clear", "-", "4 Peaks",
                                                            "LS-Peak-Peak-HS", "LS-P-P-P-P-HS", "LP-BP-BP-HP",
                                                            "4 Bandpasses", "Panned Bandpasses", "Tilt"}),
               boost::test_tools::per_element());
    PX_Test::LogCapture log;
    BOOST_TEST(desk.choose(eq, "LP-BP-BP-HP"));
    BOOST_TEST(log.contains("handled perform menue is called. switching eq mode to 3"));
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.mode) == 3.0f);
    BOOST_TEST(eq->eqModeId == 3);
    // An item of another number is taken and does nothing.
    PX_MenuItem stray;
    stray.value = PX_EditorHelpers::menuValue(9, 5);
    BOOST_TEST(eq->performMenuCommand({}, 0, 1, &stray));

    for (int32_t port = 0; port < 25; ++port) desk.set(eq, port, static_cast<float>(port + 1));
    const auto sixBand = PX_View_EQ6_View::scrapbook();
    BOOST_TEST(desk.choose(eq, "copy"));
    BOOST_TEST(EQ6_ViewScrapbook[24] == 25.0f);
    BOOST_TEST(PX_View_EQ6_View::scrapbook() == sixBand);
    BOOST_TEST(desk.choose(eq, "clear"));
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][7]) == 50.0f);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 0.0f);
    BOOST_TEST(desk.choose(eq, "paste"));
    for (int32_t b = 0; b < 8; ++b) {
        BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][b]) == static_cast<float>(b + 1));
        BOOST_TEST(desk.eqBridge.value(desk.eqBridge.gain[0][b]) == static_cast<float>(b + 9));
        BOOST_TEST(desk.eqBridge.value(desk.eqBridge.q[0][b]) == static_cast<float>(b + 17));
    }
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.output[0]) == 25.0f);
    // Alt-click: the own values again, not the read-backs.
    desk.set(eq, 25, 77.0f);
    const float sixty = 60.0f;
    desk.eqBridge.view_setParameter(desk.eqBridge.freq[0][0], &sixty);
    BOOST_TEST(!eq->mouseDown({100, 100}, PX_Modifier::kAlt));
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][0]) == eq->copies[0]);
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.freq[0][0]) != 77.0f);

    // More than 10 values: 10 entries, logged; values from 1: the entry's value is written.
    View* wide = desk.ready({0, 0, 221, 117}, desk.eqBridge.wideMode);
    BOOST_TEST(desk.menuOf(wide).size() == 5u + 10u);
    BOOST_TEST(log.contains("\"EQ Mode\" has 1000 values, the menu lists the first 10"));
    View* fromOne = desk.ready({0, 0, 221, 117}, desk.eqBridge.fromOne);
    desk.menuOf(fromOne);
    BOOST_TEST(desk.choose(fromOne, "two"));
    BOOST_TEST(desk.eqBridge.value(desk.eqBridge.fromOne) == 2.0f);
    // Fewer than two values or no "EQ Mode": no layout entries.
    View* bare = desk.make<View>("GenericEQ_View", {0, 0, 221, 117});
    BOOST_TEST(desk.menuOf(bare) == (std::vector<std::string>{"copy", "paste", "-", "clear"}),
               boost::test_tools::per_element());
}

// Every layout of the module's "EQ Mode" (and the fallback of "Tilt") with a "Value" and a "Meter"
// curve, band fills, disc handles and the gain triangle; then a view at twice the size and one
// narrower than 221 pixels (handles only). Pixel for pixel.
BOOST_AUTO_TEST_CASE(drawing_every_layout) {
    GenericDesk desk;
    PX_Colour* gainColour = desk.colour("geqGain", 0xFF4040FFu);
    const uint32_t bandColours[] = {0x40FF80FFu, 0x4080FFFFu, 0xFF80FFFFu, 0xFFFF40FFu,
                                    0x80FFFFFFu, 0xFF8040FFu, 0xC0C0C0FFu, 0x8040FFFFu};
    std::vector<PX_Colour*> bands;
    for (int32_t b = 0; b < 8; ++b)
        bands.push_back(desk.colour(("geqBand" + std::to_string(b)).c_str(), bandColours[b]));
    const auto context = EQKit::Desk::canvas(2 * 231 + 452, 4 * 127);
    const auto dress = [&](View* eq, float mode, bool colouredBands) {
        desk.dress(eq);
        if (colouredBands) {
            for (int32_t b = 0; b < 8; ++b) eq->setColour(bands[static_cast<std::size_t>(b)], 4 + b);
            eq->setColour(gainColour, 12);
        }
        eq->initializeFilterConfigurations();
        desk.set(eq, 50, mode);
        const float settings[8][3] = {{8, 6, 20},  {25, -8, 40}, {42, 10, 70}, {58, -5, 10},
                                      {74, 7, 30}, {90, -6, 0},  {50, 3, 50},  {66, -3, 50}};
        for (int32_t b = 0; b < 8; ++b)
            for (int32_t s = 0; s < 3; ++s) {
                desk.set(eq, 8 * s + b, settings[b][s]);
                desk.set(eq, 25 + 8 * s + b,
                         settings[b][s] * (s == 1 ? 0.5f : 1.0f) + (s == 0 ? 4.0f : 0.0f));
            }
        desk.set(eq, 24, 4.0f);
        desk.set(eq, 49, 2.0f);
        eq->draw(context.get());
    };
    // Layouts 0 to 6 in two columns of four rows (the last cell of the second column: "Tilt").
    for (int32_t mode = 0; mode < 7; ++mode)
        dress(desk.layoutOnly({5.0f + 231.0f * static_cast<float>(mode / 4),
                               5.0f + 127.0f * static_cast<float>(mode % 4), 221, 117}),
              static_cast<float>(mode), mode % 2 == 0);
    dress(desk.layoutOnly({467, 5, 442, 234}), 2.0f, true);
    dress(desk.layoutOnly({467, 259, 200, 117}), 2.0f, true);
    GuiKit::checkGoldenPicture("generic_eq_view", *context);
}

BOOST_AUTO_TEST_SUITE_END()
