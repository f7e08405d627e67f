// PX_ViewMan: the manager of one open editor. The host integration creates one per editor window
// (the window-system subclass PX_AGG_ViewMan), hands it the editor's bridge (PX_View_Interface),
// its folders and the plug-in information, calls initialize, and from then on drives it through
// its entry points: mouse, wheel, double click, drag and drop, keys, the 25 ms idle tick and
// painting. It owns everything of the editor: the control tree (its root and every later
// top-level control), the graphics and colours lists, the object host ("ViewHost") through which
// GUI objects broadcast, the menu being built, the undo history, the status records, the dirty
// rectangles and the design-mode state; it never owns the bridge, which outlives it.
//
// Every editor of the process shares the control registry (PX_View_ControlsRegistrar): the first
// view manager makes it, the last one to go releases it. Every GUI object made with a view
// manager takes its next serial number at construction (from 0, per editor).
// editor thread only (the host's user-interface thread); nothing here takes a lock.
#pragma once

#include "ObjectLibrary/PX_IPreferencesStorage.h"
#include "ObjectLibrary/PX_View_IPreferenceListener.h"
#include "PX_VST/common/PX_ViewManBase.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewDefs.h"
#include "PX_View/render/PX_Rect.h"
#include "PlexarFrame/core/PX_PluginInfo.h"
#include "PlexarFrame/runtime/PX_GuiObject.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class PX_View_Interface;
class PX_View_ControlsRegistrar;
class PX_View_IModalMessageBox;
class PX_ValueToStringObject;
class PX_PreferencesView;
class PX_UndoObject;
class PX_Colour;
class PX_Graphic;
class PX_Context;
class PX_DragDropWin;
class PX_VirtualFile;
class PX_Filesystem;
struct PX_TokenLine;
struct PX_SkinParse;

class PX_ViewMan;

// One item of the menu under construction; item 0 is the menu's own header.
struct PX_MenuItem {
    char* text = nullptr; // "-" makes a separator
    uint32_t flags = 0;   // PX_MenuFlag bits; low byte: the parent submenu
    int32_t value = 0;    // handed back to the owner (for a submenu: its index)
    void* target = nullptr;
    int32_t argument = 0;
};

// The window system's popup for the menu table (our own X11 popup in the editor; a scripted one in
// the tests). It shows items 1 to count under item 0 at the position and answers the index of the
// chosen item, 0 when the user chose nothing. editor thread only.
class PX_MenuPresenter {
public:
    virtual ~PX_MenuPresenter() = default;
    virtual int32_t presentMenu(const PX_MenuItem* items, int32_t count, PX_Point position, int32_t mode) = 0;
};

// The window system's text entry: a small window that shows the text (at most maxLength
// characters) near the position. It answers false when it cannot be shown. Later the user's
// answer comes back through the view manager: finishTextInput with the typed text for OK,
// abortTextInput for Cancel. closeTextEntry takes the window away when the entry ended otherwise.
// editor thread only.
class PX_TextEntryPresenter {
public:
    virtual ~PX_TextEntryPresenter() = default;
    virtual bool openTextEntry(PX_ViewMan* viewManager, const char* text, int32_t maxLength, bool multiline,
                               PX_Point position) = 0;
    virtual void closeTextEntry() = 0;
};

// A script or theme the editor knows of: an alternative skin (theme 0, path relative to the
// Scripts folder) or a theme found on disk (theme 1, 2, ..., the full path of its skin script).
struct PX_ScriptRecord {
    char name[32] = {};
    char path[1024] = {};
    int32_t theme = 0;
    PX_ScriptRecord* next = nullptr;
    // A theme's Scripts folder holds "EditorSetup.txt".
    int32_t hasEditorSetup = 0;
};

// The editors of one plug-in name share one record (process-wide list).
struct PX_ViewInstanceRecord {
    char name[32] = {};
    int32_t editorCount = 0;
    PX_ViewInstanceRecord* next = nullptr;
    PX_PreferencesView* preferences = nullptr;
};

class PX_ViewMan : public PX_ViewManBase, public PX_View_IPreferenceListener, public PX_IPreferencesStorage {
public:
    static constexpr int32_t kNumFolderSlots = 10;
    static constexpr int32_t kNumStatusRecords = 2;
    static constexpr int32_t kObjectHostCapacity = 10000;
    static constexpr int32_t kNumDirtyRects = 8;
    static constexpr int32_t kNumMenuItems = 8192;
    static constexpr int32_t kMaxSubMenus = 255;
    static constexpr int32_t kNumOverlays = 128;
    static constexpr int32_t kNumShapePaths = 8;
    static constexpr int32_t kMaxMidiLearn = 8;
    // Folder slots.
    static constexpr int32_t kFolderScripts = 3;
    static constexpr int32_t kFolderImages = 4;
    static constexpr int32_t kFolderFonts = 5;
    static constexpr int32_t kFolderSkin = 6;
    static constexpr int32_t kFolderEditorSetup = 7;
    static constexpr int32_t kFolderPreferencesMenu = 8;
    static constexpr int32_t kFolderInject = 9;

    // A view manager of no editor (no bridge): GUI objects draw their serial numbers from it.
    PX_ViewMan();
    // The editor's view manager over its bridge; the host word and context are kept for the host
    // integration.
    explicit PX_ViewMan(PX_View_Interface* viewInterface, int32_t hostWord = 0, void* hostContext = nullptr);
    // Deletes the control tree, the graphics and colours lists, then lets the object host go; the
    // last view manager of the process releases the control registry.
    ~PX_ViewMan() override;

