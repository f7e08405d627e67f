// The view manager's input: point conversion, the entry guards, which control receives each
// mouse, wheel, drag-and-drop and key event, the design-mode selection and keys, the focus walk,
// double clicks by event time, and the key table. Controls here are probes that record what they
// receive, in one log with what the view manager does itself ("vm ...").
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/gui/ControlFixture.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A control that records every call the view manager makes on it.
class Probe : public PX_ViewControl {
public:
    Probe(PX_ViewMan* viewManager, PX_Rect rect, const char* probeName, Log* log, const char* typeName)
        : PX_ViewControl(viewManager, &rect), log(log) {
        init(0, 2, ControlKit::kBoxPorts);
        setName(probeName);
        setEditMode(false, false);
        visible = true;
        prototype = {"", 20, 20, 0, nullptr, nullptr, 0};
        PX_STD::StrncpyWhole(prototype.name, typeName, sizeof prototype.name);
    }
    const PX_ControlPrototype* getPrototype() const override { return &prototype; }

    bool handleMouseDown(PX_Point p, int32_t modifiers) override {
        add("down %g %g m%d", p.x, p.y, modifiers);
        if (onMouseDown) onMouseDown();
        return tracks;
    }
    void handleMouseDrag(PX_Point p) override { add("drag %g %g", p.x, p.y); }
    void handleMouseUp(PX_Point p) override { add("up %g %g", p.x, p.y); }
    void mouseDoubleClick(PX_Point p, int32_t modifiers) override {
        add("double %g %g m%d", p.x, p.y, modifiers);
    }
    void beginWheelEdit() override { add("begin wheel"); }
    void mouseWheel(float amount, int32_t modifiers) override { add("wheel %g m%d", amount, modifiers); }
    void endWheelEdit() override { add("end wheel"); }
    bool wantsMouseWheel() override { return wheel; }
    int32_t dragOver(PX_Point p, int32_t keyState, int32_t type) override {
        add("over %g %g k%d t%d", p.x, p.y, keyState, type);
        return dragAnswer;
    }
    void dragLeave() override { add("leave"); }
    void drop(PX_Point p, int32_t keyState, int32_t type, int32_t size, const void*) override {
        add("drop %g %g k%d t%d size %d", p.x, p.y, keyState, type, size);
    }
    bool handleKey(int32_t key, int32_t modifiers) override {
        add("key %d m%d", key, modifiers);
        return takesKeys;
    }
    void createUndo(const char* stepName, int32_t, bool, bool) override { add("undo step %s", stepName); }
    void deleteControl() override { add("delete"); }
    PX_ViewControl* clone(PX_ViewControl*) override {
        add("clone cloning=%d", viewMan->isCloning() ? 1 : 0);
        const std::string copyName = std::string(name) + "'";
        auto* copy = new Probe(viewMan, bounds, copyName.c_str(), log, prototype.name);
        copy->setFlags(flags, true);
        dynamic_cast<PX_ViewControl*>(parent)->addControl(copy, -1, false);
        setFlags(PX_ControlFlag::kSelected, false);
        return copy;
    }
    void updateInspector() override { add("inspector"); }
    void showFocusValue() override { add("focus value"); }
    bool canTakeKeyFocus() override { return focusable; }
    bool isKeyReceiver() const override { return keyReceiver; }
    void showChildrenOf(PX_ViewControl* shown) override {
        add("show children of %s", shown ? shown->getName() : "-");
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == '7' || message == '?') add("message %c", static_cast<char>(message));
        PX_ViewControl::receive(sender, message, argument, pointer);
    }

    bool tracks = true;
    bool wheel = true;
    bool takesKeys = false;
    bool focusable = false;
    bool keyReceiver = false;
    int32_t dragAnswer = 0;
    std::function<void()> onMouseDown;

private:
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[160];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        if (log) log->push_back(std::string(name) + " " + line);
    }

    Log* log;
    PX_ControlPrototype prototype;
};

// Records what the undo history, edit mode and preferences are asked (those are other parts' work).
class InputViewMan : public GuiKit::TestViewMan {
public:
    using GuiKit::TestViewMan::TestViewMan;
    using PX_ViewMan::toEditorPoint;

    void closeUndoGroup() override {
        record("vm close");
        keyboardMoveGroupOpen = false;
        wheelGroupOpen = false;
    }
    void undo() override { record("vm undo"); }
    void redo() override { record("vm redo"); }
    void setEditMode(bool on) override {
        PX_ViewMan::setEditMode(on);
        record(on ? "vm edit mode on" : "vm edit mode off");
    }
    void setPreference(const char* section, const char* key, const char* value, int32_t id, int32_t kind,
                       bool save) override {
        preferences[std::string(section) + "/" + key + "/" + std::to_string(id)] = value;
        lastKind = kind;
        lastSave = save;
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override {
        auto found = preferences.find(std::string(section) + "/" + key + "/" + std::to_string(id));
        return found == preferences.end() ? nullptr : found->second.c_str();
    }

    void setDesignRoot(PX_ViewControl* control) { designRoot = control; }
    void setNoDrawing(bool on) { absolutelyNoDrawing = on; }
    void setKeyboardMoveGroupOpen(bool on) { keyboardMoveGroupOpen = on; }
    bool isKeyboardMoveGroupOpen() const { return keyboardMoveGroupOpen; }
    int32_t getClickCount() const { return clickCount; }

    Log* log = nullptr;
    std::map<std::string, std::string> preferences;
    int32_t lastKind = -1;
    bool lastSave = false;

private:
    void record(const char* line) {
        if (log) log->push_back(line);
    }
};

class HostBridge : public GuiKit::FakeBridge {
public:
    bool handleHostParameterCommand(int32_t index, int32_t command) override {
        hostCalls.push_back(std::to_string(index) + " " + std::to_string(command));
        return takesClicks;
    }
    bool takesClicks = false;
    std::vector<std::string> hostCalls;
};

class EntryPresenter : public PX_TextEntryPresenter {
public:
    bool openTextEntry(PX_ViewMan*, const char* text, int32_t maxLength, bool multiline, PX_Point) override {
        opened.push_back(std::string(text) + " / " + std::to_string(maxLength) +
                         (multiline ? " multi" : " single"));
        return true;
    }
    void closeTextEntry() override {}
    std::vector<std::string> opened;
};

// An editor of probes: "root" (0, 0, 400, 300) with the controls a test adds. A module "Tape" with
// "Gain" (automatable, 0.25) and "Mix" (0.75).
struct Rig {
    Rig() {
        const int32_t tape = bridge.addModule("Tape", "Tape Machine");
        gain = bridge.addParameter(
            tape,
            ParameterInfo("Gain", "Gain", k_float, 0, 1, 0.25f, "").withFlags(PX_EditorParamFlag::kGesture));
        mix = bridge.addParameter(tape, ParameterInfo("Mix", "Mix", k_float, 0, 1, 0.75f, ""));
        viewMan = std::make_unique<InputViewMan>(&bridge);
        viewMan->log = &log;
        viewMan->setTextEntryPresenter(&presenter);
        root = add(nullptr, {0, 0, 400, 300}, "root");
    }
    ~Rig() { viewMan.reset(); }

