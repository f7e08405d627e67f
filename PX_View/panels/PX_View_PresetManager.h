// The preset browser: PX_View_PresetManager ("PresetManager"), the folder tree of one preset list,
// and PX_View_PresetSelector ("PresetSelector"), the presets of that list's current folder. Both
// reach the preset library only through the editor's bridge, by list name (none: the plug-in's
// main list "Presets"), and re-read the list on every draw, click and message: they keep no
// pointer into the library past the call that found it, except the records a pending gesture
// needs, which every rescan they cause or hear of (message 62) forgets.
//
// A preset saver retargets both to its list (setListName) and links the selector to itself
// (setLinkedControl): the selector then writes the name of every preset it loads into the linked
// control's port 0. List names are copied; the linked control is forgotten when it goes (message
// 31).
//
// The selector is the drag source of preset files (drag type 1: full paths joined by line feeds);
// the manager is the drop target that moves (or, with Ctrl, copies) them into a folder. The
// process-wide show-Junk flag of the selectors answers the bridge's question (message 98) while
// it steps through presets. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>
#include <string>
#include <vector>

class PresetFolder;
class PresetListItem;

// What both panels share: the list name, the label settings (the row font and alignment; the
// label text itself is kept and written back, not drawn) and their skin lines.
class PX_View_PresetPanel : public PX_ViewControl {
public:
    static constexpr int32_t kLabelTextSize = 64; // at most 62 characters are kept
    static constexpr int32_t kMaxLabelText = 62;
    static constexpr int32_t kListNameSize = 64; // at most 63 characters
    static constexpr float kRowHeight = 16.0f;
    // Reserved at the right edge for the vertical scrollbar.
    static constexpr float kScrollColumnWidth = 16.0f;

    PX_View_PresetPanel(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The list shown: a copy of the name (at most 63 characters); none or empty means the main list.
    // Forgets the records of the old list and redraws.
    virtual void setListName(const char* listName);
    // None for the main list.
    const char* getListName() const { return listName[0] ? listName : nullptr; }

    // Copies at most 62 characters and redraws.
    virtual void setLabelText(const char* text);
    virtual const char* getLabelText() const { return labelText; }
    // Each stores its value and redraws.
    virtual void setLabelTextSize(float size);
    virtual void setLabelTextAlignment(int32_t alignment);
    virtual void setLabelTextVAlignment(int32_t alignment);
    virtual void setLabelTextVOffset(float offset);
    float getLabelTextSize() const { return labelTextSize; }
    int32_t getLabelTextAlignment() const { return labelTextAlignment; }
    int32_t getLabelTextVAlignment() const { return labelTextVAlignment; }
    float getLabelTextVOffset() const { return labelTextVOffset; }

    //--- PX_ViewControl ------------------------------------------------------------------------
    // The base lines, then the five label properties.
    void writeControl(PX_VirtualFile* writer) override;
    // The base first; then 'labeltext', 'labelTextAlignment', 'labelTextVAlignment',
    // 'labelTextSize' and 'labelTextVOffset'.
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    // The base clone, then the four label settings.
    PX_ViewControl* clone(PX_ViewControl* newParent) override;

protected:
    // Called when the list changes or is rescanned: drop every pointer into the library.
    virtual void forgetListRecords() {}
    // The bridge; none without one.
    PX_View_Interface* bridge() const;
    // Sets the text colour to the slot's colour, or opaque black.
    void setTextColour(PX_Context* context, int32_t slot) const;
    // An empty slot takes the named colour "black".
    void fillEmptyTextSlot(int32_t slot);
    // The font size, graphic 0 over the bounds, then the colour slot's fill.
    void drawBackground(PX_Context* context, int32_t slot);
    // Both panels' scrollbar colours.
    static constexpr int32_t kScrollBorderSlot = 4;
    static constexpr int32_t kScrollBarSlot = 5;
    // The vertical scrollbar: the frame (frameX, y + 2.5, 11, h - 5) stroked in the border colour,
    // the thumb (visible / total of the travel, first rows down) filled in the bar colour; both
    // kept. Answers the pixels per row (total must exceed visible).
    float drawVerticalScrollbar(PX_Context* context, float frameX, int32_t visible, int32_t total,
                                int32_t first, PX_Rect& frame, PX_Rect& thumb);

    char labelText[kLabelTextSize] = {};
    int32_t labelTextAlignment = 0;
    int32_t labelTextVAlignment = 1;
    float labelTextSize = 11.0f;
    float labelTextVOffset = -2.0f;
    char listName[kListNameSize] = {};
};

class PX_View_PresetManager : public PX_View_PresetPanel {
public:
    // The expansion levels (menu texts and stored preference values), index 0 to 4.
    static constexpr int32_t kNumExpansionLevels = 5;
    static const char kExpansionLevelNames[kNumExpansionLevels][32];
    // The level is applied only to a tree of more than this many folders.
    static constexpr int32_t kExpansionFolderThreshold = 20;
    // "all levels" opens folders down to this depth.
    static constexpr int32_t kAllLevelsDepth = 1000;
    static constexpr float kIndent = 10.0f;
    // A press this far right of a folder's indentation toggles it.
    static constexpr float kExpanderWidth = 12.0f;
    // Folders this deep or deeper offer no "create new folder".
    static constexpr int32_t kMaxCreateDepth = 5;
    // A drop's data: at most this many bytes; one path line at most kMaxDropLine bytes.
    static constexpr int32_t kMaxDropSize = 1 << 20;
    static constexpr int32_t kMaxDropLine = 511;
    // The shared new-folder text buffer.
    static constexpr int32_t kFolderNameSize = 64;
    // Context menu items (kind 5, the number in the high 16 bits).
    enum MenuItem : int32_t { kRefresh = 1, kCreateFolder = 2, kReveal = 3, kFirstExpansionLevel = 50 };
    // Colour slots.
    enum Colour : int32_t { kBackground = 0, kText, kHiliteBack, kHiliteText, kScrollBorder, kScrollBar };

