// PX_View_Interface: the editor's bridge to the plug-in core. Every control of the editor reaches
// the core through it: parameter questions, values in both directions (view_setParameter from the
// editor, extern_setParameter towards the controls), the table of control ports showing each
// parameter (CONNECTIONS_PER_PARAMETER per parameter), InterCom messages (sent into "iCom", polled
// and delivered to the view manager, a broadcast or a control), the editor's copy of the module
// records with their "used" flags, the module selection, the meta parameters (XY axes) and their
// targets, and the page parameter.
//
// There is one bridge per open editor. Each host adapter derives its own: it answers getAudioMan,
// writes values to the core in view_setParameter, answers getParameterValueAddress and fills the
// module table (copyModuleTable). The base keeps everything that does not depend on the host.
// Calling order: construct, initialize (from the view manager's initialisation), any operation,
// destroy after the view manager is gone. The bridge owns its tables; it never owns the view
// manager, the controls or the ports it holds.
//
// The bridge also holds the editor's preset libraries (PX_View_Interface_Presets.cpp): one
// ModulePresetList per purpose (the plug-in's own presets "Presets", the presets of one module,
// the tuning files of a parameter), found by list name; it scans their folders, steps through
// their presets, loads preset files of every kind it knows (native text, ".fxp", ".nksf",
// ".vstpreset", tuning files) and saves the current state. Preset files are user data: a save
// replaces a file only through a complete temporary file, so a failed save keeps the old one.
//
// Threads: the host's user-interface thread only. The core is reached through its parameter
// provider, whose operations take no lock of the core; the poll takes the InterCom lock only while
// it copies the queued messages out. Nothing here runs on or waits for the audio thread. The
// preset lock (recursive) keeps a scan of the current folder apart from a load or a step.
// Failures (missing parameters, indexes out of range from a skin) are logged and answered with no
// effect; nothing is thrown.
#pragma once

#include "PX_VST/common/PX_ViewManBase.h"
#include "PlexarFrame/core/PX_InterComEditorSide.h"
#include "PlexarFrame/params/PX_IParameterProvider.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class PX_AudioMan;
class PX_FileObject;
class ControllerAssignmetChunk;
class ModulePresetList;
class PresetFolder;
class PresetListItem;
struct PX_ModuleNameRow;
struct PX_PluginInfo;

class PX_View_Interface : public PX_IParameterProvider, public PX_InterComEditorSide {
public:
    static constexpr int32_t CONNECTIONS_PER_PARAMETER = 8;
    // Flag of a module record (its 4th word, in the bridge's copy only): the module is in use.
    static constexpr uint32_t kModuleUsed = 0x100;
    // Texts the bridge writes (value texts, module names): 31 characters and a terminator.
    static constexpr int32_t kTextSize = 32;
    // Meta target slots per meta parameter: "MT11" ... "MT116" at most.
    static constexpr int32_t kMaxMetaTargets = 16;
    // Module-name texts per "ModU" bank: bank 0 marks texts 1 to 23, bank 1 texts 24 to 46.
    static constexpr int32_t kModulesPerBank = 23;
    // Both "ModU" patterns start here, so the first update reports every module that is not in use.
    static constexpr uint32_t kInitialModulePattern = 0x8FFFFFFF;
    // Object-tree messages the bridge sends.
    static constexpr int32_t kMessageInterCom = 3;
    static constexpr int32_t kMessageModuleUsed = 28;
    // Save formats.
    static constexpr int32_t kSaveFormatHostData = 0;
    static constexpr int32_t kSaveFormatNative = 1;
    static constexpr int32_t kSaveFormatNKS = 3;
    static constexpr int32_t kSaveFormatRackPatch = 45;
    // Object-tree messages of the preset operations: a preset was loaded, the folder's files
    // changed (both with the list name), and the question whether junk presets are stepped through.
    static constexpr int32_t kMessagePresetLoaded = 61;
    static constexpr int32_t kMessagePresetFilesChanged = 62;
    static constexpr int32_t kMessageIncludeJunk = 98;
    // The list of the plug-in's own presets.
    static constexpr const char* kPresetsListName = "Presets";
    // Preset files above this size are not read.
    static constexpr int64_t kMaxPresetFileSize = 16 * 1024 * 1024;
    // Display paths of preset folders: 254 characters and a terminator.
    static constexpr int32_t kFolderPathSize = 255;

    // Logs "CONNECTIONS_PER_PARAMETER: 8".
    PX_View_Interface();
    ~PX_View_Interface() override;
    PX_View_Interface(const PX_View_Interface&) = delete;
    PX_View_Interface& operator=(const PX_View_Interface&) = delete;