    //--- object tree and records ---------------------------------------------------------------
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const char* getName() const override { return "ViewMan"; }
    // The registry's first control type; the rest follow through `next`.
    virtual const PX_ControlPrototype* getPrototypeList();
    // The size figure of the first registered type with that creator; 0 when none.
    virtual uint32_t getControlSize(PX_ControlCreator creator);
    void setPluginInfo(const PX_PluginInfo* record) override;
    virtual const char* getDefaultAuthor();
    // Reads the preferences file of the maker and product into the preference store.
    virtual void loadPreferences();
    // Gives every preference of getPreferences its stored value or default, its choices and, for
    // the editor's own and the audio preferences, this view manager as listener; asks the audio
    // side for the value of every audio preference.
    virtual void initPreferences();
    // "COM_AUDIO_PREF_STATE_REPORT" (an audio preference's value, stored without telling its
    // listeners) and "COM_LATENCY_EMERGENCY" (a message box, "BaseLatencyBuffer16" back to
    // "YES"); other subjects are ignored.
    void receiveCom(const char* subject, const char* body) override;
    // As setPreference, without telling the preference's listeners.
    virtual void setPreferenceQuietly(const char* section, const char* key, const char* value, int32_t id,
                                      int32_t kind, bool save);
    // Copies the definition's choices into the stored preference's UI description.
    virtual void setPreferenceGUIInfo(const char* section, const char* key, int32_t id,
                                      const PX_PreferenceDefinition* definition);
    // Id 0.
    virtual void registerListenerToPreference(const char* section, const char* key,
                                              PX_View_IPreferenceListener* listener);
    virtual void unregisterListenerToPreference(const char* section, const char* key,
                                                PX_View_IPreferenceListener* listener);
    // The instance record's shared store; none without a plug-in name or a free store.
    virtual PX_PreferencesView* getPreferenceStore();
    // Id 0, kind 0 (a plain preference of the file).
    virtual int32_t getIntPreference(const char* section, const char* key, int32_t defaultValue);
    virtual float getFloatPreference(const char* section, const char* key, float defaultValue);
    virtual const char* getTextPreference(const char* section, const char* key, const char* defaultValue);
    // Live view managers of the process.
    virtual int32_t getNumInstances();
    // The record of the plug-in name (the product name), made with count 0 and the shared
    // preference store of that name when none exists yet; none without a plug-in name.
    virtual PX_ViewInstanceRecord* getInstanceRecord();
    // Counts this editor on its instance record (the start-up's first step), once per editor;
    // false without a record or when it was counted already.
    bool countEditor();
    // The MIDI-learn list (at most kMaxMidiLearn parameter indexes). Each writer sends the pair
    // {index, command} to the core's complex parameter "PCore"/"MidiC" and does nothing at all
    // when that parameter does not exist: select {i, 1}, add {i, 3}, send {i, 0}, cancel {-1, 1},
    // clear every assignment {0, 4}.
    virtual void resetMidiLearnList();
    virtual void cancelMidiLearn();
    virtual void selectMidiLearnParameter(int32_t index);
    virtual void addMidiLearnParameter(int32_t index);
    virtual void sendMidiLearnParameter(int32_t index);
    virtual void clearMidiAssignments();
    // Reads the editor's copy of the MIDI assignment map anew from the assignment file of the
    // maker and product, the bridge naming the parameters; false (the copy as it was) when the
    // file could not be read or there is no store.
    virtual bool reloadMidiAssignMap();
    // The instance setup's flag that lets the MIDI assignment table offer "octaves" and
    // "semitone"; off in the product.
    bool hasExtendedMidiModes() const { return extendedMidiModes; }
    void setExtendedMidiModes(bool on) { extendedMidiModes = on; }

    //--- start-up ------------------------------------------------------------------------------
    // The editor's start-up: the bridge's initialize with this view manager.
    virtual void initialize(PX_Rect* bounds);
    // The window point of the editor's top left corner (the root control's position is taken
    // off); the window context draws from there.
    virtual void setMouseOrigin(float x, float y);
    // The named colours, the control types and the formatters.
    virtual void registerBuiltIns();

    //--- input ---------------------------------------------------------------------------------
    // The input entry points (PX_ViewMan_Input.cpp) take window points: the mouse origin comes
    // off, the inverse scale applies, each coordinate is rounded (halves up). Refused events
    // (blocked, or arriving while another is handled) change nothing.
    // The deepest visible control at a point scaled from the window (the origin is not taken
    // off); none inside the excluded area.
    virtual PX_ViewControl* getControlAtPoint(PX_Point point);
    // Edit mode: a control other than a "Label" gets a text entry for its name; otherwise the
    // control under the point gets mouseDoubleClick. Answers false.
    virtual bool handleDoubleClick(PX_Point point, int32_t modifiers);
    // True when a control tracks the gesture.
    virtual bool handleMouseDown(PX_Point point, int32_t modifiers);
    // The tracked gesture's focus control follows the pointer.
    virtual void handleMouseDrag(PX_Point point);
    // Ends the tracked gesture and closes the open undo group.
    virtual void handleMouseUp(PX_Point point);
    // One wheel step: the wheel control keeps it while the pointer stays on it (20 ticks after the
    // last step); elsewhere the control under the pointer begins a wheel edit.
    virtual void handleMouseWheel(PX_Point point, int32_t modifiers, float delta);
    // Starts a drag out of the editor; true when the pointer moved during it.
    virtual bool startDragAndDrop(PX_ViewControl*, int32_t, int32_t, const void*) { return false; }
    // An outside drag over the editor (point (-1, -1), type -1: the drag left); the hovered
    // control's answer.
    virtual int32_t handleDragOver(PX_Point point, int32_t keyState, int32_t type);
    // Data dropped at a point; the data is valid only during the call.
    virtual void handleDrop(PX_Point point, int32_t keyState, int32_t type, int32_t size, const void* data);
    virtual void setWheelControl(PX_ViewControl* control);

    //--- the tick, refresh, chains -------------------------------------------------------------
    // The 25 ms tick (PX_ViewMan_Undo.cpp), in this order: refresh, preset stepping, InterCom,
    // message boxes, complex update, theme, page states, wheel edit, timer chain, loading, paint,
    // start-up scale. Stops at once while drawing is off or a tick is still running.
    virtual void idle();
    void requestRefresh() override { refreshRequested = true; }
    // The first control of the display chain gets message 54 with the current preset name (of no
    // module; none when the bridge has none): the header's box shows it when idle.
    void presetNameChanged() override;
    bool isRefreshRequested() override { return refreshRequested; }
    // Rebuilds the chain of controls that get timer ticks (not in edit mode, type bit 0x80000).
    virtual void updateTimerChain();
    // Marks the chain; the tick rebuilds it.
    virtual void requestTimerChainUpdate() { timerChainDirty = true; }

    //--- keys ----------------------------------------------------------------------------------
    // True when the key was used. With the designer flag the design keys apply; otherwise the
    // focus control, the focus walk (arrows) and the key control.
    virtual bool handleKeyEvent(int32_t key, int32_t modifiers);
    virtual bool sendKeyToKeyControl(int32_t key, int32_t modifiers);
    // The preference "KeyControl" of "AllViews" is "YES".
    virtual bool isKeyControl();
    // Stores "YES" or "NO" and writes the preferences file.
    virtual void setKeyControl(bool on);
    // Shows the layer or unit of that name: message 66 to the controls (0 hides the old hint, 1
    // shows the new one); at most 31 characters are kept.
    virtual void setHintText(const char* text);

