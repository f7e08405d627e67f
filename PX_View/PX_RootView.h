// PX_RootView: the root of the skin in a running editor and the design root of design mode: the
// only child of the pane "editRootControl". It clips its children and holds the design tools'
// settings (grid, transform fields, clone array). Owned by its pane. editor thread only.
#pragma once

#include "PX_View/PX_ViewControl.h"

class PX_RootView : public PX_ViewControl {
public:
    PX_RootView(PX_ViewMan* viewManager, const PX_Rect* rect);

    bool gridOn = false;
    float gridSize = 8.0f;
    float transformX = 0.0f;
    float transformY = 0.0f;
    float transformW = 100.0f;
    float transformH = 100.0f;
    int32_t cloneArrayCount = 0;
};