    //--- parameter provider ----------------------------------------------------------------------
    // The core's record (null without a core or for a number out of range).
    ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    // The core's count; without a core 0 and "PX_View_Interface::getNumParameters() failed...".
    int32_t getNumParameters(bool published) override;
    // All parameters (published false).
    virtual int32_t getNumParameters();
    int32_t getNumInternalParameters() override;
    // The core's module count, else the bridge's.
    int32_t getNumParameterGroups() override;
    // The bridge's module record whose short name equals the text exactly; null when none.
    PX_ModuleNameRow* findParameterGroup(const char* shortName) override;
    // The bridge's module record whose id equals the argument; null when none.
    PX_ModuleNameRow* getParameterGroup(int32_t id) override;
    bool hasBypassParameter() override { return false; }
    void setParameterValue(int32_t, float, bool) override {}

    //--- InterCom (sending and polling: PX_InterComEditorSide) -----------------------------------
    // The body and subject of the message being delivered; null outside a delivery.
    virtual const char* getInterComBody() const { return interComBody; }
    virtual const char* getInterComSubject() const { return interComSubject; }

    //--- editor and host -------------------------------------------------------------------------
    virtual void resizeEditor(int32_t, int32_t) {}
    // Logs "WTF?!?"; only a bridge with work at shut-down overrides it.
    virtual void shutdown();
    // Keeps the view manager and builds the connection table, the first-parameter table, the
    // meta counts and the numbers of "ModU1", "ModU2", "LED", "PAGE" and "PagesOn" of "PCore".
    virtual void initialize(PX_ViewManBase* viewManager);
    PX_ViewManBase* getViewMan() const { return viewMan; }
    virtual PX_AudioMan* getAudioMan() { return nullptr; }
    // Nothing in the base; the host bridges copy the core's plug-in information.
    virtual void getPluginInfo(PX_PluginInfo*) {}
    virtual void* getWindowHandle() { return nullptr; }
    virtual void addNKSControllerAssignments(ControllerAssignmetChunk*) {}

    //--- modules ---------------------------------------------------------------------------------
    // The record whose long name equals the name cut at its first '/'.
    virtual PX_ModuleNameRow* findParameterGroupByName(const char* name);
    // Sets or clears kModuleUsed; the record, or null for an unknown module.
    virtual PX_ModuleNameRow* setModuleUsed(const char* shortName, bool used);
    virtual PX_ModuleNameRow* setModuleUsedByName(const char* longName, bool used);
    // False for an unknown module.
    virtual bool isModuleUsed(const char* shortName);
    // Cuts the name at its first '/' (31 characters at most; a '/' as last character stays) and
    // selects that module; a null or unknown name clears the selection.
    virtual void selectModule(const char* name);
    const char* getSelectedModuleName() const { return selectedModuleID >= 0 ? selectedModuleName : nullptr; }
    int32_t getSelectedModuleID() const { return selectedModuleID; }
    // The value texts of the module selector (values 0 to its maximum).
    virtual void buildModuleNameTable(const ParameterInfo* info);
    virtual const char (*getModuleNameTable() const)[kTextSize] {
        return moduleNames.empty() ? nullptr : reinterpret_cast<const char(*)[kTextSize]>(moduleNames.data());
    }
    int32_t getNumModuleNames() const { return static_cast<int32_t>(moduleNames.size() / kTextSize); }
    // Reads the "ModU1"/"ModU2" patterns and, for every bit that changed (all with force), marks
    // the module of that name used or not and broadcasts message 28 to the controls.
    virtual void updateModulesUsed(bool force);