    //--- folders, scale, context, gamma --------------------------------------------------------
    // The file of folder slot n, owned by the caller; none (logged) for an empty slot. For
    // reading the file as it is; for writing a file in memory whose save replaces the file
    // through the atomic replace, so the old file stays whole until the new one is complete.
    virtual PX_VirtualFile* openFolderFile(int32_t n, bool forWriting);
    // Folder slot n (3 scripts, 4 images, 5 fonts, 6 to 9 the skin and script paths); a copy is
    // kept. A slot outside 0 to 9 is logged and ignored.
    void setFolder(int32_t n, const char* path) override;
    const char* getFolder(int32_t n) override;
    // The GUI scale: the context and the host window take the root's size times the factor, every
    // object gets message 64, everything is repainted. A factor that is not a positive number, or
    // that would make a side beyond PX_Context::kMaxSide pixels, is refused with a log line.
    virtual void setScale(float factor);
    virtual float getScale() { return scale; }
    virtual float getInverseScale() { return inverseScale; }
    // The window's drawing context; none in this class.
    virtual PX_Context* getContext() { return nullptr; }
    // Draws the root control's area into the drawing context (the window's expose, which then
    // flushes it); nothing in this class.
    virtual void redrawRoot() {}
    // The editor window's drag and drop, through which controls start drags out of the editor;
    // none means drag and drop is not available. The window sets it and takes it back.
    virtual void setDragDropHandler(PX_DragDropWin*) {}
    // The gamma preference ("AllViews"/"Graphics Gamma") as an index of kGammaNames; 2
    // ("neutral", logged) for a missing or unknown text.
    virtual void setGraphicsGamma(int32_t index);
    virtual int32_t getGraphicsGamma();
    // Hands the message to every graphic of the graphics list.
    virtual void notifyGraphics(int32_t message, intptr_t argument, void* pointer);
    // Returns the running serial number, then counts it up by one.
    virtual int32_t nextSerialNumber() {
        const int32_t serial = serialCounter;
        serialCounter = static_cast<int32_t>(static_cast<uint32_t>(serialCounter) + 1u);
        return serial;
    }

    //--- objects of the editor -----------------------------------------------------------------
    // Gives the control the editor's object host; a top-level control becomes the root, or the
    // root's last sibling, and the view manager then owns it.
    virtual void registerControl(PX_ViewControl* control, bool notTopLevel);
    // The view manager owns the graphic (appended to the graphics list).
    virtual void addGraphic(PX_Graphic* graphic);
    // The view manager owns the colour (appended to the colours list).
    virtual void addColour(PX_Colour* colour);
    // Hands the formatter to the registry, which owns it from then on (a refused duplicate is
    // deleted).
    virtual void addValueToStringObject(PX_ValueToStringObject* formatter);
    // Takes the control out of the overlay list, then (with insert) puts it back in before the
    // first entry of a greater z-level; the control hears of it through overlayListChanged.
    virtual void addOverlay(PX_ViewControl* control, bool insert, int32_t argument);
    // True when the control was in the list.
    virtual bool removeOverlay(PX_ViewControl* control);
    // The control's position in the overlay list; -1 when absent.
    virtual int32_t findOverlay(const PX_ViewControl* control);
    // Counts up (on) or down; overlays are painted only at 0. Crossing 0 repaints everything.
    virtual void suppressOverlays(bool on);
    virtual PX_Graphic* findGraphicInPath(const char* graphicName, int32_t path);
    // The current theme first, then path 0.
    virtual PX_Graphic* findGraphic(const char* graphicName);
    // A new offscreen context of the rectangle's size, owned by the caller; none in this class.
    PX_Context* createContext(const PX_Rect*) override { return nullptr; }
    // Null name: the first colour.
    virtual PX_Colour* findColour(const char* colourName);
    virtual PX_ValueToStringObject* findValueToStringObject(const char* formatterName);
    // A new control of the registered type, unparented; none for an unknown type. Without bounds
    // the type's default size at 0, 0.
    virtual PX_ViewControl* createControl(const char* typeName, const PX_Rect* rect);

    //--- painting ------------------------------------------------------------------------------
    // Records the area for the next paint (none: the root control's bounds), cut to the root and
    // to the visible area, merged into at most eight dirty rectangles.
    virtual void invalidate(const PX_Rect* rect);
    // Paints the rectangle now (with a margin of a device pixel), or the dirty rectangles when none
    // is given, through the drawing context; nothing without a context.
    virtual void paint(const PX_Rect* rect);
    virtual void paintAll();
    virtual void setVisibleArea(const PX_Rect* rect) { visibleArea = rect ? *rect : PX_Rect{}; }
    virtual void setExcludedArea(const PX_Rect* rect) { excludedArea = rect ? *rect : PX_Rect{}; }

    //--- menus, text entry, dialogs ------------------------------------------------------------
    // Starts a menu for the owner at the point; value is item 0's (0x7FFFFFFF design menus, 0
    // run-time menus). Texts a previous menu still owns are freed.
    virtual void beginMenu(PX_ViewControl* owner, PX_Point point, int32_t value);
    // Answers the item's index; 0 for a separator that would follow a separator or open the menu.
    // Beyond item 8191 the last item is overwritten (logged). flags: PX_MenuFlag bits; with
    // kOwnedText the text is copied (at most 63 characters) and freed by endMenu.
    virtual int32_t addMenuItem(int32_t parent, int32_t value, const char* text, int32_t argument,
                                uint32_t flags, void* target);
    // Answers the new submenu's index (at most 255), the parent of its items.
    virtual int32_t addSubMenu(int32_t parent, const char* text, int32_t argument);
    virtual void sortMenus();
    // Presents the menu through the menu presenter, hands a choice to performMenuCommand and ends
    // the menu; nothing is shown without a presenter. Answers false.
    virtual bool showMenu(int32_t mode);
    // Hands the choice to the owner, or to every selected control for an item of kAllSelected
    // when the owner is selected.
    virtual bool performMenuCommand(PX_ViewControl* owner, PX_Point point, int32_t menuValue, int32_t index,
                                    PX_MenuItem* item);
    // Frees the copied texts.
    virtual void endMenu();
    // Opens a text entry on the control's buffer of maxLength bytes through the text-entry
    // presenter; a second entry while one is open is refused, and an entry that cannot be shown
    // ends at once as cancelled (the control gets message 58 with its text unchanged).
    virtual void beginTextInput(PX_ViewControl* control, int32_t maxLength, char* text, int32_t argument,
                                bool multiline);
    // Ends the entry; the control gets message 58 with its argument and buffer.
    virtual void abortTextInput();
    // The entry's OK: the typed text goes into the control's buffer (at most maxLength - 1
    // characters; CR, CR LF and LF CR each become LF), then abortTextInput.
    virtual void finishTextInput(const char* typed);
    // A number typed for the port's parameter, in the parameter's units: read in the C locale,
    // held in the parameter's range, mapped back through its travel curve to a position and
    // handed to the control's changeValue. False, logged and nothing changed, for a text that is
    // not a number or a port without a number parameter.
    virtual bool enterTypedValue(PX_ViewControl* control, int32_t port, const char* typed);
    // The window system's popup and text entry (not owned; none: menus are not shown and text
    // entries end as cancelled).
    void setMenuPresenter(PX_MenuPresenter* presenter) { menuPresenter = presenter; }
    void setTextEntryPresenter(PX_TextEntryPresenter* presenter) { textEntryPresenter = presenter; }
    virtual void showSavePresetDialog(const char*) {}
    // Without the dialog: 0, cancel, so nothing is written over.
    int32_t askPresetExists() override { return 0; }
    virtual void setEventsBlocked(bool on) { eventsBlocked = on; }
    virtual bool areEventsBlocked() { return eventsBlocked; }

