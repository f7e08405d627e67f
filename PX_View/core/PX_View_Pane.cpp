/*
 * Implements a pane control that groups child controls into up to kNumLayers named layers and
 * shows only the children whose layer bit matches the current layer. The layer is chosen through
 * parameter port 0: setLayer pushes the value to any bound parameter, setParameterValue maps it to
 * a valid index, and switchLayer applies collapse, child visibility and a kLayerSwitched
 * broadcast. Drawing paints a fill, graphic, border and highlight. It can either paint children
 * directly or, with useOffscreen, into a cached buffer that drawOffscreen composites into the
 * target, with surface children opening nested buffers or live drawing. The pane also handles
 * mouse moves, rack reordering, the view and design menus, embed, hint and show messages, and
 * reading and writing its settings as PROPERTY skin lines.
 */
#include "PX_View/core/PX_View_Pane.h"

#include "ObjectLibrary/PX_PreferenceDefinition.h"
#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ContextShading.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PX_View/shapes/PX_Shape.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Port 0 ("LayerMem") carries the layer index that setParameterValue reads; kPaneColours gives
// four colour slot names in the order getColour indexes them.
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kPanePorts[] = {{0, "LayerMem", 1, kIntegerKinds}};
constexpr char kPaneColours[][32] = {"Background", "Border", "BackHighlight", "Tint"};
// Slot 0 is layer 0's background; slots 1 to 31 (the other layers') are reached by index only.
constexpr char kPaneGraphics[PX_View_Pane::kNumLayers][32] = {"PaneBackground"};
// Indices into kPaneColours for getColour; the fourth slot, Tint, has no entry here.
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kBackHighlight = 2 };

// The size menu indexes PX_ViewMan::getGuiSizeFactor by the pane's row count, so the two counts
// must agree.
static_assert(PX_View_Pane::kNumGuiSizes == PX_ViewMan::kNumGuiSizes);
constexpr int32_t kGScaleOffset = 4; // "GScale" holds the size command minus this

// Packs a menu item value: command in the high 16 bits, kind in the low 16. performMenuCommand
// splits it again with >> 16 and & 0xFFFF. For example, command 3 and kind 2 give 196610. kind
// must stay below 65536 or it spills into the command.
constexpr int32_t menuValue(int32_t command, int32_t kind) {
    return command * 65536 + kind;
}

// Copies at most size - 1 bytes, never ending inside a UTF-8 sequence.
void copyName(char* target, int32_t size, const char* text) {
    // A null text gives an empty name rather than a null dereference.
    PX_STD::StrncpyWhole(target, text ? text : "", size);
}

// Every control below the node (depth first, the node's later siblings included).
template <typename Visit>
void forEachBelow(PX_Tree* node, Visit&& visit) {
    for (; node; node = node->next) {
        // Each control is visited before its children; nodes that are not controls are skipped,
        // but their children are still walked. Recursion depth follows the tree's depth.
        if (PX_ViewControl* control = asControl(node)) visit(control);
        forEachBelow(node->firstChild, visit);
    }
}

} // namespace

// Fills one property descriptor for getPropertyDescriptors. The name is cut to fit d.name, and
// member points into this pane, so the descriptor is only meaningful while the pane lives.
PX_PropertyDescriptor PX_View_Pane::describe(int32_t type, const char* propertyName,
                                             const char (*valueNames)[32], void* member, float maxValue,
                                             float defaultValue, float step) {
    PX_PropertyDescriptor d;
    d.type = type;
    copyName(d.name, sizeof d.name, propertyName);
    d.valueNames = valueNames;
    d.member = member;
    d.maxValue = maxValue;
    d.defaultValue = defaultValue;
    d.step = step;
    return d;
}

// Starts with one layer (index 0) that is visible and clips its children. All kNumLayers layer
// names are pre-filled as "Layer 1", "Layer 2" and so on, so a layer added later already has a
// name. creator is set to create, so a pane made through the collapsible or rounded factories
// still records the plain factory.
PX_View_Pane::PX_View_Pane(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Pane %d", serialNumber);
    for (int32_t i = 0; i < kNumLayers; ++i) PX_STD::Sprintf(layerNames[i], "Layer %d", i + 1);
    init(0, 1, kPanePorts, 0, nullptr, 4, kPaneColours, kNumLayers, kPaneGraphics, false);
    numLayers = 1;
    currentLayer = 0;
    visible = true;
    clipsChildrenFlag = true;
}

PX_View_Pane::~PX_View_Pane() {
    // The pane owns its offscreen buffer; addOffScreenContext is the only place in the shown code
    // that replaces it.
    delete offScreenContext;
}

PX_ViewControl* PX_View_Pane::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Pane(viewManager, rect);
}

PX_ViewControl* PX_View_Pane::createCollapsible(PX_ViewMan* viewManager, const PX_Rect* rect) {
    // Same as create, plus the collapsible flag and the timer request that makeCollapsible sets.
    auto* pane = new PX_View_Pane(viewManager, rect);
    pane->makeCollapsible();
    return pane;
}

PX_ViewControl* PX_View_Pane::createRounded(PX_ViewMan* viewManager, const PX_Rect* rect) {
    auto* pane = new PX_View_Pane(viewManager, rect);
    // Without a view manager there is no graphic registry, so a plain pane is returned.
    if (!viewManager) return pane;
    // All rounded panes share one registered "defaultRoundRect" graphic. It is made on first use,
    // with whichever of the default background and border colours exist.
    PX_Graphic* shape = viewManager->findGraphic("defaultRoundRect");
    if (!shape) {
        auto* made = new PX_RoundRect(viewManager, 0);
        made->setName("defaultRoundRect");
        if (PX_Colour* fill = viewManager->findColour("defaultBackground")) made->setColour(0, fill);
        if (PX_Colour* line = viewManager->findColour("defaultBorder")) made->setColour(1, line);
        viewManager->addGraphic(made);
        shape = made;
    }
    // Right after construction currentLayer is 0, so the shape lands in layer 0's graphic slot.
    pane->setGraphic(shape, 0);
    return pane;
}

const PX_ControlPrototype* PX_View_Pane::getPrototype() const {
    // A collapsible pane reports the "CollPane" prototype, so it is identified and saved under
    // that type rather than "Pane".
    return PX_View_ControlsRegistrar::findBuiltInType(collapsible ? "CollPane" : "Pane");
}

void PX_View_Pane::makeCollapsible() {
    collapsible = true;
    setWantsTimer(true);
}

//--- layers ----------------------------------------------------------------------------------------

void PX_View_Pane::applyCollapse(const char* layerName) {
    // Only collapsible panes react, and a layer named "-" means collapsed. When collapsing, the
    // parent's height shrinks by the pane's height if the pane's bottom, less 5 units of slack,
    // lies above the parent's bottom. When expanding, the height grows back if that bottom lies
    // beyond it. For example, with parent y 0 h 300 and pane y 200 h 100, the bottom is 295:
    // collapsing sets h to 200, and expanding (295 > 200) restores 300.
    if (!collapsible || !layerName) return;
    PX_ViewControl* parentControl = asControl(parent);
    const bool collapse = std::strcmp(layerName, "-") == 0;
    // A layer selected again (every value the host sends) changes the parent's size only once.
    if (collapse == collapsed) return;
    if (parentControl) {
        PX_Rect& area = parentControl->getBoundsRef();
        const float bottom = bounds.y + bounds.h - 5.0f;
        if (collapse && bottom < area.y + area.h) {
            // In both branches the parent is invalidated while it has its larger height, so the
            // area that is given up or gained is repainted.
            parentControl->invalidate();
            area.h -= bounds.h;
        } else if (!collapse && bottom > area.y + area.h) {
            area.h += bounds.h;
            parentControl->invalidate();
        }
    }
    collapsed = collapse;
}