    Probe* add(PX_ViewControl* parent, PX_Rect rect, const char* probeName, const char* typeName = "Knob",
               bool keyReceiver = false) {
        auto* probe = new Probe(viewMan.get(), rect, probeName, &log, typeName);
        probe->keyReceiver = keyReceiver;
        if (parent)
            parent->addControl(probe, -1, false);
        else
            viewMan->registerControl(probe, false);
        return probe;
    }
    void bind(PX_ViewControl* control, int32_t number) {
        control->connectParameterPort(control->getPort(0), bridge.getParameterInfo(number, false));
    }
    // The log since the last call.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }

    Log log;
    HostBridge bridge;
    EntryPresenter presenter;
    std::unique_ptr<InputViewMan> viewMan;
    Probe* root = nullptr;
    int32_t gain = 0, mix = 0;
};

// The editor in design mode: the root is the design root (edit mode, position locked, as the
// root view), a, b and c are its children, a1 a child of a; all in edit mode. "*i*TreeView" is
// a hidden child.
struct DesignRig : Rig {
    DesignRig() {
        a = add(root, {10, 10, 40, 40}, "a");
        a1 = add(a, {20, 20, 10, 10}, "a1");
        b = add(root, {100, 10, 40, 40}, "b");
        c = add(root, {200, 10, 40, 40}, "c");
        treeView = add(root, {300, 200, 50, 50}, "*i*TreeView");
        treeView->visible = false;
        root->setEditMode(true, true);
        root->setFlags(PX_ControlFlag::kLocked, true);
        viewMan->setDesignRoot(root);
        viewMan->setEditMode(true);
        take();
    }
    Probe *a = nullptr, *a1 = nullptr, *b = nullptr, *c = nullptr, *treeView = nullptr;
};

std::vector<const PX_ViewControl*> selectionList(PX_ViewMan& viewMan) {
    std::vector<const PX_ViewControl*> list;
    for (PX_ViewControl* s = viewMan.getSelection(); s && list.size() < 16; s = s->getNextSelected())
        list.push_back(s);
    return list;
}

// Runs one scripted step: "down X Y [M]", "drag X Y", "up X Y", "dbl X Y", "wheel X Y D",
// "over X Y T", "leave", "drop X Y T", "key K M", "block 0|1". Answers are logged as "-> n".
void runStep(Rig& rig, const std::string& step) {
    std::istringstream in(step);
    std::string verb;
    float x = 0, y = 0;
    int32_t n = 0;
    in >> verb;
    PX_ViewMan& vm = *rig.viewMan;
    if (verb == "down") {
        in >> x >> y >> n;
        rig.log.push_back("down -> " + std::to_string(vm.handleMouseDown({x, y}, n)));
    } else if (verb == "drag") {
        in >> x >> y;
        vm.handleMouseDrag({x, y});
    } else if (verb == "up") {
        in >> x >> y;
        vm.handleMouseUp({x, y});
    } else if (verb == "dbl") {
        in >> x >> y;
        vm.handleDoubleClick({x, y}, 0);
    } else if (verb == "wheel") {
        in >> x >> y >> n;
        vm.handleMouseWheel({x, y}, 0, static_cast<float>(n));
    } else if (verb == "over") {
        in >> x >> y >> n;
        rig.log.push_back("over -> " + std::to_string(vm.handleDragOver({x, y}, 1, n)));
    } else if (verb == "leave") {
        rig.log.push_back("over -> " + std::to_string(vm.handleDragOver({-1, -1}, 0, -1)));
    } else if (verb == "drop") {
        in >> x >> y >> n;
        const char data[4] = {'d', 'a', 't', 'a'};
        vm.handleDrop({x, y}, 1, n, 4, data);
    } else if (verb == "key") {
        int32_t modifiers = 0;
        in >> n >> modifiers;
        rig.log.push_back("key -> " + std::to_string(vm.handleKeyEvent(n, modifiers)));
    } else if (verb == "block") {
        in >> n;
        vm.setEventsBlocked(n != 0);
    } else {
        BOOST_FAIL("unknown step " << step);
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewMan_Input_suite)

// Window points lose the mouse origin, take the inverse scale and round halves up.
BOOST_AUTO_TEST_CASE(window_points_become_editor_points) {
    struct Row {
        float scale;
        PX_Point rootAt;
        PX_Point origin; // as the window gives it
        PX_Point window;
        PX_Point editor;
    };
    const Row rows[] = {
        {1.0f, {0, 0}, {0, 0}, {12.4f, 7.5f}, {12, 8}},
        {2.0f, {0, 0}, {10, 10}, {31, 51}, {11, 21}}, // 10.5 and 20.5 round up
        {2.0f, {0, 0}, {0, 0}, {-1, -3}, {0, -1}},    // -0.5 and -1.5 round up too
        {0.5f, {0, 0}, {4, 0}, {10.2f, 1}, {12, 2}},
        {1.0f, {5, 5}, {20, 30}, {20, 30}, {5, 5}}, // the root's position stays in the point
    };
    for (const Row& row : rows) {
        Rig rig;
        rig.root->moveTo(row.rootAt, false);
        rig.viewMan->setScale(row.scale);
        rig.viewMan->setMouseOrigin(row.origin.x, row.origin.y);
        const PX_Point got = rig.viewMan->toEditorPoint(row.window);
        BOOST_TEST_CONTEXT("scale " << row.scale << " window " << row.window.x << "," << row.window.y) {
            BOOST_TEST(got.x == row.editor.x);
            BOOST_TEST(got.y == row.editor.y);
        }
    }

    // The same point reaches the control under it.
    Rig rig;
    rig.add(rig.root, {10, 20, 5, 5}, "k");
    rig.viewMan->setScale(2.0f);
    rig.viewMan->setMouseOrigin(10, 10);
    rig.take();
    rig.viewMan->handleMouseDown({31, 51}, 0);
    BOOST_TEST(rig.take() == (Log{"k down 11 21 m0"}));

    // getControlAtPoint scales without taking the origin off, and finds nothing in the excluded
    // area.
    BOOST_TEST(rig.viewMan->getControlAtPoint({25, 45})->getName() == std::string("k"));
    const PX_Rect entry{10, 20, 20, 5};
    rig.viewMan->setExcludedArea(&entry);
    BOOST_TEST(rig.viewMan->getControlAtPoint({25, 45}) == nullptr);
}

// Sequences of events and what each control (and the undo history) received, in order. Control a
// tracks and takes the wheel; b too; c declines the mouse and the wheel; k is the key control.
BOOST_AUTO_TEST_CASE(event_sequences_reach_the_right_controls) {
    struct Row {
        const char* name;
        std::vector<std::string> steps;
        Log expected;
    };
    const Row rows[] = {
        {"click, drag, release",
         {"down 20 20", "drag 30 25", "up 31 25"},
         {"a down 20 20 m0", "down -> 1", "a drag 30 25", "a up 31 25", "vm close"}},
        {"drags and the release stay with the pressed control",
         {"down 20 20", "drag 120 20", "up 120 20"},
         {"a down 20 20 m0", "down -> 1", "a drag 120 20", "a up 120 20", "vm close"}},
        {"a declined click tracks nothing",
         {"down 210 20", "drag 215 20", "up 215 20"},
         {"c down 210 20 m0", "down -> 0"}},
        {"a click while a gesture is tracked ends the old gesture first",
         {"down 20 20", "down 110 20 1"},
         {"a down 20 20 m0", "down -> 1", "a up 110 20", "vm close", "b down 110 20 m1", "down -> 1"}},
        {"wheel steps stay with the wheel control",
         {"wheel 20 20 1", "wheel 25 20 1"},
         {"a begin wheel", "a wheel 1 m0", "vm close", "a wheel 1 m0", "vm close"}},
        {"the wheel leaving its control ends the edit and moves on at once",
         {"wheel 20 20 1", "wheel 110 20 -1", "wheel 115 20 -1"},
         {"a begin wheel", "a wheel 1 m0", "vm close", "a end wheel", "b begin wheel", "b wheel -1 m0",
          "vm close", "b wheel -1 m0", "vm close"}},
        {"a control that does not take the wheel is asked each time",
         {"wheel 210 20 1", "wheel 210 20 1"},
         {"c begin wheel", "c wheel 1 m0", "vm close", "c begin wheel", "c wheel 1 m0", "vm close"}},
        {"a mouse-down ends the wheel edit",
         {"wheel 20 20 1", "down 110 20"},
         {"a begin wheel", "a wheel 1 m0", "vm close", "a end wheel", "b down 110 20 m0", "down -> 1"}},
        {"drag over, on to another control, out of the editor",
         {"over 20 20 3", "over 22 20 3", "over 110 20 3", "leave"},
         {"a over 20 20 k1 t3", "over -> 5", "a over 22 20 k1 t3", "over -> 5", "a leave",
          "b over 110 20 k1 t3", "over -> 6", "b leave", "over -> 0"}},
        {"a drop, then the control's leave", {"drop 110 20 2"}, {"b drop 110 20 k1 t2 size 4", "b leave"}},
        {"a double click outside edit mode", {"dbl 20 20"}, {"a double 20 20 m0", "vm close"}},
        {"a right click goes to the control", {"down 20 20 2"}, {"a down 20 20 m2", "down -> 1"}},
        {"a key the focus control declines goes to the key control",
         {"down 20 20", "up 20 20", "key 65 1"},
         {"a down 20 20 m0", "down -> 1", "a up 20 20", "vm close", "a key 65 m1", "k key 65 m1",
          "key -> 1"}},
        {"without a focus control keys go to the key control", {"key 66 0"}, {"k key 66 m0", "key -> 1"}},
        {"no keys while a gesture is tracked",
         {"down 20 20", "key 65 0"},
         {"a down 20 20 m0", "down -> 1", "key -> 0"}},
        {"blocked events reach nothing",
         {"block 1", "down 20 20", "wheel 20 20 1", "dbl 20 20", "key 65 0", "drag 20 20"},
         {"down -> 0", "key -> 0"}},
        {"a gesture that began before the block still ends",
         {"down 20 20", "block 1", "drag 25 20", "up 25 20"},
         {"a down 20 20 m0", "down -> 1", "a up 25 20", "vm close"}},
    };
    for (const Row& row : rows) {
        Rig rig;
        Probe* a = rig.add(rig.root, {10, 10, 40, 40}, "a");
        Probe* b = rig.add(rig.root, {100, 10, 40, 40}, "b");
        Probe* c = rig.add(rig.root, {200, 10, 40, 40}, "c");
        Probe* k = rig.add(nullptr, {0, 400, 10, 10}, "k", "Knob", true);
        a->dragAnswer = 5;
        b->dragAnswer = 6;
        c->tracks = false;
        c->wheel = false;
        k->takesKeys = true;
        rig.take();
        for (const std::string& step : row.steps) runStep(rig, step);
        BOOST_TEST_CONTEXT(row.name) {
            BOOST_TEST(rig.take() == row.expected, boost::test_tools::per_element());
        }
    }
}

// The wheel control keeps a countdown of 20 ticks while it wants the wheel; leaving it clears it
// at once; an open wheel undo group stays open.
BOOST_AUTO_TEST_CASE(wheel_control_and_countdown) {
    Rig rig;
    Probe* a = rig.add(rig.root, {10, 10, 40, 40}, "a");
    rig.add(rig.root, {100, 10, 40, 40}, "b");
    rig.viewMan->handleMouseWheel({20, 20}, 4, 1.0f);
    BOOST_TEST(rig.viewMan->getWheelControl() == a);
    BOOST_TEST(rig.viewMan->getWheelCountdown() == 20);
    BOOST_TEST(rig.viewMan->getLastModifiers() == 4);

    rig.viewMan->setWheelControl(a); // as the tick leaves it after counting down
    rig.viewMan->handleMouseWheel({200, 200}, 0, 1.0f);
    BOOST_TEST(rig.viewMan->getWheelControl() != a); // root is under the pointer now
    BOOST_TEST(rig.viewMan->getWheelControl() == rig.root);

    rig.take();
    rig.viewMan->setWheelGroupOpen(true);
    rig.viewMan->handleMouseWheel({200, 200}, 0, 1.0f);
    BOOST_TEST(rig.take() == (Log{"root wheel 1 m0"})); // no close while a control keeps the group
}

// The common entry guard: an event arriving while another is handled is refused with its own
// log line (the wheel silently); the guard ends with every call, also on an early return.
BOOST_AUTO_TEST_CASE(entry_guards_refuse_nested_events) {
    PX_Test::LogCapture capture;
    Rig rig;
    Probe* a = rig.add(rig.root, {10, 10, 40, 40}, "a");
    std::vector<bool> inner;
    a->onMouseDown = [&] {
        inner.push_back(rig.viewMan->handleMouseDown({110, 20}, 8));
        inner.push_back(rig.viewMan->handleDoubleClick({110, 20}, 8));
        inner.push_back(rig.viewMan->handleKeyEvent(65, 8));
        rig.viewMan->handleMouseWheel({110, 20}, 8, 1.0f);
    };
    rig.take();
    BOOST_TEST(rig.viewMan->handleMouseDown({20, 20}, 1));
    BOOST_TEST(inner == (std::vector<bool>{false, false, false}), boost::test_tools::per_element());
    BOOST_TEST(rig.take() == (Log{"a down 20 20 m1"})); // nothing of the nested events
    BOOST_TEST(GuiKit::countLines(capture, "not taking handleMouseDown Event") == 1);
    BOOST_TEST(GuiKit::countLines(capture, "not taking handleDoubleClick Event") == 1);
    BOOST_TEST(GuiKit::countLines(capture, "not taking Key Event") == 1);
    BOOST_TEST(rig.viewMan->getLastModifiers() == 1);

    // Refusals of the mouse-down itself leave no guard behind.
    rig.viewMan->handleMouseUp({20, 20});
    a->onMouseDown = nullptr;
    const PX_Rect entry{0, 0, 60, 60};
    rig.viewMan->setExcludedArea(&entry);
    rig.take();
    BOOST_TEST(!rig.viewMan->handleMouseDown({20, 20}, 0));
    BOOST_TEST(!rig.viewMan->handleKeyEvent(65, 0)); // refused: a text entry is open
    rig.viewMan->setExcludedArea(nullptr);
    rig.viewMan->scheduleLoadTheme(2);
    BOOST_TEST(!rig.viewMan->handleMouseDown({20, 20}, 0));
    rig.viewMan->scheduleLoadTheme(-1);
    rig.viewMan->setNoDrawing(true);
    BOOST_TEST(!rig.viewMan->handleMouseDown({20, 20}, 0));
    rig.viewMan->setNoDrawing(false);
    BOOST_TEST(rig.take().empty());
    BOOST_TEST(GuiKit::countLines(capture, "omg... handleMouseDown during timed setup") == 1);
    BOOST_TEST(GuiKit::countLines(capture, "omg... handleMouseDown during absolutelyNoDrawing") == 1);
    BOOST_TEST(rig.viewMan->handleMouseDown({20, 20}, 0));
    BOOST_TEST(GuiKit::countLines(capture, "not taking") == 3);

    rig.viewMan->handleMouseUp({20, 20});
    rig.viewMan->handleMouseUp({20, 20});
    BOOST_TEST(GuiKit::countLines(capture, "MouseUp Without Tracking") == 1);

    // A drag that arrives during a drag is refused; an interrupted gesture is logged.
    class NestedDrag : public Probe {
    public:
        using Probe::Probe;
        void handleMouseDrag(PX_Point p) override {
            Probe::handleMouseDrag(p);
            getViewMan()->handleMouseDrag({p.x + 1, p.y});
        }
    };
    auto* nested = new NestedDrag(rig.viewMan.get(), {100, 10, 40, 40}, "n", &rig.log, "Knob");
    rig.root->addControl(nested, -1, false);
    rig.take();
    rig.viewMan->handleMouseDown({110, 20}, 0);
    rig.viewMan->handleMouseDrag({115, 20});
    rig.viewMan->handleMouseDown({120, 20}, 0);
    BOOST_TEST(rig.take() ==
               (Log{"n down 110 20 m0", "n drag 115 20", "n up 120 20", "vm close", "n down 120 20 m0"}));
    BOOST_TEST(GuiKit::countLines(capture, "MOUSE DRAGS TWICE") == 1);
    BOOST_TEST(GuiKit::countLines(capture, "dragging was interrupted. sending mouse up") == 1);
}

// A host may take the click on an automatable parameter (flag 4) first; otherwise the clicked
// parameter is remembered and counted.
BOOST_AUTO_TEST_CASE(host_takes_clicks_on_automatable_parameters) {
    Rig rig;
    Probe* a = rig.add(rig.root, {10, 10, 40, 40}, "a");
    Probe* b = rig.add(rig.root, {100, 10, 40, 40}, "b");
    rig.bind(a, rig.gain);
    rig.bind(b, rig.mix);
    rig.bridge.takesClicks = true;
    rig.take();
    BOOST_TEST(!rig.viewMan->handleMouseDown({20, 20}, 14));
    BOOST_TEST(rig.take().empty());
    BOOST_TEST(rig.bridge.hostCalls == (std::vector<std::string>{std::to_string(rig.gain) + " 14"}));
    BOOST_TEST(rig.viewMan->getLastClickedParameter() == nullptr);

    rig.viewMan->handleMouseDown({110, 20}, 14); // not automatable: the host is not asked
    rig.viewMan->handleMouseUp({110, 20});
    BOOST_TEST(rig.bridge.hostCalls.size() == 1u);
    BOOST_TEST(rig.viewMan->getLastClickedParameter() == rig.bridge.getParameterInfo(rig.mix, false));
    rig.bridge.takesClicks = false;
    rig.viewMan->handleMouseDown({20, 20}, 0);
    BOOST_TEST(rig.viewMan->getLastClickedParameter() == rig.bridge.getParameterInfo(rig.gain, false));
    BOOST_TEST(rig.viewMan->getClickCount() == 2);
}

// Double clicks: in edit mode a control other than a "Label" gets a name entry of 32 characters,
// whose answer renames it; a label (and any control outside edit mode) gets mouseDoubleClick.
BOOST_AUTO_TEST_CASE(double_click_names_or_reaches_the_control) {
    DesignRig rig;
    Probe* label = rig.add(rig.root, {10, 100, 40, 12}, "Label 1", "Label");
    label->setEditMode(true, false);
    rig.take();
    rig.viewMan->handleDoubleClick({15, 15}, 0);
    BOOST_TEST(rig.presenter.opened == (std::vector<std::string>{"a / 32 single"}));
    BOOST_TEST(rig.viewMan->getTextEntryControl() == rig.a);
    rig.viewMan->finishTextInput("Drive");
    BOOST_TEST(rig.a->getName() == std::string("Drive"));

    rig.viewMan->handleDoubleClick({20, 105}, 0);
    BOOST_TEST(rig.presenter.opened.size() == 1u);
    BOOST_TEST(rig.take() == (Log{"vm close", "Label 1 double 20 105 m0", "vm close"}));
}

// The window system's double click: the same window point within 500 ms by the events' time
// stamps (unsigned, so the server's clock may wrap); a third click there is another double click.
BOOST_AUTO_TEST_CASE(double_clicks_go_by_event_time_and_exact_point) {
    struct AggRig {
        Log log;
        HostBridge bridge;
        std::unique_ptr<PX_AGG_ViewMan> viewMan{new PX_AGG_ViewMan(&bridge, 0, nullptr, nullptr)};
        Probe* root = nullptr;
        AggRig() {
            root = new Probe(viewMan.get(), {0, 0, 100, 100}, "root", &log, "Knob");
            root->tracks = false;
            viewMan->registerControl(root, false);
        }
        ~AggRig() { viewMan.reset(); }
        void click(uint32_t time, float x, float y) {
            viewMan->setEventTime(time);
            viewMan->handleMouseDown({x, y}, 0);
        }
    } rig;
    rig.click(1000, 5, 5);
    rig.click(1100, 5, 5); // 100 ms: double
    rig.click(1300, 5, 5); // still the first click's time that counts: double again
    rig.click(1400, 6, 5); // one pixel away: single
    rig.click(1900, 6, 5); // exactly 500 ms: double
    rig.click(2401, 6, 5); // 1001 ms after the remembered click: single
    rig.click(0xFFFFFF00u, 7, 5);
    rig.click(0x00000050u, 7, 5); // across the wrap, 336 ms: double
    BOOST_TEST(rig.log ==
                   (Log{"root down 5 5 m0", "root double 5 5 m0", "root double 5 5 m0", "root down 6 5 m0",
                        "root double 6 5 m0", "root down 6 5 m0", "root down 7 5 m0", "root double 7 5 m0"}),
               boost::test_tools::per_element());
}

// Design mode: a click selects (First Click keeps it from the control), shift toggles, a click on
// a control inside a selected one drags the selected one, control clones the selection.
BOOST_AUTO_TEST_CASE(design_mode_clicks_select_and_clone) {
    DesignRig rig;
    BOOST_TEST(rig.viewMan->handleMouseDown({15, 15}, 0)); // selects a, nothing reaches a
    BOOST_TEST(rig.take() == (Log{"a inspector", "*i*TreeView show children of root"}));
    BOOST_TEST(selectionList(*rig.viewMan) == (std::vector<const PX_ViewControl*>{rig.a}));
    rig.viewMan->handleMouseUp({15, 15});

    BOOST_TEST(rig.viewMan->handleMouseDown({15, 15}, 0)); // selected already: the design gesture
    rig.viewMan->handleMouseUp({15, 15});
    BOOST_TEST(rig.take() == (Log{"a down 15 15 m0", "a up 15 15", "vm close"}));

    BOOST_TEST(rig.viewMan->handleMouseDown({110, 20}, PX_Modifier::kShift));
    BOOST_TEST(rig.viewMan->hasMultipleSelection());
    BOOST_TEST(selectionList(*rig.viewMan) == (std::vector<const PX_ViewControl*>{rig.a, rig.b}));
    BOOST_TEST(rig.viewMan->handleMouseDown({15, 15}, PX_Modifier::kShift)); // deselects a
    BOOST_TEST(!rig.a->isSelected());
    BOOST_TEST(selectionList(*rig.viewMan) == (std::vector<const PX_ViewControl*>{rig.b}));
    BOOST_TEST(rig.take() == (Log{"b inspector"}));                             // no down for either
    BOOST_TEST(!rig.viewMan->handleMouseDown({300, 100}, PX_Modifier::kShift)); // the design root: nothing
    BOOST_TEST(rig.b->isSelected());

    // a and its child a1 selected: the list holds a only, a1 carries the inside flag; a click on
    // a1 drags a.
    rig.viewMan->handleMouseDown({15, 15}, 0);
    rig.viewMan->handleMouseDown({25, 25}, PX_Modifier::kShift);
    BOOST_TEST(selectionList(*rig.viewMan) == (std::vector<const PX_ViewControl*>{rig.a}));
    BOOST_TEST((rig.a1->getFlags() & PX_ControlFlag::kInsideSelected) != 0);
    rig.take();
    rig.viewMan->handleMouseDown({25, 25}, 0);
    rig.viewMan->handleMouseUp({25, 25});
    BOOST_TEST(rig.take() == (Log{"a down 25 25 m0", "a up 25 25", "vm close"}));

    // Control clones the selection (alt: cloning on meanwhile); the clone is dragged.
    BOOST_TEST(rig.viewMan->handleMouseDown({15, 15}, PX_Modifier::kControl | PX_Modifier::kAlt));
    BOOST_TEST(rig.take() == (Log{"a clone cloning=1", "a' down 15 15 m12"}));
    BOOST_TEST(rig.viewMan->getFocusControl()->getName() == std::string("a'"));
    BOOST_TEST(!rig.viewMan->isCloning());
    rig.viewMan->handleMouseUp({15, 15});

    // The right button goes to the control (its edit menu) without selecting.
    rig.take();
    rig.viewMan->handleMouseDown({210, 20}, PX_Modifier::kRightButton);
    BOOST_TEST(rig.take() == (Log{"c down 210 20 m2"}));
    BOOST_TEST(!rig.c->isSelected());
    rig.viewMan->handleMouseUp({210, 20});

    // A click on the design root clears the selection and reaches the root; First Click off lets
    // the selecting click through.
    rig.take();
    rig.viewMan->handleMouseDown({300, 100}, 0);
    BOOST_TEST(rig.viewMan->getSelection() == nullptr);
    BOOST_TEST(rig.take() == (Log{"*i*TreeView show children of -", "root down 300 100 m0"}));
    rig.viewMan->handleMouseUp({300, 100});
    rig.viewMan->setFirstClick(false);
    rig.take();
    rig.viewMan->handleMouseDown({210, 20}, 0);
    BOOST_TEST(rig.take() == (Log{"c inspector", "*i*TreeView show children of root", "c down 210 20 m0"}));
}

// selectControl refuses immutable, locked and "no lock item" controls and the design root; none
// clears everything; the list is in tree order without controls inside selected ones.
BOOST_AUTO_TEST_CASE(select_control_keeps_the_list) {
    PX_Test::LogCapture capture;
    DesignRig rig;
    rig.viewMan->selectControl(rig.c, true);
    rig.viewMan->selectControl(rig.a1, true);
    rig.viewMan->selectControl(rig.a, true);
    BOOST_TEST(selectionList(*rig.viewMan) == (std::vector<const PX_ViewControl*>{rig.a, rig.c}));
    BOOST_TEST((rig.a1->getFlags() & (PX_ControlFlag::kSelected | PX_ControlFlag::kInsideSelected)) ==
               (PX_ControlFlag::kSelected | PX_ControlFlag::kInsideSelected));
    rig.viewMan->selectControl(rig.a, false);
    BOOST_TEST(selectionList(*rig.viewMan) == (std::vector<const PX_ViewControl*>{rig.a1, rig.c}));

    rig.b->setFlags(PX_ControlFlag::kLocked, true);
    rig.viewMan->selectControl(rig.b, true);
    rig.b->setFlags(PX_ControlFlag::kLocked | PX_ControlFlag::kNoLockItem, false);
    rig.b->setFlags(PX_ControlFlag::kNoLockItem, true);
    rig.viewMan->selectControl(rig.b, true);
    rig.viewMan->selectControl(rig.root, true);
    rig.b->setFlags(PX_ControlFlag::kNoLockItem, false);
    rig.b->setStateFlags(false, true, false); // immutable
    rig.viewMan->selectControl(rig.b, true);
    BOOST_TEST(!rig.b->isSelected());
    BOOST_TEST(!rig.root->isSelected());
    BOOST_TEST(GuiKit::countLines(capture, "Can't select immutable control") == 1);

    rig.viewMan->selectControl(nullptr, true);
    BOOST_TEST(rig.viewMan->getSelection() == nullptr);
    for (const PX_ViewControl* control :
         {static_cast<PX_ViewControl*>(rig.a), static_cast<PX_ViewControl*>(rig.a1),
          static_cast<PX_ViewControl*>(rig.c)})
        BOOST_TEST((control->getFlags() & (PX_ControlFlag::kSelected | PX_ControlFlag::kInsideSelected)) ==
                   0u);
}

// Design keys: Tab steps through the visible siblings and wraps; arrows move the selection as one
// "move" step, which any other key ends; backspace deletes; escape toggles edit mode.
BOOST_AUTO_TEST_CASE(design_keys_edit_the_selection) {
    DesignRig rig;
    rig.viewMan->setDesigner(true);
    rig.treeView->setFlags(PX_ControlFlag::kLocked, true); // not selectable, and hidden anyway
    Probe* d = rig.add(rig.root, {250, 10, 20, 20}, "d");
    d->visible = false;
    rig.viewMan->selectControl(rig.c, true);
    rig.take();
    BOOST_TEST(rig.viewMan->handleKeyEvent(9, 0)); // c is the last visible sibling: back to a
    BOOST_TEST(selectionList(*rig.viewMan) == (std::vector<const PX_ViewControl*>{rig.a}));
    BOOST_TEST(rig.take() == (Log{"a inspector", "vm close"}));
    rig.viewMan->selectControl(rig.b, true);
    BOOST_TEST(!rig.viewMan->handleKeyEvent(9, 0)); // two selected: Tab does nothing
    rig.viewMan->selectControl(rig.b, false);

    // Three arrows make one step; Tab ends it; the next arrow makes a step of its own.
    const PX_Rect before = rig.a->getBounds();
    rig.take();
    for (int32_t key : {29, 29, 31}) BOOST_TEST(rig.viewMan->handleKeyEvent(key, 0));
    BOOST_TEST(rig.take() == (Log{"a undo step move"}));
    BOOST_TEST(rig.a->getBounds().x == before.x + 2);
    BOOST_TEST(rig.a->getBounds().y == before.y + 1);
    BOOST_TEST(rig.viewMan->isKeyboardMoveGroupOpen());
    rig.viewMan->handleKeyEvent(9, 0);
    rig.viewMan->handleKeyEvent(28, 0);
    BOOST_TEST(rig.take() == (Log{"b inspector", "vm close", "b undo step move"}));

    // Backspace closes the move group, deletes the selection and empties the list.
    BOOST_TEST(rig.viewMan->handleKeyEvent(8, 0));
    BOOST_TEST(rig.take() == (Log{"vm close", "b delete", "vm close"}));
    BOOST_TEST(rig.viewMan->getSelection() == nullptr);
    BOOST_TEST(!rig.viewMan->handleKeyEvent(8, 0));
    BOOST_TEST(!rig.viewMan->handleKeyEvent(30, 0));

    BOOST_TEST(rig.viewMan->handleKeyEvent(27, 0));
    BOOST_TEST(!rig.viewMan->isEditMode());
    rig.take();
    BOOST_TEST(rig.viewMan->handleKeyEvent('f', 0)); // First Click: no undo close
    BOOST_TEST(!rig.viewMan->isFirstClickOn());
    BOOST_TEST(rig.viewMan->handleKeyEvent('h', 0));
    BOOST_TEST(!rig.viewMan->isConstructionHistoryOn());
    BOOST_TEST(rig.viewMan->handleKeyEvent('g', 0));
    BOOST_TEST(rig.take() == (Log{"vm close", "root message 7", "vm close"}));

    BOOST_TEST(rig.viewMan->handleKeyEvent('U', PX_Modifier::kAlt));
    BOOST_TEST(rig.viewMan->handleKeyEvent('r', PX_Modifier::kAlt));
    BOOST_TEST(rig.take() == (Log{"vm undo", "vm redo"}));
    rig.viewMan->selectControl(rig.c, true);
    rig.viewMan->setFocusControl(rig.c);
    rig.take();
    BOOST_TEST(!rig.viewMan->handleKeyEvent('Q', 0)); // any other key: the focus control's
    BOOST_TEST(rig.take() == (Log{"c key 81 m0", "vm close"}));
}

// The tool panels: each key toggles its panel (shown at the back of its siblings, z-level 100, on
// every layer), logs its opening and complains when the skin has none.
BOOST_AUTO_TEST_CASE(design_keys_toggle_tool_panels) {
    struct Row {
        int32_t key;
        const char* panel;
        const char* opening;
        const char* missing;
        bool fillsInspector;
    };
    const Row rows[] = {
        {'C', "*i*Colours", "opening Colours Panel!", "no ColoursPane detected!", false},
        {'L', "*i*CompLayerPane", "opening Composite Layer!", "no CompositeLab detected!", false},
        {'c', "*i*GradientLab", "opening ColourLab!", "no colourlab detected!", false},
        {'l', "*i*CompLayerMan", "opening Layers!", "no CompositeLayers detected!", false},
        {'t', "*i*TreeViewPane", "opening Tree View!", "no TreeViewPane detected!", false},
        {'s', "editShapeLabPane", nullptr, nullptr, false},
        {'x', "*i*XFormTools", nullptr, "no XForms tool available", true},
        {'i', "*i*Inspector", nullptr, nullptr, true},
    };
    for (const Row& row : rows) {
        BOOST_TEST_CONTEXT("key " << static_cast<char>(row.key)) {
            PX_Test::LogCapture capture;
            DesignRig rig;
            rig.viewMan->setDesigner(true);
            BOOST_TEST(!rig.viewMan->handleKeyEvent(row.key, 0));
            if (row.missing) BOOST_TEST(GuiKit::countLines(capture, row.missing) == 1);

            auto* host = rig.add(rig.root, {300, 100, 90, 90}, "host");
            Probe* panel = rig.add(host, {300, 100, 50, 50}, row.panel);
            rig.add(host, {350, 100, 10, 10}, "sibling");
            panel->setVisible(false, -1, false);
            rig.take();
            BOOST_TEST(rig.viewMan->handleKeyEvent(row.key, 0));
            BOOST_TEST(panel->isVisible(false));
            BOOST_TEST(panel->getZLevel() == 100);
            BOOST_TEST(panel->next == nullptr);                                         // drawn last
            if (row.opening) BOOST_TEST(GuiKit::countLines(capture, row.opening) == 2); // missing, then found
            BOOST_TEST((rig.take() == Log{"root message ?", "vm close"}) == row.fillsInspector);
            BOOST_TEST(rig.viewMan->handleKeyEvent(row.key, 0));
            BOOST_TEST(!panel->isVisible(false));
            BOOST_TEST(rig.take() == (Log{"vm close"}));
        }
    }

    // The inspector comes to z-level 100 even when the key hides it.
    DesignRig rig;
    rig.viewMan->setDesigner(true);
    Probe* inspector = rig.add(rig.root, {300, 100, 50, 50}, "*i*Inspector");
    inspector->setZLevel(5);
    rig.viewMan->handleKeyEvent('i', 0);
    BOOST_TEST(!inspector->isVisible(false));
    BOOST_TEST(inspector->getZLevel() == 100);
}

// Run mode: arrows the focus control declines move the focus to the nearest control that takes
// key focus in that direction; the band across the direction comes from the anchor, which stays
// while the axis does and restarts with every click and every other key.
BOOST_AUTO_TEST_CASE(arrow_keys_walk_the_focus) {
    PX_Test::LogCapture capture;
    Rig rig;
    Probe* f = rig.add(rig.root, {100, 100, 20, 20}, "f");
    Probe* x = rig.add(rig.root, {140, 108, 20, 20}, "x");     // centre (150, 118): in f's band
    Probe* y = rig.add(rig.root, {180, 116, 20, 20}, "y");     // centre (190, 126): in x's band only
    Probe* far = rig.add(rig.root, {400, 100, 20, 20}, "far"); // further right than x
    Probe* hidden = rig.add(rig.root, {120, 60, 40, 30}, "hidden");
    Probe* inHidden = rig.add(hidden, {130, 70, 20, 20}, "inHidden"); // up from x, but hidden
    Probe* up = rig.add(rig.root, {140, 20, 20, 20}, "up");
    Probe* k = rig.add(nullptr, {0, 400, 10, 10}, "k", "Knob", true);
    hidden->visible = false; // its child stays visible itself, but is skipped with it
    k->takesKeys = true;
    for (Probe* p : {f, x, y, far, inHidden, up}) p->focusable = true;
    rig.bind(y, rig.gain);
    rig.viewMan->handleMouseDown({110, 110}, 0);
    rig.viewMan->handleMouseUp({110, 110});
    rig.take();

    BOOST_TEST(rig.viewMan->handleKeyEvent(29, 0));
    BOOST_TEST(rig.viewMan->getFocusControl() == x);
    BOOST_TEST(GuiKit::countLines(capture, "nearest is x") == 1);
    BOOST_TEST(rig.viewMan->handleKeyEvent(29, 0)); // f's band: y is too low, far is next
    BOOST_TEST(rig.viewMan->getFocusControl() == far);

    // Any other declined key ends the walk: from x the band is x's own.
    rig.viewMan->handleMouseDown({150, 118}, 0);
    rig.viewMan->handleMouseUp({150, 118});
    rig.viewMan->handleKeyEvent(29, 0);
    BOOST_TEST(rig.viewMan->getFocusControl() == y);
    BOOST_TEST(rig.bridge.writes.size() == 1u); // y's parameter is shown again
    BOOST_TEST(rig.bridge.writes.back().index == rig.gain);
    BOOST_TEST(rig.bridge.writes.back().value == 0.25f);

    rig.viewMan->handleMouseDown({150, 118}, 0);
    rig.viewMan->handleMouseUp({150, 118});
    rig.take();
    BOOST_TEST(rig.viewMan->handleKeyEvent(30, 0)); // up: the hidden one's child does not count
    BOOST_TEST(rig.viewMan->getFocusControl() == up);
    BOOST_TEST(rig.viewMan->handleKeyEvent(30, 0)); // nothing further up: the key control's turn
    BOOST_TEST(rig.viewMan->getFocusControl() == up);
    BOOST_TEST(rig.take() == (Log{"x key 30 m0", "up key 30 m0", "k key 30 m0"}));
    k->takesKeys = false;
    BOOST_TEST(!rig.viewMan->handleKeyEvent(30, 0));
}

// The focus: a keyboard-move or wheel group closes; the focused value shows only with keyboard
// control on and outside edit mode; the preference "KeyControl" switches it.
BOOST_AUTO_TEST_CASE(focus_control_and_keyboard_control) {
    Rig rig;
    Probe* a = rig.add(rig.root, {10, 10, 40, 40}, "a");
    rig.take();
    rig.viewMan->setFocusControl(a);
    BOOST_TEST(rig.take().empty());
    rig.viewMan->setKeyControl(true);
    BOOST_TEST(rig.viewMan->preferences["AllViews/KeyControl/0"] == "YES");
    BOOST_TEST(rig.viewMan->lastSave);
    BOOST_TEST(rig.viewMan->isKeyControl());
    rig.viewMan->setKeyboardMoveGroupOpen(true);
    rig.viewMan->setFocusControl(a);
    BOOST_TEST(rig.take() == (Log{"vm close", "a focus value"}));
    a->setEditMode(true, false);
    rig.viewMan->setFocusControl(a);
    BOOST_TEST(rig.take().empty());
    rig.viewMan->setKeyControl(false);
    BOOST_TEST(rig.viewMan->preferences["AllViews/KeyControl/0"] == "NO");
    BOOST_TEST(!rig.viewMan->isKeyControl());
}

// A control going away leaves no input record behind: focus, tracking, wheel, key control and
// the selection list forget it.
BOOST_AUTO_TEST_CASE(a_deleted_control_leaves_the_input_records) {
    DesignRig rig;
    Probe* k = rig.add(rig.root, {300, 10, 10, 10}, "k", "Knob", true);
    rig.viewMan->selectControl(rig.a, true);
    rig.viewMan->selectControl(rig.b, true);
    rig.viewMan->setEditMode(false);
    rig.b->setEditMode(false, false);
    BOOST_TEST(rig.viewMan->handleMouseDown({110, 20}, 0));
    rig.viewMan->handleMouseWheel({110, 20}, 0, 1.0f);
    BOOST_TEST(rig.viewMan->getWheelControl() == rig.b);
    BOOST_TEST(rig.viewMan->getKeyControl() == k);
    rig.b->unlink();
    delete rig.b;
    k->unlink();
    delete k;
    BOOST_TEST(rig.viewMan->getFocusControl() == nullptr);
    BOOST_TEST(!rig.viewMan->isTracking());
    BOOST_TEST(rig.viewMan->getWheelControl() == nullptr);
    BOOST_TEST(rig.viewMan->getKeyControl() == nullptr);
    BOOST_TEST(selectionList(*rig.viewMan) == (std::vector<const PX_ViewControl*>{rig.a}));
    rig.viewMan->handleMouseUp({110, 20});
    BOOST_TEST(!rig.viewMan->handleKeyEvent(65, 0));
}

// The Windows key table: 48 to 90 as they are, arrows, escape, F1 to F5, the keys of keyboard
// entry; everything else, 255 included, is 0.
BOOST_AUTO_TEST_CASE(windows_keys_map_to_framework_codes) {
    const std::pair<int32_t, int32_t> rows[] = {
        {255, 0},    {0, 0},      {-1, 0},     {256, 0},    {47, 0},     {48, '0'},   {57, '9'},  {65, 'A'},
        {90, 'Z'},   {91, 0},     {0x25, 28},  {0x27, 29},  {0x26, 30},  {0x28, 31},  {0x1B, 27}, {0x70, 'g'},
        {0x71, 'c'}, {0x72, 's'}, {0x73, 'i'}, {0x74, 'h'}, {0x75, 0},   {0x0D, 13},  {0x08, 8},  {0x09, 9},
        {0xBE, '.'}, {0x6E, '.'}, {0xBB, '+'}, {0x6B, '+'}, {0xBD, '-'}, {0x6D, '-'}, {0x20, 0},
    };
    for (const auto& [virtualKey, code] : rows)
        BOOST_TEST(getCharcodeFromWindowsKey(virtualKey) == code, "virtual key " << virtualKey);
}

BOOST_AUTO_TEST_SUITE_END()
