// PX_View_Label ("Label"): a text on the editor. It shows the caption written in the skin (or set
// by its owner: message boxes, the message pane, a control whose caption it is) in the font
// control's font, size and alignment, over an optional background colour or graphic. A label can
// be the caption of its parent control and can let clicks through to what lies below it.
//
// The label's parameter side (a bound text parameter, long texts, the preset's descriptive texts),
// its text entry and its design-mode menu are not built yet: a label shows its caption only.
// editor thread only.
#pragma once

#include "PX_View/core/PX_FontControl.h"

#include <cstdint>

class PX_View_Label : public PX_FontControl, public PX_CaptionLabel {
public:
    static constexpr int32_t kTextSize = 256;

    PX_View_Label(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the label's own operations ------------------------------------------------------------
    bool isParentLabel() const { return parentLabel; }
    void setParentLabel(bool on) override { parentLabel = on; }
    // While set, the skin property "labeltext" is ignored.
    void setTextLocked(bool on) { textLocked = on; }
    // Copies at most 255 bytes (cut between whole UTF-8 characters) and redraws.
    void setText(const char* newText) override;
    const char* getText() const override { return text; }

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Background graphic and colour, then the text in the Text colour (opaque black without one),
    // one line by the alignments, or wrapped into the bounds with fitTextToRect.
    void draw(PX_Context* context) override;
    // A press goes to the parent control; drags and the release follow while it tracks.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    // With clickThrough and outside edit mode the label is never hit itself.
    PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) override;
    // The base lines, then "labeltext" and the switches that are set.
    void writeControl(PX_VirtualFile* writer) override;
    // The font control's properties, then "labeltext", the alignments and text size and offset,
    // and the switches ("yes" sets one; other values leave it).
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------
    char text[kTextSize] = {};
    bool parentLabel = false;
    bool textLocked = false;
    bool parentTracking = false;
    bool metaDisplay = false;
    bool hasShadow = false;
    bool clickThrough = false;
    bool fitTextToRect = false;
    float wantedHeight = 0.0f;
};
