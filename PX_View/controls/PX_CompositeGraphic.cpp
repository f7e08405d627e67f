/*
 * Makes the skin graphic "comp", which copies a composite view's result image into the rectangle
 * it is drawn at. The destructor detaches it from its view, and draw draws nothing while it has no
 * view.
 */
#include "PX_View/controls/PX_CompositeGraphic.h"

#include "PX_View/controls/PX_CompositeView.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"

PX_CompositeGraphic::PX_CompositeGraphic(PX_ViewMan* viewManager, int32_t theme)
    : PX_Graphic(viewManager, theme) {}

PX_CompositeGraphic::~PX_CompositeGraphic() {
    if (view) view->detachCompositeGraphic();
    view = nullptr;
}

PX_Graphic* PX_CompositeGraphic::create(PX_ViewMan* viewManager, int32_t theme) {
    return new PX_CompositeGraphic(viewManager, theme);
}

void PX_CompositeGraphic::registerType(PX_View_ControlsRegistrar* registrar) {
    if (registrar) registrar->registerGraphicType("comp", &create);
}

void PX_CompositeGraphic::draw(PX_Context* context, const PX_Rect& rect, float, float, float, PX_Colour*,
                               PX_Colour*) {
    PX_Context* image = view ? view->getOffScreenContext() : nullptr;
    if (!image || !context) return;
    // The rectangle is in unscaled units, so each side is multiplied by the context's scale. At
    // scale 2, x = 10 becomes 20.
    const float s = context->getScale();
    image->PX_Context::drawContext(context, {rect.x * s, rect.y * s, rect.w * s, rect.h * s}, 0);
}
