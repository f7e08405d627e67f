// The multi-stage envelope editor: the default envelopes; records arriving from presets (a longer
// block, a missing value, segment counts and loop indexes out of range); inserting and removing
// points with the loop following; bending and straightening segments; the curve's control points;
// moving points with snaps and tools; the loop bar; the tool tabs; the menus and their
// conditions; the shared clipboard; the view snap on a graph narrower than the range; the phase
// pointer; layers and page messages; the picture of the default envelope.
#include "PX_View/editors/PX_View_MultiStage.h"

#include "tests/gui/DialKit.h"
#include "tests/gui/StandardControlKit.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using GuiKit::countLines;

// Four envelope parameters of 560 bytes ("Env3" declares 600) and their phase meters.
struct EnvelopeDesk : KnobKit::Desk {
    EnvelopeDesk() {
        const int32_t module = host.addModule("Env", "Envelopes");
        for (int32_t e = 0; e < 4; ++e) {
            const std::string n = "Env" + std::to_string(e + 1), p = "Ph" + std::to_string(e + 1);
            envelope[e] =
                host.addParameter(module, ParameterInfo(n.c_str(), n.c_str(), PX_ComplexType::kEnvelope, 0,
                                                        e == 2 ? 600.0f : 560.0f, 0, ""));
            phase[e] = host.addParameter(module, ParameterInfo(p.c_str(), p.c_str(), k_meter, 0, 128, 0, ""));
        }
        start();
        PX_View_MultiStage::clearClipboard();
    }
    // An editor at (0, 0) of 210 x 128: its graph is (5, 12, 200, 100), 12.5 pixels per time unit.
    PX_View_MultiStage* editor(PX_Rect rect = {0, 0, 210, 128}, int32_t ports = 4) {
        auto* made = make<PX_View_MultiStage>("MultiStage", rect);
        const PX_EnvelopeRecord initial = PX_View_MultiStage::defaultRecord();
        for (int32_t e = 0; e < ports; ++e) {
            host.setBlock(envelope[e], &initial, sizeof initial);
            bind(made, e, envelope[e]);
            bind(made, 4 + e, phase[e]);
        }
        return made;
    }
    // A record as the audio side delivers it.
    void deliver(int32_t e, const PX_EnvelopeRecord& record) {
        host.setBlock(envelope[e], &record, sizeof record);
        host.extern_setParameter(envelope[e], host.getParameterValueAddress(envelope[e]), false);
    }
    PX_EnvelopeRecord stored(int32_t e) {
        PX_EnvelopeRecord r;
        std::memcpy(&r, host.block(envelope[e]).data(), sizeof r);
        return r;
    }
    void setPhase(int32_t e, float v) { *const_cast<float*>(host.getParameterValueAddress(phase[e])) = v; }
    // Chooses the run-time menu item of that text.
    bool choose(PX_View_MultiStage* control, const std::string& text) {
        for (const auto& item : viewMan->items)
            if (item.text == text) {
                PX_MenuItem record;
                record.value = item.value;
                record.argument = menuArguments(text);
                return control->performMenuCommand({}, 0, 1, &record);
            }
        BOOST_FAIL("no menu item " + text);
        return false;
    }
    // The values the snap and pointer items carry.
    static int32_t menuArguments(const std::string& text) {
        const auto space = text.rfind(' ');
        const std::string tail = text.substr(space + 1);
        if (tail == "off") return 0;
        if (tail == "coarse") return 1;
        if (tail == "fine") return 2;
        return std::isdigit(static_cast<unsigned char>(tail[0])) ? std::stoi(tail) : 0;
    }
    std::vector<std::string> menuTexts() const {
        std::vector<std::string> texts;
        for (const auto& item : viewMan->items) texts.push_back(item.text);
        return texts;
    }
    int32_t envelope[4] = {}, phase[4] = {};
};

PX_Point at(float time, float level) {
    return {5.0f + time * 12.5f, 112.0f - level * 100.0f};
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_MultiStage_suite)

