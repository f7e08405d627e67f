// The control base's run-time input: host gestures and undo steps around mouse and wheel edits,
// keyboard entry and stepping (on the tape's skewed parameters), the key focus, the timer chain,
// and the four undo steps, each undone and redone.
#include "Marlo/PX_Marlo.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// The fake bridge with host gestures (logged as "begin <name>" / "end <name>" into the shared
// event list), one complex parameter whose data is a block of 16 bytes, a plug-in state and the
// current preset's name.
class GestureBridge : public GuiKit::FakeBridge {
public:
    explicit GestureBridge(Events& events) : events(events) {}

    void touchParameter(int32_t index, bool begin) override {
        const ParameterInfo* info = getParameterInfo(index, false);
        events.push_back(std::string(begin ? "begin " : "end ") + (info ? info->shortName : "?"));
    }
    const float* getParameterValueAddress(int32_t index) override {
        if (noValues) return nullptr;
        if (index == blockParameter) return reinterpret_cast<const float*>(block.data());
        return FakeBridge::getParameterValueAddress(index);
    }
    void view_setParameter(int32_t index, const float* value) override {
        if (index == blockParameter && value) {
            std::memcpy(block.data(), value, block.size());
            return;
        }
        FakeBridge::view_setParameter(index, value);
    }
    std::vector<char> getStateInfo(const char*) override { return state; }
    void setStateInfo(const char* data, int32_t size, const char*, PresetListItem*) override {
        state.assign(data, data + size);
        ++stateLoads;
    }
    void setCurrentPreset(const char* name, const char* suffix, const char*) override {
        presetName = name;
        presetSuffix = suffix;
    }
    const char* getCurrentPresetName(const char*) override { return presetName.c_str(); }
    const char* getCurrentPresetSuffix(const char*) override { return presetSuffix.c_str(); }

    // Sets a value as the plug-in holds it, without recording it as a write of the editor.
    void hold(int32_t index, float value) {
        view_setParameter(index, &value);
        writes.clear();
    }

    Events& events;
    bool noValues = false;
    int32_t blockParameter = -1;
    std::vector<uint8_t> block = std::vector<uint8_t>(16);
    std::vector<char> state;
    int32_t stateLoads = 0;
    std::string presetName;
    std::string presetSuffix;
};

// A view manager with a small undo history (groups of steps, each closed by closeUndoGroup and
// kept when a step changed something) and a keyboard-control switch; steps and closes go into the
// shared event list.
class HistoryViewMan : public GuiKit::TestViewMan {
public:
    HistoryViewMan(PX_View_Interface* bridge, Events& events) : GuiKit::TestViewMan(bridge), events(events) {}
    ~HistoryViewMan() override {
        delete open;
        for (PX_UndoObject* group : groups) delete group;
    }
    bool isKeyControl() override { return keyControlOn; }
    void addUndo(PX_UndoObject* step) override {
        events.push_back(std::string("step ") + step->getName());
        if (open)
            open->addChild(step);
        else
            open = step;
    }
    void closeUndoGroup() override {
        events.push_back("close");
        PX_UndoObject* group = open;
        open = nullptr;
        if (group && group->endAll(true))
            groups.push_back(group);
        else
            delete group;
    }
    void undoLast() { groups.back()->undoAll(true); }
    void redoLast() { groups.back()->redoAll(true); }

    Events& events;
    bool keyControlOn = true;
    PX_UndoObject* open = nullptr;
    std::vector<PX_UndoObject*> groups;
};

constexpr int32_t kValueKinds[] = {k_integer, k_float, k_meter, 0x104};
constexpr PX_PortDefinition kTwoPorts[] = {{0, "Value", 4, kValueKinds}, {1, "Other", 4, kValueKinds}};

// A control with two ports: it tracks the mouse when asked, a drag's x is the new position, a
// wheel step adds its amount; it logs its hooks and the requests of its children to be shown.
class Knob : public PX_ViewControl {
public:
    Knob(PX_ViewMan* viewManager, Events& events, const char* knobName, PX_Rect rect = {10, 10, 40, 40})
        : PX_ViewControl(viewManager, &rect), events(events) {
        init(0, 2, kTwoPorts);
        setName(knobName);
        setEditMode(false, false);
        visible = true;
        wheelFlag = true;
    }
    ~Knob() override {
        if (destroyed) *destroyed = true;
    }
    bool mouseDown(PX_Point, int32_t) override {
        events.push_back("mouseDown");
        return tracks;
    }
    void mouseDrag(PX_Point point) override { changeValue(0, &point.x); }
    void mouseUp(PX_Point) override { events.push_back("mouseUp"); }
    void mouseWheel(float amount, int32_t) override {
        wheelPosition += amount;
        changeValue(0, &wheelPosition);
    }
    void timer() override {
        events.push_back(std::string("timer ") + name);
        if (onTimer) onTimer();
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kShowYourself && sender)
            events.push_back(std::string("show ") + static_cast<PX_ViewControl*>(sender)->getName());
        PX_ViewControl::receive(sender, message, argument, pointer);
    }

    Events& events;
    bool tracks = true;
    float wheelPosition = 0.5f;
    bool* destroyed = nullptr;
    std::function<void()> onTimer;
};