    //--- status records ------------------------------------------------------------------------
    // Status record n (0 or 1); none, logged, for another n.
    PX_StatusRecord* getStatusRecord(int32_t n) override;
    void showStatusRecord(int32_t n, bool shown) override;
    // Rebuilds the chain of controls that show status records (type bit 0x800000).
    virtual void updateDisplayChain();

    //--- focus, shape paths, design tools, selection -------------------------------------------
    // Closes a keyboard-move or wheel undo group; the previous focus control's mark is redrawn,
    // the new one shows its value (keyboard control on) and its bounds. None without a root.
    virtual void setFocusControl(PX_ViewControl* control);
    virtual PX_ViewControl* getFocusControl() { return focusControl; }
    virtual const ParameterInfo* getLastClickedParameter() { return lastClickedParameter; }
    virtual int32_t getNumShapePaths() { return kNumShapePaths; }
    // The row equal to the text; 0 when none.
    virtual int32_t findShapePath(const char* pathName);
    // "no path" for n outside the table.
    virtual const char* getShapePathName(int32_t n);
    // A submenu per shape path 1 to 7 under the parent, then an item (the value) for every graphic
    // with state flag A under the submenu of its path (path 8 and beyond: the parent itself).
    virtual void addGraphicsMenu(int32_t parent, int32_t value);
    virtual void scanImages(const char*, int32_t) {}
    // One control per shown parameter of the module inside the container: a "Button On-Off" for
    // an integer parameter of 0 to 1, a "Display" for another integer, a "Knob" for a float; in
    // rows from 12, 12 (PX_ViewControl_Design.cpp).
    virtual void createParameterControls(PX_ViewControl* container, int32_t moduleIndex);
    //--- root view: grid snapping (PX_RootView.cpp) ---------------------------------------------
    // The design root's grid snapping: the offset that takes the point onto the grid; false, the
    // offset untouched, when nothing snapped (no grid shown, no root view).
    virtual bool snapToDesignGrid(PX_Point point, PX_Point* offset);
    // Moves the rectangle's corner onto the design root's grid when a grid line is near (by that
    // offset); unchanged without a grid. The design gestures read the correction as the corner's
    // change.
    virtual void snapToDesignGrid(PX_Rect* target);
    virtual PX_ViewControl* getSelection() { return selection; }
    virtual bool hasMultipleSelection() { return selection && selection->nextSelected; }
    // Sets or clears the control's selected flag and rebuilds the selection list; immutable,
    // locked and "no lock item" controls and the design root stay as they are. None clears the
    // whole selection.
    virtual void selectControl(PX_ViewControl* control, bool select);

    //--- panes (PX_View_Pane.cpp) --------------------------------------------------------------
    // A visible above-overlays pane is counted in (on) or out; the count never goes below 0.
    virtual void countAboveOverlayPane(bool on);
    int32_t getAboveOverlayCount() const { return aboveOverlayCount; }

    //--- skins and scripts ---------------------------------------------------------------------
    // The skin reader and writer (PX_ViewMan_Skin.cpp). Every file a skin names stays inside its
    // folder; INCLUDE and THEME nest at most kMaxScriptDepth files deep and never reopen a file
    // that is still being read; a script file of more than kMaxScriptSize bytes is not read.
    static constexpr int32_t kMaxScriptDepth = 8;
    static constexpr int64_t kMaxScriptSize = 4 * 1024 * 1024;
    static constexpr int32_t kMaxControlDepth = 256;

    // Shows the message pane ("unspecified error" without a message) in place of a skin, in the
    // middle of the top control with centre.
    virtual void loadMessagePane(const char* message, bool centre);
    // Not centred.
    virtual void loadMessagePane(const char* message) { loadMessagePane(message, false); }
    // Reads every record of the text (length bytes); objects made while editable is false are
    // immutable and never written back. False for a text that could not be read at all.
    virtual bool parseSkin(const char* text, int32_t length, bool editable);
    PX_ViewControl* getRootControl() override { return rootControl; }
    virtual PX_ViewControl* getDesignRoot() { return designRoot; }
    // Reads the script file and parses it. No path: the current skin (folder slot 6), editable.
    // With a placeholder name every "*placeholder*" of the text becomes that name, and the path
    // is not remembered as the skin's. False when nothing was parsed.
    virtual bool loadScript(const char* path, const char* placeholderName, bool editable);
    // loadScript of the Inject path (folder slot 9).
    virtual bool loadInjectScript(bool editable = false, const char* placeholderName = nullptr);
    // The same as loadScript on a text held in memory (length bytes).
    virtual bool loadScriptText(const char* text, int32_t length, bool editable,
                                const char* placeholderName = nullptr);
    // Loads the PreferencesMenu script (folder slot 8) unless "preferencesPane" exists, then
    // shows the pane.
    virtual void showPreferencesPane();
    // A script of the Scripts folder, or the default skin for "default".
    virtual bool loadSetup(const char* fileName);
    // The value of attribute row `index` in the line (PX_Skin::getSkinAttribute).
    const char* getSkinAttribute(PX_TokenLine& line, int32_t index, int32_t* count);
    // The skin "default" stands for: the script named by "PCore"/"GFile", else the one named by
    // the "DefaultSkin" preference, else the default file; its theme index goes to theme. The
    // text stays valid until the next call.
    virtual const char* chooseDefaultSkin(int32_t* theme);
    // Appends a record unless one with that path exists; answers the theme index.
    virtual int32_t addScript(const char* path, const char* name, int32_t theme, bool hasEditorSetup);
    // An alternative skin or a theme without an editor setup of its own.
    virtual void addScript(const char* path, const char* name, int32_t theme) {
        addScript(path, name, theme, false);
    }
    // Record n from 0; none beyond the list.
    virtual PX_ScriptRecord* getScript(int32_t n);
    // The tick loads the theme; the controls give up their preference registrations now.
    virtual void scheduleLoadTheme(int32_t index);
    // Clears the tree and loads record n; false, with the editor drawing again, when there is no
    // record n or nothing was read.
    virtual bool loadTheme(int32_t n);
    // Makes the current theme or alternative skin the one the next editor opens with.
    virtual void makeDefault();
    virtual int32_t getThemeIndex() { return currentTheme; }
    // One record per theme folder in the maker's support folder "Themes" that holds the skin
    // script, in name order, numbered from 1; their images are scanned with their number.
    virtual void scanThemes();
    // Deletes the undo history and the control tree, and puts a new, empty root view into the
    // root pane.
    virtual void resetControlTree();
    // Writes the editable skin to the path (none: the last script loaded without a placeholder
    // name), replacing the file only when all of it is written. The undo history goes only
    // after a successful save. True when the file holds the new skin.
    virtual bool saveScript(const char* path);
    // Writes the pane's children to the pane file beside the skin ("<skin><pane>.txt", or the
    // given path). A pane name that cannot name a file is refused.
    virtual bool savePaneScript(PX_ViewControl* pane, const char* path);
    // A V_PROPERTY record: "ObjectInstance", "Author" or "Preference"; other names are ignored.
    virtual void setViewProperty(const char* propertyName, int32_t id, const char* value);
    // The last script loaded without a placeholder name (the target of saveScript).
    const std::string& getLastScriptPath() const { return lastScriptPath; }
    int32_t getInstanceNumber() const { return instanceNumber; }

