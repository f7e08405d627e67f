// PX_ListPanel: what the two list panels (the preferences menu and the MIDI assignment table)
// share: layout values from a skin held to their inspector ranges, colour slots that fall back to the view
// manager's named colours, a text cell (fill, outline, text of a font control's settings) and the scroll
// bar's frame (top button, track, bottom button) with its handle. Positions are editor coordinates;
// rectangles are drawn on half pixels. editor thread only.
#pragma once

#include "PX_View/render/PX_Rect.h"

#include <cstdint>

class PX_Colour;
class PX_Context;
class PX_FontControl;
class PX_Graphic;
class PX_ViewControl;
class PX_ViewMan;
struct PX_PropertyDescriptor;

class PX_ListPanel {
public:
    // The scroll bar's geometry as drawn, relative to its top: the track, the track inset by 0.15
    // of the bar's width on every side (where the handle moves), and the bottom button's top.
    struct Scrollbar {
        float trackTop = 0.0f;
        float trackHeight = 0.0f;
        float innerTop = 0.0f;
        float innerHeight = 0.0f;
        float bottomTop = 0.0f;
    };

    // After a skin property: when the control has an inspector entry of that name (a float or an
    // integer), its member is held to the entry's minimum and maximum. Values the control starts
    // with are not touched; only what a skin sets.
    static void holdToRange(PX_ViewControl* control, const char* propertyName);
    // The control of that name under the root control; none.
    static PX_ViewControl* findInRoot(PX_ViewMan* viewManager, const char* name);
    // Hides the control of that name (all layers) when it is shown; true when it did.
    static bool hideIfShown(PX_ViewMan* viewManager, const char* name);
    // The font settings the list panels take under their own names: "displayTextAlignment" and
    // "displayTextVAlignment" (0..2), "displayTextVOffset" and "displayTextSize" (only stored);
    // true when the name was one of them.
    static bool setDisplayTextProperty(PX_FontControl& font, float& displayTextSize, const char* name,
                                       const char* value);
    // The slot's colour, else the view manager's colour of that name (none for a null name).
    static PX_Colour* orNamed(PX_ViewMan* viewManager, PX_Colour* slot, const char* fallbackName);
    // A rectangle on half pixels: (x + 0.5, y + 0.5, w - 1, h - 1).
    static PX_Rect halfPixel(const PX_Rect& rect);
    // Fills the rectangle when fill is set, outlines it (width 1) when border is set.
    static void drawBox(PX_Context* context, const PX_Rect& rect, PX_Colour* fill, PX_Colour* border);
    // A box, then the text in the text colour at (x, y + the font's vertical offset), moved right
    // by half the font size for alignment 0, with the font's vertical alignment.
    static void drawCell(PX_Context* context, const PX_Rect& rect, PX_Colour* fill, PX_Colour* border,
                         PX_Colour* textColour, const char* text, const PX_FontControl& font,
                         int32_t alignment);
    // The scroll bar at (x, y) of width sw and the height: top button (outlined, "up" drawn in it
    // with value 1), track from 1.2 sw of height - 2.4 sw (filled with trackFill when set,
    // outlined), bottom button at height - sw ("down" in it).
    static Scrollbar drawScrollbarFrame(PX_Context* context, float x, float y, float sw, float height,
                                        PX_Colour* border, PX_Colour* trackFill, PX_Graphic* up,
                                        PX_Graphic* down);
    // The handle over the track's inner area from the top (relative to the bar) and of the height.
    static void drawHandle(PX_Context* context, float x, float y, float sw, float top, float height,
                           PX_Colour* fill);
};