// layer must lie in 0 to kNumLayers - 1, since it indexes layerNames directly. Callers inside this
// class pass indices already checked against numLayers.
void PX_View_Pane::switchLayer(int32_t layer) {
    const int32_t old = currentLayer;
    applyCollapse(layerNames[layer]);
    // Passing the first child with withSiblings true reaches every direct child. Hiding the old
    // layer's bit before showing the new one leaves a child that belongs to both layers visible.
    if (PX_ViewControl* child = asControl(firstChild)) child->setVisible(false, layerBit(old), true);
    currentLayer = static_cast<uint8_t>(layer);
    // Children of the new layer take the pane's own visibility, so a hidden pane keeps them
    // hidden.
    if (PX_ViewControl* child = asControl(firstChild)) child->setVisible(visible, layerBit(layer), true);
    broadcast(kTypeViewControl, PX_ViewMsg::kLayerSwitched, layer, this);
    invalidate();
}

void PX_View_Pane::setParameterValue(int32_t port, const float* value) {
    PX_ViewControl::setParameterValue(port, value);
    if (port != 0 || !value) return;
    const float v = *value;
    // Any value outside 0 to numLayers - 1, or NaN, falls back to layer 0; fractions are
    // truncated. With numLayers 3: 2.7 gives 2, while 3.0 or -1 gives 0.
    int32_t layer = v >= 0.0f && v < static_cast<float>(numLayers) ? static_cast<int32_t>(v) : 0;
    if (layer >= numLayers) layer = 0;
    switchLayer(layer);
}

// setLayer tells the bound host parameter first, when port 0 has one, then applies the value
// locally so the switch also happens with no parameter attached.
void PX_View_Pane::setLayer(int32_t layer) {
    const auto v = static_cast<float>(layer);
    if (const PX_ControlPort* port = getPort(0); port && port->parameter) setParameter(0, &v);
    setParameterValue(0, &v);
}

const char* PX_View_Pane::getLayerName(int32_t layer) {
    // Returns null for an index outside isLayer's range rather than reading past layerNames.
    return isLayer(layer) ? layerNames[layer] : nullptr;
}

void PX_View_Pane::createLayer(const char* layerName) {
    // Layers are only appended, and at most kNumLayers exist; a refusal is only logged.
    if (numLayers >= kNumLayers) {
        PX_STD::print("%s: createLayer refused, a pane holds %d layers", name, kNumLayers);
        return;
    }
    const int32_t layer = numLayers++;
    // A null or empty name keeps the constructor's default "Layer N"; after the name is set, the
    // pane switches to the new layer.
    if (layerName && layerName[0]) copyName(layerNames[layer], kLayerNameSize, layerName);
    setLayer(layer);
}

void PX_View_Pane::setLayerName(int32_t layer, const char* text) {
    if (!isLayer(layer)) {
        PX_STD::print("%s: setLayerName refused for layer %d (0 to %d)", name, layer, kNumLayers - 1);
        return;
    }
    copyName(layerNames[layer], kLayerNameSize, text);
    // Reapplying the current layer makes a rename take effect at once; for example, renaming it to
    // "-" collapses a collapsible pane.
    if (layer == currentLayer) setLayer(layer);
}

void PX_View_Pane::addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) {
    if (!child) return;
    // A mask of -1 puts the child on the current layer only.
    if (childLayerMask == -1) childLayerMask = layerBit(currentLayer);
    PX_ViewControl::addControl(child, childLayerMask, offsetByParent);
    // A child starts hidden unless the pane is visible and the child shares the current layer's
    // bit.
    if (!(visible && (childLayerMask & layerBit(currentLayer)) != 0)) child->setVisible(false, -1, false);
}

void PX_View_Pane::setGraphic(PX_Graphic* graphic, int32_t) {
    // The slot argument is ignored; the graphic always goes to the current layer's slot and gains
    // one reference through acquire.
    graphics[currentLayer] = graphic;
    if (graphic) graphic->acquire(1);
    invalidate();
}

//--- visibility ------------------------------------------------------------------------------------

void PX_View_Pane::applyVisibility(bool on, int32_t mask) {
    // The pane's own visibility changes only when mask meets its layerMask. When a pane that is
    // above the overlays actually changes visibility, the view manager's count of such panes
    // changes too. Invalidating before hiding repaints the area the pane leaves, and a visibility
    // change clears the selected flag.
    if ((mask & layerMask) != 0) {
        if (aboveOverlays && visible != on && viewMan) viewMan->countAboveOverlayPane(on);
        if (visible && !on) invalidate();
        flags &= ~PX_ControlFlag::kSelected;
        visible = on;
    }
    // Children are resynced on every call, even when the pane's own state is unchanged: all other
    // layers are hidden, then the current layer takes the pane's visibility.
    if (PX_ViewControl* child = asControl(firstChild)) {
        child->setVisible(false, ~layerBit(currentLayer), true);
        child->setVisible(visible, layerBit(currentLayer), true);
    }
}

void PX_View_Pane::setVisible(bool on, int32_t mask, bool withSiblings) {
    if (aboveOverlays) PX_STD::print("Above Overlays setVisible");
    // A sweep over the siblings never shows a pane that hides at start.
    applyVisibility(hideOnInit && withSiblings ? false : on, hideOnInit && withSiblings ? -1 : mask);
    // The sweep reaches later siblings by recursion, one call deep per sibling, and each sibling
    // gets the caller's on and mask unchanged.
    if (withSiblings)
        if (PX_ViewControl* sibling = asControl(next)) sibling->setVisible(on, mask, true);
    invalidate();
}

void PX_ViewMan::countAboveOverlayPane(bool on) {
    // The count never drops below zero, so an unmatched hide cannot wrap it.
    if (on)
        ++aboveOverlayCount;
    else if (aboveOverlayCount > 0)
        --aboveOverlayCount;
}

//--- drawing ---------------------------------------------------------------------------------------

PX_Rect PX_View_Pane::fillArea() const {
    // The negated test also treats a NaN inset as none. The inset comes off every side: bounds
    // 10,10,100,50 with inset 2 give 12,12,96,46.
    if (!(insetAmount > 0.0f)) return bounds;
    return {bounds.x + insetAmount, bounds.y + insetAmount, bounds.w - 2.0f * insetAmount,
            bounds.h - 2.0f * insetAmount};
}

// Gives the colour for the solid fill, or null when the graphic paints the background. The
// highlight colour is used only with square corners, since draw() strokes rounded highlights as an
// outline. The background colour is used only when neither the current layer nor layer 0 has a
// graphic.
PX_Colour* PX_View_Pane::fillColour() const {
    PX_Colour* backHighlight = getColour(kBackHighlight);
    const bool highlighted = backHighlight && highlight < kNoHighlight;
    PX_Graphic* graphic = graphics[currentLayer] ? graphics[currentLayer] : graphics[0];
    // highlight below kNoHighlight means a hint set a highlight; receive() writes that value.
    return highlighted && radius == 0.0f ? backHighlight : !graphic ? getColour(kBackground) : nullptr;
}