// A new editor holds four envelopes of 16 segments looped from point 4 to 12, and shows 17
// points at times 0 to 16 (the last at the graph's right edge).
BOOST_AUTO_TEST_CASE(new_editor_shows_the_default_envelope) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.make<PX_View_MultiStage>("MultiStage", {0, 0, 210, 128});
    for (const PX_EnvelopeRecord& env : control->envelopes) {
        BOOST_TEST(env.numSegments == 16);
        BOOST_TEST(env.loopStart == 4);
        BOOST_TEST(env.loopEnd == 12);
        BOOST_TEST(env.points[31].time == 31.0f);
        BOOST_TEST(env.points[31].curveB == -0.3f);
        BOOST_TEST(env.points[32].time == 0.0f);
    }
    control->setColour(desk.colour("dot", 0x000000FF), PX_View_MultiStage::kDotColour);
    ControlKit::RecordingContext context;
    control->draw(&context);
    std::vector<std::string> squares;
    for (const std::string& call : context.calls)
        if (call.find(" 5 5") != std::string::npos) squares.push_back(call);
    BOOST_TEST_REQUIRE(squares.size() == 17u);
    BOOST_TEST(squares.front() == "fillRect 3 110 5 5");
    BOOST_TEST(squares.back() == "fillRect 203 110 5 5");
}

// A longer block is read for its first 560 bytes, logged once; its rest goes back unchanged with
// every edit. A missing value logs the NULL line.
BOOST_AUTO_TEST_CASE(records_from_presets) {
    EnvelopeDesk desk;
    PX_Test::LogCapture log;
    PX_View_MultiStage* control = desk.editor();
    std::vector<uint8_t> block(600, 0xAB);
    PX_EnvelopeRecord record = PX_View_MultiStage::defaultRecord();
    record.numSegments = 3;
    record.loopStart = 1;
    record.loopEnd = 2;
    record.settings = 2 | 6 << 8 | 12 << 16;
    std::memcpy(block.data(), &record, sizeof record);
    desk.host.setBlock(desk.envelope[2], block.data(), block.size());
    for (int i = 0; i < 2; ++i)
        desk.host.extern_setParameter(desk.envelope[2], desk.host.getParameterValueAddress(desk.envelope[2]),
                                      false);
    BOOST_TEST(control->envelopes[2].numSegments == 3);
    BOOST_TEST(countLines(log, "the envelope is the first 560") == 1);
    control->current = 2;
    control->mouseDown(at(1.5f, 0.5f), PX_Modifier::kAlt);
    BOOST_TEST(desk.stored(2).numSegments == 4);
    const std::vector<uint8_t>& written = desk.host.block(desk.envelope[2]);
    BOOST_TEST(std::vector<uint8_t>(written.begin() + 560, written.end()) == std::vector<uint8_t>(40, 0xAB),
               boost::test_tools::per_element());

    control->setParameterValue(0, nullptr);
    BOOST_TEST(
        log.contains("PX_View_MultiStage::setParameterValue ( int inNumPort, void* inValue ) value NULL"));
}

// Records whose segment count or loop indexes lie outside their ranges are drawn as far as they
// can be and take no edit (they indexed the 33 points with those numbers), logged once each.
BOOST_AUTO_TEST_CASE(malformed_records_take_no_edit) {
    struct Case {
        const char* what;
        int32_t segments, loopStart, loopEnd;
    };
    for (const Case& c : {Case{"0 segments", 0, 0, 0}, Case{"33 segments", 33, 0, 1},
                          Case{"-5 segments", -5, 0, 0}, Case{"loop end past the last point", 4, 1, 5},
                          Case{"negative loop start", 4, -1, 2}, Case{"crossed loop", 4, 3, 2}}) {
        EnvelopeDesk desk;
        PX_View_MultiStage* control = desk.editor();
        control->setColour(desk.colour("line", 0x000000FF), PX_View_MultiStage::kLineColour);
        PX_EnvelopeRecord record = PX_View_MultiStage::defaultRecord();
        record.numSegments = c.segments;
        record.loopStart = c.loopStart;
        record.loopEnd = c.loopEnd;
        desk.deliver(0, record);
        PX_Test::LogCapture log;
        const int32_t writes = static_cast<int32_t>(desk.host.writes.size());
        for (int32_t modifiers : {PX_Modifier::kAlt, 0, PX_Modifier::kRightButton}) {
            control->mouseDown(at(2.5f, 0.5f), modifiers);
            control->mouseDrag(at(3.5f, 0.7f));
            control->mouseUp(at(3.5f, 0.7f));
        }
        control->mouseDown({10, 2}, 0);
        control->mouseDoubleClick(at(1, 1), 0);
        PX_AGG_Context context(210, 128);
        control->draw(&context);
        BOOST_TEST(static_cast<int32_t>(desk.host.writes.size()) == writes, c.what);
        BOOST_TEST(std::memcmp(&control->envelopes[0], &record, sizeof record) == 0, c.what);
        BOOST_TEST(countLines(log, ": not edited") == 1, c.what);
    }
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    PX_EnvelopeRecord record = PX_View_MultiStage::defaultRecord();
    record.numSegments = 1000;
    desk.deliver(1, record);
    desk.deliver(0, record);
    PX_Test::LogCapture log;
    PX_AGG_Context context(210, 128);
    control->draw(&context);
    control->draw(&context);
    BOOST_TEST(countLines(log, "oh - env[ 0 ].numSegments 1000") == 1);
    BOOST_TEST(countLines(log, "env[ 1 ].numSegments 1000") == 1);
}

