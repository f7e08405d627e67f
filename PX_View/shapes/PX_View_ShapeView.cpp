/*
 * Implements the shape editor control. It draws the selected shape at value 0, at value 1 and at
 * the current value in three squares, above a strip of parameter cells that the mouse adjusts by
 * dragging vertically. Its context menu creates shapes from kShapeClasses and toggles native
 * drawing. The menu also collects existing shapes and colours by broadcasting callback requests,
 * whose answers arrive in receive and are added as menu items; performMenuCommand then acts on the
 * chosen item. layout derives the squares and strip from bounds, and mouseDown and draw rerun it
 * whenever bounds differ from the last laid-out copy. Drawing goes to an off-screen context that
 * is copied onto the screen, unless native drawing is preferred or no off-screen context exists.
 */
#include "PX_View/shapes/PX_View_ShapeView.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PX_View/shapes/PX_Shape.h"
#include "PX_View/shapes/PX_ShapeRadial.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The three listener ports use the indices of the Listener enum, which listenerChanged switches
// on; all three share the same two kinds.
constexpr int32_t kListenerKinds[] = {1, 2};
constexpr PX_PortDefinition kShapeViewListeners[] = {{0, "Value", 2, kListenerKinds},
                                                     {1, "Preview Width", 2, kListenerKinds},
                                                     {2, "Preview Height", 2, kListenerKinds}};
constexpr char kShapeViewColours[][32] = {"Background"};
constexpr char kShapeViewGraphics[][32] = {"Background"};
enum Listener : int32_t { kValue = 0, kPreviewWidth = 1, kPreviewHeight = 2 };
// Messages of the menu's collection: a colour answers with 50, a graphic with 51.
constexpr int32_t kColourAnswer = 50;
constexpr int32_t kGraphicAnswer = 51;
// Only graphics whose kind equals this value are offered in the "select shape" submenu.
constexpr int32_t kShapeKind = 2;
// A shape gets at most twelve colour submenus, even if it has more colour slots.
constexpr int32_t kNumColourMenus = 12;
// The menu keeps the texts of submenus: they live as long as the program.
constexpr const char* kColourMenuTexts[kNumColourMenus] = {"colour 1", "colour 2",  "colour 3",  "colour 4",
                                                           "colour 5", "colour 6",  "colour 7",  "colour 8",
                                                           "colour 9", "colour 10", "colour 11", "colour 12"};

// The shapes the "create new" submenu makes, in its order.
struct ShapeClass {
    const char* menuText;
    int32_t command;
    PX_Shape* (*make)(PX_ViewMan* viewManager, int32_t theme);
};

template <typename Shape>
PX_Shape* makeShape(PX_ViewMan* viewManager, int32_t theme) {
    // Returns a new shape that the caller must hand on or delete.
    return new Shape(viewManager, theme);
}

// performMenuCommand first checks a command's low 16 bits against kCreateCommand and then matches
// the full value here, so each entry needs a distinct command.
constexpr ShapeClass kShapeClasses[] = {{"Circ Shape", 0x10005, &makeShape<PX_ShapeCirc>},
                                        {"Ticks", 0x70005, &makeShape<PX_ShapeTickRing>},
                                        {"Rot Triangle", 0x20005, &makeShape<PX_ShapeRotateTri>},
                                        {"Star Shape", 0x60005, &makeShape<PX_ShapeStar>},
                                        {"Rounded Rect", 0x30005, &makeShape<PX_RoundRect>},
                                        {"Lolli Rect", 0x40005, &makeShape<PX_LolliRect>},
                                        {"Captioned Rect", 0x50005, &makeShape<PX_CaptionRect>}};

bool sameRect(const PX_Rect& a, const PX_Rect& b) {
    // An exact comparison, used to detect any change of bounds since the last layout.
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool contains(const PX_Rect& rect, PX_Point point) {
    // Both edges count as inside, so a point on the strip's right edge still hits it.
    return point.x >= rect.x && point.x <= rect.x + rect.w && point.y >= rect.y && point.y <= rect.y + rect.h;
}

// The submenu index a collection message carries as its pointer.
int32_t submenuOf(void* pointer) {
    // The submenu id travels as an integer cast into the message's pointer and is cast back here.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer));
}

} // namespace

