// A small editor for the control base's tests: a view manager that records what controls ask of
// it (menu items, preferences, dirty rectangles) and answers overlay order, key control and
// selection as a test sets them; a plain control with one port whose type, kind bits, roundness
// and z-level a test chooses; a stand-in "Label" type; a context that records the drawing calls.
#pragma once

#include "ObjectLibrary/PX_PreferencesView.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/gui/GuiTestKit.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ControlKit {

class RecordingViewMan : public GuiKit::TestViewMan {
public:
    using GuiKit::TestViewMan::TestViewMan;

    struct Item {
        int32_t parent;
        int32_t value;
        std::string text;
        uint32_t flags;
        void* target;
    };

    int32_t findOverlay(const PX_ViewControl* control) override {
        for (std::size_t i = 0; i < overlayOrder.size(); ++i)
            if (overlayOrder[i] == control) return static_cast<int32_t>(i);
        return -1;
    }
    bool isKeyControl() override { return keyControlOn; }
    PX_PreferencesView* getPreferenceStore() override { return store.get(); }
    int32_t addMenuItem(int32_t parent, int32_t value, const char* text, int32_t, uint32_t flags,
                        void* target) override {
        items.push_back({parent, value, text ? text : "", flags, target});
        return static_cast<int32_t>(items.size());
    }
    int32_t addSubMenu(int32_t parent, const char* text, int32_t) override {
        items.push_back({parent, -1, text ? text : "", PX_MenuFlag::kSubMenu, nullptr});
        return static_cast<int32_t>(items.size());
    }
    void setPreference(const char* section, const char* key, const char* value, int32_t id, int32_t,
                       bool) override {
        preferences[std::string(section) + "/" + key + "/" + std::to_string(id)] = value;
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override {
        auto found = preferences.find(std::string(section) + "/" + key + "/" + std::to_string(id));
        return found == preferences.end() ? nullptr : found->second.c_str();
    }
    void setPreferenceGUIInfo(const char* section, const char* key, int32_t,
                              const PX_PreferenceDefinition*) override {
        guiInfo.push_back(std::string(section) + "/" + key);
    }
    void registerListenerToPreference(const char* section, const char* key,
                                      PX_View_IPreferenceListener*) override {
        listening.push_back(std::string(section) + "/" + key);
    }
    void unregisterListenerToPreference(const char* section, const char* key,
                                        PX_View_IPreferenceListener*) override {
        unlistened.push_back(std::string(section) + "/" + key);
    }
    void invalidate(const PX_Rect* rect) override {
        if (rect) dirty.push_back(*rect);
        PX_ViewMan::invalidate(rect);
    }
    // The selection list starts with this control.
    void setSelectionHead(PX_ViewControl* control) { selection = control; }

    std::vector<const PX_ViewControl*> overlayOrder;
    bool keyControlOn = false;
    std::unique_ptr<PX_PreferencesView> store;
    std::vector<Item> items;
    std::map<std::string, std::string> preferences;
    std::vector<std::string> guiInfo, listening, unlistened;
    std::vector<PX_Rect> dirty;
};

inline constexpr int32_t kBoxKinds[] = {k_integer, k_float};
inline constexpr PX_PortDefinition kBoxPorts[] = {{0, "Value", 2, kBoxKinds}, {1, "Other", 2, kBoxKinds}};
inline constexpr char kBoxColours[][32] = {"Background", "Frame"};
inline constexpr char kBoxGraphics[][32] = {"Face"};
inline const PX_ControlPrototype kBoxType = {"Box", 20, 20, 0, nullptr, nullptr, 0};

// A plain control: two ports, two colour slots and one graphic slot, the kind bits of its maker;
// it counts its layouts and writes its name into the shared draw log.
class Box : public PX_ViewControl {
public:
    Box(PX_ViewMan* viewManager, PX_Rect rect, const char* boxName, uint32_t kind = 0)
        : PX_ViewControl(viewManager, &rect) {
        init(kind, 2, kBoxPorts, 0, nullptr, 2, kBoxColours, 1, kBoxGraphics, false);
        setName(boxName);
        setEditMode(false, false);
        visible = true;
    }
    const PX_ControlPrototype* getPrototype() const override { return typed ? &kBoxType : nullptr; }
    bool isRound() const override { return round; }
    bool canTakeKeyFocus() override { return focusable; }
    void layout() override { ++layouts; }
    void draw(PX_Context*) override {
        if (drawLog) drawLog->push_back(name);
    }