// Alt on empty space inserts a point (copying the curve before it) and moves the loop indexes at
// or after it; with 32 segments nothing is added. Alt on a point removes it: a point before the
// loop moves both indexes down.
BOOST_AUTO_TEST_CASE(alt_inserts_and_removes_points) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    BOOST_TEST(!control->mouseDown(at(2.5f, 0.4f), PX_Modifier::kAlt));
    PX_EnvelopeRecord env = desk.stored(0);
    BOOST_TEST(env.numSegments == 17);
    BOOST_TEST(env.points[3].time == 2.5f);
    BOOST_TEST(env.points[3].level == 0.4f);
    BOOST_TEST(env.points[3].curveB == -0.3f);
    BOOST_TEST(env.points[4].time == 3.0f);
    BOOST_TEST(env.loopStart == 5);
    BOOST_TEST(env.loopEnd == 13);

    BOOST_TEST(control->mouseDown(at(1, 0), PX_Modifier::kAlt));
    control->mouseUp(at(1, 0));
    env = desk.stored(0);
    BOOST_TEST(env.numSegments == 16);
    BOOST_TEST(env.points[1].time == 2.0f);
    BOOST_TEST(env.loopStart == 4);
    BOOST_TEST(env.loopEnd == 12);

    for (int32_t k = 0; k < 16; ++k) control->insertPoint(20.0f + static_cast<float>(k), 0.5f);
    BOOST_TEST(control->record().numSegments == 32);
    control->mouseDown(at(2.5f, 0.6f), PX_Modifier::kAlt);
    BOOST_TEST(control->record().numSegments == 32);
}

// Clicking a segment without dragging straightens it; with control held, all of them. A drag
// bends it instead (up and left make both values larger). The graph is 400 pixels wide here, 25
// pixels a unit, so that a press between two points is on neither.
BOOST_AUTO_TEST_CASE(segments_bend_and_straighten) {
    const auto wideAt = [](float time) { return PX_Point{5.0f + time * 25.0f, 112.0f}; };
    for (bool all : {false, true}) {
        EnvelopeDesk desk;
        PX_View_MultiStage* control = desk.editor({0, 0, 410, 128});
        BOOST_TEST(control->mouseDown(wideAt(2.5f), all ? PX_Modifier::kControl : 0));
        BOOST_TEST(control->selectedSegment == 2);
        control->mouseUp(wideAt(2.5f));
        const PX_EnvelopeRecord env = desk.stored(0);
        for (int32_t i = 0; i < 16; ++i)
            BOOST_TEST(env.points[i].curveB == (all || i == 2 ? 0.0f : -0.3f), all << " segment " << i);
    }
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor({0, 0, 410, 128});
    control->mouseDown(wideAt(5.5f), 0);
    control->mouseDrag({wideAt(5.5f).x - 20, wideAt(5.5f).y - 150});
    control->mouseUp({});
    BOOST_TEST(desk.stored(0).points[5].curveA == 0.2f, boost::test_tools::tolerance(0.0001f));
    BOOST_TEST(desk.stored(0).points[5].curveB == 1.0f);
}