PX_View_ShapeView::PX_View_ShapeView(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "ShapeView %d", serialNumber);
    // Registers the three listener ports together with the single background colour name and the
    // single background graphic name.
    init(0, 0, nullptr, 3, kShapeViewListeners, 1, kShapeViewColours, 1, kShapeViewGraphics, false);
    visible = true;
}

PX_View_ShapeView::~PX_View_ShapeView() {
    delete offScreenContext;
}

PX_ViewControl* PX_View_ShapeView::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    // The default size comes from the registered "ShapeEditView" prototype, or is 300 by 100 if
    // that type isn't found. A null rect uses this default.
    const PX_ControlPrototype* type = PX_View_ControlsRegistrar::findBuiltInType("ShapeEditView");
    const PX_Rect standard{0.0f, 0.0f, type ? type->defaultWidth : 300.0f,
                           type ? type->defaultHeight : 100.0f};
    return new PX_View_ShapeView(viewManager, rect ? rect : &standard);
}

const PX_ControlPrototype* PX_View_ShapeView::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("ShapeEditView");
}

//--- geometry --------------------------------------------------------------------------------------

float PX_View_ShapeView::previewSide() const {
    // The preview square fits both the view's width and the height left above the strip, and is
    // never negative.
    return std::max(0.0f, std::min(bounds.w, bounds.h - kStripHeight));
}

void PX_View_ShapeView::layout() {
    const float s = previewSide();
    // o spaces the three squares so the first starts at the left edge, the second is centred and
    // the third ends at the right edge. For example, width 300 and side 80 give o = 110, with
    // squares at 0, 110 and 220.
    const float o = std::floor((bounds.w - s) / 2.0f);
    valueZeroPreview = {bounds.x, bounds.y, s, s};
    currentPreview = {bounds.x + o, bounds.y, s, s};
    valueOnePreview = {bounds.x + 2.0f * o, bounds.y, s, s};
    parameterStrip = {bounds.x, bounds.y + bounds.h - kStripHeight, bounds.w, kStripHeight};
    // Recording bounds lets mouseDown and draw skip the layout until bounds change.
    laidOut = bounds;
    const PX_Rect size{0.0f, 0.0f, std::trunc(bounds.w), std::trunc(bounds.h)};
    // The off-screen buffer covers the whole view, is created once a view manager exists, and is
    // resized on every later layout.
    if (!offScreenContext && viewMan)
        offScreenContext = viewMan->createContext(&size);
    else if (offScreenContext)
        offScreenContext->setSize(static_cast<int32_t>(size.w), static_cast<int32_t>(size.h));
}

