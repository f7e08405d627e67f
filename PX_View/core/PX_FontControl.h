// PX_FontControl: the base of the controls that show text (labels, value and info displays,
// graphs). A control with a font of the process-wide font list (PX_Font), a size, horizontal and
// vertical alignment and a vertical offset, read from the "Font" preferences at construction. It
// contributes the skin properties of these settings, the "Font" and "Font Size" menus of design
// mode, and copies its settings to clones. Drawing the text is the subclasses' business.
//
// Every font control counts as a user of the font list: the first of the process builds it from
// its view manager's fonts folder, the last one destroys it, so the list outlives every control
// that points into it. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_Font;

class PX_FontControl : public PX_ViewControl {
public:
    static constexpr int32_t kFontCommand = 19;
    static constexpr int32_t kNumFontSizes = 15;
    static const int32_t kFontSizes[kNumFontSizes]; // 6 ... 72, the "Font Size" menu

    PX_FontControl(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_FontControl() override;

    //--- the font control's own operations ---------------------------------------------------------
    virtual void setFont(PX_Font* newFont) { font = newFont; }
    virtual void setFontSize(float size) { FontSize = size; }
    virtual void setFontAlignment(int32_t alignment) { FontAlignment = alignment; }
    PX_Font* getFont() const { return font; }

    //--- design mode ---------------------------------------------------------------------------
    // The edit menu opened on this control.
    void buildEditMenu(PX_Point point) override { buildEditMenu(point, true); }
    // With show set starts the menu (title: the control's name) and shows it; subclasses start it
    // themselves and call this with show cleared. Adds the submenus "Font" (the list's fonts) and
    // "Font Size" ("6px" to "72px"), checkable, applied to every selected control, the current
    // one checked. Answers what showMenu answers, true without show.
    bool buildEditMenu(PX_Point point, bool show) override;
    // Command 19 of the edit menu: index 1 a size (the item's argument), else a font (its target).
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // The target (a font control) takes the alignments, the size, the offset and the font.
    void copyFontSettings(PX_ViewControl* target) override;

    //--- skin lines ----------------------------------------------------------------------------
    // The font's PROPERTY line when a font is set, then the base lines.
    void writeProperties(PX_VirtualFile* file) override;
    // "font" selects the list's font of that name (the first without a name; none, logged, when
    // the list has no such font); every name then goes to the base.
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    // The base's descriptors, then FontSize, FontVOffset, FontAlignment, FontVAlignment.
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;

    // Appends a descriptor of step 1 to the list (PX_PropertyDescriptor::append); the new count.
    static int32_t appendDescriptor(PX_PropertyDescriptor* list, int32_t count, int32_t room,
                                    PX_PropertyDescriptor::Type type, const char* descriptorName,
                                    void* member, float minValue, float maxValue, float defaultValue);

    //--- fields --------------------------------------------------------------------------------
    PX_Font* font = nullptr;
    int32_t FontAlignment = 1;
    int32_t FontVAlignment = 1;
    float FontSize = 9.0f;
    float FontVOffset = -2.0f;
};