    bool typed = true;
    bool round = false;
    bool focusable = false;
    int32_t layouts = 0;
    std::vector<std::string>* drawLog = nullptr;
};

// The stand-in of the "Label" type: its text and its parent-label mark.
class StandInLabel : public PX_ViewControl, public PX_CaptionLabel {
public:
    StandInLabel(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
        creator = &create;
        PX_STD::Sprintf(name, "Label %d", serialNumber);
    }
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect) {
        return new StandInLabel(viewManager, rect);
    }
    const PX_ControlPrototype* getPrototype() const override;
    void setText(const char* newText) override { text = newText; }
    const char* getText() const override { return text.c_str(); }
    void setParentLabel(bool on) override { parentLabel = on; }

    std::string text;
    bool parentLabel = false;
};

inline const PX_ControlPrototype kLabelType = {"Label", 64, 12, 0, &StandInLabel::create, nullptr, 0};

inline const PX_ControlPrototype* StandInLabel::getPrototype() const {
    return &kLabelType;
}

// The drawing calls a control makes, one line each.
class RecordingContext : public PX_Context {
public:
    using PX_Context::setPaintColour;
    void setPaintColour(uint32_t packed) override { add("colour %08X", packed); }
    void drawRect(const PX_Rect& r, float width) override {
        add("drawRect %g %g %g %g width %g", r.x, r.y, r.w, r.h, width);
    }
    void fillRect(const PX_Rect& r) override { add("fillRect %g %g %g %g", r.x, r.y, r.w, r.h); }
    void drawCircle(const PX_Point& c, float radius, float width) override {
        add("drawCircle %g %g radius %g width %g", c.x, c.y, radius, width);
    }
    void drawArc(const PX_Point& c, float inner, float outer, float start, float end) override {
        add("drawArc %g %g %g %g %g %g", c.x, c.y, inner, outer, start, end);
    }
    void setFontSize(float size) override { add("fontSize %g", size); }
    void setFont(PX_Font* font) override { add(font ? "font" : "font reset"); }
    void drawText(const char* text, const PX_Rect& r, int32_t alignment, bool centred) override {
        add("text '%s' %g %g %g %g align %d %d", text, r.x, r.y, r.w, r.h, alignment, centred ? 1 : 0);
    }

    std::vector<std::string> calls;

private:
    template <typename... Args>
    void add(const char* format, Args... args) {
        char line[160];
        std::snprintf(line, sizeof line, format, args...);
        calls.emplace_back(line);
    }
};

// An editor over the fake bridge with the recording view manager; a parameter table of one
// module "Tape" with "Drive" (float), "Lock" (float, locked), "Steps" (integer) and "Level" (meter).
struct Desk {
    Desk() {
        tape = bridge.addModule("Tape", "Tape Machine");
        drive = bridge.addParameter(tape, ParameterInfo("Drive", "Drive", k_float, 0, 1, 0.5f, ""));
        locked = bridge.addParameter(
            tape, ParameterInfo("Locked", "Locked", k_float, 0, 1, 0, "").withFlags(PX_ParamFlag::Locked));
        steps = bridge.addParameter(tape, ParameterInfo("Steps", "Steps", k_integer, 0, 4, 0, ""));
        flat = bridge.addParameter(tape, ParameterInfo("Flat", "Flat", k_float, 2, 2, 2, ""));
        viewMan = std::make_unique<RecordingViewMan>(&bridge);
        viewMan->registerBuiltIns();
        bridge.initialize(viewMan.get());
    }
    ~Desk() { viewMan.reset(); }

    // A top-level box (the first one becomes the root).
    template <typename Control = Box>
    Control* top(PX_Rect rect, const char* boxName, uint32_t kind = 0) {
        auto* box = new Control(viewMan.get(), rect, boxName, kind);
        viewMan->registerControl(box, false);
        return box;
    }
    // A child box at absolute coordinates.
    template <typename Control = Box>
    Control* child(PX_ViewControl* parent, PX_Rect rect, const char* boxName, int32_t mask = -1) {
        auto* box = new Control(viewMan.get(), rect, boxName);
        parent->addControl(box, mask, false);
        return box;
    }
    const ParameterInfo* info(int32_t number) { return bridge.getParameterInfo(number, false); }
    void bind(PX_ViewControl* control, int32_t port, int32_t number) {
        control->connectParameterPort(control->getPort(port), info(number));
    }

    GuiKit::FakeBridge bridge;
    std::unique_ptr<RecordingViewMan> viewMan;
    int32_t tape = 0, drive = 0, locked = 0, steps = 0, flat = 0;
};

} // namespace ControlKit