int32_t PX_View_ShapeView::parameterAt(PX_Point point) const {
    if (!selectedShape || numParameters <= 0 || parameterStrip.w <= 0.0f || !contains(parameterStrip, point))
        return -1;
    // The strip is split into equal cells, and clamping maps the inclusive right edge onto the
    // last cell. For example, a strip 200 wide with four parameters maps x 150 to cell 3.
    const auto index = static_cast<int32_t>((point.x - parameterStrip.x) * static_cast<float>(numParameters) /
                                            parameterStrip.w);
    return std::clamp(index, 0, numParameters - 1);
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_ShapeView::listenerChanged(int32_t index, const float* newValue) {
    if (!newValue) return;
    const float v = *newValue;
    const float side = previewSide();
    // Maps a factor of 0..1 to 20%..100% of the side, rounded. For example, side 100 and factor
    // 0.5 give floor(40 + 20 + 0.5) = 60.
    const auto sized = [&](float factor) { return std::floor(0.8f * side * factor + 0.2f * side + 0.5f); };
    switch (index) {
    case kValue:
        value = v;
        break;
    case kPreviewWidth:
        previewWidth = v;
        if (selectedShape) selectedShape->setWidth(sized(v));
        break;
    case kPreviewHeight:
        previewHeight = v;
        if (selectedShape) selectedShape->setHeight(sized(v));
        break;
    default:
        // An unknown index returns without a redraw.
        return;
    }
    invalidate();
}

//--- messages ------------------------------------------------------------------------------------

void PX_View_ShapeView::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    case PX_ViewMsg::kGraphicChanged:
        if (sender && sender == selectedShape) invalidate();
        break;
    case kColourAnswer:
        // Each colour that answers is added to every slot submenu, from the first onwards. Its
        // command carries the slot in the high 16 bits, which performMenuCommand decodes.
        if (selectedShape && sender && viewMan) {
            const int32_t first = submenuOf(pointer);
            const int32_t slots = std::min(selectedShape->getNumColours(), kNumColourMenus);
            for (int32_t i = 0; i < slots; ++i)
                viewMan->addMenuItem(first + i, kColourCommand + i * 0x10000, sender->getName(), 0, 0,
                                     sender);
        }
        break;
    case kGraphicAnswer:
        // The graphic itself becomes the item's target, which kSelectCommand later casts back to a
        // shape.
        if (auto* graphic = dynamic_cast<PX_Graphic*>(sender);
            graphic && viewMan && graphic->getKind() == kShapeKind)
            viewMan->addMenuItem(submenuOf(pointer), kSelectCommand, graphic->getName(), 0, 0, sender);
        break;
    case PX_ViewMsg::kColourAssign:
        if (selectedShape && argument >= 0 && argument < selectedShape->getNumColours())
            selectedShape->setColour(static_cast<int32_t>(argument), static_cast<PX_Colour*>(pointer));
        break;
    case PX_ViewMsg::kViewInitialized: {
        // A theme or skin loaded since may have replaced the editor's graphics.
        bool held = false;
        // Walks the view manager's graphic list; a selected shape that is no longer listed is
        // dropped so its pointer isn't used again.
        for (PX_Tree* node = viewMan ? viewMan->getFirstGraphic() : nullptr; node && !held; node = node->next)
            held = node == selectedShape;
        if (selectedShape && !held) select(nullptr);
        break;
    }
    default:
        break;
    }
    // Every message, handled here or not, also reaches the base class.
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- mouse and menu ----------------------------------------------------------------------------------

bool PX_View_ShapeView::mouseDown(PX_Point point, int32_t) {
    // Laying out first makes the strip hit test use the current bounds.
    if (!sameRect(laidOut, bounds)) layout();
    lastPoint = point;
    dragParameter = parameterAt(point);
    if (dragParameter >= 0) {
        selectedShape->adjustParameter(dragParameter, 0.0f);
        return true;
    }
    // A press outside every parameter cell opens the menu and reports the press as not taken.
    openMenu(point);
    return false;
}

void PX_View_ShapeView::mouseDrag(PX_Point point) {
    if (dragParameter >= 0) {
        // Screen y grows downwards, so dragging up gives a positive delta. The delta is measured
        // from the previous drag point, so each call adjusts by the step since the last one.
        const float delta = lastPoint.y - point.y;
        if (delta != 0.0f && selectedShape) {
            selectedShape->adjustParameter(dragParameter, delta);
            invalidate();
        }
    }
    lastPoint = point;
}