bool PX_View_Pane::coversContext(PX_Context& context) {
    // Reports whether the pane paints every pixel of the context with an opaque flat colour.
    // Anything that draws late, elsewhere or through a buffer (collapsed, raised, offscreen,
    // hidden, no pixel buffer) answers false, and so do gradients and partly transparent fills.
    if (collapsed || zLevel > 0 || useOffscreen || offScreenContext || !isVisible(true) ||
        !context.getPixels())
        return false;
    const PX_Colour* fill = fillColour();
    if (!fill || fill->isGradient() || !(fill->alpha == 1.0f)) return false;
    // In device pixels as the polygon fill maps the corners draw() gives it: its edges outside
    // the buffer or on its border (every pixel fully covered), its rows and the clip reaching the
    // buffer's edges.
    const float s = context.getScale();
    const PX_Point origin = context.getOrigin();
    const PX_Rect area = fillArea(), clip = context.getClip();
    const auto w = static_cast<float>(context.getWidth()), h = static_cast<float>(context.getHeight());
    const float right = area.x + area.w, bottom = area.y + area.h;
    // Rows run from the scaled top edge for the scaled height. With scale 2, origin 0, area y 0
    // and h 300, rows span 0 to 600, so the check passes for a buffer up to 600 rows tall.
    const float rowsTop = area.y * s + origin.y, rowsBottom = rowsTop + (bottom - area.y) * s;
    return area.x * s + origin.x <= 0.0f && right * s + origin.x >= w && rowsTop <= 0.0f &&
           bottom * s + origin.y >= h && std::ceil(rowsBottom) >= h && std::trunc(clip.x * s) <= 0.0f &&
           std::trunc(clip.y * s) <= 0.0f && std::ceil((clip.x + clip.w) * s) >= w &&
           std::ceil((clip.y + clip.h) * s) >= h;
}

void PX_View_Pane::draw(PX_Context* context) {
    // A collapsed pane draws nothing at all, not even its border.
    if (!context || collapsed) return;
    const PX_Rect area = fillArea();
    PX_Colour* background = getColour(kBackground);
    PX_Colour* border = getColour(kBorder);
    PX_Colour* backHighlight = getColour(kBackHighlight);
    const bool highlighted = backHighlight && highlight < kNoHighlight;
    // A layer without its own graphic borrows layer 0's, which is the slot the constructor,
    // createRounded and the skin default fill.
    PX_Graphic* graphic = graphics[currentLayer] ? graphics[currentLayer] : graphics[0];
    PX_Colour* fill = fillColour();
    if (fill) {
        const PX_Point corners[] = {{area.x, area.y},
                                    {area.x + area.w, area.y},
                                    {area.x + area.w, area.y + area.h},
                                    {area.x, area.y + area.h}};
        context->setPaintColour(fill);
        context->fillPolygon(corners, 4);
    }
    if (graphic) {
        // The graphic gets the background and border colours to paint with, and is drawn after the
        // fill so it lies on top.
        graphic->draw(context, area, 1.0f, 0.0f, 1.0f, background, border);
    } else if (border) {
        context->setPaintColour(border);
        // The half-unit offset and one-unit shrink keep the thin outline inside the fill area.
        context->drawRect({area.x + 0.5f, area.y + 0.5f, area.w - 1.0f, area.h - 1.0f}, 0.8f);
    }
    // A rounded highlight is a closed 2-unit-wide outline inset by one unit, drawn last so it lies
    // over the graphic.
    if (highlighted && radius > 0.0f) {
        PX_Point outline[kRoundedRectPoints];
        const int32_t count =
            roundedRectPath(outline, {area.x + 1.0f, area.y + 1.0f, area.w - 2.0f, area.h - 2.0f}, radius);
        context->setPaintColour(backHighlight);
        context->strokePolyline(outline, count, 2.0f, true);
    }
}

void PX_View_Pane::drawEditOverlay(PX_Context* context) {
    PX_ViewControl::drawEditOverlay(context);
    // The layer label goes above whatever overlay the base class draws.
    drawLayerOverlay(context, this);
}

void PX_View_Pane::drawLayerOverlay(PX_Context* context, PX_ViewControl* container) {
    // Works for any container that reports a current layer, and only in edit mode. The label shows
    // the layer number counting from 1, and snprintf cuts long names at 95 characters.
    if (!context || !container || (container->getFlags() & PX_ControlFlag::kEditMode) == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "%s - Layer %d", container->getName(), container->getCurrentLayer() + 1);
    context->setFontSize(12.0f);
    context->setPaintColour(0.0f, 0.0f, 0.4f, 0.2f);
    context->drawText(text, container->getBounds(), 0, false);
}

void PX_View_Pane::paintInRect(PX_Context* context, const PX_Rect* rect) {
    // The flag lets a raised pane (zLevel above 0) draw itself in this call; drawInRect otherwise
    // only keeps its overlay registration. Siblings are not drawn from here.
    drawingOverlay = true;
    drawInRect(context, rect, true, true, false);
    drawingOverlay = false;
}

void PX_View_Pane::drawInRect(PX_Context* context, const PX_Rect* rect, bool drawSelf, bool drawOverlay,
                              bool withSiblings) {
    if (!context || !rect) return;
    // registeredZLevel remembers the last registration, so the view manager is told once per
    // change of zLevel. A raised pane is added as an overlay. A pane dropping to 0 or below is
    // removed, and its area is invalidated so it is repainted in place.
    if (zLevel != registeredZLevel && viewMan) {
        if (zLevel < 1) {
            viewMan->removeOverlay(this);
            viewMan->invalidate(&bounds);
        } else {
            viewMan->addOverlay(this, true, 0);
        }
        registeredZLevel = zLevel;
    }
    // A raised pane is drawn by the overlay pass only.
    if (zLevel <= 0 || drawingOverlay) {
        const int32_t savedMode = context->getCompositeMode();
        // Only blend modes 1 to 10 are applied. The saved mode is restored afterwards, so the
        // pane's mode never leaks into siblings.
        if (blendMode >= 1 && blendMode <= 10) context->setCompositeMode(blendMode);
        if (useOffscreen && !offScreenContext) {
            addOffScreenContext();
            cacheValid = false;
        }
        // Drawing directly (no buffer, or edit mode) leaves the buffer stale, so the cache is
        // marked invalid and the next buffered paint rebuilds it. The buffered path runs only for
        // a visible pane that meets the dirty rect.
        if (!offScreenContext || (flags & PX_ControlFlag::kEditMode) != 0) {
            PX_ViewControl::drawInRect(context, rect, drawSelf, drawOverlay, false);
            cacheValid = false;
        } else if (isVisible(true) && bounds.meets(*rect)) {
            drawOffscreen(context, rect, drawSelf, drawOverlay);
        }
        context->setCompositeMode(savedMode);
    }
    // Siblings are drawn by this loop, each with withSiblings false, so the chain is walked once
    // instead of recursively.
    for (PX_ViewControl* sibling = withSiblings ? asControl(next) : nullptr; sibling;
         sibling = asControl(sibling->next))
        sibling->drawInRect(context, rect, drawSelf, drawOverlay, false);
}

