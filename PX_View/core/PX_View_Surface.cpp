/*
 * Provides a pane child whose drawing and off-screen buffer cover its parent's bounds rather than
 * its own. addOffScreenContext makes the buffer through the view manager, and layout keeps the
 * buffer's size and origin matched to the parent. compositeInto lays the buffer onto a destination
 * context in the surface's blend mode. cacheValid is cleared whenever the buffer is made or
 * resized, and after compositing it is set from keepOffscreenCached.
 */
#include "PX_View/core/PX_View_Surface.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>

namespace {

constexpr char kSurfaceGraphics[][32] = {"SurfaceBackground"};
// The first three names follow the order of the Compositing enum.
constexpr char kCompositingNames[][32] = {"switch blendmode", "offscreen buffer", "live drawing", ""};

} // namespace

PX_View_Surface::PX_View_Surface(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Surface %d", serialNumber);
    init(PX_ControlType::kSurface, 0, nullptr, 0, nullptr, 0, nullptr, 1, kSurfaceGraphics, false);
}

PX_View_Surface::~PX_View_Surface() {
    delete offScreenContext;
}

PX_ViewControl* PX_View_Surface::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Surface(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Surface::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Surface");
}

PX_Rect PX_View_Surface::getPaintBounds() const {
    // The surface paints over its parent's area; with no parent, or a parent that is not a view
    // control, it falls back to its own bounds.
    const auto* parentControl = dynamic_cast<const PX_ViewControl*>(parent);
    return parentControl ? parentControl->getBounds() : bounds;
}

void PX_View_Surface::draw(PX_Context* context) {
    PX_Graphic* graphic = getGraphic(0);
    if (context && graphic) graphic->draw(context, getPaintBounds(), 1.0f, 0.0f, 1.0f, nullptr, nullptr);
}

void PX_View_Surface::layout() {
    const auto* parentControl = dynamic_cast<const PX_ViewControl*>(parent);
    // Without a buffer or a view-control parent there is nothing to size.
    if (!offScreenContext || !parentControl) return;
    const PX_Rect area = parentControl->getBounds();
    // Sizes are truncated to whole pixels: a parent 200.7 wide gives a buffer 200 wide.
    const auto w = static_cast<int32_t>(area.w), h = static_cast<int32_t>(area.h);
    // The buffer is resized, and the cache dropped, only when the whole-pixel size changes. The
    // origin is reset every time, so a moved parent still maps to the buffer's corner.
    if (offScreenContext->getWidth() != w || offScreenContext->getHeight() != h) {
        offScreenContext->setSize(w, h);
        cacheValid = false;
    }
    offScreenContext->setOrigin(-area.x, -area.y);
}

void PX_View_Surface::addOffScreenContext() {
    const auto* parentControl = dynamic_cast<const PX_ViewControl*>(parent);
    if (!parentControl) {
        PX_STD::print("PX_View_Surface::addOffScreenContext() with parent NULL");
        return;
    }
    const PX_Rect area = parentControl->getBounds();
    // Any previous buffer is deleted first, and without a view manager the surface is left with
    // none.
    delete offScreenContext;
    offScreenContext = viewMan ? viewMan->createContext(&area) : nullptr;
    cacheValid = false;
    // With the origin at minus the parent's position, drawing in editor coordinates lands in a
    // buffer whose corner is the parent's corner.
    if (offScreenContext) offScreenContext->setOrigin(-area.x, -area.y);
}

void PX_View_Surface::compositeInto(PX_Context* destination) {
    if (!destination || !offScreenContext) return;
    const PX_Rect area = getPaintBounds();
    const float s = destination->getScale();
    // The destination's mode is saved before the copy and put back after it.
    const int32_t saved = destination->getCompositeMode();
    destination->setCompositeMode(blendMode);
    // The base operation takes the rectangle in the destination's device pixels, whatever kind of
    // context made the buffer.
    offScreenContext->PX_Context::drawContext(destination,
                                              {area.x * s, area.y * s,
                                               static_cast<float>(offScreenContext->getWidth()) * s,
                                               static_cast<float>(offScreenContext->getHeight()) * s},
                                              0);
    destination->setCompositeMode(saved);
    // After compositing, the buffer counts as a valid cache only while keepOffscreenCached is set;
    // otherwise cacheValid is false again.
    cacheValid = keepOffscreenCached;
}

int32_t PX_View_Surface::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    // Each append takes the count so far and returns the updated count, so the surface's three
    // descriptors follow the base class's.
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    n = D::append(list, n, room,
                  PX_View_Pane::describe(D::kInteger, "BlendMode", PX_View_Pane::kBlendModeNames, &blendMode,
                                         10.0f, 0.0f, 1.0f));
    n = D::append(list, n, room,
                  PX_View_Pane::describe(D::kInteger, "compositing", kCompositingNames, &compositing, 2.0f,
                                         0.0f, 1.0f));
    return D::append(list, n, room,
                     PX_View_Pane::describe(D::kYesNo, "keepOffscreenCached", nullptr, &keepOffscreenCached,
                                            1.0f, 1.0f, 1.0f));
}