// The tape module's record of that short name.
ParameterInfo tapeParameter(const char* shortName) {
    PX_Marlo tape(nullptr, "Marlo: Marlo");
    for (int32_t i = 0; i < PX_Marlo::kNumParameters; ++i) {
        const ParameterInfo* info = tape.getParameterDefinition(i);
        if (info && std::strcmp(info->shortName, shortName) == 0) return *info;
    }
    BOOST_FAIL("no tape parameter " << shortName);
    return {};
}

std::string text(const PX_Rect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
           std::to_string(r.h);
}

// An editor over the gesture bridge and the history view manager. The parameter table: "Drive"
// (float 0..1, host gestures), "Steps" (integer 0..100), "Range" (float 0..10), "Level" (meter),
// "NoKeys" (float without keyboard entry), "Preset" (whole-state undo, host gestures), "NoUndo",
// "Curve" (16 bytes of data), and the tape's skewed "fbhp", "fblp", "feedbk", "mix", "hmrate1".
struct Rig {
    Events events;
    GestureBridge bridge{events};
    std::unique_ptr<HistoryViewMan> viewMan;
    int32_t tape = bridge.addModule("Tape", "Tape Machine");
    int32_t drive = bridge.addParameter(
        tape, ParameterInfo("Drive", "Drive", k_float, 0, 1, 0.5f, "").withFlags(PX_ParamFlag::Published));
    int32_t steps = bridge.addParameter(tape, ParameterInfo("Steps", "Steps", k_integer, 0, 100, 50, ""));
    int32_t range = bridge.addParameter(tape, ParameterInfo("Range", "Range", k_float, 0, 10, 5, ""));
    int32_t level = bridge.addParameter(tape, ParameterInfo("Level", "Level", k_meter, 0, 1, 0, ""));
    int32_t noKeys = bridge.addParameter(
        tape, ParameterInfo("NoKeys", "No Keys", k_float, 0, 1, 0, "").withFlags(PX_ParamFlag::NotInState));
    int32_t preset =
        bridge.addParameter(tape, ParameterInfo("Preset", "Preset", k_float, 0, 1, 0, "")
                                      .withFlags(PX_ParamFlag::StateUndo | PX_ParamFlag::Published));
    int32_t noUndo = bridge.addParameter(
        tape, ParameterInfo("NoUndo", "No Undo", k_float, 0, 1, 0, "").withFlags(PX_ParamFlag::NoUndo));
    int32_t curve = bridge.addParameter(tape, ParameterInfo("Curve", "Curve", 0x104, 0, 16, 0, ""));
    std::map<std::string, int32_t> skewed;

    Rig() {
        for (const char* shortName : {"fbhp", "fblp", "feedbk", "mix", "hmrate1"})
            skewed[shortName] = bridge.addParameter(tape, tapeParameter(shortName));
        bridge.blockParameter = curve;
        viewMan = std::make_unique<HistoryViewMan>(&bridge, events);
        viewMan->registerBuiltIns();
    }
    ~Rig() { viewMan.reset(); }

    // A top-level knob with its ports bound to the parameters (-1 leaves a port unbound).
    Knob* knob(const char* knobName, int32_t first, int32_t second = -1) {
        auto* control = new Knob(viewMan.get(), events, knobName);
        viewMan->registerControl(control, false);
        bind(control, 0, first);
        bind(control, 1, second);
        return control;
    }
    void bind(PX_ViewControl* control, int32_t port, int32_t number) {
        if (number >= 0)
            control->connectParameterPort(control->getPort(port), bridge.getParameterInfo(number, false));
    }
    float value(int32_t number) const { return bridge.value(number); }
};

// Presses the keys of the text in turn ('\r' is Enter); answers what the last key returned.
bool type(PX_ViewControl* control, const char* keys, int32_t modifiers = 0) {
    bool used = false;
    for (const char* k = keys; *k; ++k) used = control->handleKey(*k == '\r' ? 13 : *k, modifiers);
    return used;
}

// Every parameter's host gestures pair up: no begin while one is open, no end without a begin,
// none left open.
void checkBalanced(const Events& events) {
    std::set<std::string> open;
    for (const std::string& event : events) {
        if (event.rfind("begin ", 0) == 0) {
            BOOST_TEST(open.insert(event.substr(6)).second, "begun twice: " << event);
        } else if (event.rfind("end ", 0) == 0) {
            BOOST_TEST(open.erase(event.substr(4)) == 1u, "ended without a begin: " << event);
        }
    }
    BOOST_TEST(open.empty());
}

} // namespace

BOOST_AUTO_TEST_SUITE(control_input)

