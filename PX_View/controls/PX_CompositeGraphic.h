// PX_CompositeGraphic (GRAPHIC type "comp"): a skin graphic that shows a composite view's result
// image, so that any control can show the composite in a graphic slot. It does not own its view;
// view and graphic let go of each other whichever is destroyed first. Without a view (a "comp"
// graphic a skin made that no view took yet) it draws nothing. editor thread only.
#pragma once

#include "PX_View/render/PX_ViewGraphic.h"

class PX_CompositeView;
class PX_View_ControlsRegistrar;

class PX_CompositeGraphic : public PX_Graphic {
public:
    PX_CompositeGraphic(PX_ViewMan* viewManager, int32_t theme);
    // Tells an attached view that the graphic is gone.
    ~PX_CompositeGraphic() override;
    static PX_Graphic* create(PX_ViewMan* viewManager, int32_t theme);
    // Registers the GRAPHIC type "comp".
    static void registerType(PX_View_ControlsRegistrar* registrar);

    const char* getTypeName() override { return "comp"; }
    // The view's result image into the rectangle, in the context's blend mode.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;
    void setView(PX_CompositeView* newView) { view = newView; }
    PX_CompositeView* getView() const { return view; }

private:
    PX_CompositeView* view = nullptr;
};