// The control points move by |c| of their way towards a corner: curveB 0.5 takes both halfway to
// (x1, y0); curveA 0.5 takes the second one there and the first halfway to (x0, y1). The segment
// from (0, 0) to (10, 1) runs from (5, 112) to (130, 12); at t = 0.5 the curve is at
// (P0 + 3 C1 + 3 C2 + P1) / 8.
BOOST_AUTO_TEST_CASE(curve_control_points) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    PX_EnvelopeRecord env = PX_View_MultiStage::defaultRecord();
    env.points[1] = {10, 1, 0, 0};
    struct Case {
        float a, b, x, y;
    };
    for (const Case& c : {Case{0, 0.5f, 90.9375f, 80.75f}, Case{0.5f, 0, 67.5f, 62.0f},
                          Case{0.25f, -0.5f, 44.0625f, 43.25f}}) {
        env.points[0] = {0, 0, c.a, c.b};
        PX_Point curve[3];
        control->segmentCurve(env, 0, {5, 12, 200, 100}, curve, 2);
        BOOST_TEST(curve[1].x == c.x, boost::test_tools::tolerance(0.01f));
        BOOST_TEST(curve[1].y == c.y, boost::test_tools::tolerance(0.01f));
        BOOST_TEST(curve[2].x == 130.0f, boost::test_tools::tolerance(0.001f));
    }
}

// Tool 0 moves one point between its neighbours; tool 1 moves the point and every later one by
// the same time; a unit snap of 4 takes quarters, a value snap of 12 twelfths, shift none.
BOOST_AUTO_TEST_CASE(moving_points_with_tools_and_snaps) {
    struct Case {
        int32_t tool, unitSnap, valueSnap, modifiers;
        float time5, level5, time6;
    };
    for (const Case& c : {Case{0, 0, 0, 0, 5.96f, 0.47f, 6.0f}, Case{0, 0, 0, 0, 5.96f, 0.47f, 6.0f},
                          Case{1, 0, 0, 0, 5.96f, 0.47f, 6.96f}, Case{0, 4, 12, 0, 6.0f, 0.5f, 6.0f},
                          Case{0, 4, 12, PX_Modifier::kShift, 5.96f, 0.47f, 6.0f}}) {
        EnvelopeDesk desk;
        PX_View_MultiStage* control = desk.editor();
        PX_EnvelopeRecord env = PX_View_MultiStage::defaultRecord();
        env.settings = c.tool | c.unitSnap << 8 | c.valueSnap << 16;
        desk.deliver(0, env);
        BOOST_TEST(control->tool == c.tool);
        BOOST_TEST(control->mouseDown({at(5, 0).x + 1, at(5, 0).y - 1}, c.modifiers));
        BOOST_TEST(control->dragMode == PX_View_MultiStage::kMovePoint);
        control->mouseDrag({at(5.96f, 0.47f).x + 1, at(5.96f, 0.47f).y - 1});
        control->mouseUp({});
        const PX_EnvelopeRecord moved = desk.stored(0);
        BOOST_TEST(moved.points[5].time == c.time5, boost::test_tools::tolerance(0.001f));
        BOOST_TEST(moved.points[5].level == c.level5, boost::test_tools::tolerance(0.001f));
        BOOST_TEST(moved.points[6].time == c.time6, boost::test_tools::tolerance(0.001f));
    }
    // A point does not pass its neighbours (tool 0) and point 0 keeps time 0.
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    control->tool = 0;
    control->mouseDown(at(5, 0), 0);
    control->mouseDrag(at(9, 0.2f));
    control->mouseDown(at(0, 0), 0);
    control->mouseDrag(at(3, 0.9f));
    BOOST_TEST(desk.stored(0).points[5].time == 6.0f);
    BOOST_TEST(desk.stored(0).points[0].time == 0.0f);
    BOOST_TEST(desk.stored(0).points[0].level == 0.9f, boost::test_tools::tolerance(0.001f));
}

// Control with tools 0 and 1 (or tool 2 alone) sets levels: the last point within 6 pixels of the
// mouse takes its level.
BOOST_AUTO_TEST_CASE(level_drawing) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    BOOST_TEST(control->mouseDown(at(3, 0), PX_Modifier::kControl));
    BOOST_TEST(control->dragMode == PX_View_MultiStage::kSetLevels);
    control->mouseDrag({at(4, 0).x + 5, 62});
    control->mouseDrag({at(7, 0).x - 5, 32});
    BOOST_TEST(desk.stored(0).points[4].level == 0.5f);
    BOOST_TEST(desk.stored(0).points[7].level == 0.8f);
    BOOST_TEST(desk.stored(0).points[5].level == 0.0f);
}