void PX_View_Pane::fitOffscreen(PX_Context* context) {
    // The buffer size is the bounds truncated to whole units: bounds x 40.7, w 100.9 give a width
    // of 100 and an origin of -40.7. A size change throws away the cache. The origin maps the
    // pane's top-left corner to the buffer's 0,0.
    const auto w = static_cast<int32_t>(bounds.w), h = static_cast<int32_t>(bounds.h);
    if (context->getWidth() != w || context->getHeight() != h) {
        context->setSize(w, h);
        cacheValid = false;
    }
    context->setOrigin(-bounds.x, -bounds.y);
}

void PX_View_Pane::compositeInto(PX_Context* target) {
    // With target scale 2, bounds x 10 and a buffer 100 wide, the destination starts at 20 and
    // spans 200 device pixels.
    const float s = target->getScale();
    // The base operation takes the rectangle in the target's device pixels, whatever kind of
    // context made the buffer; mode 0 is the target's blend mode, which is the pane's now.
    offScreenContext->PX_Context::drawContext(target,
                                              {bounds.x * s, bounds.y * s,
                                               static_cast<float>(offScreenContext->getWidth()) * s,
                                               static_cast<float>(offScreenContext->getHeight()) * s},
                                              0);
}

void PX_View_Pane::drawOffscreen(PX_Context* target, const PX_Rect* rect, bool drawSelf, bool drawOverlay) {
    PX_Context* const buffer = offScreenContext;
    fitOffscreen(buffer);
    // Lights are rebuilt on every paint: first the target's, then the pane's own.
    buffer->clearLights();
    for (int32_t i = 0; i < target->getNumLights(); ++i) buffer->addLight(target->getLight(i));
    // The pane's own visible lights join them, registered anew at every paint so that no pointer
    // outlives its light.
    for (PX_ViewControl* child = asControl(firstChild); child; child = asControl(child->next))
        if (auto* light = dynamic_cast<PX_ContextLight*>(child); light && child->isVisible(false))
            buffer->addLight(light);
    // effects counts children that are graphic filters, lights or primitives. The loop below uses
    // it to composite the pane as soon as the last such child has drawn.
    int32_t effects = 0;
    for (PX_ViewControl* child = asControl(firstChild); child; child = asControl(child->next)) {
        const PX_ControlPrototype* type = child->getPrototype();
        if ((child->getFlags() & PX_ControlFlag::kEditMode) != 0 && type) {
            if (std::strcmp(type->name, "ViewLight") == 0)
                PX_STD::print("%s adds Light %s", name, child->getName());
            else if (std::strcmp(type->name, "ViewPrimitive") == 0)
                PX_STD::print("%s adds Primitive %s", name, child->getName());
        }
        if ((child->typeMask & (PX_ControlType::kGraphicFilter | PX_ControlType::kLightOrPrimitive)) != 0)
            ++effects;
    }
    // Without filtersOnBackground the pane's background goes straight onto the target, outside the
    // effects. With it, the background goes into the buffer, and only when the buffer is rebuilt.
    if (!filtersOnBackground && drawSelf) draw(target);
    // A snapshot of cacheValid decides for the whole paint whether buffered children are skipped,
    // even though cacheValid may change below.
    const bool reuse = cacheValid;
    if (!reuse) {
        buffer->clear();
        if (filtersOnBackground && drawSelf) draw(buffer);
    }
    // What goes into a buffer is the pane's whole content, so that a cache built while one dirty
    // piece was painted serves every later piece.
    const PX_Rect whole = bounds;
    // destination is where the next child draws. pending is the surface whose buffer is being
    // filled, and beneath is where that buffer goes. composited records whether the pane's buffer
    // is already in the target. skipping records whether children are dropped because a cached
    // surface buffer is kept.
    PX_Context* destination = buffer;
    PX_View_Surface* pending = nullptr;
    PX_Context* beneath = buffer; // where the pending surface's buffer goes
    bool composited = false;
    bool skipping = false;
    // After the pane's buffer is composited, every later child draws straight onto the target,
    // above it.
    auto compositePane = [&] {
        compositeInto(target);
        composited = true;
        destination = target;
    };
    for (PX_ViewControl* child = asControl(firstChild); child; child = asControl(child->next)) {
        if (auto* surface = dynamic_cast<PX_View_Surface*>(child)) {
            switch (surface->compositing) {
            case PX_View_Surface::kSwitchBlendMode:
                // Changes the blend mode of whatever context currently receives children.
                destination->setCompositeMode(surface->blendMode);
                break;
            case PX_View_Surface::kOffscreenBuffer:
                // A surface that opens a buffer first flushes any earlier surface's buffer into
                // its own destination. The following children then fill the new surface's buffer,
                // unless that buffer is cached and the pane itself is reusing its cache.
                if (pending) {
                    pending->compositeInto(beneath);
                    destination = beneath;
                }
                beneath = destination;
                pending = surface;
                if (!surface->offScreenContext) surface->addOffScreenContext();
                skipping = surface->keepOffscreenCached && surface->cacheValid && reuse;
                if (!skipping && surface->offScreenContext) {
                    surface->layout();
                    surface->offScreenContext->clear();
                    surface->offScreenContext->setCompositeMode(PX_Pixel::kNormal);
                    destination = surface->offScreenContext;
                }
                break;
            case PX_View_Surface::kLiveDrawing:
                // A live surface flushes any pending buffer and composites the pane. The children
                // after it then draw directly on the target with the surface's blend mode.
                if (pending) {
                    pending->compositeInto(beneath);
                    pending = nullptr;
                }
                if (!composited) compositePane();
                skipping = false;
                destination = target;
                target->setCompositeMode(surface->blendMode);
                break;
            default:
                break;
            }
        }
        // Children headed for the pane's buffer are skipped when the cache is reused. Buffer draws
        // cover the whole pane so the cache is complete; only target draws are limited to the
        // dirty rect.
        const bool intoCache = destination == buffer;
        if (!skipping && !(intoCache && reuse))
            child->drawInRect(destination, intoCache || destination != target ? &whole : rect, drawSelf,
                              drawOverlay, false);
        // Once the last effect child has drawn, the pane is composited so later children land
        // above the effects. For children A, filter F, B: A and F fill the buffer, the pane is
        // composited after F, and B draws on the target.
        if ((child->typeMask & (PX_ControlType::kGraphicFilter | PX_ControlType::kLightOrPrimitive)) != 0 &&
            --effects == 0 && !composited && !pending)
            compositePane();
    }
    if (pending) pending->compositeInto(beneath);
    if (!composited) compositeInto(target);
    // Without keepOffscreenCached the cache is never marked valid, so the buffer is cleared and
    // refilled on every paint.
    if (keepOffscreenCached) cacheValid = true;
    if (drawOverlay) drawLock(target);
}

void PX_View_Pane::layout() {
    // Only offscreen panes have a buffer to size. The first call creates it; later calls refit it
    // to the current bounds.
    if (!useOffscreen) return;
    if (!offScreenContext) {
        addOffScreenContext(); // lays the new context out
        return;
    }
    fitOffscreen(offScreenContext);
}

