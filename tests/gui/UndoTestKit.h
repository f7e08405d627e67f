// A small editor for the undo history, command and tick tests: undo steps that change an integer,
// a bridge and a view manager that write what the tick and the commands ask of them into one
// journal, message boxes and controls that do the same, and a launcher that keeps the argument
// vectors instead of starting programs.
#pragma once

#include "PX_View/core/PX_RootView.h"
#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_UndoObject.h"
#include "tests/gui/ControlFixture.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UndoKit {

using Journal = std::vector<std::string>;

// A graphic that draws nothing: the buttons' highlights.
class Highlight : public PX_Graphic {
public:
    using PX_Graphic::PX_Graphic;
    const char* getTypeName() override { return "circ"; }
    void draw(PX_Context*, const PX_Rect&, float, float, float, PX_Colour*, PX_Colour*) override {}
};

// One step of an action: begin does the change (target becomes after); end answers whether it
// counts; undo and redo take the difference back and forth, as the move steps of controls do.
class Step : public PX_UndoObject {
public:
    Step(const char* stepName, int32_t& target, int32_t after, bool counts = true)
        : PX_UndoObject(stepName), target(target), after(after), counts(counts) {}
    void begin() override {
        difference = after - target;
        target = after;
    }
    bool end() override { return counts; }
    void undo() override {
        target -= difference;
        if (onUndo) onUndo();
    }
    void redo() override { target += difference; }

    int32_t& target;
    int32_t after;
    int32_t difference = 0;
    bool counts;
    std::function<void()> onUndo;
};

class Bridge : public GuiKit::FakeBridge {
public:
    explicit Bridge(Journal& journal) : journal(journal) {}
    void goNextPreset(const char* listName) override {
        journal.push_back(std::string("next preset ") + (listName ? listName : "-"));
    }
    void goPreviousPreset(const char* listName) override {
        journal.push_back(std::string("previous preset ") + (listName ? listName : "-"));
    }
    void updateAllControls() override {
        journal.push_back("refresh");
        if (onRefresh) onRefresh();
    }
    void updateModulesUsed(bool force) override { journal.push_back(force ? "pages forced" : "pages"); }
    void extern_setParameter(int32_t index, const float* value, bool published) override {
        journal.push_back("deliver " + std::to_string(index));
        FakeBridge::extern_setParameter(index, value, published);
    }
    const float* getParameterValueAddress(int32_t index) override {
        if (index == complexIndex) return reinterpret_cast<const float*>(&complexWord);
        return FakeBridge::getParameterValueAddress(index);
    }

    Journal& journal;
    std::function<void()> onRefresh;
    int32_t complexIndex = -1;
    alignas(float) int32_t complexWord = 0;
};

class ViewMan : public ControlKit::RecordingViewMan {
public:
    ViewMan(PX_View_Interface* bridge, Journal& journal) : RecordingViewMan(bridge), journal(journal) {}
    bool loadTheme(int32_t index) override {
        journal.push_back("theme " + std::to_string(index));
        return true;
    }
    void runLoaderStep() override { journal.push_back("loader"); }
    void paint(const PX_Rect* rect) override {
        if (!rect) journal.push_back("paint");
        RecordingViewMan::paint(rect);
    }
    void setScale(float factor) override {
        journal.push_back("scale");
        RecordingViewMan::setScale(factor);
    }
    void updateTimerChain() override {
        journal.push_back("timer chain");
        RecordingViewMan::updateTimerChain();
    }
    void clearMidiAssignments() override { journal.push_back("clear MIDI assigns"); }
    // The design root's selection: a null control clears it; the list is kept in the order of
    // selecting.
    void selectControl(PX_ViewControl* control, bool on) override {
        if (!control) {
            for (PX_ViewControl* c = selection; c;) {
                PX_ViewControl* following = c->nextSelected;
                c->setFlags(PX_ControlFlag::kSelected, false);
                c->nextSelected = nullptr;
                c = following;
            }
            selection = nullptr;
            return;
        }
        if (!on) return;
        control->setFlags(PX_ControlFlag::kSelected, true);
        PX_ViewControl** tail = &selection;
        while (*tail) tail = &(*tail)->nextSelected;
        *tail = control;
    }
    int32_t startProgram(const std::vector<std::string>& argv) override {
        launches.push_back(argv);
        return launchError;
    }

    void setComplexUpdateParameter(int32_t index) { complexUpdateParameter = index; }
    void setNoDrawing(bool on) { absolutelyNoDrawing = on; }
    void setDesignRoot(PX_ViewControl* control) { designRoot = control; }
    void openKeyboardMoveGroup() { keyboardMoveGroupOpen = true; }
    void setWheelCountdown(int32_t ticks) { wheelCountdown = ticks; }
    void setStartupCountdown(int32_t ticks) { startupCountdown = ticks; }
    int32_t getWheelCountdown() const { return wheelCountdown; }
    PX_ViewControl* getWheelControl() const { return wheelControl; }
    void setLastModifiers(int32_t modifiers) { lastModifiers = modifiers; }

