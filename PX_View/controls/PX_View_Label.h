// PX_View_Label ("Label"): a text on the editor. It shows the caption written in the skin (or set
// by its owner: message boxes, the message pane, a control whose caption it is), the text of a
// bound text parameter (one shortened line up to 32 bytes, a wrapped block above), or the current
// preset's descriptive texts (metaDisplay), in the font control's font, size and alignment, over
// an optional background colour or graphic. A label can be the caption of its parent control, pass
// clicks to the parent or let them through to what lies below it, and edit its text in a text
// entry opened by a double click.
//
// A meta-display label grows or shrinks itself and its parent, by at most 16 pixels a tick, to
// the height its wrapped text needs. editor thread only.
#pragma once

#include "PX_View/core/PX_FontControl.h"

#include <cstdint>
#include <vector>

class PX_View_Label : public PX_FontControl, public PX_CaptionLabel {
public:
    static constexpr int32_t kTextSize = 256;
    // A bound text parameter up to this capacity uses the caption buffer and one line.
    static constexpr int32_t kShortTextCapacity = 32;
    // The meta display's buffer and its parts' limits.
    static constexpr int32_t kMetaTextSize = 4096;
    static constexpr int32_t kMetaPartSize = 512;
    static constexpr int32_t kMetaNameSize = 128;
    // The most a meta-display label grows or shrinks a tick.
    static constexpr float kResizeStep = 16.0f;
    // The font size the '-' key does not go below.
    static constexpr float kMinFontSize = 3.0f;
    // Commands of the edit menu (kind 5).
    enum MenuIndex : int32_t {
        kParentClickThrough = 1,
        kMetaDisplay = 2,
        kAlignLeft = 3,
        kAlignCenter = 4,
        kAlignRight = 5,
        kHasShadow = 6,
    };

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
    // The preset's descriptive texts into the long text (4096 bytes): the two parameters after
    // "PCore"/"MetaA", "MetaA" itself, "MetaCat" and the two after it, each unescaped and cut to
    // its limit, the non-empty ones joined by blank lines; "- no information available -" when
    // all are empty; nothing (the cleared buffer) when "MetaA" or "MetaCat" is missing.
    void updateMetaText();
    // The long text shown for a capacity above 32 (none before one was needed).
    const char* getLongText() const { return longText.empty() ? nullptr : longText.data(); }

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // 58 (the text entry ended): in edit mode a redraw, else the entered text goes to the bound
    // parameter; it never reaches the base. 61 (a preset was loaded): the meta text anew; then
    // the base. Others: the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Port 0 with a text parameter it takes: the capacity becomes the parameter's size (the long
    // text grows for a capacity above 32); then the base connection.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0: the text block from the plug-in, cut to the capacity, always terminated.
    void setParameterValue(int32_t port, const float* value) override;
    // Background graphic and colour, then the text in the Text colour (opaque black without one),
    // clipped to the bounds 1.5 times as high: a bound short text shortened with "..." to 0.9 of
    // the width, one line by the alignments; with fitTextToRect or a long text a wrapped block
    // whose height (plus 10) becomes wantedHeight.
    void draw(PX_Context* context) override;
    // The text entry: in edit mode on the caption (32 bytes); with a parameter on the long text
    // (multi-line) or the caption; nothing without a parameter.
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    // A press goes to the parent control; drags and the release follow while it tracks.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    // Edit mode: '+' and '-' change the font size by 1 (not below 3); other keys are not used.
    bool handleKey(int32_t key, int32_t modifiers) override;
    // A meta display's resizing towards wantedHeight.
    void timer() override;
    // The edit menu: the font control's, then parentClickThrough, metaDisplay, the alignments and
    // hasShadow.
    void buildEditMenu(PX_Point point) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // With clickThrough and outside edit mode the label is never hit itself.
    PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) override;
    // The base clone; the copy keeps the text and, for a parent label given a parent, the mark.
    PX_ViewControl* clone(PX_ViewControl* newParent) override;
    // The base lines, then "labeltext" (without a parameter) and the switches that are set.
    void writeControl(PX_VirtualFile* writer) override;
    // The font control's properties, then "labeltext", the alignments and text size and offset,
    // and the switches ("yes" sets one; other values leave it).
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    // The font control's entries, then "clickThrough".
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;

    //--- fields --------------------------------------------------------------------------------
    char text[kTextSize] = {};
    bool parentLabel = false;
    bool textLocked = false;
    bool parentTracking = false;
    bool metaDisplay = false;
    bool hasShadow = false;
    int32_t textCapacity = 0;
    float wantedHeight = 0.0f;
    bool clickThrough = false;
    bool fitTextToRect = false;

private:
    // Makes the long text hold at least that many bytes (kept when it already does).
    void growLongText(int32_t size);
    // The text as drawn on one line: shortened with "..." to the width when a parameter is bound.
    const char* fittedLine(PX_Context* context, char (&buffer)[kTextSize]);
    bool hasParameter() const { return !ports.empty() && ports[0].parameter; }

    std::vector<char> longText;
};