//--- keys -----------------------------------------------------------------------------------------

// Typed and stepped values are values of the parameter: on the tape's skewed parameters the
// parameter receives exactly the typed or stepped value (to two decimals), held in its range.
BOOST_AUTO_TEST_CASE(key_sequences_write_parameter_values) {
    struct Case {
        const char* parameter;
        float start;
        const char* keys;
        int32_t modifiers;
        float written;
    };
    const Case cases[] = {
        {"fbhp", 1000.0f, "200\r", 0, 200.0f}, // through the skew as a position: 39.86
        {"fblp", 1000.0f, "+", 0, 1001.0f},    // 396.4
        {"feedbk", 0.0f, "50\r", 0, 50.0f},    // 25
        {"mix", 100.0f, "50\r", 0, 50.0f},     // 25
        {"hmrate1", 1.0f, "4\r", 0, 4.0f},     // 0.56
        {"hmrate1", 1.0f, "0.25\r", 0, 0.25f}, //
        {"fblp", 1000.0f, "-", 1, 999.99f},    // shift on a float: 0.01
        {"fbhp", 200.0f, "w", 0, 210.0f},      // 'w' adds the control step
        {"fbhp", 200.0f, "q", 0, 190.0f},      //
        {"fbhp", 200.0f, "x", 0, 200.01f},     // 'x' and 'y': 0.01 on floats
        {"fbhp", 200.0f, "y", 0, 199.99f},     //
        {"fbhp", 1995.0f, "w", 0, 2000.0f},    // held at the top
        {"hmrate1", 0.5f, "a", 4, 0.1f},       // and at the bottom
        {"fblp", 1000.0f, "25000\r", 0, 20000.0f},
        {"Drive", 0.5f, "+", 1, 0.51f},      // shift '+' on a float adds 0.01
        {"Steps", 50.0f, "+", 1, 51.0f},     // on an integer 1
        {"Steps", 5.0f, "-", 4, 0.0f},       // control '-' at minimum + 5 ends at the minimum
        {"Steps", 50.0f, "x", 0, 60.0f},     // 'x' on an integer: 10
        {"Steps", 50.0f, "s", 0, 51.0f},     //
        {"Steps", 50.0f, "7.9\r", 0, 7.0f},  // an integer reads the whole number before '.'
        {"Range", 5.0f, "12.5\r", 0, 10.0f}, // held at the maximum
        {"Range", 5.0f, "3a2\r", 0, 2.0f},   // a stepping key ends the number: 4, then 2
        {"Range", 5.0f, "123456789012\r", 0, 10.0f},
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.parameter << " from " << c.start << " keys '" << c.keys << "' modifiers "
                                       << c.modifiers) {
            Rig rig;
            const int32_t number = rig.skewed.count(c.parameter) ? rig.skewed[c.parameter]
                                                                 : rig.bridge.number("Tape", c.parameter);
            Knob* knob = rig.knob("Knob", number);
            rig.bridge.hold(number, c.start);
            PX_ViewControl::endNumberEntry();
            type(knob, c.keys, c.modifiers);
            BOOST_TEST_REQUIRE(!rig.bridge.writes.empty());
            BOOST_TEST(rig.bridge.writes.back().index == number);
            const float written = rig.bridge.writes.back().value;
            BOOST_TEST(written == c.written, "written " << written);
        }
    }
}

// The number being typed: at most 10 characters shown in status record 0 as "Number"; digits
// answer true, Enter with a number true, an empty Enter, stepping and other keys false; a
// mouse-down or a new control starts the next number afresh.
BOOST_AUTO_TEST_CASE(number_entry_buffer_and_answers) {
    Rig rig;
    Knob* knob = rig.knob("Knob", rig.range);
    PX_ViewControl::endNumberEntry();
    BOOST_TEST(type(knob, "123456789012"));
    const PX_StatusRecord* record = rig.viewMan->getStatusRecord(0);
    BOOST_TEST(std::string(record->title) == "Number");
    BOOST_TEST(std::string(record->detail) == "1234567890");
    BOOST_TEST(record->owner == nullptr);
    BOOST_TEST(record->shown == 1);

    BOOST_TEST(knob->handleKey(13, 0));
    BOOST_TEST(!knob->handleKey(13, 0)); // the number was used: the buffer starts empty
    BOOST_TEST(!knob->handleKey('+', 0));
    BOOST_TEST(!knob->handleKey('z', 0));

    type(knob, "4");
    knob->handleMouseDown({0, 0}, 0);
    knob->handleMouseUp({0, 0});
    type(knob, "6");
    BOOST_TEST(std::string(record->detail) == "6");
    { Knob later(rig.viewMan.get(), rig.events, "Later"); }
    type(knob, "7\r");
    BOOST_TEST(rig.value(rig.range) == 7.0f);
}