    //--- values ----------------------------------------------------------------------------------
    virtual void updateAllControls() { updateControls(-1); }
    // Hands every parameter's value (of one module, or all for -1) to its controls; meters and
    // hidden parameters (0x10000000) excepted.
    virtual void updateControls(int32_t moduleIndex);
    // Editor to core. The base updates the parameter's controls, shows the value text through the
    // first connected control and asks for a refresh when the parameter alters the editor
    // (0x2000); a host bridge writes the core first. An index out of range is logged and ignored.
    virtual void view_setParameter(int32_t index, const float* value);
    // Core to editor: every control port connected to the parameter gets the value; the "LED"
    // and "PAGE" parameters also reach the view manager. Published numbers go through the
    // published map.
    virtual void extern_setParameter(int32_t index, const float* value, bool published);
    virtual bool handleHostParameterCommand(int32_t, int32_t) { return false; }
    // The value's text, cut to capacity - 1 characters: for an integer parameter the core's name of
    // the value (at value - minimum) where its list has one; "%.2f" without a record and for float
    // and meter parameters, "%d" of the value cut to an integer for the others, "void" without a
    // value (a complex parameter has no number to show).
    virtual void getParameterText(int32_t index, const float* value, char* text, int32_t capacity);
    // The parameter's current value (for a complex parameter its data); null in the base.
    virtual const float* getParameterValueAddress(int32_t) { return nullptr; }
    virtual void touchParameter(int32_t, bool) {}
    // Connects a control port to a parameter (connect true) or takes it off its parameter. A port
    // sits in at most one slot of the whole table: connecting it anew frees every slot it held.
    // False, logged, when the parameter's 8 slots are taken or the index is out of range.
    virtual bool connect(PX_ControlPort* port, int32_t index, bool connect);
    // The parameter of a module by short names; null when either is missing.
    virtual ParameterInfo* findParameter(const char* module, const char* parameter);
    // Logs every automatable parameter (0x4) that no control shows.
    virtual void checkAutomationConnections();
    // The text stored in a text parameter, bounded by its stored size; empty when it has none.
    std::string readTextParameter(int32_t number);
    // The extension of a stored "name.extension" file name whose dot is at dot: up to the next
    // '.'; empty for npos.
    static std::string storedExtension(const std::string& stored, std::size_t dot);
    // Flag 0x800 of the record; "lock Parameter" / "unlock Parameter" to "PCore,GC1" when it
    // changes.
    virtual void setParameterLock(ParameterInfo* info, bool lock);
    // Gives the parameter a new range and default. The core's record is read by the audio and host
    // threads, so it changes under the core's render lock; the bridge's own copy follows. False,
    // logged, for an unknown parameter or a range that is no pair of numbers.
    virtual bool setParameterRange(int32_t index, float minimum, float maximum, float defaultValue);
    virtual bool isStructuralParameter(const ParameterInfo* info);

    //--- meta parameters -------------------------------------------------------------------------
    // The number of meta parameters; resets the name cursor.
    virtual int32_t getNumMetaParameters();
    virtual int32_t getNumMetaTargets() { return numMetaTargets; }
    // The long name of the next meta parameter (wrapping), "NoMeta" when there is none.
    virtual const char* getNextMetaParameterName();
    // Assigns a parameter to a target slot of a meta parameter (slot -1: unassigns it when a slot
    // holds it, else takes the lowest free slot), shows the result in status record 0 and sets
    // the slot's range parameters "ML"/"MR".
    virtual void assignMetaTarget(int32_t meta, int32_t parameter, int32_t slot);
    // The parameter number in "MT<meta+1><slot+1>"; -1 when that parameter is absent.
    virtual int32_t getMetaTarget(int32_t meta, int32_t slot);

    //--- pages, save format, lists ---------------------------------------------------------------
    // Writes the page number to "PAGE" through view_setParameter.
    virtual void selectPage(int32_t page);
    virtual void setSaveFormat(int32_t format) { saveFormat = format; }
    virtual int32_t getSaveFormat() { return saveFormat; }
    virtual void clearViewManList(int32_t argument);

