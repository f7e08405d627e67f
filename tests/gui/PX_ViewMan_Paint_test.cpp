#include "tests/gui/ViewManPaintKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <limits>

#include <string>
#include <vector>

using PaintKit::Fixture;
using PaintKit::OverlayBox;

namespace {

// Records the status and hint messages that reach it.
class ChainProbe : public PX_ViewControl {
public:
    ChainProbe(PX_ViewMan* viewManager, uint32_t bits, bool editMode) : PX_ViewControl(viewManager) {
        typeMask |= bits;
        setFlags(PX_ControlFlag::kEditMode, editMode);
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kStatusShown) {
            statusMessages.push_back(argument);
            lastRecord = pointer;
        }
        if (message == PX_ViewMsg::kHintText)
            hints.push_back(std::to_string(argument) + ":" + static_cast<const char*>(pointer));
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    std::vector<intptr_t> statusMessages;
    void* lastRecord = nullptr;
    std::vector<std::string> hints;
};

std::vector<PX_Rect> dirtyRects(PX_ViewMan& viewMan) {
    std::vector<PX_Rect> pending;
    for (int32_t i = 0; i < PX_ViewMan::kNumDirtyRects; ++i)
        if (viewMan.getDirtyRect(i)->w * viewMan.getDirtyRect(i)->h >= 1.0f)
            pending.push_back(*viewMan.getDirtyRect(i));
    return pending;
}

bool same(const PX_Rect& a, const PX_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string text(const PX_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewMan_Paint_suite)

// The merge rules: covered rectangles vanish, rectangles whose union wastes less than 500 square
// pixels merge, far ones stay apart, thin ones and those outside the root or the visible area are
// dropped.
BOOST_AUTO_TEST_CASE(invalidate_merges_into_the_dirty_rectangles) {
    struct Case {
        const char* name;
        std::vector<PX_Rect> invalidated;
        std::vector<PX_Rect> expected;
        PX_Rect visible;
    };
    const std::vector<Case> cases = {
        {"the same twice", {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}, {}},
        {"a larger one swallows", {{0, 0, 10, 10}, {0, 0, 100, 100}}, {{0, 0, 100, 100}}, {}},
        {"a smaller one inside", {{0, 0, 100, 100}, {20, 20, 10, 10}}, {{0, 0, 100, 100}}, {}},
        {"15 px apart: 250 < 700", {{0, 0, 10, 10}, {15, 0, 10, 10}}, {{0, 0, 25, 10}}, {}},
        {"100 px apart stay", {{0, 0, 10, 10}, {110, 0, 10, 10}}, {{0, 0, 10, 10}, {110, 0, 10, 10}}, {}},
        {"width 0.5 is dropped", {{5, 5, 0.5f, 10}}, {}, {}},
        {"none: the root's bounds", {}, {{0, 0, 160, 120}}, {}},
        {"cut to the root",
         {{-10, -10, 30, 30}, {150, 110, 40, 40}},
         {{0, 0, 20, 20}, {150, 110, 10, 10}},
         {}},
        {"outside the root", {{200, 10, 10, 10}}, {}, {}},
        {"cut to the visible area", {{0, 0, 100, 100}}, {{50, 50, 50, 50}}, {50, 50, 60, 60}},
        {"outside the visible area", {{0, 0, 10, 10}}, {}, {50, 50, 60, 60}},
        // A chain: the third joins the first two, whose union then also takes the second slot.
        {"merges chain", {{0, 0, 10, 10}, {60, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 70, 10}}, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.visible.w > 0) f.viewMan->setVisibleArea(&c.visible);
        if (c.invalidated.empty()) f.viewMan->invalidate(nullptr);
        for (const PX_Rect& r : c.invalidated) f.viewMan->invalidate(&r);
        const std::vector<PX_Rect> pending = dirtyRects(*f.viewMan);
        BOOST_TEST_CONTEXT(c.name) {
            BOOST_TEST_REQUIRE(pending.size() == c.expected.size());
            for (std::size_t i = 0; i < pending.size(); ++i)
                BOOST_TEST(same(pending[i], c.expected[i]), text(pending[i])
                                                                << " != " << text(c.expected[i]));
            BOOST_TEST(f.viewMan->isRedrawPending() == !c.expected.empty());
        }
    }
}

// Nine far-apart rectangles fit in eight slots: the cheapest slot grows to take the ninth.
BOOST_AUTO_TEST_CASE(a_ninth_rectangle_grows_the_cheapest_slot) {
    Fixture f(400, 400);
    for (int32_t i = 0; i < 8; ++i) {
        const PX_Rect r{static_cast<float>(i % 4) * 100, static_cast<float>(i / 4) * 100, 10, 10};
        f.viewMan->invalidate(&r);
    }
    BOOST_TEST(dirtyRects(*f.viewMan).size() == 8u);
    const PX_Rect ninth{300, 300, 10, 10};
    f.viewMan->invalidate(&ninth);
    const std::vector<PX_Rect> pending = dirtyRects(*f.viewMan);
    BOOST_TEST_REQUIRE(pending.size() == 8u);
    // The slot at (300, 100) is the closest: its union with the ninth grows it least.
    BOOST_TEST(same(pending[7], {300, 100, 10, 210}), text(pending[7]));
}

// A given rectangle is widened to whole device pixels with a pixel of margin, never beyond the
// root; a dirty rectangle likewise; every piece is clipped, drawn and flushed in one paint cycle.
BOOST_AUTO_TEST_CASE(paint_rounds_to_device_pixels_with_a_margin) {
    struct Case {
        float scale;
        PX_Rect given;
        PX_Rect flushed;
    };
    const Case cases[] = {
        {1.0f, {10.5f, 10.5f, 5, 5}, {9, 9, 8, 8}},
        {1.0f, {0.2f, 0.2f, 5, 5}, {0, 0, 7, 7}},
        {1.0f, {150, 110, 10, 10}, {149, 109, 11, 11}},
        {2.0f, {10.3f, 10.6f, 20, 10}, {9.5f, 10, 21.5f, 11.5f}},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.scale != 1.0f) f.viewMan->setScale(c.scale);
        f.context.flushes.clear();
        f.root->drawn.clear();
        f.viewMan->paint(&c.given);
        BOOST_TEST_REQUIRE(f.context.flushes.size() == 1u);
        BOOST_TEST(same(f.context.flushes[0], c.flushed), text(f.context.flushes[0]));
        BOOST_TEST(same(f.root->drawn.at(0), c.flushed));
        BOOST_TEST(f.context.getClip().w == f.context.getWidth() / c.scale); // the clip is popped
    }
}

// Painting without a rectangle takes the dirty rectangles in slot order and empties them; a
// 1 x 1 rectangle counts as an area and is painted too.
BOOST_AUTO_TEST_CASE(paint_without_a_rectangle_paints_and_empties_the_dirty_rectangles) {
    Fixture f;
    for (const PX_Rect& r : {PX_Rect{0, 0, 10, 10}, PX_Rect{100, 0, 10, 10}, PX_Rect{50, 100, 1, 1}})
        f.viewMan->invalidate(&r);
    f.viewMan->paint(nullptr);
    BOOST_TEST(f.context.begins == 1);
    BOOST_TEST(f.context.ends == 1);
    BOOST_TEST_REQUIRE(f.context.flushes.size() == 3u);
    BOOST_TEST(same(f.context.flushes[2], {49, 99, 3, 3}));
    BOOST_TEST(dirtyRects(*f.viewMan).empty());
    BOOST_TEST(!f.viewMan->isRedrawPending());
    f.viewMan->paint(nullptr);
    BOOST_TEST(f.context.flushes.size() == 3u);
}

// Without a context nothing is drawn and the dirty rectangles wait; the first paint with one logs
// the time since construction once.
BOOST_AUTO_TEST_CASE(first_draw_timing_is_logged_once) {
    Fixture f;
    PX_Test::LogCapture log;
    f.viewMan->context = nullptr;
    f.viewMan->invalidate(nullptr);
    f.viewMan->paint(nullptr);
    BOOST_TEST(f.viewMan->isRedrawPending());
    f.viewMan->context = &f.context;
    f.viewMan->paint(nullptr);
    f.viewMan->paintAll();
    BOOST_TEST(GuiKit::countLines(log, "time since ViewMan started") == 3);
    BOOST_TEST(GuiKit::countLines(log, "first draw time since ViewMan started") == 1);
    BOOST_TEST(f.context.flushes.size() == 2u);
}

// Merged dirty rectangles, each painted in its own colour over the grid: two 10 x 10 boxes 5 px
// apart as one, a far box alone, a flat band.
BOOST_AUTO_TEST_CASE(picture_of_merged_dirty_rectangles) {
    Fixture f;
    for (const PX_Rect& r :
         {PX_Rect{10, 10, 10, 10}, PX_Rect{25, 10, 10, 10}, PX_Rect{120, 80, 20, 20}, PX_Rect{40, 60, 50, 6}})
        f.viewMan->invalidate(&r);
    BOOST_TEST(dirtyRects(*f.viewMan).size() == 3u);
    f.viewMan->paint(nullptr);
    GuiKit::checkGoldenPicture("viewman_paint_dirty_rects", f.context);
}

// A rectangle over the excluded area is painted as the bands above and below it and the parts
// left and right of it, each clipped, drawn with the overlays and flushed on its own; the hole stays.
BOOST_AUTO_TEST_CASE(picture_of_painting_around_the_excluded_area) {
    Fixture f;
    auto* box = new OverlayBox(f.viewMan.get(), {60, 10, 30, 100}, 1, 0x202020C0u);
    f.root->addControl(box, -1, false);
    f.viewMan->addOverlay(box, true, 0);
    const PX_Rect excluded{50, 40, 50, 30};
    f.viewMan->setExcludedArea(&excluded);
    const PX_Rect painted{20, 20, 120, 80};
    f.viewMan->paint(&painted);
    const std::vector<PX_Rect> expected = {
        {20, 20, 120, 20}, {20, 70, 120, 30}, {20, 40, 30, 30}, {100, 40, 40, 30}};
    BOOST_TEST_REQUIRE(f.context.flushes.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        BOOST_TEST(same(f.context.flushes[i], expected[i]), text(f.context.flushes[i]));
    // The overlay crosses the top and bottom bands only.
    BOOST_TEST(box->paints == 2);
    BOOST_TEST(f.context.getPixel(75, 55).a == 0); // the hole
    GuiKit::checkGoldenPicture("viewman_paint_excluded_area", f.context);

    // A dirty rectangle that only touches it is painted around it the same way.
    f.context.flushes.clear();
    const PX_Rect touching{100, 40, 20, 20};
    f.viewMan->invalidate(&touching);
    f.viewMan->paint(nullptr);
    BOOST_TEST_REQUIRE(f.context.flushes.size() == 1u);
    BOOST_TEST(same(f.context.flushes[0], touching));
}

// An overlay whose painting reaches beyond its rectangle (a value display's beam) is painted where
// its paint area meets the piece, though its stored rectangle does not.
BOOST_AUTO_TEST_CASE(overlays_are_tested_by_their_paint_area) {
    struct Reaching : OverlayBox {
        using OverlayBox::OverlayBox;
        PX_Rect getPaintBounds() const override { return {bounds.x, bounds.y, 120.0f, 100.0f}; }
    };
    Fixture f;
    auto* beam = new Reaching(f.viewMan.get(), {10, 10, 20, 20}, 1, 0x3050E0E0u);
    f.root->addControl(beam, -1, false);
    f.viewMan->addOverlay(beam, true, 0);
    const PX_Rect far{100, 80, 20, 20};
    f.viewMan->paint(&far);
    BOOST_TEST(beam->paints == 1);
}

// Overlays are drawn above the tree in z order, only where they meet the painted rectangle, and
// not at all while suppressed; dropping the suppression to 0 repaints everything.
BOOST_AUTO_TEST_CASE(picture_of_overlays_in_z_order) {
    Fixture f;
    auto* high = new OverlayBox(f.viewMan.get(), {40, 30, 60, 50}, 5, 0x3050E0E0u);
    auto* low = new OverlayBox(f.viewMan.get(), {20, 20, 60, 50}, 2, 0xE05030E0u);
    auto* away = new OverlayBox(f.viewMan.get(), {130, 95, 20, 20}, 1, 0x30C030E0u);
    for (OverlayBox* box : {high, low, away}) {
        f.root->addControl(box, -1, false);
        f.viewMan->addOverlay(box, true, 7);
    }
    BOOST_TEST(f.viewMan->getOverlay(0) == away);
    BOOST_TEST(f.viewMan->getOverlay(1) == low);
    BOOST_TEST(f.viewMan->getOverlay(2) == high);
    const PX_Rect left{0, 0, 100, 90};
    f.viewMan->paint(&left);
    BOOST_TEST(away->paints == 0);
    BOOST_TEST(f.context.getPixel(60, 50).b > f.context.getPixel(60, 50).r); // high above low
    GuiKit::checkGoldenPicture("viewman_paint_overlays", f.context);

    f.viewMan->suppressOverlays(true);
    f.viewMan->suppressOverlays(true);
    BOOST_TEST(f.viewMan->getOverlaySuppression() == 2);
    const int32_t flushes = static_cast<int32_t>(f.context.flushes.size());
    BOOST_TEST(flushes == 2); // only the first step repainted
    f.viewMan->paint(&left);
    BOOST_TEST(high->paints == 1); // not since the suppression
    f.viewMan->suppressOverlays(false);
    BOOST_TEST(f.context.flushes.size() == 3u);
    f.viewMan->suppressOverlays(false);
    BOOST_TEST(f.context.flushes.size() == 4u);
    BOOST_TEST(high->paints == 2);
    f.viewMan->suppressOverlays(false);
    BOOST_TEST(f.viewMan->getOverlaySuppression() == 0);
    BOOST_TEST(f.context.flushes.size() == 4u);
}

// The GUI scale: the host window and the context take the root's size times the factor, every
// control hears message 64, and everything is repainted at the new size.
BOOST_AUTO_TEST_CASE(set_scale_resizes_the_host_window_and_repaints) {
    Fixture f(920, 680);
    f.viewMan->setScale(2.0f);
    BOOST_TEST_REQUIRE(f.bridge->resizes.size() == 1u);
    BOOST_TEST(f.bridge->resizes[0].first == 1840);
    BOOST_TEST(f.bridge->resizes[0].second == 1360);
    BOOST_TEST(f.context.getWidth() == 1840);
    BOOST_TEST(f.viewMan->getScale() == 2.0f);
    BOOST_TEST(f.viewMan->getInverseScale() == 0.5f);
    BOOST_TEST(f.root->layouts == 1);
    BOOST_TEST_REQUIRE(f.context.flushes.size() == 1u);
    BOOST_TEST(same(f.context.flushes[0], {0, 0, 920, 680}));

    PX_Test::LogCapture log;
    for (float refused : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 40.0f})
        f.viewMan->setScale(refused);
    BOOST_TEST(GuiKit::countLines(log, "PX_ViewMan::setScale: refused") == 4);
    BOOST_TEST(f.viewMan->getScale() == 2.0f);
    BOOST_TEST(f.bridge->resizes.size() == 1u);
}

// The same drawing at scale 2: a rectangle with fractions is painted from whole device pixels.
BOOST_AUTO_TEST_CASE(picture_of_a_scaled_paint) {
    Fixture f(80, 60);
    auto* box = new OverlayBox(f.viewMan.get(), {30, 20, 30, 25}, 1, 0x3050E0C0u);
    f.root->addControl(box, -1, false);
    f.viewMan->addOverlay(box, true, 0);
    f.viewMan->setScale(2.0f);
    f.context.clear();
    const PX_Rect r{10.3f, 10.6f, 30, 20};
    f.viewMan->paint(&r);
    GuiKit::checkGoldenPicture("viewman_paint_scale2", f.context);
}

// The overlay list: ordered by z-level (equal levels in arrival order), each control once, gaps
// closed on removal, the 129th control of the top level left out untold, a lower one pushes the
// last entry off.
BOOST_AUTO_TEST_CASE(overlay_list_keeps_z_order_and_its_capacity) {
    Fixture f;
    std::vector<OverlayBox*> boxes;
    const auto make = [&](int32_t level) {
        auto* box = new OverlayBox(f.viewMan.get(), {0, 0, 5, 5}, level, 0);
        f.root->addControl(box, -1, false);
        boxes.push_back(box);
        return box;
    };
    OverlayBox* a = make(3);
    OverlayBox* b = make(1);
    OverlayBox* c = make(3);
    for (OverlayBox* box : {a, b, c}) f.viewMan->addOverlay(box, true, 4);
    BOOST_TEST(f.viewMan->findOverlay(b) == 0);
    BOOST_TEST(f.viewMan->findOverlay(a) == 1);
    BOOST_TEST(f.viewMan->findOverlay(c) == 2);
    f.viewMan->addOverlay(a, true, 9); // again: moves behind its equal
    BOOST_TEST(f.viewMan->findOverlay(a) == 2);
    BOOST_TEST((a->told == std::vector<std::string>{"1:4", "1:9"}));
    f.viewMan->addOverlay(a, false, 5); // out, and told so
    BOOST_TEST(f.viewMan->findOverlay(a) == -1);
    BOOST_TEST(a->told.back() == "0:5");
    BOOST_TEST(f.viewMan->removeOverlay(c)); // the last position
    BOOST_TEST(!f.viewMan->removeOverlay(c));
    BOOST_TEST(f.viewMan->getOverlay(1) == nullptr);
    BOOST_TEST(f.viewMan->findOverlay(nullptr) == -1);

    for (int32_t i = 1; i < PX_ViewMan::kNumOverlays; ++i) f.viewMan->addOverlay(make(10), true, 0);
    BOOST_TEST(f.viewMan->getOverlay(PX_ViewMan::kNumOverlays - 1) != nullptr);
    OverlayBox* last = static_cast<OverlayBox*>(f.viewMan->getOverlay(PX_ViewMan::kNumOverlays - 1));
    OverlayBox* extra = make(10);
    f.viewMan->addOverlay(extra, true, 0);
    BOOST_TEST(f.viewMan->findOverlay(extra) == -1);
    BOOST_TEST(extra->told.empty());
    OverlayBox* lowBox = make(2);
    f.viewMan->addOverlay(lowBox, true, 0);
    BOOST_TEST(f.viewMan->findOverlay(lowBox) == 1);
    BOOST_TEST(f.viewMan->findOverlay(last) == -1);
}

// A control freed while in the overlay list (alone, or with the pane it sits in) leaves the list
// at once: the next paint never reaches it.
BOOST_AUTO_TEST_CASE(a_destroyed_control_leaves_the_overlay_list) {
    Fixture f;
    auto* pane = new OverlayBox(f.viewMan.get(), {0, 0, 80, 80}, 0, 0x000000FFu);
    f.root->addControl(pane, -1, false);
    auto* inner = new OverlayBox(f.viewMan.get(), {10, 10, 20, 20}, 3, 0x00FF00FFu);
    pane->addControl(inner, -1, false);
    auto* alone = new OverlayBox(f.viewMan.get(), {50, 50, 20, 20}, 1, 0xFF0000FFu);
    f.root->addControl(alone, -1, false);
    auto* kept = new OverlayBox(f.viewMan.get(), {100, 10, 20, 20}, 5, 0x0000FFFFu);
    f.root->addControl(kept, -1, false);
    for (OverlayBox* box : {inner, alone, kept}) f.viewMan->addOverlay(box, true, 0);

    alone->unlink();
    delete alone;
    BOOST_TEST(f.viewMan->getOverlay(0) == inner);
    BOOST_TEST(f.viewMan->getOverlay(1) == kept);
    pane->unlink();
    delete pane; // its child goes with it
    BOOST_TEST(f.viewMan->getOverlay(0) == kept);
    BOOST_TEST(f.viewMan->getOverlay(1) == nullptr);
    f.viewMan->paintAll(); // under the sanitizers: nothing freed is touched
    BOOST_TEST(kept->paints == 1);
}

// The timer chain takes the controls that want ticks and are not in edit mode, the display chain
// every status display, both depth first; a status record goes to the first display only, and a
// display that goes away leaves the chain.
BOOST_AUTO_TEST_CASE(chains_and_status_records) {
    Fixture f;
    const auto make = [&](PX_ViewControl* parent, uint32_t bits, bool editMode) {
        auto* control = new ChainProbe(f.viewMan.get(), bits, editMode);
        parent->addControl(control, -1, false);
        return control;
    };
    constexpr uint32_t kTimer = PX_ControlType::kWantsTimer, kDisplay = PX_ControlType::kStatusDisplay;
    ChainProbe* a = make(f.root, kTimer | kDisplay, false);
    ChainProbe* a1 = make(a, kTimer, false);
    make(a, kTimer, true); // in edit mode: no ticks
    ChainProbe* b = make(f.root, kTimer | kDisplay, true);
    f.viewMan->updateTimerChain();
    f.viewMan->updateDisplayChain();
    BOOST_TEST(f.viewMan->getTimerChain() == a);
    BOOST_TEST(a->timerLink == a1);
    BOOST_TEST(a1->timerLink == nullptr);
    BOOST_TEST(f.viewMan->getDisplayChain() == a);
    BOOST_TEST(a->displayLink == b);

    PX_StatusRecord* record = f.viewMan->getStatusRecord(1);
    f.viewMan->showStatusRecord(1, true);
    BOOST_TEST(record->shown == 1);
    BOOST_TEST((a->statusMessages == std::vector<intptr_t>{1}));
    BOOST_TEST(a->lastRecord == record);
    BOOST_TEST(b->statusMessages.empty());
    BOOST_TEST(f.viewMan->getStatusRecord(2) == nullptr);

    a->unlink();
    delete a;
    BOOST_TEST(f.viewMan->getTimerChain() == nullptr);
    f.viewMan->showStatusRecord(0, false);
    BOOST_TEST(f.viewMan->getDisplayChain() == b);
    BOOST_TEST((b->statusMessages == std::vector<intptr_t>{0}));
}

// A new hint hides the old one and shows itself; the same hint again is only shown again; at most
// 31 characters are kept. The controls hear it, the root (the sender) does not.
BOOST_AUTO_TEST_CASE(hint_text_hides_the_old_and_shows_the_new) {
    Fixture f;
    auto* listener = new ChainProbe(f.viewMan.get(), 0, false);
    f.root->addControl(listener, -1, false);
    f.viewMan->setHintText("Delay");
    f.viewMan->setHintText("Delay");
    f.viewMan->setHintText("Flange");
    const std::string longName(40, 'x');
    f.viewMan->setHintText(longName.c_str());
    BOOST_TEST(std::string(f.viewMan->getHintText()) == std::string(31, 'x'));
    BOOST_TEST((listener->hints == std::vector<std::string>{"1:Delay", "1:Delay", "0:Delay", "1:Flange",
                                                            "0:Flange", "1:" + std::string(31, 'x')}));
    BOOST_TEST(f.root->hints.empty());
}

BOOST_AUTO_TEST_SUITE_END()