    PX_View_PresetManager(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_PresetManager() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the manager's own operations ----------------------------------------------------------
    // The shown folder under the point; none.
    virtual PresetFolder* folderAtPoint(PX_Point point);
    // Builds and runs the context menu (folder: the clicked one, or none).
    virtual void showFolderMenu(PX_Point point, PresetFolder* folder);
    // Whether the list's current folder lies inside no collapsed folder.
    bool isCurrentFolderShown();
    // Collapses the tree to the expansion level (more than 20 folders only), opens the ancestors
    // of the current folder and scrolls to it.
    void applyExpansionLevel();
    // -1 when the stored text matched no level.
    int32_t getExpansionLevel() const { return expansionLevel; }
    int32_t getFirstVisibleRow() const { return firstVisibleRow; }
    int32_t getNumShownFolders() const { return numShownFolders; }
    bool hasPendingDrop() const { return !dropData.empty(); }
    // The index of a level's text; -1 for none.
    static int32_t levelOfText(const char* text);
    // The lines of a drop's text that name an existing file the list's filter (selector) shows,
    // each at most kMaxDropLine bytes, joined by line feeds; every other line is logged.
    static std::string acceptedDropLines(const char* text, int32_t selector);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    int32_t dragOver(PX_Point point, int32_t keyState, int32_t type) override;
    void dragLeave() override;
    void drop(PX_Point point, int32_t keyState, int32_t type, int32_t size, const void* data) override;
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;

protected:
    void forgetListRecords() override;

private:
    // The end of the new-folder entry (message 58).
    void finishNewFolder();

    int32_t numShownFolders = 0;
    int32_t firstVisibleRow = 0;
    int32_t visibleRows = 0;
    bool thumbDragActive = false;
    PX_Point thumbDragStart;
    PX_Rect scrollFrame;
    PX_Rect scrollThumb;
    float rowStep = 0.0f;
    bool scrollbarDrawn = false; // by the last draw
    bool folderEntryOpen = false;
    PresetFolder* dropHighlight = nullptr;
    // The pending drop: the list and the target's path, found again when the timer runs.
    std::string dropListName;
    std::string dropTargetPath;
    std::vector<char> dropData;
    bool dropCopies = false;
    int32_t expansionLevel = 0;
};

class PX_View_PresetSelector : public PX_View_PresetPanel {
public:
    // Context menu items (kind 5, the number in the high 16 bits).
    enum MenuItem : int32_t {
        kReveal = 3,
        kConvert = 4,
        kUnFavourite = 100,
        kMakeFavourite = 101,
        kUnJunk = 102,
        kMakeJunk = 103,
        kUnFavouriteSelected = 200,
        kMakeFavouriteSelected = 201,
        kUnJunkSelected = 202,
        kMakeJunkSelected = 203,
        kHideJunk = 300,
        kShowJunk = 301,
        kSelectAll = 400,
        kDeselect = 401,
    };
    // Colour slots.
    enum Colour : int32_t {
        kBackground = 0,
        kText,
        kHiliteBack,
        kHiliteText,
        kScrollBorder,
        kScrollBar,
        kFavText,
        kFavHiliteText,
        kFavBack,
        kFavHiliteBack,
        kJunkText,
        kJunkHiliteText,
        kJunkBack,
        kJunkHiliteBack,
    };
    enum Graphic : int32_t { kBackgroundGraphic = 0, kFavIcon, kJunkIcon };
    // Design-menu column items 1 to kMaxColumns.
    static constexpr int32_t kMaxColumns = 4;
    // Framework key codes.
    static constexpr int32_t kKeyLeft = 28;
    static constexpr int32_t kKeyRight = 29;
    static constexpr int32_t kKeyUp = 30;
    static constexpr int32_t kKeyDown = 31;