// The loop bar: a press within 8 pixels of the start marker (its point's x - 3) drags the start:
// left to the first point after the mouse's time, right to the last point before it (up to the
// end). The end marker (x + 3) drags the end.
BOOST_AUTO_TEST_CASE(loop_bar_drags) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    BOOST_TEST(control->mouseDown({at(4, 0).x - 3, 4}, 0));
    BOOST_TEST(control->dragMode == PX_View_MultiStage::kLoopStartDrag);
    control->mouseDrag({at(1.5f, 0).x, 4});
    BOOST_TEST(desk.stored(0).loopStart == 2);
    control->mouseDrag({at(14.5f, 0).x, 4});
    BOOST_TEST(desk.stored(0).loopStart == 12);
    control->mouseUp({});
    BOOST_TEST(control->mouseDown({at(12, 0).x + 3 + 7, 4}, 0));
    BOOST_TEST(control->dragMode == PX_View_MultiStage::kLoopEndDrag);
    control->mouseDrag({at(15.5f, 0).x, 4});
    BOOST_TEST(desk.stored(0).loopEnd == 15);
    control->mouseUp({});
    BOOST_TEST(control->mouseDown({at(8, 0).x, 4}, 0));
    BOOST_TEST(control->dragMode == PX_View_MultiStage::kNoDrag);
}

// The right-click menus: the point menu offers only what applies; the envelope menu offers
// "paste" with a full clipboard, "double size" while the envelope ends at 64 or earlier,
// "quantise to snap" while a snap is on; the commands edit the record and send it.
BOOST_AUTO_TEST_CASE(menus_and_their_conditions) {
    EnvelopeDesk other; // made first: a new desk empties the clipboard
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    desk.viewMan->items.clear();
    control->mouseDown(at(0, 0), PX_Modifier::kRightButton);
    BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"loop start"}),
               boost::test_tools::per_element());
    desk.viewMan->items.clear();
    control->mouseDown(at(12, 0), PX_Modifier::kRightButton);
    BOOST_TEST(desk.menuTexts() == (std::vector<std::string>{"remove point", "loop end"}),
               boost::test_tools::per_element());
    desk.choose(control, "remove point");
    BOOST_TEST(desk.stored(0).numSegments == 15);
    BOOST_TEST(desk.stored(0).loopEnd == 11);
    BOOST_TEST(control->hotPoint == -1);

    desk.viewMan->items.clear();
    control->mouseDown({100, 40}, PX_Modifier::kRightButton);
    std::vector<std::string> texts = desk.menuTexts();
    BOOST_TEST(!contains(texts, "paste"));
    BOOST_TEST(contains(texts, "double size"));
    BOOST_TEST(!contains(texts, "quantise to snap"));
    BOOST_TEST(contains(texts, "Pointer coarse"));
    desk.choose(control, "copy");
    desk.choose(control, "Unit snap 4");
    BOOST_TEST((desk.stored(0).settings >> 8 & 0x7F) == 4);
    desk.choose(control, "double size");
    desk.choose(control, "double size");
    desk.choose(control, "upside down");
    BOOST_TEST(desk.stored(0).points[15].time == 64.0f);
    BOOST_TEST(desk.stored(0).points[15].level == 1.0f);
    desk.viewMan->items.clear();
    control->mouseDown({100, 40}, PX_Modifier::kRightButton);
    texts = desk.menuTexts();
    BOOST_TEST(contains(texts, "paste"));
    BOOST_TEST(contains(texts, "double size"));
    BOOST_TEST(contains(texts, "quantise to snap"));
    desk.choose(control, "double size");
    desk.viewMan->items.clear();
    control->mouseDown({100, 40}, PX_Modifier::kRightButton);
    BOOST_TEST(!contains(desk.menuTexts(), "double size"));
    desk.choose(control, "even spacing");
    BOOST_TEST(desk.stored(0).points[5].time == 128.0f * 5.0f / 15.0f);

    // The clipboard is shared by every editor of the process.
    PX_View_MultiStage* second = other.editor();
    other.viewMan->items.clear();
    second->mouseDown({100, 40}, PX_Modifier::kRightButton);
    other.choose(second, "paste");
    BOOST_TEST(other.stored(0).numSegments == 15);
    BOOST_TEST(other.stored(0).points[15].time == 16.0f);
}

