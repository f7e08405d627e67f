// Small control and graphic types for the skin reader's tests and its fuzz target: a "Widget"
// with two ports, a listener slot, colour and graphic slots and one property descriptor of every
// kind (a text of 8 bytes), a container "Box", a vector graphic registered as "circ", and the
// registrations of these and of the pane. Header only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstdint>
#include <cstring>

namespace SkinTest {

inline constexpr int32_t kValueKinds[] = {k_float, k_integer};
inline constexpr PX_PortDefinition kPorts[] = {{0, "Value", 2, kValueKinds}, {1, "Mod", 2, kValueKinds}};
inline constexpr PX_PortDefinition kListeners[] = {{0, "Watch", 2, kValueKinds}};
inline constexpr char kColourSlots[][32] = {"Back", "Front"};
inline constexpr char kGraphicSlots[][32] = {"Face"};
inline constexpr char kShapeNames[][32] = {"round", "square", "star", ""};

PX_ViewControl* createWidget(PX_ViewMan* viewManager, const PX_Rect* rect);
PX_ViewControl* createBox(PX_ViewMan* viewManager, const PX_Rect* rect);
inline const PX_ControlPrototype kWidgetType = {"Widget", 40, 20, 0, &createWidget, nullptr, 0};
inline const PX_ControlPrototype kBoxType = {"Box", 100, 100, 0, &createBox, nullptr, 0};

// Moves the control and everything below it, so that a child added with the parent's offset
// lands where the skin places it.
inline void moveTree(PX_ViewControl* control, PX_Point delta) {
    control->bounds.x += delta.x;
    control->bounds.y += delta.y;
    for (PX_Tree* child = control->firstChild; child; child = child->next)
        if (auto* c = dynamic_cast<PX_ViewControl*>(child)) moveTree(c, delta);
}

inline PX_PropertyDescriptor describe(int32_t type, const char* name, void* member, float minimum,
                                      float maximum, float defaultValue, float step, int32_t capacity = 0,
                                      const char (*valueNames)[32] = nullptr) {
    PX_PropertyDescriptor d;
    d.type = type;
    std::strncpy(d.name, name, sizeof d.name - 1);
    d.valueNames = valueNames;
    d.member = member;
    d.capacity = capacity;
    d.minValue = minimum;
    d.maxValue = maximum;
    d.defaultValue = defaultValue;
    d.step = step;
    return d;
}

class Widget : public PX_ViewControl {
public:
    Widget(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
        creator = &createWidget;
        init(0, 2, kPorts, 1, kListeners, 2, kColourSlots, 1, kGraphicSlots, false);
    }
    const PX_ControlPrototype* getPrototype() const override { return &kWidgetType; }
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override {
        using D = PX_PropertyDescriptor;
        int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
        n = D::append(list, n, room, describe(D::kFloat, "gain", &gain, 0, 10, 1, 0.1f));
        n = D::append(list, n, room, describe(D::kFloat, "fine", &fine, 0, 1, 0, 0.001f));
        n = D::append(list, n, room, describe(D::kInteger, "shape", &shape, 0, 2, 1, 1, 0, kShapeNames));
        n = D::append(list, n, room, describe(D::kInteger, "count", &count, 0, 100, 0, 1));
        n = D::append(list, n, room, describe(D::kText, "caption", caption, 0, 0, 0, 0, sizeof caption));
        n = D::append(list, n, room, describe(D::kYesNo, "shown", &shown, 0, 1, 1, 1));
        n = D::append(list, n, room, describe(D::kYesNo, "inverted", &inverted, 0, 1, 0, 1));
        return n;
    }
    void moveTreeBy(PX_Point delta) override { moveTree(this, delta); }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == PX_ViewMsg::kDotLine) ++dotLines;
        PX_ViewControl::receive(sender, message, argument, pointer);
    }

    float gain = 1.0f;
    float fine = 0.0f;
    int32_t shape = 1;
    int32_t count = 0;
    char caption[8] = {};
    bool shown = true;
    bool inverted = false;
    int32_t dotLines = 0;
};

inline PX_ViewControl* createWidget(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new Widget(viewManager, rect);
}

// A container: it clips its children, so that PROPERTY look-ups start in it.
class Box : public PX_ViewControl {
public:
    Box(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
        creator = &createBox;
        clipsChildrenFlag = true;
    }
    const PX_ControlPrototype* getPrototype() const override { return &kBoxType; }
    bool clipsChildren() const override { return true; }
    void moveTreeBy(PX_Point delta) override { moveTree(this, delta); }
};

inline PX_ViewControl* createBox(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new Box(viewManager, rect);
}

// A vector graphic that draws nothing.
class Shape : public PX_Graphic {
public:
    Shape(PX_ViewMan* viewManager, int32_t theme) : PX_Graphic(viewManager, theme) { kind = 2; }
    const char* getTypeName() override { return "circ"; }
    void draw(PX_Context*, const PX_Rect&, float, float, float, PX_Colour*, PX_Colour*) override {}
    static PX_Graphic* create(PX_ViewMan* viewManager, int32_t theme) {
        return new Shape(viewManager, theme);
    }
};

// The pane, the widget and the shape (a type registered before is kept).
inline void registerTypes(PX_ViewMan& viewMan) {
    PX_View_ControlsRegistrar* registrar = viewMan.getRegistrar();
    if (!registrar) return;
    const PX_ControlPrototype* pane = PX_View_ControlsRegistrar::findBuiltInType("Pane");
    if (pane && !registrar->hasControlType(pane)) registrar->registerControlType(pane, pane->size);
    if (!registrar->hasControlType(&kWidgetType))
        registrar->registerControlType(&kWidgetType, sizeof(Widget));
    if (!registrar->hasControlType(&kBoxType)) registrar->registerControlType(&kBoxType, sizeof(Box));
    if (!registrar->findGraphicType("circ")) registrar->registerGraphicType("circ", &Shape::create);
}

} // namespace SkinTest