    Journal& journal;
    std::vector<std::vector<std::string>> launches;
    int32_t launchError = 0;
};

// A box that writes its timer ticks and the end of its wheel edits into the journal; what it does
// on a tick can be given.
class Clock : public ControlKit::Box {
public:
    Clock(PX_ViewMan* viewManager, PX_Rect rect, const char* boxName, uint32_t kind, Journal& journal)
        : Box(viewManager, rect, boxName, kind | PX_ControlType::kWantsTimer), journal(journal) {}
    void timer() override {
        journal.push_back(std::string("timer ") + name);
        if (onTimer) onTimer();
    }
    void endWheelEdit() override {
        journal.push_back(std::string("wheel end ") + name);
        Box::endWheelEdit();
    }
    // The clone of the selection's array: a box of the same size in the same parent.
    PX_ViewControl* clone(PX_ViewControl*) override {
        auto* copy = new Clock(viewMan, bounds, "copy", 0, journal);
        if (auto* parentControl = dynamic_cast<PX_ViewControl*>(parent))
            parentControl->addControl(copy, -1, false);
        else
            viewMan->registerControl(copy, false);
        copy->setDesignMaster(this);
        ++clones;
        return copy;
    }

    Journal& journal;
    std::function<void()> onTimer;
    int32_t clones = 0;
};

class MessageBox : public PX_View_IModalMessageBox {
public:
    MessageBox(Journal& journal, const char* boxName, bool initFails = false)
        : journal(journal), boxName(boxName), initFails(initFails) {}
    ~MessageBox() override { journal.push_back("deleted " + boxName); }
    std::string getTitle() override { return boxName; }
    std::string getText() override { return boxName; }
    std::string getConfirmText() override { return "OK"; }
    void show(PX_ViewMan*) override { journal.push_back("show " + boxName); }
    void hide() override { journal.push_back("hide " + boxName); }
    bool init(PX_ViewMan*) override {
        journal.push_back("init " + boxName);
        if (onInit) onInit();
        return !initFails;
    }
    void onConfirmButtonClicked() override {
        journal.push_back("confirm " + boxName);
        closed = true;
    }
    void onAbortButtonClicked() override {
        journal.push_back("abort " + boxName);
        closed = true;
    }
    void onDisagreeButtonClicked() override { journal.push_back("disagree " + boxName); }
    void close() override {
        journal.push_back("close " + boxName);
        closed = true;
    }
    const char* getDescription() override { return ""; }
    bool isClosed() override { return closed; }

    Journal& journal;
    std::string boxName;
    bool initFails;
    bool closed = false;
    std::function<void()> onInit;
};

// The editor: a module "Tape" with two parameters, the view manager over the bridge, a root box.
struct Desk {
    Desk() {
        tape = bridge.addModule("Tape", "Tape Machine");
        drive = bridge.addParameter(tape, ParameterInfo("Drive", "Drive", k_float, 0, 1, 0.5f, ""));
        complex =
            bridge.addParameter(tape, ParameterInfo("updCplx", "update complex", k_complex, 0, 4, 0, ""));
        bridge.complexIndex = complex;
        tone = bridge.addParameter(tape, ParameterInfo("Tone", "Tone", k_float, 0, 1, 0.5f, ""));
        viewMan = std::make_unique<ViewMan>(&bridge, journal);
        viewMan->registerBuiltIns();
        root = new ControlKit::Box(viewMan.get(), {0, 0, 400, 300}, "root");
        viewMan->registerControl(root, false);
    }
    ~Desk() { viewMan.reset(); }

    template <typename Control = ControlKit::Box>
    Control* child(PX_Rect rect, const char* boxName) {
        auto* box = new Control(viewMan.get(), rect, boxName);
        root->addControl(box, -1, false);
        return box;
    }
    Clock* clock(PX_Rect rect, const char* boxName) {
        auto* box = new Clock(viewMan.get(), rect, boxName, 0, journal);
        root->addControl(box, -1, false);
        return box;
    }
    PX_Graphic* graphic(const char* graphicName) {
        auto* made = new Highlight(viewMan.get(), 0);
        made->setName(graphicName);
        viewMan->addGraphic(made);
        return made;
    }
    // One closed action of one step.
    void act(const char* stepName, int32_t& target, int32_t after, bool counts = true) {
        viewMan->addUndo(new Step(stepName, target, after, counts));
        viewMan->closeUndoGroup();
    }
    // The journal from the given entry on; the journal is emptied.
    Journal take() {
        Journal taken;
        taken.swap(journal);
        return taken;
    }

    Journal journal; // outlives everything that writes into it
    Bridge bridge{journal};
    std::unique_ptr<ViewMan> viewMan;
    ControlKit::Box* root = nullptr;
    int32_t tape = 0, drive = 0, complex = 0, tone = 0;
};

} // namespace UndoKit
