/*
 * Builds the root view, setting clipping before init so init skips default graphic look-ups.
 */
#include "PX_RootView.h"

#include "PlexarFrame/PX_STD.h"

PX_RootView::PX_RootView(PX_ViewMan* viewManager, const PX_Rect* rect) : PX_ViewControl(viewManager, rect) {
    clipsChildrenFlag = true;
    PX_STD::Sprintf(name, "RootView %d", serialNumber);
    init(0, 0, nullptr);
}
