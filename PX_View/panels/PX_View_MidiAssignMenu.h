// PX_View_MidiAssignMenu ("MidiAssignMenu"): the editor's copy of the MIDI assignment map as an
// editable table: one row per assignment (parameter, channel, controller, mode, type and a delete
// box), a row for an assignment being added, "Add" and "Delete All" buttons and a scroll bar.
//
// The audio side owns the map: every finished edit goes to it as an InterCom text to
// "Preferences" ("ADD_MIDI_ASSIGN", "SINGLE_MIDI_ASSIGN_CHANGED", "SINGLE_MIDI_ASSIGN_DELETED"),
// and the table reloads its copy when the map's change counter moves (the answer
// "MIDI_ASSIGN_MAP_CHANGED", or a poll every 25 timer calls while shown). Local changes only keep
// the table in step until then; a deleted row leaves the copy at once, as the audio side removes
// it. The parameter list is built once, at construction, from the bridge's published parameters.
// The confirmation pane of "Delete All" is forgotten when it goes. editor thread only.
#pragma once

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "PX_View/core/PX_FontControl.h"
#include "PX_View/panels/PX_MidiAssignWatch.h"

#include <cstdint>
#include <string>
#include <vector>

class MidiAssignMap;

class PX_View_MidiAssignMenu : public PX_FontControl {
public:
    enum Column : int32_t {
        kParameter,
        kChannel,
        kController,
        kMode,
        kType,
        kDelete,
        kScrollbar,
        kNumColumns
    };
    // Popup commands (kind in the low 16 bits).
    static constexpr int32_t kParameterKind = 6;
    static constexpr int32_t kModeMenu = 3;
    static constexpr int32_t kTypeMenu = 4;
    static constexpr int32_t kSelectedCommand = 0x50005;
    static constexpr int32_t kFineSelectedCommand = 0x60005;
    static constexpr int32_t kAttachKind = 16;
    // Above this a parameter's identifier does not fit the item command's high half.
    static constexpr int32_t kMaxMenuParameter = 32767;
    // The row that is not a row: no current row.
    static constexpr int32_t kNoRow = -1;

    PX_View_MidiAssignMenu(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_MidiAssignMenu() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Message 58 invalidates; the confirmation pane going (message 31) is forgotten.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // "MIDI_ASSIGN_MAP_CHANGED" with a new counter reloads the map.
    void receiveCom(const char* subject, const char* body) override;
    const PX_ControlPrototype* getPrototype() const override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override { mouseDown(point, modifiers); }
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_FontControl::buildEditMenu;
    void draw(PX_Context* context) override;
    void setVisible(bool on, int32_t mask, bool withSiblings) override;
    void copyFontSettings(PX_ViewControl*) override {}
    void writeProperties(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;
    void layout() override;

    //--- the table's own operations ----------------------------------------------------------
    void refresh() { invalidate(); }
    // Texts of equal length in byte order; a shorter text that the longer begins with (less its
    // last character) first; otherwise byte order ("Osc2" before "Osc10").
    static bool moduleNameLess(const std::string& a, const std::string& b);
    // The editor's copy of the map; none without a preference store.
    MidiAssignMap* getMap() const;
    const std::vector<const ParameterInfo*>& getParameterList() const { return parameterList; }
    const std::vector<std::string>& getModuleNames() const { return moduleNames; }
    // The column and row index (from the first displayed row) at a point relative to the control;
    // false outside every column.
    bool hitTest(PX_Point at, Column* column, int32_t* row) const;
    int32_t getFirstRow() const { return firstRow; }
    int32_t getCurrentRow() const { return currentRow; }
    bool isNewRowShown() const { return newRowShown; }
    const MidiAssignEntry& getNewRow() const { return newRow; }
    PX_ViewControl* getDeleteAllPane() const { return deleteAllPane; }
    float getColumnX(Column column) const { return columnX[column]; }
    float getColumnWidth(Column column) const { return columnWidth[column]; }
    float getRowPitch() const { return rowPitch; }
    PX_Rect getAddButton() const { return addButton; }
    PX_Rect getDeleteAllButton() const { return deleteAllButton; }

    //--- layout (skin properties) ----------------------------------------------------------------
    float headerFontSize = 10.0f;
    int32_t maxDisplayedRows = 15;
    float gapYRow = 5.0f;
    float gapXColumn = 10.0f;
    float rowHeightFactor = 1.2f;
    float headerOffsetY = 100.0f;
    float offsetXRowIndex = 50.0f;
    float widthParamName = 150.0f;
    float widthChannel = 100.0f;
    float widthControllerNr = 100.0f;
    float widthMode = 100.0f;
    float widthResolution = 100.0f;
    float widthDelete = 0.0f;
    float widthScrollbar = 15.0f;
    float offsetXScrollbar = 0.0f;
    float widthAddButton = 100.0f;
    float widthDeleteAll = 100.0f;
    float offsetXDeleteAll = 50.0f;
    float displayTextSize = 9.0f;

private:
    int32_t numAssigns() const;
    int32_t shownRows() const; // assignments plus the new row when shown
    void clampFirstRow();
    // The record a row shows: the new-row record for the new row, else the assignment.
    MidiAssignEntry* rowRecord(int32_t row);
    void send(const char* subject, const char* body);
    // The record as one assignment line; false (logged by the writer) when it cannot be named.
    bool assignLine(const MidiAssignEntry& entry, char* out, int32_t size);
    void sendAdd();
    void sendChanged(int32_t row);
    void addParameterItems();
    void addNameItems(int32_t menu, const MidiAssignEntry& record);
    void resolveColours();
    void reloadMap();
    void drawHeader(PX_Context* context);
    void drawScrollbar(PX_Context* context);
    void drawButton(PX_Context* context, const PX_Rect& rect, const char* text, bool active,
                    PX_Colour* inactiveFill);
    bool paneOpen() const;

    std::vector<const ParameterInfo*> parameterList; // records of the bridge, which outlives the table
    std::vector<std::string> moduleNames;
    std::string singleModule; // the one module name when there is exactly one
    MidiAssignEntry newRow{1, 1, -1, 1, 0, 2, 1, 0};
    bool newRowShown = false;
    int32_t firstRow = 0;
    int32_t currentRow = kNoRow;
    bool dragChannel = false, dragController = false, dragScroll = false, changed = false;
    float grabOffset = 0.0f;
    PX_Point lastPoint;
    float trackTop = 0.0f, trackHeight = 0.0f, handleTop = 0.0f, handleHeight = 0.0f, rowPixelStep = 0.0f,
          bottomTop = 0.0f;
    PX_ViewControl* deleteAllPane = nullptr;
    bool deleteAllActive = false;
    PX_MidiAssignWatch watch;
    bool coloursResolved = false;
    PX_Colour* resolved[13] = {};
    // Derived layout.
    float columnX[kNumColumns] = {};
    float columnWidth[kNumColumns] = {};
    float rowHeight = 0.0f;
    float rowsAreaHeight = 0.0f;
    float rowPitch = 0.0f;
    PX_Rect addButton, deleteAllButton;
};