// The tool tabs below the graph: another tab becomes the tool and goes into the settings word.
BOOST_AUTO_TEST_CASE(tool_tabs) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    for (int32_t i = 0; i < 3; ++i) {
        auto* tab = new DialKit::Probe(desk.viewMan.get());
        tab->setWidth(20);
        tab->setHeight(10);
        desk.viewMan->addGraphic(tab);
        control->setGraphic(tab, 1 + i);
    }
    PX_AGG_Context context(210, 128);
    control->draw(&context);
    BOOST_TEST(control->tabRects[2].x == 50.0f);
    BOOST_TEST(control->tabRects[2].y == 115.0f);
    BOOST_TEST(!control->mouseDown({55, 120}, 0));
    BOOST_TEST(control->tool == 2);
    BOOST_TEST((desk.stored(0).settings & 7) == 2);
}

// A graph narrower than the range it shows: one time unit spans at least one pixel, so the zoom
// stays finite and the time grid ends; a graph side below 1 draws nothing and takes nothing.
BOOST_AUTO_TEST_CASE(view_snap_on_narrow_graphs) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor({0, 0, 60, 128});
    PX_EnvelopeRecord env = PX_View_MultiStage::defaultRecord();
    env.points[16].time = 127.3f;
    desk.deliver(0, env);
    control->mouseDoubleClick({}, 0);
    BOOST_TEST(control->requestedRange == 128.0f);
    BOOST_TEST(control->zoom == 50.0f);
    control->setColour(desk.colour("grid", 0x000000FF), PX_View_MultiStage::kGridColour);
    ControlKit::RecordingContext context;
    control->draw(&context);
    BOOST_TEST(context.calls.size() < 200u);

    PX_View_MultiStage* wide = desk.editor({0, 0, 210, 128}, 1);
    wide->mouseDoubleClick({}, 0);
    BOOST_TEST(wide->zoom == 200.0f / 13.0f); // 12.5 pixels a unit round to 13
    PX_Test::LogCapture log;
    PX_View_MultiStage* tiny = desk.editor({0, 0, 10, 128}, 1);
    BOOST_TEST(!tiny->mouseDown({5, 50}, PX_Modifier::kAlt));
    ControlKit::RecordingContext nothing;
    tiny->draw(&nothing);
    tiny->draw(&nothing);
    BOOST_TEST(nothing.calls.empty());
    BOOST_TEST(countLines(log, "too small for its graph") == 1);
}

// The phase pointer follows the current envelope's meter when it moved by more than 0.1
// (coarse) or 0.02 (fine); any number is held to the graph before it becomes a pixel.
BOOST_AUTO_TEST_CASE(phase_pointer) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor();
    desk.setPhase(0, 3.05f);
    control->timer();
    BOOST_TEST(control->phase == 3.05f);
    desk.setPhase(0, 3.1f);
    control->timer();
    BOOST_TEST(control->phase == 3.05f);
    control->pointerMode = 2;
    control->timer();
    BOOST_TEST(control->phase == 3.1f);
    control->pointerMode = 0;
    desk.setPhase(0, 9);
    control->timer();
    BOOST_TEST(control->phase == 3.1f);
    control->pointerMode = 1;
    control->setColour(desk.colour("phase", 0xFF0000FF), PX_View_MultiStage::kPhaseLineColour);
    // The phase line runs from 1.5 below the graph's top (12) to 19 above the bottom (128).
    struct PhaseContext : ControlKit::RecordingContext {
        void drawLine(const PX_Point& from, const PX_Point& to, float width) override {
            if (from.y == 13.5f && to.y == 109.0f && width == 1.0f) xs.push_back(from.x);
        }
        std::vector<float> xs;
    };
    for (const auto& [value, x] :
         std::vector<std::pair<float, float>>{{3.1f, 43.5f}, {1e30f, 205.5f}, {0.0f, 5.5f}}) {
        control->phase = value;
        PhaseContext context;
        control->draw(&context);
        BOOST_TEST(context.xs == std::vector<float>{x}, value);
    }
    desk.setPhase(0, std::nanf(""));
    control->phase = 1;
    control->timer();
    BOOST_TEST(control->phase == 1.0f);
}

