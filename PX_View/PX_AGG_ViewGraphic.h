// Stand-in of the AGG drawing context, until the renderer's own lands in its place: only what the
// editor window calls, with trivial bodies. The window context is bound to an editor's child
// window with setWindow and copies a rectangle of its buffer to it with flush (PX_Context); the
// stand-in keeps the binding and copies nothing. editor thread only.
#pragma once

#include "PX_Context.h"
#include "PX_Rect.h"

typedef struct _XDisplay Display;

class PX_AGG_Context : public PX_Context {
public:
    PX_AGG_Context() = default;

    // The X11 window (an XID on the display) that flush copies to.
    void setWindow(Display* newDisplay, unsigned long newWindow) {
        display = newDisplay;
        window = newWindow;
    }
    // The bounds of the pixel map in drawing units (position and size).
    virtual void setBounds(const PX_Rect& rect) { bounds = rect; }

protected:
    Display* display = nullptr;
    unsigned long window = 0;
    PX_Rect bounds;
};