void PX_View_Pane::addOffScreenContext() {
    PX_STD::print("%s adding OffscreenContext", name);
    // Any existing buffer is deleted before being replaced, so two buffers never coexist.
    if (offScreenContext) {
        PX_STD::print("ALERT! - There's a context already");
        delete offScreenContext;
        offScreenContext = nullptr;
    }
    // Without a view manager the pane has no buffer and drawInRect falls back to direct drawing.
    offScreenContext = viewMan ? viewMan->createContext(&bounds) : nullptr;
    cacheValid = false;
    if (!offScreenContext) return;
    offScreenContext->setOrigin(-bounds.x, -bounds.y);
    fitOffscreen(offScreenContext);
}

//--- hit test and mouse ----------------------------------------------------------------------------

PX_ViewControl* PX_View_Pane::getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) {
    PX_ViewControl* found = PX_ViewControl::getControlInPoint(point, logRelative, candidate);
    // Its children stay clickable; where it would be hit itself, what lay below it is.
    if (found == this && clickThrough && (flags & PX_ControlFlag::kEditMode) == 0) return candidate;
    return found;
}

bool PX_View_Pane::mouseDown(PX_Point point, int32_t modifiers) {
    // A right click opens the view menu, asking for a script list only when there are at least two
    // scripts. With disableStandardMenu set, the click is reported as unhandled.
    if ((modifiers & PX_Modifier::kRightButton) != 0) {
        if (disableStandardMenu) return false;
        openViewMenu(this, point, 2, true);
        return true;
    }
    const char* layerName = layerNames[currentLayer];
    int32_t page = 0;
    // A current layer named like "#page3" asks the provider to select page 3. Page 0, or a name
    // that does not parse, selects nothing.
    if (layerName[0] == '#' && std::sscanf(layerName, "#page%d", &page) == 1 && page != 0)
        if (PX_View_Interface* provider = getProvider()) provider->selectPage(page);
    // A movable pane records where the drag started, registers as an overlay and takes the click,
    // so nothing else handles it.
    if (movable) {
        mouseDownPoint = point;
        boundsAtMouseDown = bounds;
        if (viewMan) viewMan->addOverlay(this, true, 0);
        invalidate();
        return true;
    }
    if (rackMember) {
        // A click within kRackEdge of the top moves the pane before the nearest visible earlier
        // sibling; one near the bottom moves it after the nearest visible later sibling. When both
        // edges match, the top wins. These clicks report unhandled.
        const bool top = point.y - bounds.y < kRackEdge;
        const bool bottom = bounds.y + bounds.h - point.y < kRackEdge;
        if (top) {
            PX_Tree* before = prev;
            while (before && !(asControl(before) && asControl(before)->isVisible(false)))
                before = before->prev;
            if (before) insertBefore(before);
            invalidate();
            return false;
        }
        if (bottom) {
            PX_Tree* after = next;
            while (after && !(asControl(after) && asControl(after)->isVisible(false))) after = after->next;
            if (after) insertAfter(after);
            invalidate();
            return false;
        }
    }
    PX_ViewControl* parentControl = asControl(parent);
    // The result is kept so that the drag and release of this click go to the parent too, but only
    // if the parent took the press.
    forwardMouse = parentControl && parentControl->mouseDown(point, modifiers);
    return forwardMouse;
}

void PX_View_Pane::mouseDrag(PX_Point point) {
    if (movable) {
        // The offset from the press is rounded to whole units and then clamped inside the parent.
        // For example, with parent x 0 w 200 and pane w 50, a drag to x 180 stops at 150. When the
        // pane is wider than the parent, the lower limit wins and the pane aligns left.
        float x = boundsAtMouseDown.x + std::round(point.x - mouseDownPoint.x);
        float y = boundsAtMouseDown.y + std::round(point.y - mouseDownPoint.y);
        if (const PX_ViewControl* parentControl = asControl(parent)) {
            const PX_Rect area = parentControl->getBounds();
            x = std::max(std::min(x, area.x + area.w - bounds.w), area.x);
            y = std::max(std::min(y, area.y + area.h - bounds.h), area.y);
        }
        if (x != bounds.x || y != bounds.y) moveBy(x - bounds.x, y - bounds.y, false, false);
    }
    if (forwardMouse)
        if (PX_ViewControl* parentControl = asControl(parent)) parentControl->mouseDrag(point);
}

void PX_View_Pane::mouseUp(PX_Point point) {
    if (forwardMouse)
        if (PX_ViewControl* parentControl = asControl(parent)) parentControl->mouseUp(point);
    // Cleared after each release, so the next press decides forwarding afresh.
    forwardMouse = false;
}

void PX_View_Pane::mouseDoubleClick(PX_Point, int32_t) {
    // A double click renames the pane itself in edit mode. Text input works on renameBuffer,
    // limited to kLayerNameSize.
    if ((flags & PX_ControlFlag::kEditMode) == 0 || !viewMan) return;
    copyName(renameBuffer, sizeof renameBuffer, name);
    beginRename(this);
    viewMan->beginTextInput(this, kLayerNameSize, renameBuffer, 0, false);
}

//--- menus -----------------------------------------------------------------------------------------

void PX_View_Pane::openViewMenu(PX_ViewControl* owner, PX_Point point, int32_t minScripts,
                                bool trimInDesign) {
    // Takes any owner control, so other controls can open the same menu.
    PX_ViewMan* viewMan = owner ? owner->getViewMan() : nullptr;
    if (!viewMan) return;
    const bool designing = trimInDesign && viewMan->isEditMode();
    viewMan->beginMenu(owner, point, 0);
    constexpr uint32_t kItem = PX_MenuFlag::kCheckable;
    auto mark = [](bool on) { return on ? kItem | PX_MenuFlag::kChecked : kItem; };
    int32_t scripts = 0;
    while (viewMan->getScript(scripts)) ++scripts;
    if (scripts > 0 && scripts >= minScripts) {
        const char* current = viewMan->getFolder(PX_ViewMan::kFolderSkin);
        const char* currentFile = current ? viewMan->getFileName(current) : nullptr;
        for (int32_t i = 0; i < scripts; ++i) {
            const PX_ScriptRecord* record = viewMan->getScript(i);
            // A theme script matches by its full path against the skin folder; any other script
            // matches by file name alone.
            const bool chosen =
                current && (record->theme ? std::strcmp(record->path, current) == 0
                                          : currentFile && std::strcmp(viewMan->getFileName(record->path),
                                                                       currentFile) == 0);
            viewMan->addMenuItem(0, menuValue(i, kKindScript), record->name, 0, mark(chosen), nullptr);
        }
        // In design mode, "make default", antialiasing and gamma are left out and only the skins
        // and sizes remain.
        if (!designing) {
            viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
            viewMan->addMenuItem(0, menuValue(kMakeDefault, kKindScript), "make default", 0, kItem, nullptr);
        }
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    }
    const PX_PreferenceDefinition* definitions = PX_PreferenceDefinition::framework();
    const PX_PreferenceDefinition& sizes = definitions[PX_PreferenceDefinition::kDefaultUISize];
    const PX_ViewControl* top = viewMan->getRootControl();
    const PX_Rect editor = top ? top->getBounds() : PX_Rect{};
    // Rows are limited by both kNumGuiSizes and the preference's choice count. Each label shows
    // the root's size at that factor, and the value is row + 1 so that a size command is never 0.
    // The current size is checked when the scale is within 0.001 of the factor.
    for (int32_t row = 0; row < kNumGuiSizes && row < sizes.numChoices; ++row) {
        const float factor = PX_ViewMan::getGuiSizeFactor(row);
        char text[96];
        std::snprintf(text, sizeof text, "%s - %d x %d", sizes.choices[row],
                      static_cast<int32_t>(editor.w * factor), static_cast<int32_t>(editor.h * factor));
        viewMan->addMenuItem(0, menuValue(row + 1, kKindSize), text, 0,
                             mark(std::fabs(viewMan->getScale() - factor) < 0.001f) | PX_MenuFlag::kOwnedText,
                             nullptr);
    }
    if (!designing) {
        viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
        const char* antialiasing = viewMan->getTextPreference("AllViews", "Text Antialiasing", "YES");
        viewMan->addMenuItem(0, menuValue(0, kKindAntialiasing), "Text Antialiasing", 0,
                             mark(antialiasing && std::strcmp(antialiasing, "YES") == 0), nullptr);
        // Gamma items carry their choice index as the command, which performViewMenuCommand passes
        // straight to setGraphicsGamma.
        const int32_t gamma = viewMan->addSubMenu(0, "Gamma", 0);
        const PX_PreferenceDefinition& gammas = definitions[PX_PreferenceDefinition::kGraphicsGamma];
        const int32_t currentGamma = viewMan->getGraphicsGamma();
        for (int32_t i = 0; i < kNumGammas && i < gammas.numChoices; ++i)
            viewMan->addMenuItem(gamma, menuValue(i, kKindGamma), gammas.choices[i], 0,
                                 mark(i == currentGamma), nullptr);
    }
    viewMan->showMenu(0);
}