// Keys change nothing without keyboard control, on a port 0 that is unbound, a meter or marked
// without keyboard entry; a stepping increase without a value logs "value is NULL", a decrease
// stays silent.
BOOST_AUTO_TEST_CASE(keys_that_are_refused) {
    Rig rig;
    Knob* range = rig.knob("Range", rig.range);
    Knob* unbound = rig.knob("Unbound", -1, rig.range);
    Knob* meter = rig.knob("Meter", rig.level);
    Knob* noKeys = rig.knob("NoKeys", rig.noKeys);
    rig.viewMan->keyControlOn = false;
    BOOST_TEST(!type(range, "5\r"));
    BOOST_TEST(!range->canTakeKeyFocus());
    rig.viewMan->keyControlOn = true;
    for (Knob* control : {unbound, meter, noKeys}) {
        BOOST_TEST_CONTEXT(control->getName()) {
            BOOST_TEST(!type(control, "5\r"));
            BOOST_TEST(!type(control, "+"));
            BOOST_TEST(!control->canTakeKeyFocus());
        }
    }
    BOOST_TEST(rig.bridge.writes.empty());

    rig.bridge.noValues = true;
    PX_Test::LogCapture log;
    type(range, "+");
    BOOST_TEST(GuiKit::countLines(log, "value is NULL") == 1);
    log.clear();
    type(range, "-");
    BOOST_TEST(GuiKit::countLines(log, "value is NULL") == 0);
    BOOST_TEST(rig.bridge.writes.empty());
}

// The key focus: port 0 bound to an integer or float parameter with keyboard entry, never a
// container; the focused value is shown in status record 0.
BOOST_AUTO_TEST_CASE(key_focus_and_focused_value) {
    Rig rig;
    Knob* range = rig.knob("Range", rig.range);
    Knob* steps = rig.knob("Steps", rig.steps);
    Knob* pane = rig.knob("Pane", rig.range);
    pane->clipsChildrenFlag = true;
    BOOST_TEST(range->canTakeKeyFocus());
    BOOST_TEST(steps->canTakeKeyFocus());
    BOOST_TEST(!pane->canTakeKeyFocus());

    rig.bridge.hold(rig.range, 2.5f);
    range->showFocusValue();
    const PX_StatusRecord* record = rig.viewMan->getStatusRecord(0);
    BOOST_TEST(std::string(record->title) == "Range");
    BOOST_TEST(std::string(record->detail).find("2.5") != std::string::npos);
}

//--- mouse and wheel gestures ---------------------------------------------------------------------

// A declined mouse-down leaves no open undo group and ends the host gestures it began (flag 0x4
// parameters only); a tracked gesture ends them at mouse-up, after the control's mouseUp, and its
// group undoes and redoes the drag.
BOOST_AUTO_TEST_CASE(mouse_gestures_are_bracketed) {
    Rig rig;
    Knob* knob = rig.knob("Knob", rig.drive, rig.steps);
    knob->tracks = false;
    rig.events.clear();
    BOOST_TEST(!knob->handleMouseDown({20, 20}, 0));
    const Events declined = {
        "begin Drive", "step Change Parameter", "step Change Parameter", "mouseDown", "close", "end Drive"};
    BOOST_TEST(rig.events == declined, boost::test_tools::per_element());
    BOOST_TEST(rig.viewMan->open == nullptr);
    BOOST_TEST(rig.viewMan->groups.empty()); // nothing changed
    BOOST_TEST(!knob->gestureFlag);

    knob->tracks = true;
    rig.events.clear();
    BOOST_TEST(knob->handleMouseDown({20, 20}, 0));
    BOOST_TEST(knob->gestureFlag);
    knob->handleMouseDrag({0.25f, 20});
    knob->handleMouseUp({0.25f, 20});
    const Events tracked = {
        "begin Drive", "step Change Parameter", "step Change Parameter", "mouseDown", "mouseUp", "end Drive",
        "close"};
    BOOST_TEST(rig.events == tracked, boost::test_tools::per_element());
    BOOST_TEST(!knob->gestureFlag);
    BOOST_TEST(rig.value(rig.drive) == 0.25f);
    BOOST_TEST_REQUIRE(rig.viewMan->groups.size() == 1u);
    rig.viewMan->undoLast();
    BOOST_TEST(rig.value(rig.drive) == 0.5f);
    BOOST_TEST(rig.value(rig.steps) == 50.0f);
    rig.viewMan->redoLast();
    BOOST_TEST(rig.value(rig.drive) == 0.25f);
}

