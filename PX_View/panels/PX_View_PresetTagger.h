// PX_View_PresetTagger ("PresetTagger"): a grid of tag cells with which the user edits one tag list
// of the preset being edited (its categories with their sub-categories, its features or its
// characters). The allowed tags are a vocabulary from the plug-in's definition; the selection is
// the text of the text parameter on port 0 ("PCore"/"MetaCat", "MetaF" or "MetaCha"), read into the
// vocabulary whenever the parameter changes and written back whole after every click.
//
// Three layouts: two-level (categories in the left column, the open category's sub-categories in
// the right one, an arrow between them), characters (tags in pairs side by side; selecting one
// deselects its partner) and flat (as many columns of `Rows` cells as the tags need).
//
// A definition without the requested list gives no vocabulary: the control draws nothing and a
// click only redraws. Skin values are held to the inspector ranges when read, and the cell
// geometry never divides by fewer than one row. editor thread only.
#pragma once

#include "PX_View/core/PX_FontControl.h"

#include <cstdint>
#include <memory>

class PX_PresetCategories;

class PX_View_PresetTagger : public PX_FontControl {
public:
    // The selection text written to the port, terminator included.
    static constexpr int32_t kSelectionSize = 4096;
    // Inspector ranges (also what the skin reader holds values to).
    static constexpr float kMinArrowWidth = 5.0f;
    static constexpr float kMaxArrowWidth = 40.0f;
    static constexpr float kDefaultArrowWidth = 20.0f;
    static constexpr int32_t kMinRows = 5;
    static constexpr int32_t kMaxRows = 20;
    static constexpr int32_t kDefaultRows = 10;
    // Column kinds of getCellRect.
    enum Column : int32_t { kCategoryColumn = 0, kSubCategoryColumn = 1 };

    PX_View_PresetTagger(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_PresetTagger() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the tagger's own operations -----------------------------------------------------------
    // Replaces the vocabulary by the tag list of that name ("Categories", "Features",
    // "Characters"; none: no vocabulary). The open category is forgotten; a two-level vocabulary
    // raises the rows to its category count and to its largest sub-category count.
    virtual void setTagList(const char* listName);
    // The definition text of the tag list: the plug-in definition's list of the view manager's
    // plug-in name; none when the definition has no such list.
    virtual const char* getTagListText(const char* listName);
    // The rectangle of cell `index` of the column kind, floored to multiples of 0.05.
    void getCellRect(PX_Rect* out, int32_t column, int32_t index) const;
    const PX_PresetCategories* getVocabulary() const { return vocabulary.get(); }
    PX_PresetCategories* getVocabulary() { return vocabulary.get(); }
    bool isTwoLevel() const { return twoLevel; }
    bool isCharactersMode() const { return charactersMode; }
    int32_t getOpenCategory() const { return openCategory; }

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // A parameter on port 0 chooses the vocabulary by its short name: "MetaCat" categories,
    // "MetaF" features, "MetaCha" characters (and the characters layout); another name keeps it.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0: the parameter's text becomes the whole selection.
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    // Toggles the tag under the point, writes the selection to port 0 and redraws; never tracks.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void draw(PX_Context* context) override;
    // The font control's properties; "Rows" and "ArrowWidth" are then held to their ranges (and
    // the rows raised to what a two-level vocabulary needs).
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    // The font control's entries, then "ArrowWidth" and "Rows".
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;

    //--- fields --------------------------------------------------------------------------------
    float ArrowWidth = kDefaultArrowWidth;
    int32_t Rows = kDefaultRows;

private:
    // The rows a two-level vocabulary needs: its category count and its largest sub-category count.
    void raiseRowsForVocabulary();
    // The selection as text, cut after the last whole item that fits the parameter's size.
    void writeSelection();

    std::unique_ptr<PX_PresetCategories> vocabulary;
    bool twoLevel = false;
    bool charactersMode = false;
    int32_t openCategory = -1;
};