    //--- preset lists (PX_View_Interface_Presets.cpp) ---------------------------------------------
    // Every operation taking a list name finds its list through getModulePresetList: the name (or
    // module path) cut by cutModulePath; null finds the first list. Without a list it does nothing.
    //
    // The list name of a module path, in a buffer of the bridge (valid until the next call): cut
    // at the first '/', trailing characters below 'A' dropped while more than three remain ("Osc1"
    // and "Osc2" are "Osc"), "Amp Envelope" and "Mod Envelope" both "Envelope"; 31 characters.
    const char* cutModulePath(const char* modulePath);
    // "<root name>/<folder>/..." down to the folder, cut to capacity - 1 (at most 254) characters.
    void buildFolderPath(const PresetFolder* folder, char* text, int32_t capacity);
    // Creates the list of that module path with the filter selector (2 module presets, 4 tuning
    // files, 0 and 1 the plug-in's presets) unless it exists, and scans its folders.
    virtual void openModulePresetList(const char* modulePath, int32_t selector);
    // The tuning list "<module long name> Tuning" of the parameter, feeding it; "not applicable"
    // when no list can be made.
    virtual const char* openTuningPresetList(const ParameterInfo* info);
    virtual ModulePresetList* getModulePresetList(const char* listName);
    virtual PresetFolder* getPresetRootFolder(const char* listName);
    virtual PresetFolder* getCurrentPresetFolder(const char* listName);
    // Makes the folder (null: the root) current, scans its files and broadcasts message 62.
    virtual void setCurrentPresetFolder(PresetFolder* folder, const char* listName);
    virtual void refreshPresetFolder(const char* listName);
    virtual PresetListItem* getFirstPreset(const char* listName);
    virtual void setCurrentPreset(const char* name, const char* suffix, const char* listName);
    virtual const char* getCurrentPresetName(const char* listName);
    virtual const char* getCurrentPresetSuffix(const char* listName);
    // The item of the current folder with that name and suffix (junk items included); a null
    // suffix takes the first item of that name; else the last item of that name with another
    // suffix, or null.
    virtual PresetListItem* doesPresetExist(const char* name, const char* suffix, const char* listName);
    // "PCore"/"PFile" (its stored size at most) into the buffer, without its extension unless
    // keepExtension. Null (buffer untouched) without that parameter.
    virtual char* getPresetnameFromState(char* buffer, int32_t capacity, bool keepExtension);
    // Writes the first list's folder path to "PFold" and "<name>.<suffix>" to "PFile".
    virtual void sendPresetNameToAudioMan(const char* name);
    virtual void updatePresetName();
    // A host or the core changed the preset: the editor shows the new name. Every bridge says how.
    virtual void nativePresetChanged(const char*) {}
    virtual void presentPresetChanged();
    // Step to the next or previous preset across the folders (junk passed over unless a control
    // answers message 98 with true), with an undo step, and load it.
    virtual void goNextPreset(const char* listName);
    virtual void goPreviousPreset(const char* listName);
    virtual void rescanModulePresets(const char* listName);
    // Creates the folder inside the list's current folder (unless it exists) and rescans. The name
    // must be one plain folder name: blanks around it are dropped, it is cut to 63 bytes between
    // whole characters, and a name that is then empty, "." or "..", or holds '/', '\\' or a
    // control character is refused (logged) and nothing is created.
    virtual void createPresetFolder(const char* folderName, const char* listName);
    // The folder name createPresetFolder would create (see there); empty when refused.
    static std::string plainFolderName(const char* folderName);
    virtual void scanPresetFolders(const char* listName);
    virtual void scanPresetFiles(const char* listName);
    // Loads the item's file into the core by its extension ("tun", "pxt", "fxp", "nksf",
    // "vstpreset"; others are listed but not loaded). A file that cannot be read, is above
    // kMaxPresetFileSize or is malformed is logged and changes nothing.
    virtual void loadPreset(PresetListItem* item, const char* listName, bool quiet);
    // Saves the current state under the name (characters no file name may hold become '_') in
    // the list's current folder, in the list's form: native text, tuning, NKS, the host's own
    // data or a rack patch. An existing preset is replaced only when overwrite is set or the view
    // manager's "Preset exists" question says so (optionally after a ".bak<n>" copy). Answers
    // whether the preset's file was written.
    virtual bool savePreset(const char* name, const char* listName, bool overwrite, bool quiet);
    virtual void saveModulePreset(const char* name, bool overwrite);
    // Opens the folder of the file in the desktop's file manager ("xdg-open <folder>").
    virtual void revealFile(PX_FileObject* file);
    // The rack-extension patch document; empty (logged) when a row's parameter is missing.
    virtual std::string exportRackPatch();
    // One property of a rack patch: the parameter (module and parameter short names) it holds.
    struct RackPatchRow {
        const char* module;
        const char* parameter;
        const char* property;
    };
    // The document of the rows up to the first with an empty module name.
    std::string exportRackPatch(const RackPatchRow* rows);

    //--- what the host bridges answer for the preset operations ---------------------------------
    // The host's own preset data for the file (save format 0); empty in the base.
    virtual std::vector<char> getHostPresetData(PX_FileObject*) { return {}; }
    // The state text to save for the list (module lists select their module around it); empty
    // in the base.
    virtual std::vector<char> getStateInfo(const char*) { return {}; }
    // Loads a state text (a preset of the list, from the item's file); nothing in the base.
    virtual void setStateInfo(const char*, int32_t, const char*, PresetListItem*) {}
    // The current preset list chain; null until the first list is opened.
    ModulePresetList* getPresetLists() const { return presetLists; }

protected:
    // Starts the helper program argv[0] with the arguments (no shell); 0 when it started, else
    // the error code. The base asks the platform; tests replace it.
    virtual int32_t startProgram(const std::vector<std::string>& argv);
    // The number of a parameter of "PCore"; -1 when it does not exist.
    int32_t findCoreParameter(const char* parameter) { return findNumber("PCore", parameter); }
    // Writes a text into a text parameter: its whole stored block, the text cut to fit.
    void writeTextParameter(int32_t number, const char* text);