void PX_View_ShapeView::openMenu(PX_Point point) {
    if (!viewMan) return;
    viewMan->beginMenu(this, point, 0);
    const int32_t create = viewMan->addSubMenu(0, "create new", 0);
    for (const ShapeClass& shapeClass : kShapeClasses)
        viewMan->addMenuItem(create, shapeClass.command, shapeClass.menuText, 0, 0, nullptr);
    const int32_t shapes = viewMan->addSubMenu(0, "select shape", 0);
    // Asks every graphic to call back with kGraphicAnswer, passing the "select shape" submenu id
    // in the pointer.
    broadcast(PX_Object::kTypeGraphic, PX_Object::kMessageCallBack, kGraphicAnswer,
              reinterpret_cast<void*>(static_cast<intptr_t>(shapes)));
    const int32_t slots = selectedShape ? std::min(selectedShape->getNumColours(), kNumColourMenus) : 0;
    if (slots > 0) {
        const int32_t shapeMenu = viewMan->addSubMenu(0, selectedShape->getName(), 0);
        int32_t first = -1;
        bool consecutive = true;
        for (int32_t i = 0; i < slots; ++i) {
            const int32_t slotMenu = viewMan->addSubMenu(shapeMenu, kColourMenuTexts[i], 0);
            if (first < 0) first = slotMenu;
            // The colour answers find each slot's submenu by adding the slot index to the first
            // id, so that only works if the ids come out consecutive.
            consecutive = consecutive && slotMenu == first + i;
            viewMan->addMenuItem(slotMenu, kColourCommand + i * 0x10000, "no colour", 0, 0, nullptr);
        }
        // The colours fill the slot submenus by their indexes from the first.
        if (consecutive)
            broadcast(PX_Object::kTypeColour, PX_Object::kMessageCallBack, kColourAnswer,
                      reinterpret_cast<void*>(static_cast<intptr_t>(first)));
        else
            PX_STD::print("PX_View_ShapeView: the colour submenus are not in a row, no colours offered");
    }
    // The item's check mark reflects the current preferNativeDrawing setting.
    viewMan->addMenuItem(0, kNativeDrawing, "prefer native drawing", 0,
                         PX_MenuFlag::kCheckable | (preferNativeDrawing ? PX_MenuFlag::kChecked : 0u),
                         nullptr);
    viewMan->showMenu(0);
}