void PX_View_Pane::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    // Every item added here after the base items uses kind kKindSize, which is the kind
    // performDesignCommand looks for before reading the command.
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_ViewControl::buildEditMenu(point, false);
    constexpr uint32_t kItem = PX_MenuFlag::kCheckable;
    auto mark = [](bool on) { return on ? kItem | PX_MenuFlag::kChecked : kItem; };
    auto item = [&](int32_t parentMenu, int32_t command, const char* text, uint32_t itemFlags) {
        viewMan->addMenuItem(parentMenu, menuValue(command, kKindSize), text, 0, itemFlags, nullptr);
    };
    auto separator = [&] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    if (viewMan->getSelection()) {
        separator();
        const int32_t selectionMenu = viewMan->addSubMenu(0, "Selection", 0);
        item(selectionMenu, kEmbed, "embed to Layer", kItem);
    }
    separator();
    char rename[64];
    std::snprintf(rename, sizeof rename, "rename %s", layerNames[currentLayer]);
    item(0, kRenameLayer, rename, kItem | PX_MenuFlag::kOwnedText);
    separator();
    item(0, kMovable, "movable", mark(movable));
    item(0, kHideOnInit, "hideOnInit", mark(hideOnInit));
    item(0, kRackMember, "RackMember", mark(rackMember));
    item(0, kCollapsible, "collapsible", mark(collapsible));
    item(0, kKeepCached, "keepOffscreenCached", mark(keepOffscreenCached));
    item(0, kFiltersOnBackground, "filtersOnBackground", mark(filtersOnBackground));
    const int32_t blendMenu = viewMan->addSubMenu(0, "Blendmode", 0);
    // Blend modes 0 to PX_Pixel::kColour map to commands kBlendModeBase + mode.
    for (int32_t i = 0; i <= PX_Pixel::kColour; ++i)
        item(blendMenu, kBlendModeBase + i, kBlendModeNames[i], mark(i == blendMode));
    separator();
    item(0, kSaveToFile, "save to file", kItem);
    item(0, kEditScript, "edit script", kItem);
    item(0, kEnumerate, "enumerate children", kItem);
    item(0, kIntegerize, "integerize children", kItem);
    item(0, kResize, "resize", kItem);
    item(0, kUncache, "un-cache", kItem);
    item(0, kInject, "inject file", kItem);
    viewMan->showMenu(0);
}

// Items from the design menu go to performDesignCommand and all others to the view menu handler.
// Anything neither handles goes to the base class.
bool PX_View_Pane::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    if (!item) return false;
    const auto* record = static_cast<const PX_MenuItem*>(item);
    const int32_t kind = record->value & 0xFFFF;
    // This undoes menuValue: 196610 gives kind 2 and command 3.
    const int32_t command = record->value >> 16;
    const bool done = owner == PX_MenuFlag::kDesignOwner ? performDesignCommand(command, kind, record)
                                                         : performViewMenuCommand(this, command, kind);
    return done || PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

// Handles the view menu for any owner. Sizes 1 to kNumGuiSizes set the host's GScale and the view
// scale. Scripts make the default or schedule a skin load. Antialiasing flips the YES/NO
// preference and repaints everything. Gamma stores its index.
bool PX_View_Pane::performViewMenuCommand(PX_ViewControl* owner, int32_t command, int32_t kind) {
    PX_ViewMan* viewMan = owner ? owner->getViewMan() : nullptr;
    if (!viewMan) return false;
    PX_View_Interface* provider = viewMan->getViewInterface();
    switch (kind) {
    case kKindSize: {
        if (command < 1 || command > kNumGuiSizes) return false;
        if (provider) {
            if (const ParameterInfo* info = provider->findParameter("PCore", "GScale")) {
                // Command 4 gives GScale 0 and command 1 gives -3. The scale itself uses row
                // command - 1.
                const auto value = static_cast<float>(command - kGScaleOffset);
                provider->view_setParameter(info->ParamID, &value);
            }
        }
        viewMan->setScale(PX_ViewMan::getGuiSizeFactor(command - 1));
        return true;
    }
    case kKindScript:
        if (command == kMakeDefault) {
            viewMan->makeDefault();
        } else if (const PX_ScriptRecord* record = viewMan->getScript(command)) {
            // The skin's name is stored before the load is scheduled: the load resets the control
            // tree, the owner with it.
            const ParameterInfo* file = provider ? provider->findParameter("PCore", "GFile") : nullptr;
            if (!file)
                PX_STD::print("%s: no text parameter PCore:GFile", owner->getName());
            else
                owner->writeParameterBlock(file, record->name,
                                           static_cast<int32_t>(std::strlen(record->name)));
            viewMan->scheduleLoadTheme(command);
        }
        return true;
    case kKindAntialiasing: {
        const char* now = viewMan->getTextPreference("AllViews", "Text Antialiasing", "YES");
        const bool on = now && std::strcmp(now, "YES") == 0;
        viewMan->setPreference("AllViews", "Text Antialiasing", on ? "NO" : "YES", 0, 1, true);
        viewMan->paintAll();
        return true;
    }
    case kKindGamma:
        viewMan->setGraphicsGamma(command);
        return true;
    case kKindModuleChoice:
        return false;
    default:
        return false;
    }
}