    //--- design flags --------------------------------------------------------------------------
    virtual bool isConstructionHistoryOn() { return constructionHistory; }
    virtual bool isLiveScaleOn() { return liveScale; }
    virtual bool isFirstClickOn() { return firstClick; }
    virtual void setConstructionHistory(bool on) { constructionHistory = on; }
    virtual void setLiveScale(bool on) { liveScale = on; }
    virtual void setFirstClick(bool on) { firstClick = on; }
    virtual bool isCloning() { return cloning; }
    virtual int32_t getCloneMode() { return cloneMode; }
    virtual void setCloneMode(int32_t mode) { cloneMode = mode; }
    virtual bool isSkinEditable() { return skinEditable; }
    bool isEditMode() override { return editMode; }
    // Switches the design root's first child (the skin's top control, with its later siblings)
    // into or out of edit mode, rebuilds the timer chain and redraws (PX_RootView.cpp).
    virtual void setEditMode(bool on);
    // The designer flag (design-mode keys; default graphics of new controls); off in the product.
    virtual bool isDesigner() { return designer; }
    virtual void setDesigner(bool on) { designer = on; }

    //--- preferences, MIDI learn, undo, commands -----------------------------------------------
    // Reads the preferences file into the instance record's store.
    virtual void loadViewPreferences();
    virtual void setMidiLearnParameter(int32_t index);
    // The view manager owns the step: it joins the open group as its last child, or opens one.
    virtual void addUndo(PX_UndoObject* step);
    virtual void closeUndoGroup();
    virtual void undo();
    virtual void redo();
    virtual void flushUndoHistory();
    virtual void updateUndoButtons();
    // One item per command row (the row as the item's target) for the row's owner to run.
    virtual void addCommandMenuItems(int32_t parent, int32_t value);
    // Runs a four-character command (PX_ViewCmd) with its text argument; 1 when it did something,
    // 0 for an unknown code, a missing precondition or a refused link or folder.
    virtual int32_t runCommand(uint32_t code, const char* text);
    virtual void requestPageUpdate(bool force) {
        pageUpdatePending = true;
        pageUpdateForced = pageUpdateForced || force;
    }
    // Broadcasts a skin line beginning with '.' to every object of the editor (message 161, the
    // token count as argument, the line record as pointer).
    virtual void forwardDotLine(const PX_TokenLine& line, int32_t tokenCount);
    virtual bool isMidiLearnParameter(int32_t index);
    // The file part of a path (after the last separator).
    virtual const char* getFileName(const char* path);
    // The blocker pane "ModalMessageBlockerPane" modal message boxes draw on: found in the root,
    // or made over the root's first child; none when the root has no child.
    virtual PX_ViewControl* createModalLayer();
    // The view manager owns the box from now on.
    virtual void queueMessageBox(PX_View_IModalMessageBox* box);
    virtual bool copyToClipboard(const char*) { return false; }
    virtual std::string getClipboardText() { return {}; }
    virtual void unregisterViewsPreferenceListeners();

    //--- undo history, commands and the tick (PX_ViewMan_Undo.cpp, PX_ViewMan_Commands.cpp) --------
    // Closed groups kept in the history; the oldest go beyond it.
    static constexpr int32_t kMaxUndoGroups = 10;
    // Preset steps of alt with 'nepr' / 'pvpr', one per tick.
    static constexpr int32_t kPresetWalk = 100;
    // The 'xfrm' scale in percent and the 'xarr' clone count are held to these ranges.
    static constexpr int32_t kMinTransformPercent = 25;
    static constexpr int32_t kMaxTransformPercent = 400;
    static constexpr int32_t kMinCloneArray = 2;
    static constexpr int32_t kMaxCloneArray = 16;
    // What '_web' and '_lnk' open without a text.
    static constexpr const char* kMakerHomePage = "https://www.navo.com/";
    // One row of the command table: the code and its menu text; a zero code ends the table.
    struct CommandRow {
        uint32_t code;
        char text[32];
    };
    static const CommandRow* getCommandTable();
    // The loader's work, called by every tick (PX_ViewMan_Startup.cpp): nothing before
    // initialize, then kLoaderStartTicks ticks of waiting, then one pass per tick (message 99 to
    // every object of the editor with a count that objects with loading left raise; images load
    // at most ten a pass) until a pass in which no object reported work.
    virtual void runLoaderStep();
    // The oldest closed group (its later siblings are the newer ones); none when empty.
    const PX_UndoObject* getUndoHistory() const { return undoHistory; }
    const PX_UndoObject* getOpenUndoGroup() const { return openUndoGroup; }
    int32_t getUndoGroupCount() const;
    int32_t getPresetStepCount() const { return presetStepCount; }
    PX_View_IModalMessageBox* getCurrentMessageBox() const { return currentMessageBox; }
    bool isInTick() const { return inTick; }

    //--- PX_IPreferencesStorage ----------------------------------------------------------------
    // Stores the value under the maker and product names, writes the preferences file with save
    // and tells the preference's listeners.
    void setPreference(const char* section, const char* key, const char* value, int32_t id, int32_t kind,
                       bool save) override;
    // The stored value text; none without a store or a value.
    const char* getPreference(const char* section, const char* key, int32_t id) override;
    void setPreferencesAuthor(const char* text) override { setDefaultAuthor(text); }
    // Keeps at most 126 characters, shared by every editor of the process.
    static void setDefaultAuthor(const char* text);

    //--- what the bridge calls beside the operations above -------------------------------------
    void requestRebuild(bool force) override;
    void selectPageByName(const char* name) override;
    void showLedValue(float value) override { ledValue = value; }
    void clearList(int32_t) override {}
    PX_Graphic* createImageGraphic(const char*, const char*, int32_t) override { return nullptr; }