// A parameter with flag 0x40000000 takes one whole-state step and ends the look at later ports;
// a parameter with flag 0x20000000 and a meter take none.
BOOST_AUTO_TEST_CASE(state_steps_and_parameters_without_steps) {
    Rig rig;
    Knob* presetKnob = rig.knob("Preset", rig.preset, rig.drive);
    Knob* quiet = rig.knob("Quiet", rig.noUndo, rig.level);
    rig.bridge.state = {'A'};
    rig.events.clear();
    presetKnob->handleMouseDown({20, 20}, 0);
    presetKnob->handleMouseUp({20, 20});
    const Events preset = {"begin Preset", "step preset", "mouseDown", "mouseUp", "end Preset", "close"};
    BOOST_TEST(rig.events == preset, boost::test_tools::per_element());

    rig.events.clear();
    quiet->handleMouseDown({20, 20}, 0);
    quiet->handleMouseUp({20, 20});
    const Events none = {"mouseDown", "mouseUp", "close"};
    BOOST_TEST(rig.events == none, boost::test_tools::per_element());
}

// A wheel edit opens the host gesture of every bound port and a "Wheel Parameter" step for each
// that can be undone, and closes exactly what it opened; one that starts during a mouse gesture
// opens nothing and closes nothing, so the drag's group stays whole.
BOOST_AUTO_TEST_CASE(wheel_edits_open_and_close_their_own) {
    Rig rig;
    Knob* knob = rig.knob("Knob", rig.drive, rig.level);
    rig.events.clear();
    knob->beginWheelEdit();
    knob->mouseWheel(0.25f, 0);
    knob->endWheelEdit();
    const Events wheel = {"begin Drive", "step Wheel Parameter", "begin Level", "end Drive", "end Level",
                          "close"};
    BOOST_TEST(rig.events == wheel, boost::test_tools::per_element());
    BOOST_TEST(!knob->wheelEditFlag);
    BOOST_TEST_REQUIRE(rig.viewMan->groups.size() == 1u);
    rig.viewMan->undoLast();
    BOOST_TEST(rig.value(rig.drive) == 0.5f);
    rig.viewMan->redoLast();
    BOOST_TEST(rig.value(rig.drive) == 0.75f);

    rig.events.clear();
    knob->handleMouseDown({20, 20}, 0);
    knob->beginWheelEdit();
    knob->mouseWheel(0.1f, 0);
    knob->endWheelEdit();
    knob->handleMouseDrag({0.9f, 20});
    knob->handleMouseUp({0.9f, 20});
    const Events during = {"begin Drive", "step Change Parameter", "mouseDown", "mouseUp", "end Drive",
                           "close"};
    BOOST_TEST(rig.events == during, boost::test_tools::per_element());
    rig.viewMan->undoLast();
    BOOST_TEST(rig.value(rig.drive) == 0.75f); // before the drag, after the first wheel edit

    // A control that does not want the wheel opens nothing.
    knob->wheelFlag = false;
    rig.events.clear();
    knob->beginWheelEdit();
    knob->endWheelEdit();
    BOOST_TEST(rig.events.empty());
}

// Host gestures stay balanced whatever the order of mouse and wheel events, and a control that
// goes during a gesture ends what it began.
BOOST_AUTO_TEST_CASE(gestures_balance_under_interleaving) {
    // D mouse-down, M drag, U mouse-up, B wheel begin, W wheel step, E wheel end.
    const char* const sequences[] = {"DBWEMU", "DBWUE", "BWDUE", "BWEDMU", "DUBWE",
                                     "DBEU",   "BDWUE", "DDU",   "BBWEE"};
    for (const char* sequence : sequences) {
        BOOST_TEST_CONTEXT(sequence) {
            Rig rig;
            Knob* knob = rig.knob("Knob", rig.drive, rig.steps);
            rig.events.clear();
            for (const char* s = sequence; *s; ++s) {
                switch (*s) {
                case 'D':
                    knob->handleMouseDown({20, 20}, 0);
                    break;
                case 'M':
                    knob->handleMouseDrag({0.3f, 20});
                    break;
                case 'U':
                    knob->handleMouseUp({0.3f, 20});
                    break;
                case 'B':
                    knob->beginWheelEdit();
                    break;
                case 'W':
                    knob->mouseWheel(0.1f, 0);
                    break;
                case 'E':
                    knob->endWheelEdit();
                    break;
                }
            }
            checkBalanced(rig.events);
            BOOST_TEST(rig.viewMan->open == nullptr);
        }
    }
    Rig rig;
    Knob* root = rig.knob("Root", -1);
    auto* knob = new Knob(rig.viewMan.get(), rig.events, "Knob");
    root->addControl(knob, -1, false);
    rig.bind(knob, 0, rig.drive);
    knob->beginWheelEdit();
    knob->unlink();
    delete knob;
    checkBalanced(rig.events);
}

// In edit mode a mouse-up only clears the drag bits, and drags do not reach the control.
BOOST_AUTO_TEST_CASE(edit_mode_gestures_leave_parameters_alone) {
    Rig rig;
    Knob* knob = rig.knob("Knob", rig.drive);
    knob->setEditMode(true, false);
    knob->setFlags(PX_ControlFlag::kDragMove | PX_ControlFlag::kDragBottom | PX_ControlFlag::kLocked, true);
    rig.events.clear();
    knob->handleMouseUp({20, 20});
    knob->handleMouseDrag({0.9f, 20});
    BOOST_TEST(rig.events.empty());
    BOOST_TEST(knob->getFlags() == (PX_ControlFlag::kEditMode | PX_ControlFlag::kLocked));
    BOOST_TEST(rig.bridge.writes.empty());
}