bool PX_View_Pane::performDesignCommand(int32_t command, int32_t kind, const PX_MenuItem* item) {
    // Reassigning a rack member renames layer 0 after the module. The parent then gets
    // kRackReassigned with the module text, and the layerMask is logged before and after because
    // the parent may change it.
    if (kind == kKindModuleChoice && rackMember) {
        const char* module = item->text ? item->text : "";
        PX_STD::print("reassigning Rackmember!");
        PX_STD::print("setting first layer name to %s", module);
        copyName(layerNames[0], kLayerNameSize, module);
        PX_STD::print("asking parent to set us straight from %X", static_cast<uint32_t>(layerMask));
        if (PX_ViewControl* parentControl = asControl(parent))
            parentControl->receive(this, PX_ViewMsg::kRackReassigned, 0, const_cast<char*>(module));
        PX_STD::print("to %X", static_cast<uint32_t>(layerMask));
        return true;
    }
    // The design toggles below are only valid with kind kKindSize, matching buildEditMenu.
    if (kind != kKindSize) return false;
    switch (command) {
    case kMovable:
        movable = !movable;
        return true;
    case kHideOnInit:
        hideOnInit = !hideOnInit;
        return true;
    case kRackMember:
        rackMember = !rackMember;
        return true;
    case kCollapsible:
        collapsible = !collapsible;
        return true;
    case kKeepCached:
        keepOffscreenCached = !keepOffscreenCached;
        return true;
    case kFiltersOnBackground:
        filtersOnBackground = !filtersOnBackground;
        return true;
    case kEmbed:
        for (PX_ViewControl* selected = viewMan ? viewMan->getSelection() : nullptr; selected;) {
            // The next selected control is read before the current one moves. A control whose next
            // selection is itself ends the walk. Each one is embedded on the current layer.
            PX_ViewControl* following = selected->getNextSelected();
            receive(selected, PX_ViewMsg::kEmbed, layerBit(currentLayer), nullptr);
            selected = following == selected ? nullptr : following;
        }
        return true;
    case kRenameLayer:
        if (viewMan) viewMan->beginTextInput(this, kLayerNameSize, layerNames[currentLayer], 0, false);
        return true;
    case kSaveToFile:
        if (viewMan) viewMan->savePaneScript(this, nullptr);
        return true;
    case kEditScript:
        return true; // the view manager has no script editor
    case kEnumerate: {
        int32_t number = 0;
        // Each control below the pane is named with the pane name, the first two letters of its
        // type and a running number: pane "Main" and type "Knob" give "MainKn0". When that is
        // longer than kLayerNameSize - 1, the letters and number come first so they survive
        // truncation. A missing type letter becomes '_'.
        forEachBelow(firstChild, [&](PX_ViewControl* control) {
            const PX_ControlPrototype* type = control->getPrototype();
            const char first = type && type->name[0] ? type->name[0] : '_';
            const char second = type && type->name[0] && type->name[1] ? type->name[1] : '_';
            char text[96];
            std::snprintf(text, sizeof text, "%s%c%c%d", name, first, second, number);
            if (std::strlen(text) > kLayerNameSize - 1)
                std::snprintf(text, sizeof text, "%c%c%d%s", first, second, number, name);
            char cut[kLayerNameSize];
            copyName(cut, kLayerNameSize, text);
            control->setName(cut);
            ++number;
        });
        return true;
    }
    case kIntegerize:
        // x, y and width are truncated toward zero, and the height is left as it is. A width
        // within 1 of the height becomes the height: w 49.6 and h 50 truncate to 49, which differs
        // by 1, so w becomes 50.
        forEachBelow(firstChild, [](PX_ViewControl* control) {
            PX_Rect& area = control->getBoundsRef();
            area.x = std::trunc(area.x);
            area.y = std::trunc(area.y);
            const float width = std::trunc(area.w);
            area.w = std::fabs(width - area.h) <= 1.0f ? area.h : width;
        });
        invalidate();
        return true;
    case kResize:
        layout();
        if (!getOffScreenContext()) PX_STD::print("getOffScreenContext() == NULL");
        return true;
    case kUncache:
        cacheValid = false;
        invalidate();
        return true;
    case kInject:
        if (viewMan) viewMan->loadInjectScript(true, name);
        return true;
    default:
        // Blend modes above 0 reach here through the default branch, since their command values
        // come after the named commands.
        if (command > kBlendModeBase && command <= kBlendModeBase + static_cast<int32_t>(PX_Pixel::kColour)) {
            blendMode = command - kBlendModeBase;
            invalidate();
            return true;
        }
        return false;
    }
}

//--- messages --------------------------------------------------------------------------------------

void PX_View_Pane::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Whatever branch runs, the message is also passed to the base class afterwards.
    switch (message) {
    case PX_ViewMsg::kEmbed:
        // The argument is the layer mask the sender joins.
        embedInto(this, sender, static_cast<int32_t>(argument), "");
        break;
    case PX_ViewMsg::kTextEntryDone:
        // A rename of the current layer writes into layerNames, so a finished entry matching it
        // repaints the pane.
        if (pointer && std::strcmp(static_cast<const char*>(pointer), layerNames[currentLayer]) == 0)
            invalidate();
        break;
    case PX_ViewMsg::kViewInitialized:
        if (hideOnInit) setVisible(false, -1, false);
        break;
    case PX_ViewMsg::kHintText: {
        const auto* layerName = static_cast<const char*>(pointer);
        if (!layerName) break;
        bool found = false;
        // Layer names are compared up to kLayerNameSize. A nonzero argument means show the hint
        // and zero means clear it. With a highlight colour, the highlight records the layer, with
        // layer 0 stored as 1, and switches to any other matching layer. Without one, a
        // multi-layer pane just switches on show.
        for (int32_t layer = 0; layer < numLayers; ++layer) {
            if (std::strncmp(layerNames[layer], layerName, kLayerNameSize) != 0) continue;
            found = true;
            if (getColour(kBackHighlight)) {
                highlight = argument ? (layer == 0 ? 1 : layer) : kNoHighlight;
                if (layer != 0 && layer != currentLayer) setLayer(layer);
                if (visible) invalidate();
            } else if (numLayers > 1 && argument) {
                setLayer(layer);
            }
        }
        // A hidden pane with a matching layer asks its parent to show it, passing its own
        // layerMask.
        if (found && !visible)
            if (PX_ViewControl* parentControl = asControl(parent))
                parentControl->receive(this, PX_ViewMsg::kShowYourself, layerMask, nullptr);
        break;
    }
    case PX_ViewMsg::kShowYourself: {
        const auto mask = static_cast<int32_t>(argument);
        // When the current layer is already in the mask, nothing changes. Otherwise the lowest
        // layer in the mask is chosen, falling back to 0 when that layer does not exist.
        if ((mask & layerBit(currentLayer)) != 0) break;
        int32_t layer = 0;
        while (layer < kNumLayers && (mask & layerBit(layer)) == 0) ++layer;
        if (layer >= numLayers) layer = 0;
        // The control under the mouse keeps its layer while it is being used.
        const PX_ViewControl* underMouse = viewMan ? viewMan->getFocusControl() : nullptr;
        if (underMouse && underMouse->parent == this && (underMouse->getLayerMask() & layerBit(layer)) == 0) {
            PX_STD::print("Can not switch layer because current control would become invisible");
        } else {
            setLayer(layer);
        }
        break;
    }
    default:
        break;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

bool PX_View_Pane::embedInto(PX_ViewControl* container, PX_Object* sender, int32_t mask, const char* prefix) {
    auto* control = dynamic_cast<PX_ViewControl*>(sender);
    // Refuses a null, non-control or self sender, and a container that is not mutable. The old x
    // is logged next to the new one to show any offset that addControl applied.
    if (!container || !control || control == container || !container->isMutable()) return false;
    // Moving an ancestor into its own subtree would close a cycle in the tree.
    bool ancestor = false;
    for (const PX_Tree* node = container->parent; node && !ancestor; node = node->parent)
        ancestor = node == control;
    if (ancestor) {
        PX_STD::print("%s: %s holds this container and cannot be embedded into it", container->getName(),
                      control->getName());
        return false;
    }
    const float before = control->getBounds().x;
    control->invalidate();
    // The control leaves its old parent before joining the container, so it is never linked twice.
    control->unlink();
    container->addControl(control, mask, false);
    PX_STD::print("%s%s - %f %f", prefix ? prefix : "", control->getName(), static_cast<double>(before),
                  static_cast<double>(control->getBounds().x));
    return true;
}

//--- skin lines, properties, clones ------------------------------------------------------------------

void PX_View_Pane::writeControl(PX_VirtualFile* writer) {
    // Layer names are written for every layer. Graphics are written for layers above 0, one
    // PROPERTY line per layer. Switches are written only when on, always as YES, so reading a skin
    // without a line leaves the default.
    PX_ViewControl::writeControl(writer);
    if (!writer || !getPrototype()) return;
    constexpr int kLine = 512;
    for (int32_t layer = 0; layer < numLayers; ++layer) {
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='layer' id='%d' value='%s'", name, layer,
                        layerNames[layer]);
        if (layer > 0 && graphics[layer])
            writer->fprintf(kLine, "\nPROPERTY control='%s' name='graphics' id='%d' value='%s'", name, layer,
                            graphics[layer]->getName());
    }
    const struct {
        bool on;
        const char* property;
    } switches[] = {{movable, "movable"},
                    {hideOnInit, "hideOnInit"},
                    {rackMember, "RackMember"},
                    {clickThrough, "clickThrough"},
                    {disableStandardMenu, "disableStandardMenu"}};
    for (const auto& entry : switches)
        if (entry.on)
            writer->fprintf(kLine, "\nPROPERTY control='%s' name='%s' id='0' value='YES'", name,
                            entry.property);
}