    //--- state, lifetime, preference listener ---------------------------------------------------
    static constexpr int32_t kNumGammaNames = 5;
    static constexpr int32_t kMaxSkinChoices = 10;
    // The gamma choices, index 0 to 4.
    static const char (*gammaNames())[32];
    // The editor-wide preferences: "DefaultSkin" (only while more than one script is known; its
    // choices the first ten script names), then the nine the editor offers in their fixed order.
    void getPreferences(std::vector<const PX_PreferenceDefinition*>& definitions) override;
    // "DefaultSkin": the script of that name is written to "PCore"/"GFile" and scheduled;
    // "Graphics Gamma": the graphics reload and everything is repainted; an audio preference goes
    // to the audio side ("COM_SET_AUDIO_PREF" to "AudioMan", body "name:value").
    void notifyPreferenceChanged(const char* property, const char* value) override;
    // "DefaultSkin", "Graphics Gamma" and every audio preference of getPreferences.
    bool ownsPreference(const char* property) override;
    // Called when the last view manager of the process goes: logs the view managers still alive,
    // deletes every instance record and its preference store.
    static void deleteInstanceRecords();
    // True when the control tree holds a control named "MidiLearnPane".
    bool hasMidiLearnPane();
    // The control the editor's walks start at: the root control.
    virtual PX_ViewControl* getTopControl() { return rootControl; }
    // Asks the tick to update the modulator activity displays.
    virtual void scheduleModulatorActivityUpdate() { modulatorUpdatePending = true; }
    bool isModulatorUpdatePending() const { return modulatorUpdatePending; }
    // The design menu's "edit script": nothing in the editor.
    virtual void editScript() {}
    // The label "Message3" of the message pane, remembered while it lives.
    void setMessage3Label(PX_ViewControl* label) { message3Label = label; }
    PX_ViewControl* getMessage3Label() const { return message3Label; }
    int32_t getEditorOpenCount() const { return editorOpenCount; }
    int32_t getComplexUpdateParameter() const { return complexUpdateParameter; }
    int32_t getNumPendingMessageBoxes() const { return static_cast<int32_t>(pendingMessageBoxes.size()); }
    int32_t getPendingTheme() const { return pendingTheme; }
    int32_t getMidiLearnCount() const { return midiLearnCount; }
    PX_ViewControl* getKeyControl() const { return keyControl; }
    PX_ViewControl* getWheelControl() const { return wheelControl; }
    // Set by a control that keeps the undo group of a wheel gesture open: the wheel step no longer
    // closes it, so a whole wheel gesture leaves one group; closing the group clears the flag.
    bool isWheelGroupOpen() const { return wheelGroupOpen; }
    void setWheelGroupOpen(bool on) { wheelGroupOpen = on; }
    PX_ViewControl* getFocusAnchor() const { return focusAnchor; }
    // The editor's own view of the virtual file system (after setPluginInfo).
    PX_Filesystem* getFilesystem() const { return filesystem.get(); }

    //--- access ----------------------------------------------------------------------------------
    PX_View_Interface* getViewInterface() const { return viewInterface; }
    PX_ObjectHost* getObjectHost() { return &objectHost; }
    PX_View_ControlsRegistrar* getRegistrar() const { return registrar; }
    const PX_PluginInfo& getPluginInfo() const { return pluginInfo; }
    PX_Colour* getFirstColour() const { return firstColour; }
    PX_Graphic* getFirstGraphic() const { return firstGraphic; }
    bool isRebuildRequested() const { return rebuildRequested; }
    const char* getSelectedPageName() const { return selectedPage; }
    float getLedValue() const { return ledValue; }
    int32_t getLastModifiers() const { return lastModifiers; }
    // The areas recorded by invalidate since the last paint.
    const PX_Rect* getDirtyRect(int32_t i) const {
        return i >= 0 && i < kNumDirtyRects ? &dirtyRects[i] : nullptr;
    }
    bool isRedrawPending() const { return redrawPending; }
    bool isTimerChainDirty() const { return timerChainDirty; }
    PX_ViewControl* getTimerChain() const { return timerChain; }
    PX_ViewControl* getDisplayChain() const { return displayChain; }
    // Overlay entry i; none beyond the list.
    PX_ViewControl* getOverlay(int32_t i) const { return i >= 0 && i < kNumOverlays ? overlays[i] : nullptr; }
    int32_t getOverlaySuppression() const { return overlaySuppression; }
    const char* getHintText() const { return hintText; }
    // Item i of the menu being built; none before the first menu or beyond the table.
    const PX_MenuItem* getMenuItem(int32_t i) const {
        return menu && i >= 0 && i < kNumMenuItems ? &menu[i] : nullptr;
    }
    int32_t getMenuItemCount() const { return menuItemCount; }
    int32_t getSubMenuCount() const { return subMenuCount; }
    PX_ViewControl* getTextEntryControl() const { return textEntryControl; }
    int32_t getTextEntryCount() const { return textEntryCount; }

    //--- input: event time, gesture state (PX_ViewMan_Input.cpp) --------------------------------
    // The window's time stamp (milliseconds) of the button event it hands over next; without one
    // the steady clock stands in.
    void setEventTime(uint32_t milliseconds) {
        eventTime = milliseconds;
        eventTimeSet = true;
    }
    bool isTracking() const { return tracking; }
    int32_t getWheelCountdown() const { return wheelCountdown; }
    //--- the window system's view manager (PX_AGG_ViewMan.cpp) ---------------------------------
    // The text an entry window shows for the control's text of at most maxLength bytes; the text
    // itself here, the window system's form in PX_AGG_ViewMan.
    virtual const char* getEntryDisplayText(const char* text, int32_t) { return text; }
    //--- themes, the default skin and preference access (PX_ViewMan_Theme.cpp) ----------------
    // The defaulting getters: the stored value read as a number (or the text); when none is
    // stored, the default is stored with the kind (the preferences file written) and answered.
    virtual int32_t getIntPreference(const char* section, const char* key, int32_t id, int32_t defaultValue,
                                     int32_t kind);
    virtual float getFloatPreference(const char* section, const char* key, int32_t id, float defaultValue,
                                     int32_t kind);
    virtual const char* getTextPreference(const char* section, const char* key, int32_t id,
                                          const char* defaultValue, int32_t kind);
    virtual void registerListenerToPreference(const char* section, const char* key, int32_t id,
                                              PX_View_IPreferenceListener* listener);
    virtual void unregisterListenerToPreference(const char* section, const char* key, int32_t id,
                                                PX_View_IPreferenceListener* listener);
    // Whether the default file names a script of the list (by its path, or a THEME line by its
    // name); the record's name goes into name (capacity bytes), else an empty text.
    bool readDefaultSetupNameFromDefaultSetupFile(char* name, int32_t capacity);
    // Whether a record has that path; its name goes into name (capacity bytes), else an empty text.
    bool findScriptNameByPath(const char* path, char* name, int32_t capacity);
    // The plug-in name that names the skin, the default file and the instance record: the
    // product name of the plug-in information ("Marlo").
    const char* getPlugInName() const { return pluginInfo.productName; }
    // The file name in the Scripts folder (folder slot 3), with one separator between them.
    std::string inScriptsFolder(const std::string& fileName) const;
    // The product skin "<plug-in name>.txt" and the default file "<plug-in name>default.txt".
    std::string getProductSkinPath() const;
    std::string getDefaultFilePath() const;