//--- timer chain ----------------------------------------------------------------------------------

// The chain runs each control's timer once in chain order; a control met again while its own tick
// runs (a closed loop, or the chain run again from a timer) logs "circular timer!" and ends that
// walk; the guards are clear afterwards.
BOOST_AUTO_TEST_CASE(timer_chain_runs_once_and_stops_at_circles) {
    Rig rig;
    Knob* a = rig.knob("A", -1);
    Knob* b = rig.knob("B", -1);
    Knob* c = rig.knob("C", -1);
    for (Knob* k : {a, b, c}) k->setWantsTimer(true);
    BOOST_TEST(rig.viewMan->isTimerChainDirty());
    rig.viewMan->updateTimerChain();
    rig.events.clear();
    PX_ViewControl::runTimerChain(rig.viewMan->getTimerChain());
    BOOST_TEST(rig.events == (Events{"timer A", "timer B", "timer C"}), boost::test_tools::per_element());

    c->timerLink = a;
    rig.events.clear();
    {
        PX_Test::LogCapture log;
        PX_ViewControl::runTimerChain(a);
        BOOST_TEST(GuiKit::countLines(log, "circular timer!") == 1);
    }
    BOOST_TEST(rig.events == (Events{"timer A", "timer B", "timer C"}), boost::test_tools::per_element());
    c->timerLink = nullptr;

    b->onTimer = [&] { PX_ViewControl::runTimerChain(a); };
    rig.events.clear();
    {
        PX_Test::LogCapture log;
        PX_ViewControl::runTimerChain(a);
        BOOST_TEST(GuiKit::countLines(log, "circular timer!") == 1);
    }
    BOOST_TEST(rig.events == (Events{"timer A", "timer B", "timer C"}), boost::test_tools::per_element());
    for (Knob* k : {a, b, c}) BOOST_TEST(!k->timerGuard);
}

//--- undo steps -----------------------------------------------------------------------------------

// A parameter step holds the value (or the data block) before and after; undo and redo write them
// back exactly; a hidden control asks its parent to be shown; an unchanged value is no step.
BOOST_AUTO_TEST_CASE(parameter_step_undoes_and_redoes) {
    Rig rig;
    Knob* parent = rig.knob("Parent", -1);
    auto* child = new Knob(rig.viewMan.get(), rig.events, "Child");
    parent->addControl(child, -1, false);
    rig.bind(child, 0, rig.range);
    rig.bridge.hold(rig.range, 2.5f);

    PX_ViewControl_ParameterUndo same(rig.viewMan.get(), rig.bridge.getParameterInfo(rig.range, false), child,
                                      "Change Parameter");
    BOOST_TEST(!same.end());

    PX_ViewControl_ParameterUndo step(rig.viewMan.get(), rig.bridge.getParameterInfo(rig.range, false), child,
                                      "Change Parameter");
    rig.bridge.hold(rig.range, 7.25f);
    BOOST_TEST(step.end());
    child->visible = false;
    rig.events.clear();
    step.undo();
    BOOST_TEST(rig.value(rig.range) == 2.5f);
    BOOST_TEST(rig.events == (Events{"show Child"}), boost::test_tools::per_element());
    step.redo();
    BOOST_TEST(rig.value(rig.range) == 7.25f);

    for (uint8_t i = 0; i < 16; ++i) rig.bridge.block[i] = i;
    const std::vector<uint8_t> before = rig.bridge.block;
    PX_ViewControl_ParameterUndo block(rig.viewMan.get(), rig.bridge.getParameterInfo(rig.curve, false),
                                       child, "Change Parameter");
    rig.bridge.block[3] = 0xEE;
    rig.bridge.block[15] = 0x80;
    const std::vector<uint8_t> after = rig.bridge.block;
    BOOST_TEST(block.end());
    block.undo();
    BOOST_TEST(rig.bridge.block == before, boost::test_tools::per_element());
    block.redo();
    BOOST_TEST(rig.bridge.block == after, boost::test_tools::per_element());
}