    // The editor's view manager went away (the host closed the editor while the bridge stays):
    // nothing reaches it any more.
    void detachViewMan() { viewMan = nullptr; }

    // The host bridge's copy of the core's module records, each marked used.
    void copyModuleTable(PX_IParameterProvider& core);
    // The same from module records a host delivered (or a test made).
    void copyModuleTable(const std::vector<PX_ModuleNameRow>& rows);
    const std::vector<PX_ModuleNameRow>& getModuleTable() const { return modules; }
    // A value cut towards zero to an int; NaN gives 0 and the ends of the range hold.
    static int32_t cutToInt(float value);
    // The published map: published number -> internal index (the host bridges fill it).
    std::vector<int32_t> publishedMap;
    // Fills the published map from a copy of the parameter records: each published parameter that
    // is not complex at its number; a number outside the `published` count is left out (logged).
    void buildPublishedMap(const std::vector<ParameterInfo>& table, int32_t published);
    // The record at an internal index of a bridge's own table, or (published) at the published
    // number's index; null out of range.
    ParameterInfo* recordIn(std::vector<ParameterInfo>& table, int32_t index, bool published);
    char customExtension[16] = "pxt";

    //--- PX_InterComEditorSide: "iCom" through this bridge, deliveries through the editor --------
    bool hasMessageParameter() override;
    void writeMessageParameter(const char* text) override;
    QueueAnswer readQueuedCount(float& queued) override;
    const char* takeQueuedMessage() override;
    void receiveViewManMessage(const char* subject, const char* body) override;
    void broadcastInterComMessage(uint32_t mask, const char* subject, const char* body) override;
    void deliverToControl(const char* name, const char* subject, const char* body) override;

private:
    // The record of an existing parameter number; null (without a log line) for another one.
    ParameterInfo* infoAt(int32_t index);
    int32_t findNumber(const char* module, const char* parameter);
    // The 8 slots of a parameter; null for an index outside the table.
    PX_ControlPort** slotsOf(int32_t index);
    void runSpecialParameters(int32_t index, const float* value);
    // Reads the 32 bits stored for a "ModU" parameter (0 for a number not above 0 or no value).
    uint32_t readPattern(int32_t number);
    void reportModuleUsed(const char* name, bool used);
    // Sets the subject and body while a delivery runs.
    struct Delivery;

    PX_ViewManBase* viewMan = nullptr;
    std::vector<PX_ControlPort*> connections; // CONNECTIONS_PER_PARAMETER per parameter
    std::vector<PX_ModuleNameRow> modules;
    std::vector<int32_t> firstParameter; // per module index
    int32_t selectedModuleID = -1;
    char selectedModuleName[kTextSize] = {};
    int32_t saveFormat = kSaveFormatNative;
    int32_t numMetaParameters = 0;
    int32_t numMetaTargets = 0;
    int32_t metaCursor = 0;
    std::vector<char> moduleNames; // kTextSize bytes per text
    int32_t modU1 = -1;
    int32_t modU2 = -1;
    uint32_t lastPatterns[2] = {kInitialModulePattern, kInitialModulePattern};
    int32_t ledParameter = -1;
    int32_t pageParameter = -1;
    int32_t pagesOnParameter = -1;
    const char* interComSubject = nullptr;
    const char* interComBody = nullptr;

    //--- preset lists ----------------------------------------------------------------------------
    struct SaveTarget;
    bool includeJunkPresets();
    // Where a step starts: the junk answer, the list, its root, the current item (null when the
    // current preset is not in the current folder) and the number of visible folders.
    struct StepStart {
        bool includeJunk = false;
        ModulePresetList* list = nullptr;
        PresetFolder* root = nullptr;
        PresetListItem* item = nullptr;
        int32_t folders = 0;
    };
    StepStart startStep(const char* listName, const char* operation);
    // Makes the next (forward) or previous folder of the chain current, wrapping around.
    void stepFolder(ModulePresetList* list, const char* listName, bool forward);
    void stepToPreset(PresetListItem* item, const char* listName);
    void loadPresetBytes(PresetListItem* item, const char* listName, bool quiet, const char* data,
                         std::size_t size);
    bool saveNKSPreset(const char* name, const char* listName);
    void setSavingFlag(float value);
    void broadcastListMessage(int32_t message, const char* listName);

    static const RackPatchRow kRackPatchRows[];

    ModulePresetList* presetLists = nullptr; // owned: the chain
    std::recursive_mutex presetLock;
    char cutPathBuffer[kTextSize] = {};
};