    //--- start-up, the message pane and the loader's work (PX_ViewMan_Startup.cpp) -------------
    static constexpr int32_t kNumGuiSizes = 14;
    static constexpr int32_t kNumGammaChoices = 5;
    // Ticks of 25 ms before the first loading pass: 500 ms.
    static constexpr int32_t kLoaderStartTicks = 20;
    // GUI size row 0 to 13: "70%" ... "200%" and 0.7 ... 2.0 (row 3 is 100 %); none and 1.0 outside.
    static const char* getGuiSizeName(int32_t row);
    static float getGuiSizeFactor(int32_t row);
    // The graphics gamma choices 0 to 4: "brighter", "bright", "neutral", "dark", "darker".
    static const char* getGammaName(int32_t index);
    // Ends the loading passes (the editor is going).
    void stopLoaderThread();
    bool isLoaderRunning() const { return loaderRunning; }
    bool isLoadingFinished() const { return loadingFinished; }
    // The pane "editRootControl" that holds the root view; none before initialize.
    PX_ViewControl* getRootPane() const { return rootPane; }

protected:
    // The editor's object host: an object leaving it (its destruction included) leaves every
    // record of the view manager that points at it, so nothing is painted or called after free.
    class EditorObjectHost : public PX_ObjectHost {
    public:
        explicit EditorObjectHost(PX_ViewMan& owner)
            : PX_ObjectHost(kObjectHostCapacity, "ViewHost"), owner(owner) {}
        void unregisterObject(PX_Object* object) override;

    private:
        PX_ViewMan& owner;
    };

    // Drops every record of this part of the view manager that points at the object: overlay
    // entries, the menu owner, the text entry (ended without a message), the chains. Only
    // compares the pointer: the object may be half destroyed.
    virtual void forgetObject(const PX_Object* object);
    // Seconds of the steady clock since construction (the first-draw log).
    double secondsSinceStart() const;
    // Paints one rectangle: around the excluded area, or cut to device pixels.
    void paintRect(PX_Context* context, const PX_Rect& rect);
    // One piece: clip, the tree, the overlays, the copy to the window.
    void paintPiece(PX_Context* context, const PX_Rect& piece);
    void paintOverlays(PX_Context* context, const PX_Rect& piece);
    // Frees the texts the menu table owns (logged when asked).
    void freeMenuTexts(bool log);
    // Grows the item count by one; answers the slot (the last one, logged, once the table is full).
    int32_t nextMenuSlot();

    int32_t serialCounter = 0;

    //--- fields, in the order of the editor's state --------------------------------------------
    bool eventsBlocked = false;
    bool keyboardMoveGroupOpen = false;
    bool wheelGroupOpen = false;
    PX_View_Interface* viewInterface = nullptr;
    int32_t hostWord = 0;
    void* hostContext = nullptr;
    PX_Graphic* firstGraphic = nullptr;
    PX_Graphic* lastGraphic = nullptr;
    PX_Colour* firstColour = nullptr;
    PX_ViewControl* rootControl = nullptr;
    PX_ViewControl* focusControl = nullptr;
    const ParameterInfo* lastClickedParameter = nullptr;
    int32_t clickCount = 0;
    PX_ViewControl* keyControl = nullptr;
    PX_ViewControl* focusAnchor = nullptr;
    int32_t focusDirection = 0;
    PX_ViewControl* timerChain = nullptr;
    PX_ViewControl* wheelControl = nullptr;
    int32_t wheelCountdown = 0;
    bool tracking = false;
    int32_t lastModifiers = 0;
    PX_Rect dirtyRects[kNumDirtyRects];
    PX_Rect visibleArea;
    PX_Rect excludedArea;
    bool redrawPending = false;
    bool timerChainDirty = false;
    bool pageUpdatePending = false;
    bool pageUpdateForced = false;
    int32_t complexUpdateParameter = 0;
    EditorObjectHost objectHost{*this};
    PX_View_ControlsRegistrar* registrar = nullptr;
    PX_MenuItem* menu = nullptr; // kNumMenuItems items, made with the first menu
    int32_t menuItemCount = 0;
    int32_t subMenuCount = 0;
    PX_Point menuPosition;
    PX_ViewControl* menuOwner = nullptr;
    char hintText[32] = {};
    PX_StatusRecord statusRecords[kNumStatusRecords];
    PX_ViewControl* displayChain = nullptr;
    bool absolutelyNoDrawing = false;
    bool inTick = false;
    bool skinEditable = false;
    bool editMode = false;
    bool constructionHistory = true;
    bool liveScale = true;
    bool firstClick = true;
    bool cloning = false;
    bool lastItemWasSeparator = true;
    bool refreshRequested = false;
    int32_t startupCountdown = 5;
    int32_t cloneMode = 0;
    PX_ViewControl* selection = nullptr;
    PX_ViewControl* designRoot = nullptr;
    int32_t overlaySuppression = 0;
    PX_ViewControl* overlays[kNumOverlays] = {};
    PX_ViewControl* secondOverlays[kNumOverlays] = {};
    int32_t aboveOverlayCount = 0;
    std::string folders[kNumFolderSlots];
    PX_UndoObject* undoHistory = nullptr;
    PX_UndoObject* openUndoGroup = nullptr;
    PX_ViewControl* textEntryControl = nullptr;
    int32_t textEntryMaxLength = 0;
    int32_t textEntryArgument = 0;
    char* textEntryBuffer = nullptr;
    int32_t textEntryCount = 0;
    int32_t paintIndex = 0;
    PX_PluginInfo pluginInfo = {};
    bool designer = false;
    bool extendedMidiModes = false;
    PX_ScriptRecord* scripts = nullptr;
    int32_t pendingTheme = -1;
    int32_t currentTheme = 0;
    float scale = 1.0f;
    float inverseScale = 1.0f;
    int32_t editorOpenCount = 0;
    int32_t instanceNumber = 0;
    PX_Point mouseOrigin;
    int32_t presetStepCount = 0;
    int32_t midiLearnList[kMaxMidiLearn] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t midiLearnCount = 0;
    std::deque<PX_View_IModalMessageBox*> pendingMessageBoxes;
    PX_View_IModalMessageBox* currentMessageBox = nullptr;
    bool inEvent = false;
    bool firstDrawTiming = true;
    std::string lastScriptPath;
    bool displayChainDirty = false; // rebuilt before the next status record is shown
    uint64_t startMicroseconds = 0; // the steady clock at construction, for the first-draw log
    PX_MenuPresenter* menuPresenter = nullptr;
    PX_TextEntryPresenter* textEntryPresenter = nullptr;