// A state step snapshots the plug-in's state and preset name before and after; undo and redo load
// them back and ask for a refresh; without a view manager it holds nothing.
BOOST_AUTO_TEST_CASE(state_step_undoes_and_redoes) {
    Rig rig;
    rig.bridge.state = {'s', 't', 'a', 't', 'e', '1'};
    rig.bridge.presetName = "First";
    rig.bridge.presetSuffix = "pxt";
    PX_Test::LogCapture log;
    PX_ViewControl_StateUndo step(rig.viewMan.get(), nullptr, "preset");
    BOOST_TEST(log.contains("PX_ViewControl_StateUndo"));
    rig.bridge.state = {'s', 't', 'a', 't', 'e', '2', '!'};
    rig.bridge.presetName = "Second";
    rig.bridge.presetSuffix = "fxp";
    BOOST_TEST(step.end());
    BOOST_TEST(log.contains("PX_ViewControl_StateUndo::end()"));

    step.undo();
    BOOST_TEST(std::string(rig.bridge.state.begin(), rig.bridge.state.end()) == "state1");
    BOOST_TEST(rig.bridge.presetName == "First");
    BOOST_TEST(rig.bridge.presetSuffix == "pxt");
    BOOST_TEST(rig.viewMan->isRefreshRequested());
    step.redo();
    BOOST_TEST(std::string(rig.bridge.state.begin(), rig.bridge.state.end()) == "state2!");
    BOOST_TEST(rig.bridge.presetName == "Second");
    BOOST_TEST(rig.bridge.stateLoads == 2);

    log.clear();
    PX_ViewControl_StateUndo orphan(nullptr, nullptr, "preset");
    BOOST_TEST(log.contains(" ViewMan == NULL"));
    BOOST_TEST(!orphan.end());
    orphan.undo();
    BOOST_TEST(rig.bridge.stateLoads == 2);
}

// A bounds step puts the rectangle before and after back exactly: a move by the difference with the
// children, a resize by insetting; an unchanged rectangle is no step.
BOOST_AUTO_TEST_CASE(bounds_steps_undo_and_redo) {
    Rig rig;
    Knob* knob = rig.knob("Knob", -1);
    auto* child = new Knob(rig.viewMan.get(), rig.events, "Child", {20, 20, 10, 10});
    knob->addControl(child, -1, false);
    const PX_Rect start = knob->getBounds();

    PX_ViewControl_BoundsUndo unchanged(knob, false, "move");
    BOOST_TEST(!unchanged.end());

    PX_ViewControl_BoundsUndo move(knob, false, "move");
    knob->moveBy(15.5f, -5.0f, false, false);
    const PX_Rect moved = knob->getBounds();
    BOOST_TEST(move.end());
    move.undo();
    BOOST_TEST(text(knob->getBounds()) == text(start));
    BOOST_TEST(text(child->getBounds()) == text({20, 20, 10, 10}));
    move.redo();
    BOOST_TEST(text(knob->getBounds()) == text(moved));
    BOOST_TEST(text(child->getBounds()) == text({35.5f, 15, 10, 10}));

    PX_ViewControl_BoundsUndo resize(knob, true, "resize");
    knob->inset(5, 0, 10, 20, false);
    const PX_Rect resized = knob->getBounds();
    BOOST_TEST(resize.end());
    resize.undo();
    BOOST_TEST(text(knob->getBounds()) == text(moved));
    resize.redo();
    BOOST_TEST(text(knob->getBounds()) == text(resized));
}

// A delete step takes the control out (alive, disposed with its subtree) and puts it back between
// the same siblings, first, or as the only child; destroying the step while the control is out
// destroys it, while it is back leaves it alone. The root cannot be taken out.
BOOST_AUTO_TEST_CASE(delete_step_undoes_and_redoes) {
    Rig rig;
    Knob* root = rig.knob("Root", -1);
    Knob* parent = rig.knob("Parent", -1);
    Knob* children[3];
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        children[i] = new Knob(rig.viewMan.get(), rig.events, names[i]);
        parent->addControl(children[i], -1, false);
    }
    auto* grandchild = new Knob(rig.viewMan.get(), rig.events, "B1");
    children[1]->addControl(grandchild, -1, false);
    const auto order = [&] {
        std::string text;
        for (PX_Tree* n = parent->firstChild; n; n = n->next)
            text += static_cast<PX_ViewControl*>(n)->getName();
        return text;
    };
    const auto disposed = [](PX_ViewControl* c) { return (c->getFlags() & PX_ControlFlag::kDisposed) != 0; };

    struct Case {
        int index;
        const char* without;
    };
    for (const Case c : {Case{1, "AC"}, Case{0, "BC"}, Case{2, "AB"}}) {
        BOOST_TEST_CONTEXT(names[c.index]) {
            PX_ViewControl* target = children[c.index];
            PX_ViewControl_DeleteUndo step(target, parent, static_cast<PX_ViewControl*>(target->prev));
            BOOST_TEST(step.end());
            BOOST_TEST(order() == c.without);
            BOOST_TEST(target->parent == nullptr);
            BOOST_TEST(disposed(target));
            BOOST_TEST(disposed(grandchild) == (c.index == 1));
            step.undo();
            BOOST_TEST(order() == "ABC");
            BOOST_TEST(!disposed(target));
            BOOST_TEST(!disposed(grandchild));
            step.redo();
            BOOST_TEST(order() == c.without);
            step.undo();
        }
    }

    auto* only = new Knob(rig.viewMan.get(), rig.events, "Only");
    children[0]->addControl(only, -1, false);
    {
        PX_ViewControl_DeleteUndo step(only, children[0], nullptr);
        BOOST_TEST(step.end());
        BOOST_TEST(children[0]->firstChild == nullptr);
        step.undo();
        BOOST_TEST(children[0]->firstChild == only);
    }

    bool destroyed = false;
    children[2]->destroyed = &destroyed;
    {
        PX_ViewControl_DeleteUndo step(children[2], parent, children[1]);
        BOOST_TEST(step.end());
        step.undo();
    }
    BOOST_TEST(!destroyed);
    BOOST_TEST(order() == "ABC");
    {
        PX_ViewControl_DeleteUndo step(children[2], parent, children[1]);
        BOOST_TEST(step.end());
    }
    BOOST_TEST(destroyed);
    BOOST_TEST(order() == "AB");

    PX_Test::LogCapture log;
    PX_ViewControl_DeleteUndo rootStep(root, nullptr, nullptr);
    BOOST_TEST(!rootStep.end());
    BOOST_TEST(rig.viewMan->getRootControl() == root);
}