bool PX_View_ShapeView::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    auto* entry = static_cast<PX_MenuItem*>(item);
    // Without an item there is no command to read, so the base class handles it.
    if (!entry) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t command = entry->value;
    if (command == kNativeDrawing) {
        preferNativeDrawing = preferNativeDrawing ? 0 : 1;
        invalidate();
        return true;
    }
    if ((command & 0xFFFF) == kCreateCommand) {
        for (const ShapeClass& shapeClass : kShapeClasses) {
            if (shapeClass.command != command || !viewMan) continue;
            // The new shape joins the view manager's graphics and becomes the selection.
            PX_Shape* shape = shapeClass.make(viewMan, viewMan->getThemeIndex());
            shape->setPath(1);
            shape->setStateFlags(true, false, false);
            viewMan->addGraphic(shape);
            select(shape);
            return true;
        }
        // A create command that matches no entry falls through to the base class.
        return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    }
    if (command == kSelectCommand) {
        // A target that isn't a shape casts to null, which clears the selection.
        select(dynamic_cast<PX_Shape*>(static_cast<PX_Object*>(entry->target)));
        updateColourViews();
        return true;
    }
    if ((command & 0xFFFF) == kColourCommand) {
        // The slot comes from the high 16 bits. A "no colour" item has a null target, so choosing
        // it sets the slot to null.
        const int32_t slot = (command >> 16) & 0xFFFF;
        // Slots beyond the selected shape's colours are ignored.
        if (selectedShape && slot < selectedShape->getNumColours())
            selectedShape->setColour(slot, dynamic_cast<PX_Colour*>(static_cast<PX_Object*>(entry->target)));
        updateColourViews();
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_ShapeView::select(PX_Shape* shape) {
    selectedShape = shape;
    // The parameter count is cached for the strip. Resetting the drag index stops a drag from
    // carrying over to a newly selected shape.
    numParameters = shape ? shape->getNumParameters() : 0;
    dragParameter = -1;
    setAttachedLabelText(shape ? shape->getName() : "shape lab");
    invalidate();
}

void PX_View_ShapeView::updateColourViews() {
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    // Each colour view is looked up under the root by its numbered name. It receives the selected
    // shape's colour for its index, or null when there is no shape or the shape has fewer colours.
    for (int32_t i = 0; i < kNumColourViews; ++i) {
        char viewName[32];
        std::snprintf(viewName, sizeof viewName, "*i*Col_Co%d", i + 1);
        auto* colourView = root ? dynamic_cast<PX_ViewControl*>(root->findByName32(viewName)) : nullptr;
        if (!colourView) {
            PX_STD::print("no colour view %s", viewName);
            continue;
        }
        PX_Colour* colour = nullptr;
        if (selectedShape && i < selectedShape->getNumColours()) {
            colour = selectedShape->getColour(i);
            PX_STD::print("setting colour for shape c #%d", i);
        }
        colourView->receive(this, PX_ViewMsg::kColourSelect, i, colour);
    }
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_ShapeView::draw(PX_Context* context) {
    if (!context) return;
    if (!sameRect(laidOut, bounds)) layout();
    // Drawing falls back to the screen context when native drawing is preferred or when layout
    // made no off-screen buffer.
    const bool offScreen = !preferNativeDrawing && offScreenContext;
    PX_Context* target = offScreen ? offScreenContext : context;
    // Off-screen the view draws at the buffer's own coordinates (the view's corner at 0, 0): the
    // AGG context places its text and shapes by its bounds position, not by an origin.
    const PX_Point corner = offScreen ? PX_Point{bounds.x, bounds.y} : PX_Point{0.0f, 0.0f};
    const auto place = [corner](const PX_Rect& r) {
        return PX_Rect{r.x - corner.x, r.y - corner.y, r.w, r.h};
    };
    if (offScreen) {
        // Resetting the origin and clearing the buffer stops the previous frame from showing
        // through.
        offScreenContext->setOrigin(0.0f, 0.0f);
        offScreenContext->clear();
    }
    const PX_Rect area = place(bounds);
    // The background graphic is drawn first, and the background colour then fills the area inset
    // by one pixel on each side.
    if (graphics[0]) graphics[0]->drawScaled(target, area, 1.0f);
    if (colours[0]) {
        target->setPaintColour(colours[0]);
        target->fillRect({area.x + 1.0f, area.y + 1.0f, area.w - 2.0f, area.h - 2.0f});
    }
    if (selectedShape) {
        target->setFontSize(8.0f);
        const float s = previewSide();
        // The current preview shrinks on each side by the same amounts that sized() uses. For
        // example, side 100 and previewWidth 0.5 give dx = floor(20.5) = 20, leaving a width of
        // 60.
        const float dx = std::floor(0.4f * s * (1.0f - previewWidth) + 0.5f);
        const float dy = std::floor(0.4f * s * (1.0f - previewHeight) + 0.5f);
        const PX_Rect current = place({currentPreview.x + dx, currentPreview.y + dy,
                                       currentPreview.w - 2.0f * dx, currentPreview.h - 2.0f * dy});
        const struct {
            PX_Rect rect;
            float value;
        } previews[] = {{place(valueZeroPreview), 0.0f}, {place(valueOnePreview), 1.0f}, {current, value}};
        for (const auto& preview : previews) {
            target->setPaintColour(kFrameColour);
            target->drawRect(preview.rect, 1.0f);
            selectedShape->drawScaled(target, preview.rect, preview.value);
        }
        // Each parameter gets an equal share of the strip's width, showing its name centred in a
        // framed cell.
        const float cell = numParameters > 0 ? parameterStrip.w / static_cast<float>(numParameters) : 0.0f;
        for (int32_t i = 0; i < numParameters; ++i) {
            const PX_Rect cellArea = place(
                {parameterStrip.x + static_cast<float>(i) * cell, parameterStrip.y, cell, kStripHeight});
            target->setPaintColour(kFrameColour);
            target->drawRect(cellArea, 1.0f);
            target->setPaintColour(kTextColour);
            target->drawText(selectedShape->getParameterName(i), cellArea, 1, true);
        }
    } else {
        target->setFontSize(24.0f);
        target->setPaintColour(kFrameColour);
        target->drawText("no shape selected", area, 1, true);
    }
    if (offScreen) {
        // The rectangle in the target's device pixels; mode 0 is the target's blend mode.
        const float scale = context->getScale();
        // Calling PX_Context::drawContext by its qualified name copies the whole buffer to the
        // view's position, scaled to the screen's device pixels.
        offScreenContext->PX_Context::drawContext(context,
                                                  {bounds.x * scale, bounds.y * scale,
                                                   static_cast<float>(offScreenContext->getWidth()) * scale,
                                                   static_cast<float>(offScreenContext->getHeight()) * scale},
                                                  0);
    }
}