// Shown on a layer, the layer's lowest bit less layerOffset picks the envelope (when its port is
// bound); a mask of 0 picks nothing. Message 28 for "MSEG2" sets that envelope's on state.
BOOST_AUTO_TEST_CASE(layers_and_pages) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor({0, 0, 210, 128}, 3);
    control->layerOffset = 1;
    control->setVisible(true, 0b1100, false);
    BOOST_TEST(control->current == 1);
    control->setVisible(true, 0, false);
    BOOST_TEST(control->current == 1);
    control->setVisible(true, 0b10000, false); // envelope 3: its port is not bound
    BOOST_TEST(control->current == 1);
    char page[] = "MSEG2";
    control->receive(nullptr, PX_ViewMsg::kUnitSwitched, 0, page);
    BOOST_TEST(control->active[1] == 0);
    char other[] = "MSEG4";
    control->receive(nullptr, PX_ViewMsg::kUnitSwitched, 0, other);
    BOOST_TEST(control->active[3] == 1);
    PX_PropertyDescriptor list[PX_ViewControl::kMaxDescriptors];
    const int32_t n = control->getPropertyDescriptors(list, PX_ViewControl::kMaxDescriptors);
    BOOST_TEST_REQUIRE(n >= 1);
    BOOST_TEST(list[n - 1].name == std::string("layerOffset"));
    BOOST_TEST(list[n - 1].maxValue == 28.0f);
}

BOOST_AUTO_TEST_CASE(skin_lines_round_trip) {
    StandardKit::Desk desk;
    auto* control = desk.make<PX_View_MultiStage>("MultiStage", {10, 10, 200, 100});
    control->setName("env");
    control->layerOffset = 3;
    const std::string text = StandardKit::writtenTwice(control, "env");
    BOOST_TEST(ContainerKit::has(text, "type='MultiStage'"));
    BOOST_TEST(ContainerKit::has(text, "name='layerOffset' id='0' value='3'"));
}

// The default envelope with its loop region, grid, shaded second envelope and phase line, with
// point 6 hot and the loop points marked.
BOOST_AUTO_TEST_CASE(golden_default_envelope) {
    EnvelopeDesk desk;
    PX_View_MultiStage* control = desk.editor({4, 4, 210, 128}, 2);
    const std::pair<int32_t, uint32_t> colours[] = {{PX_View_MultiStage::kBackgroundColour, 0xF2F4F7FF},
                                                    {PX_View_MultiStage::kBorderColour, 0x505A66FF},
                                                    {PX_View_MultiStage::kDotColour, 0x203040FF},
                                                    {PX_View_MultiStage::kLineColour, 0x2060C0FF},
                                                    {PX_View_MultiStage::kTextColour, 0x303030FF},
                                                    {PX_View_MultiStage::kSelectDotColour, 0xE08000FF},
                                                    {PX_View_MultiStage::kGridColour, 0xC0C8D0FF},
                                                    {PX_View_MultiStage::kLoopRegionColour, 0xB8D8B0FF},
                                                    {PX_View_MultiStage::kShadeEnvColour, 0xA0A8B0FF},
                                                    {PX_View_MultiStage::kLoopPointColour, 0x20A040FF},
                                                    {PX_View_MultiStage::kPhaseLineColour, 0xD03030FF}};
    for (const auto& [slot, rgba] : colours)
        control->setColour(desk.colour(("c" + std::to_string(slot)).c_str(), rgba), slot);
    PX_EnvelopeRecord shaded = PX_View_MultiStage::defaultRecord();
    for (int32_t i = 0; i <= 16; ++i) shaded.points[i].level = i % 2 == 0 ? 0.2f : 0.6f;
    desk.deliver(1, shaded);
    PX_EnvelopeRecord shown = PX_View_MultiStage::defaultRecord();
    for (int32_t i = 0; i <= 16; ++i) shown.points[i].level = static_cast<float>(i % 4) / 4.0f;
    desk.deliver(0, shown);
    control->current = 0;
    control->hotPoint = 6;
    control->phase = 7.4f;
    PX_AGG_Context context(218, 136);
    context.setPaintColour(0xFFFFFFFFu);
    context.fillRect({0, 0, 218, 136});
    control->draw(&context);
    GuiKit::checkGoldenPicture("multi_stage_default_envelope", context);
}

BOOST_AUTO_TEST_SUITE_END()