    PX_View_PresetSelector(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_PresetSelector() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the selector's own operations ---------------------------------------------------------
    // The control that receives the name of every preset loaded here (port 0); none.
    virtual void setLinkedControl(PX_ViewControl* control) { linkedControl = control; }
    PX_ViewControl* getLinkedControl() const { return linkedControl; }
    // The list's current preset among the shown ones: an exact match of name and extension, else
    // the last of the same name; none. count gets the shown presets, index its position (-1).
    // With select, every walked preset is deselected and the result selected.
    virtual PresetListItem* findCurrentPreset(int32_t* count, int32_t* index, bool select);
    virtual PresetListItem* presetAtPoint(PX_Point point);
    virtual PresetListItem* presetAtPointMulti(PX_Point point);
    virtual void drawPresetCell(PX_Context* context, int32_t column, int32_t row, PresetListItem* preset);
    virtual void drawMultiColumn(PX_Context* context);
    // The column count (1 to 4); 2 or more switch to the multi-column layout for good.
    void setColumns(int32_t count);
    int32_t getColumns() const { return columns; }
    bool isMultiColumn() const { return multiColumn; }
    int32_t getFirstVisible() const { return firstVisible; }
    int32_t getNumShownPresets() const { return numShownPresets; }
    // The process-wide show-Junk flag.
    static bool getShowJunk();
    static void setShowJunk(bool on);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Port 0 with a parameter: its long name becomes the list name and the list is opened.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseDragDropFinished(int32_t effect) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    const void* getDragData(int32_t* size) override;
    bool handleKey(int32_t key, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // A separator, the column items "1 Column" to "4 Cols" (the count checked), then the
    // base's design entries.
    using PX_ViewControl::buildEditMenu;
    bool buildEditMenu(PX_Point point, bool show) override;
    void draw(PX_Context* context) override;
    bool canTakeKeyFocus() override { return true; }
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

protected:
    void forgetListRecords() override;

private:
    PresetListItem* firstPreset();
    int32_t countShown();
    // The shown preset at a position from the first; none.
    PresetListItem* shownPresetAt(int32_t position);
    void drawPresetRow(PX_Context* context, float x, float y, float width, PresetListItem* preset);
    // Loads the preset with a "preset" undo step and writes its name to port 0 and the linked
    // control.
    void load(PresetListItem* preset);
    void loadAt(int32_t position);
    static void writeName(PX_ViewControl* control, const std::string& text);
    void selectRange(PresetListItem* clicked);
    bool isMainList() const;
    // The value text of the core's format parameter for the format.
    std::string formatName(int32_t format);
    void showContextMenu(PX_Point point);
    // Rewrites the preset (or every selected one) in the current format; answers the presets
    // written.
    int32_t convert(PresetListItem* preset);
    void scrollIntoView(int32_t index);
    // Messages 61 and 62 (after the first draw).
    void presetChanged();
    void listChanged();
    bool namesThisList(const char* messageList) const;

    bool drawn = false;
    int32_t numShownPresets = 0;
    int32_t firstVisible = 0;
    bool multiColumn = false;
    int32_t columns = 1;
    int32_t rowsPerColumn = 0;
    int32_t visibleRows = 0;
    int32_t thumbDragState = 0;
    PX_Point thumbDragStart;
    PX_Rect scrollFrame;
    PX_Rect scrollThumb;
    float thumbStep = 0.0f;
    bool scrollbarDrawn = false;
    PX_ViewControl* linkedControl = nullptr;
    PresetListItem* clickedPreset = nullptr;
    std::vector<char> dragData;
};