void PX_View_Pane::setProperty(const char* propertyName, int32_t id, const char* value) {
    // "layer" and "graphics" both take the layer index as id.
    if (!propertyName || !value) return;
    if (std::strcmp(propertyName, "layer") == 0 || std::strcmp(propertyName, "graphics") == 0) {
        // Layer names are 32 x 32, graphic slots and layer masks 32 wide.
        if (!isLayer(id)) {
            PX_STD::print("%s: %s id %d refused (layers 0 to %d)", name, propertyName, id, kNumLayers - 1);
            return;
        }
        if (propertyName[0] == 'g') {
            // "none" or an unknown name clears the slot. A found graphic gains a reference.
            PX_Graphic* graphic =
                viewMan && std::strcmp(value, "none") != 0 ? viewMan->findGraphic(value) : nullptr;
            graphics[id] = graphic;
            if (graphic) graphic->acquire(1);
            invalidate();
            return;
        }
        copyName(layerNames[id], kLayerNameSize, value);
        // Naming a layer past the current count grows the count: id 4 on a one-layer pane makes
        // five layers, and the layers in between keep their default names.
        if (id >= numLayers) numLayers = static_cast<uint8_t>(id + 1);
        if (id == currentLayer) applyCollapse(layerNames[id]);
        const PX_ControlPort* port = getPort(0);
        const float* current = port && port->parameter ? getParameterValue(0) : nullptr;
        // When port 0 already selects this layer, the value is reapplied so the new name takes
        // effect.
        if (current && *current == static_cast<float>(id)) setParameterValue(0, current);
        return;
    }
    const struct {
        const char* property;
        bool* member;
        bool set;
    } switches[] = {{"movable", &movable, true},
                    {"hideOnInit", &hideOnInit, true},
                    {"RackMember", &rackMember, true},
                    {"clickThrough", &clickThrough, true},
                    {"disableStandardMenu", &disableStandardMenu, true},
                    {"OScache", &keepOffscreenCached, false},
                    {"FxOnback", &filtersOnBackground, false}};
    for (const auto& entry : switches) {
        if (std::strcmp(propertyName, entry.property) != 0) continue;
        // An entry with set true only turns on for "YES"; one with false only turns off for "NO".
        // Any other value leaves the member as it was. So "OScache" with "NO" clears the flag, and
        // with "YES" changes nothing.
        if (std::strcmp(value, entry.set ? "YES" : "NO") == 0) *entry.member = entry.set;
        return;
    }
    const bool wasAbove = aboveOverlays;
    PX_ViewControl::setProperty(propertyName, id, value);
    // The base may change aboveOverlays. A visible pane updates the view manager's count to match,
    // since applyVisibility only counts changes of visibility.
    if (aboveOverlays != wasAbove && visible && viewMan) viewMan->countAboveOverlayPane(aboveOverlays);
    if (zLevel < 0 || zLevel > 127) {
        PX_STD::print("%s: Z Layer %d held to 0 to 127", name, zLevel);
        zLevel = std::clamp(zLevel, 0, 127);
    }
}

int32_t PX_View_Pane::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    // The base entries come first, and the pane's entries are appended after them within room; n
    // is the total count filled.
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    const D table[] = {
        describe(D::kInteger, "BlendMode", kBlendModeNames, &blendMode, 10.0f, 0.0f, 1.0f),
        describe(D::kFloat, "Inset", nullptr, &insetAmount, 10.0f, 0.0f, 1.0f),
        describe(D::kFloat, "Radius", nullptr, &radius, 30.0f, 0.0f, 0.1f),
        describe(D::kYesNo, "useOffscreen", nullptr, &useOffscreen, 1.0f, 0.0f, 1.0f),
        describe(D::kYesNo, "keepOffscreenCached", nullptr, &keepOffscreenCached, 1.0f, 1.0f, 1.0f),
        describe(D::kYesNo, "filtersOnBackground", nullptr, &filtersOnBackground, 1.0f, 1.0f, 1.0f),
        describe(D::kYesNo, "isAboveOverlays", nullptr, &aboveOverlays, 1.0f, 1.0f, 1.0f),
        describe(D::kInteger, "Z Layer", nullptr, &zLevel, 127.0f, 0.0f, 1.0f),
        describe(D::kYesNo, "clickThrough", nullptr, &clickThrough, 1.0f, 0.0f, 1.0f),
        describe(D::kYesNo, "disableStandardMenu", nullptr, &disableStandardMenu, 1.0f, 0.0f, 1.0f),
    };
    for (const D& d : table) n = D::append(list, n, room, d);
    return n;
}

PX_ViewControl* PX_View_Pane::clone(PX_ViewControl* target) {
    // Layer names, the layer count, rackMember and collapsibility are copied here onto the clone
    // the base class made. The count only grows, so the clone keeps any extra layers it already
    // had.
    PX_ViewControl* made = PX_ViewControl::clone(target);
    auto* pane = dynamic_cast<PX_View_Pane*>(made);
    if (!pane) return made;
    for (int32_t layer = 0; layer < numLayers; ++layer)
        copyName(pane->layerNames[layer], kLayerNameSize, layerNames[layer]);
    if (pane->numLayers < numLayers) pane->numLayers = numLayers;
    pane->rackMember = rackMember;
    if (collapsible) pane->makeCollapsible();
    return made;
}