// deleteControl pushes a "delete control" step for each control of the selection list; the group
// takes them out when it closes, and undoing it puts every one back in its place whatever the
// order of the selection (a step whose previous sibling is out as well goes after the nearest
// earlier sibling that is there).
BOOST_AUTO_TEST_CASE(deleting_a_selection_undoes_in_place) {
    const char* const selections[] = {"AB", "BA", "CA", "DCB", "ACD", "BDA", "DCBA"};
    for (const char* selection : selections) {
        BOOST_TEST_CONTEXT(selection) {
            Rig rig;
            Knob* root = rig.knob("Root", -1);
            auto* parent = new Knob(rig.viewMan.get(), rig.events, "Parent");
            root->addControl(parent, -1, false);
            std::map<char, Knob*> children;
            for (const char* n : {"A", "B", "C", "D"}) {
                children[n[0]] = new Knob(rig.viewMan.get(), rig.events, n);
                parent->addControl(children[n[0]], -1, false);
            }
            const auto order = [&] {
                std::string names;
                for (PX_Tree* n = parent->firstChild; n; n = n->next)
                    names += static_cast<PX_ViewControl*>(n)->getName();
                return names;
            };
            std::string left;
            for (const char* n : {"A", "B", "C", "D"})
                if (!std::strchr(selection, n[0])) left += n;
            for (const char* s = selection; s[1]; ++s) children[s[0]]->nextSelected = children[s[1]];
            rig.events.clear();
            children[selection[0]]->deleteControl();
            BOOST_TEST(rig.events.size() == std::strlen(selection));
            rig.viewMan->closeUndoGroup();
            BOOST_TEST(order() == left);
            rig.viewMan->undoLast();
            BOOST_TEST(order() == "ABCD");
            rig.viewMan->redoLast();
            BOOST_TEST(order() == left);
            rig.viewMan->undoLast();
            BOOST_TEST(order() == "ABCD");
        }
    }
}

// createUndo pushes a resize (kind 0) or move (kind 1) step for the control, its children and its
// later siblings as asked; other kinds push nothing; the group undoes the move of all of them.
BOOST_AUTO_TEST_CASE(bounds_steps_for_a_subtree) {
    Rig rig;
    Knob* root = rig.knob("Root", -1, -1);
    auto* first = new Knob(rig.viewMan.get(), rig.events, "First");
    auto* inner = new Knob(rig.viewMan.get(), rig.events, "Inner", {15, 15, 10, 10});
    auto* second = new Knob(rig.viewMan.get(), rig.events, "Second", {60, 10, 20, 20});
    root->addControl(first, -1, false);
    root->addControl(second, -1, false);
    first->addControl(inner, -1, false);
    rig.events.clear();
    first->createUndo("nothing", 7, true, true);
    BOOST_TEST(rig.events.empty());
    first->createUndo("move", 1, true, true);
    BOOST_TEST(rig.events == (Events{"step move", "step move", "step move"}),
               boost::test_tools::per_element());
    first->moveBy(5, 5, true, false);
    rig.viewMan->closeUndoGroup();
    rig.viewMan->undoLast();
    BOOST_TEST(text(first->getBounds()) == text({10, 10, 40, 40}));
    BOOST_TEST(text(inner->getBounds()) == text({15, 15, 10, 10}));
    BOOST_TEST(text(second->getBounds()) == text({60, 10, 20, 20}));

    rig.events.clear();
    first->createUndo("resize", 0, false, false);
    BOOST_TEST(rig.events == (Events{"step resize"}), boost::test_tools::per_element());
    first->inset(0, 0, 10, 10, false);
    rig.viewMan->closeUndoGroup();
    rig.viewMan->undoLast();
    BOOST_TEST(text(first->getBounds()) == text({10, 10, 40, 40}));
}

BOOST_AUTO_TEST_SUITE_END()