    //--- state, lifetime, preference listener ---------------------------------------------------
    // Counts this editor off its instance record; the last editor of the record writes the
    // preferences file.
    void releaseInstanceRecord();
    bool editorCounted = false; // countEditor counted this editor; only then is it counted off
    // Writes size bytes of data to the complex parameter of "PCore" with that name, at the start
    // of a zeroed block of the parameter's declared size (the core copies the whole block); false
    // when the parameter does not exist.
    bool writeCoreParameterBlock(const char* parameter, const void* data, std::size_t size);
    // Writes size bytes of data to the complex parameter, at the start of a zeroed block of its
    // declared size; false without a parameter.
    bool writeParameterBlock(const ParameterInfo* info, const void* data, std::size_t size);
    // {index, command} to "PCore"/"MidiC".
    void writeMidiLearnPair(int32_t index, int32_t command);

    boost::shared_ptr<PX_Filesystem> filesystem; // the editor's view of the virtual file system
    PX_ViewControl* message3Label = nullptr;
    bool modulatorUpdatePending = false;
    PX_PreferenceDefinition skinPreference = {}; // "DefaultSkin", built from the script list
    char skinChoices[kMaxSkinChoices][32] = {};
    int32_t skinPreferenceScripts = -1; // the script count skinPreference was built for
    //--- input (PX_ViewMan_Input.cpp) ------------------------------------------------------------
    // A window point as an editor point.
    PX_Point toEditorPoint(PX_Point windowPoint) const;
    bool insideExcludedArea(PX_Point point) const;
    // The control under an editor point; none without a root.
    PX_ViewControl* controlUnder(PX_Point point);
    // The design root (else the root) walks the tree: with clearFirst every selected flag goes,
    // the target becomes selected, and the selection list is built anew.
    void rebuildSelection(PX_ViewControl* target, bool clearFirst);
    // The mouse-down's design-mode selection for the focus control; true when the click ends
    // there with the answer.
    bool selectOnMouseDown(int32_t modifiers, bool* answer);
    bool handleDesignKey(int32_t key, int32_t modifiers);
    // Run mode: the arrows move the focus to the nearest control that takes key focus.
    bool walkFocus(int32_t key);
    // A control of the tree by name; none when absent.
    PX_ViewControl* findControlNamed(const char* controlName);
    // A design tool panel: a shown one is hidden; a hidden one is shown on every layer at z-level
    // 100, as the last of its siblings (drawn on top).
    void togglePanel(PX_ViewControl* panel);
    // The design keys that open a panel: logs the opening, toggles the panel; a missing one logs
    // the complaint and answers false.
    bool togglePanelKey(const char* opening, const char* panelName, const char* missing);
    // The common entry of mouse down, double click, wheel and key: false for a refused event
    // (blocked; or another event is being handled, logged unless the text is none). Otherwise the
    // modifiers are kept and the in-event guard is set; the caller clears it on every way out.
    bool enterEvent(const char* refusal, int32_t modifiers);
    // The steady clock stands in for a missing event time.
    uint32_t takeEventTime();
    // Drops the input records that point at a control going away.
    void forgetInputObject(const PX_Object* object);

    uint32_t eventTime = 0;
    bool eventTimeSet = false;
    char renameText[PX_GuiObject::kNameSize] = {}; // the name entry of a double click
    //--- undo history, commands and the tick ----------------------------------------------------
    // Starts the helper program argv[0] with the arguments (no shell); 0 when it started, else
    // the error code. The base asks the platform; tests replace it.
    virtual int32_t startProgram(const std::vector<std::string>& argv);
    // Set while undo or redo walks a group: a step added meanwhile is refused, so the walk never
    // meets a history that changed under it.
    bool undoWalkRunning = false;
    //--- start-up and themes --------------------------------------------------------------------
    // Frees the script list with the view manager.
    struct ScriptListOwner {
        PX_ScriptRecord*& head;
        ~ScriptListOwner();
    };
    ScriptListOwner scriptListOwner{scripts};
    PX_ViewControl* rootPane = nullptr;
    bool loaderRunning = false;
    bool loadingFinished = false;
    int32_t loaderTicks = 0;
    std::string defaultSkinPath; // the text chooseDefaultSkin answered last
    // Moves the skin's top control (with its later siblings) so that the union of their bounds
    // starts at the origin, gives the root pane, the root view and the root control the union's
    // size, clears the dirty rectangles and shows the root pane; the editor rectangle, when
    // given, takes the size times the GUI scale. Nothing moves without a skin.
    void fitEditorToSkin(PX_Point origin, PX_Rect* editorBounds);
    // The GUI scale at start-up: from "PCore"/"GScale", else from the "DefaultUISize" preference.
    void applyInitialScale();

private:
    // The reader's steps with the state of one parse, which INCLUDE and THEME hand on.
    bool parseSkinWith(PX_SkinParse& parse, const char* text, int32_t length, bool editable);
    bool loadScriptWith(PX_SkinParse& parse, const char* path, const char* placeholderName, bool editable);
    bool loadSetupWith(PX_SkinParse& parse, const char* fileName);
    bool parseScriptText(PX_SkinParse& parse, const char* text, int64_t length, bool editable,
                         const char* placeholderName);
    void readSkinRecord(PX_SkinParse& parse, PX_TokenLine& line, bool editable);
    void readControlRecord(PX_SkinParse& parse, PX_TokenLine& line, bool editable);
    void readGraphicRecord(PX_TokenLine& line, bool editable);
    void readColourRecord(PX_TokenLine& line, bool editable, bool element);
    void readThemeRecord(PX_SkinParse& parse, PX_TokenLine& line);
    // Writes the text over the file at path through the atomic replace; logs a failure.
    bool replaceScriptFile(const std::string& path, const std::string& text);

    // Undo history, commands and the tick.
    void fileUndoGroup(PX_UndoObject* group);
    void walkUndoGroup(PX_UndoObject* group, bool undoIt);
    void showUndoButton(const char* buttonName, const char* highlightName, bool available);
    void runMessageBoxes();
    void deliverComplexUpdate();
    int32_t answerMessageBox(void (PX_View_IModalMessageBox::*answer)());
    int32_t transformSelection();
    int32_t arraySelection();
    int32_t alignSelection(int32_t code);
    // Opens a web address or an existing folder with the desktop's xdg-open; 0 when refused.
    int32_t openTarget(const char* target, bool folder);

    static int32_t drawSerialNumber(PX_ViewMan* viewManager) { return viewManager->nextSerialNumber(); }

    bool rebuildRequested = false;
    float ledValue = 0.0f;
    char selectedPage[PX_GuiObject::kNameSize] = {};
};
