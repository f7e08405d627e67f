/*
 * Runs an editor's view manager. It holds process-wide records shared by every editor: a
 * live-manager count, and per-product instance records that hold the preference store and an
 * editor count. It owns the control tree, graphics, colours, message boxes, scripts and menu
 * texts, and frees them in a fixed order on destruction. When any object unregisters from the
 * host, forgetObject clears every pointer the manager keeps to it and marks the chains that may
 * hold it for rebuilding. Other parts cover folder slots, MIDI learn (pairs written into a core
 * parameter block), graphics gamma stored as a preference, shape-path menus and built-in panes.
 */
#include "PX_View/core/PX_ViewMan.h"

#include "ObjectLibrary/PX_MIDIAssign.h"
#include "ObjectLibrary/PX_Preferences.h"
#include "ObjectLibrary/PX_PreferencesView.h"
#include "ObjectLibrary/PX_PreferencesViewStorage.h"
#include "PX_Files/PX_File.h"
#include "PX_Files/PX_Filesystem.h"
#include "PX_Files/PX_FilesystemFactory.h"
#include "PX_Files/PX_VirtualFile_PXFile.h"
#include "PX_Files/PX_VirtualTextFile.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_IModalMessageBox.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_UndoObject.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Process-wide records shared by every editor of the process (all run on the one user-interface
// thread): the live view managers (the last one to go releases the registry and the instance
// records), the instance records by plug-in name, the remembered author, and two marks that only
// serve the warnings of a construction or destruction that overlaps another.
int32_t liveViewManagers = 0;
// Singly linked list. A new record is appended at the end by getInstanceRecord, and the list is
// freed only by deleteInstanceRecords.
PX_ViewInstanceRecord* instanceRecords = nullptr;
// Holds at most 127 characters plus the terminator, as setDefaultAuthor copies.
char defaultAuthor[128] = {};
bool constructing = false;
bool destroying = false;

// The position in this table is the gamma index. Index 2, "neutral", is the fallback when the
// preference is missing or unknown.
const char kGammaNames[PX_ViewMan::kNumGammaNames][32] = {"brighter", "bright", "neutral", "dark", "darker"};

// Index 0, "no path", is the fallback of findShapePath and getShapePathName. The graphics menu
// uses only indices from 1 up.
const char kShapePathNames[PX_ViewMan::kNumShapePaths][32] = {"no path",    "Shapes", "Controls", "Panes",
                                                              "Animations", "Icons",  "Stickers", "Other"};

// How bitmap graphics, which sit below the toolkit, reach their view manager.
const PX_AGG_GraphicHost graphicHost{
    [](PX_ViewMan* viewManager) { return viewManager->getGraphicsGamma(); },
    [](PX_ViewMan* viewManager) { return viewManager->isEditMode(); },
    [](PX_ViewMan* viewManager, const PX_Rect* rect) { return viewManager->createContext(rect); }};
// Monotonic clock in microseconds, so secondsSinceStart is not affected by changes to the wall
// clock.
uint64_t steadyMicroseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

PX_ViewMan::PX_ViewMan() {
    startMicroseconds = steadyMicroseconds();
    typeMask = kTypeViewMan;
    // Both settings are process-wide, so each new manager points them at its own counter and the
    // shared host table.
    PX_GuiObject::setSerialNumberSource(&drawSerialNumber);
    PX_AGG_Graphic::setGraphicHost(&graphicHost);
    if (constructing) PX_STD::print("ALERT: MultiThreaded UI constrcution");
    if (destroying) PX_STD::print("ALERT: MultiThreaded UI deconstrcution/constrcution");
    constructing = true;
    ++liveViewManagers;
    setHost(&objectHost);
    // The registrar is shared by all managers and destroyed only when the last one goes.
    registrar = PX_View_ControlsRegistrar::getInstance();
    constructing = false;
}

PX_ViewMan::PX_ViewMan(PX_View_Interface* bridge, int32_t word, void* context) : PX_ViewMan() {
    // The delegated constructor cleared the mark, so it is raised again for this body.
    constructing = true;
    viewInterface = bridge;
    hostWord = word;
    hostContext = context;
    if (viewInterface) {
        // The bridge learns of its view manager first: its parameter look-ups need its tables.
        viewInterface->initialize(this);
        if (const ParameterInfo* info = viewInterface->findParameter("PCore", "UI_op")) {
            // The open count lives in a core parameter. Its absence just leaves editorOpenCount
            // unchanged.
            const float* value = viewInterface->getParameterValueAddress(info->ParamID);
            // Cut toward zero; a value no int holds (or NaN) counts as none.
            editorOpenCount =
                value && *value > -2147483648.0f && *value < 2147483648.0f ? static_cast<int32_t>(*value) : 0;
            // Writes the count plus one back. For example, a stored 3.7 reads as 3 and writes 4.0.
            const float next = static_cast<float>(editorOpenCount) + 1.0f;
            viewInterface->view_setParameter(info->ParamID, &next);
        }
        const ParameterInfo* update = viewInterface->findParameter("PCore", "updCplx");
        // 0 stands for "no such parameter".
        complexUpdateParameter = update ? update->ParamID : 0;
    }
    PX_STD::print("create viewMan %d", complexUpdateParameter);
    constructing = false;
}

PX_ViewMan::~PX_ViewMan() {
    if (destroying) PX_STD::print("ALERT: MultiThreaded UI deconstruction");
    if (inTick) PX_STD::print("ALERT: UI deconstruction druing timer");
    destroying = true;
    if (constructing) PX_STD::print("ALERT: MultiThreaded UI constrcution/deconstruction");

    // Preferences are released and possibly written before the tree goes. The history is flushed
    // before the tree is deleted, since steps hold control pointers and a delete step frees a
    // control it took out.
    unregisterViewsPreferenceListeners();
    if (rootControl) rootControl->unregisterPreferences(true);
    releaseInstanceRecord();
    if (viewInterface) viewInterface->updatePresetName(); // the current preset name to the audio side

    stopLoaderThread();
    flushUndoHistory();

    // The presenter is told to close only while an entry is open.
    if (textEntryPresenter && textEntryCount > 0) textEntryPresenter->closeTextEntry();
    menuPresenter = nullptr;
    textEntryPresenter = nullptr;
    // Nothing walks the tree while it goes: the chains and the overlay list let go first.
    PX_ViewControl* root = rootControl;
    rootControl = nullptr;
    timerChain = displayChain = nullptr;
    for (PX_ViewControl*& entry : overlays) entry = nullptr;
    // The local copy is deleted after every member pointer into the tree has been cleared above.
    delete root; // the whole tree: children and later siblings go with it
    delete firstGraphic;
    firstGraphic = lastGraphic = nullptr;
    delete firstColour;
    firstColour = nullptr;
    for (PX_View_IModalMessageBox* box : pendingMessageBoxes) delete box;
    pendingMessageBoxes.clear();
    delete currentMessageBox;
    currentMessageBox = nullptr;
    // Frees the script list one record at a time, advancing the head before each delete.
    while (PX_ScriptRecord* record = scripts) {
        scripts = record->next;
        delete record;
    }
    freeMenuTexts(false);
    delete[] menu;
    menu = nullptr;
    // Swapping with an empty string releases each path's storage, not just its length.
    for (std::string& folder : folders) std::string().swap(folder);

    --liveViewManagers;
    setHost(nullptr);
    // Only the last manager of the process releases the registrar and all instance records.
    if (liveViewManagers == 0) {
        PX_View_ControlsRegistrar::destroyInstance();
        deleteInstanceRecords();
    }
    destroying = false;
}

//--- instance records ------------------------------------------------------------------------------

PX_ViewInstanceRecord* PX_ViewMan::getInstanceRecord() {
    const char* name = pluginInfo.productName;
    // An empty product name gets no record, so counting and preferences do nothing.
    if (!name[0]) return nullptr;
    PX_ViewInstanceRecord** link = &instanceRecords;
    for (; *link; link = &(*link)->next)
        if (std::strncmp((*link)->name, name, sizeof(*link)->name - 1) == 0) return *link;
    // A missing record is created, appended at the list's end, and given the preference store of
    // its name.
    auto* record = new PX_ViewInstanceRecord;
    PX_STD::StrncpyWhole(record->name, name, sizeof record->name);
    record->preferences = PX_PreferencesView::getInstance(record->name);
    *link = record;
    return record;
}

bool PX_ViewMan::countEditor() {
    // A manager counts itself at most once. A second call returns false.
    PX_ViewInstanceRecord* record = editorCounted ? nullptr : getInstanceRecord();
    if (!record) return false;
    ++record->editorCount;
    editorCounted = true;
    PX_STD::print("numInstances %d", record->editorCount);
    return true;
}

void PX_ViewMan::releaseInstanceRecord() {
    PX_ViewInstanceRecord* record = nullptr;
    for (PX_ViewInstanceRecord* r = instanceRecords; r && pluginInfo.productName[0]; r = r->next)
        if (std::strncmp(r->name, pluginInfo.productName, sizeof r->name - 1) == 0) record = r;
    if (!record) {
        PX_STD::print("NO RECORD");
        return;
    }
    // A view manager closed before its start-up counted it must not take another editor's count.
    if (!editorCounted) return;
    editorCounted = false;
    const int32_t count = record->editorCount;
    // The count never goes below zero.
    if (count > 0) record->editorCount = count - 1;
    // Only the editor that brings the count from 1 to 0 writes the preferences file.
    if (count == 1) {
        if (record->preferences)
            record->preferences->writePreferencesFile(
                PX_PreferenceNames(pluginInfo.makerName, pluginInfo.productName), getDefaultAuthor());
    } else {
        PX_STD::print("Records Still existing: %d", record->editorCount);
    }
}

void PX_ViewMan::deleteInstanceRecords() {
    if (liveViewManagers > 0)
        PX_STD::print("ALERT! deleteInstanceRecords() with %d instances left", liveViewManagers);
    while (PX_ViewInstanceRecord* record = instanceRecords) {
        instanceRecords = record->next;
        PX_STD::print("~PX_ViewInstanceRecord for %s", record->name);
        // Each record's preference store is destroyed before the record.
        PX_PreferencesView::destroy(record->preferences);
        delete record;
    }
}

PX_PreferencesView* PX_ViewMan::getPreferenceStore() {
    // Creates the record if needed, so asking for the store also registers the product.
    PX_ViewInstanceRecord* record = getInstanceRecord();
    return record ? record->preferences : nullptr;
}

void PX_ViewMan::loadViewPreferences() {
    PX_PreferencesView* store = getPreferenceStore();
    if (!store) return;
    const PX_PreferenceNames names(pluginInfo.makerName, pluginInfo.productName);
    PX_PreferencesViewStorage storage(store, names);
    loadPreferencesFile(names, storage);
}

double PX_ViewMan::secondsSinceStart() const {
    // For example, 2,500,000 microseconds since construction give 2.5 seconds.
    return static_cast<double>(steadyMicroseconds() - startMicroseconds) * 0.000001;
}

void PX_ViewMan::EditorObjectHost::unregisterObject(PX_Object* object) {
    // The base host unregisters first. The manager itself is never passed to forgetObject.
    PX_ObjectHost::unregisterObject(object);
    if (object && object != &owner) owner.forgetObject(object);
}

void PX_ViewMan::forgetObject(const PX_Object* object) {
    // Pointers are compared as objects: the object may already be down to its PX_Object part.
    const auto is = [object](const PX_ViewControl* control) {
        return control && static_cast<const PX_Object*>(control) == object;
    };
    // The overlays stay packed. A removal shifts the later entries down and clears the last one,
    // and i is not advanced so the shifted entry is checked too. Forgetting X in [A, X, B, null]
    // gives [A, B, null, null].
    for (int32_t i = 0; i < kNumOverlays && overlays[i];) {
        if (is(overlays[i])) {
            std::memmove(&overlays[i], &overlays[i + 1],
                         sizeof overlays[0] * static_cast<size_t>(kNumOverlays - 1 - i));
            overlays[kNumOverlays - 1] = nullptr;
        } else {
            ++i;
        }
    }
    // These entries are cleared in place, without packing.
    for (PX_ViewControl*& entry : secondOverlays)
        if (is(entry)) entry = nullptr;
    if (is(menuOwner)) menuOwner = nullptr;
    if (is(rootControl)) rootControl = nullptr; // its later siblings go with it
    forgetInputObject(object);
    if (is(designRoot)) designRoot = nullptr;
    if (is(message3Label)) message3Label = nullptr;
    // A status record's owner is read by the status displays for as long as the record is shown.
    for (PX_StatusRecord& record : statusRecords)
        if (record.owner == static_cast<const void*>(object)) record.owner = nullptr;
    // The open box drops its own links to the object.
    if (currentMessageBox) currentMessageBox->controlGoing(object);
    if (is(textEntryControl)) {
        // The buffer belonged to the control: the entry ends without an answer.
        if (textEntryPresenter) textEntryPresenter->closeTextEntry();
        textEntryControl = nullptr;
        textEntryBuffer = nullptr;
        textEntryMaxLength = 0;
        textEntryArgument = 0;
        if (textEntryCount > 0) --textEntryCount;
    }
    // The chains cannot be walked here (their other members may be gone too); the type bits, which
    // live in the object's own part, say which chain may hold it. Both are rebuilt when next needed.
    if (object->typeMask & PX_ControlType::kWantsTimer) {
        timerChain = nullptr;
        timerChainDirty = true;
    }
    if (object->typeMask & PX_ControlType::kStatusDisplay) {
        displayChain = nullptr;
        displayChainDirty = true;
    }
}

const PX_ControlPrototype* PX_ViewMan::getPrototypeList() {
    return registrar ? registrar->getFirstControlType() : nullptr;
}

uint32_t PX_ViewMan::getControlSize(PX_ControlCreator creator) {
    // A linear walk of the prototypes. A null creator or no match gives size 0.
    for (const PX_ControlPrototype* type = getPrototypeList(); type && creator; type = type->next)
        if (type->creator == creator) return type->size;
    return 0;
}

void PX_ViewMan::setPluginInfo(const PX_PluginInfo* record) {
    if (!record) return;
    // The whole record is copied. The filesystem is rebuilt from its maker and product names each
    // time.
    pluginInfo = *record;
    PX_FilesystemFactory factory;
    filesystem = factory.buildFilesystem(PX_String(pluginInfo.makerName), PX_String(pluginInfo.productName));
}

const char* PX_ViewMan::getDefaultAuthor() {
    return defaultAuthor;
}

void PX_ViewMan::setDefaultAuthor(const char* text) {
    // A null text clears the author.
    PX_STD::StrncpyWhole(defaultAuthor, text ? text : "", 127);
}

int32_t PX_ViewMan::getNumInstances() {
    // Counts managers in the whole process, not the editors of one product.
    return liveViewManagers;
}

void PX_ViewMan::resetMidiLearnList() {
    // -1 marks an empty slot of the learn list.
    for (int32_t& entry : midiLearnList) entry = -1;
    midiLearnCount = 0;
}

void PX_ViewMan::setMidiLearnParameter(int32_t index) {
    resetMidiLearnList();
    midiLearnList[0] = index;
    midiLearnCount = 1;
}

bool PX_ViewMan::isMidiLearnParameter(int32_t index) {
    for (int32_t i = 0; i < midiLearnCount; ++i)
        if (midiLearnList[i] == index) return true;
    return false;
}

void PX_ViewMan::setFolder(int32_t n, const char* path) {
    // An index outside the slots is logged and ignored.
    if (n < 0 || n >= kNumFolderSlots) {
        PX_STD::print("PX_ViewMan::setFolder: no slot %d", n);
        return;
    }
    folders[n] = path ? path : "";
}

const char* PX_ViewMan::getFolder(int32_t n) {
    // An empty slot reads as none, like an out-of-range index.
    if (n < 0 || n >= kNumFolderSlots || folders[n].empty()) return nullptr;
    return folders[n].c_str();
}

void PX_ViewMan::registerControl(PX_ViewControl* control, bool notTopLevel) {
    if (!control) return;
    control->setHost(&objectHost);
    // The last key receiver registered becomes the key control.
    if (control->isKeyReceiver()) keyControl = control;
    // The first top-level control becomes the root, and later ones are appended to its sibling
    // list.
    if (!notTopLevel) {
        if (!rootControl)
            rootControl = control;
        else
            rootControl->appendSibling(control);
    }
    // The chains are walked from the root, so a top-level control joins them once it is linked.
    if (control->getTypeMask() & PX_ControlType::kWantsTimer) updateTimerChain();
    if (control->getTypeMask() & PX_ControlType::kStatusDisplay) updateDisplayChain();
}

void PX_ViewMan::addGraphic(PX_Graphic* graphic) {
    if (!graphic) return;
    graphic->setHost(&objectHost);
    if (!firstGraphic)
        firstGraphic = graphic;
    else
        lastGraphic->appendSibling(graphic);
    // An added graphic may bring siblings, so lastGraphic is advanced to the true end of the list.
    lastGraphic = graphic;
    while (lastGraphic->next) lastGraphic = static_cast<PX_Graphic*>(lastGraphic->next);
}

void PX_ViewMan::addColour(PX_Colour* colour) {
    if (!colour) return;
    colour->setHost(&objectHost);
    if (!firstColour) {
        firstColour = colour;
        return;
    }
    // Colours keep no tail pointer, so each addition walks the whole list.
    PX_Tree* last = firstColour;
    while (last->next) last = last->next;
    last->appendSibling(colour);
}

void PX_ViewMan::addValueToStringObject(PX_ValueToStringObject* formatter) {
    // The registrar takes the formatter. Without one it is deleted here, so the caller never keeps
    // it.
    if (registrar)
        registrar->registerValueToStringObject(formatter);
    else
        delete formatter;
}

PX_Graphic* PX_ViewMan::findGraphicInPath(const char* graphicName, int32_t path) {
    return firstGraphic && graphicName ? firstGraphic->findGraphic(graphicName, path) : nullptr;
}

PX_Graphic* PX_ViewMan::findGraphic(const char* graphicName) {
    PX_Graphic* graphic = findGraphicInPath(graphicName, currentTheme);
    // A graphic missing from the current theme is looked up in path 0. With theme 0 only one
    // search runs.
    return graphic || currentTheme == 0 ? graphic : findGraphicInPath(graphicName, 0);
}

PX_Colour* PX_ViewMan::findColour(const char* colourName) {
    // A null name returns the head of the colour list.
    if (!colourName) return firstColour;
    return firstColour ? dynamic_cast<PX_Colour*>(firstColour->findByName32(colourName)) : nullptr;
}

PX_ValueToStringObject* PX_ViewMan::findValueToStringObject(const char* formatterName) {
    return registrar ? registrar->getValueToStringObject(formatterName) : nullptr;
}

PX_ViewControl* PX_ViewMan::createControl(const char* typeName, const PX_Rect* rect) {
    const PX_ControlPrototype* type = registrar ? registrar->findControlType(typeName) : nullptr;
    if (!type || !type->creator) return nullptr;
    // Without a rectangle, the control is made at the origin with its prototype's default size.
    const PX_Rect defaultRect{0.0f, 0.0f, type->defaultWidth, type->defaultHeight};
    return type->creator(this, rect ? rect : &defaultRect);
}

int32_t PX_ViewMan::findShapePath(const char* pathName) {
    // Exact, case-sensitive match. A null or unknown name gives 0.
    for (int32_t i = 0; pathName && i < kNumShapePaths; ++i)
        if (std::strcmp(kShapePathNames[i], pathName) == 0) return i;
    return 0;
}

const char* PX_ViewMan::getShapePathName(int32_t n) {
    // An index outside the table gives the name at index 0.
    return kShapePathNames[n >= 0 && n < kNumShapePaths ? n : 0];
}

const char* PX_ViewMan::getFileName(const char* path) {
    if (!path) return nullptr;
    const char* name = path;
    // Keeps the part after the last separator of either kind. For example, "a/b\\c.txt" gives
    // "c.txt", and a path with no separator is returned whole.
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

void PX_ViewMan::queueMessageBox(PX_View_IModalMessageBox* box) {
    // Queued boxes are deleted by the destructor if they are never shown.
    if (box) pendingMessageBoxes.push_back(box);
}

void PX_ViewMan::requestRebuild(bool) {
    // Only sets the flag; the argument is ignored.
    rebuildRequested = true;
}

void PX_ViewMan::selectPageByName(const char* name) {
    PX_STD::StrncpyWhole(selectedPage, name, sizeof selectedPage);
}

//--- folders ---------------------------------------------------------------------------------------

namespace {

// A file of a folder slot opened for writing: what is written is kept in memory, and save puts it
// in place of the file through the atomic replace, so a failed or partial write never leaves a
// cut file behind. Saving twice writes the whole text again.
class PX_FolderWriteFile : public PX_VirtualTextFile {
public:
    explicit PX_FolderWriteFile(const std::string& path) : path(path) {}
    bool save() override {
        const PX_FileErr error =
            PX_File::replaceContent(PX_String(path.c_str()), text.data(), static_cast<int64_t>(text.size()));
        if (error == 0) return true;
        PX_STD::print("saving to %s failed (error %d)", path.c_str(), static_cast<int32_t>(error));
        return false;
    }

private:
    std::string path;
};

} // namespace

PX_VirtualFile* PX_ViewMan::openFolderFile(int32_t n, bool forWriting) {
    const char* path = getFolder(n);
    if (!path) {
        PX_STD::print("path is NULL");
        return nullptr;
    }
    PX_STD::print("path is %s", path);
    // Reading opens the file directly. Writing returns the memory-backed file, which reaches disk
    // only on save.
    if (forWriting) return new PX_FolderWriteFile(path);
    return new PX_VirtualFile_PXFile(PX_File(PX_String(path)), 0);
}

//--- MIDI learn ------------------------------------------------------------------------------------

bool PX_ViewMan::writeCoreParameterBlock(const char* parameter, const void* data, std::size_t size) {
    return writeParameterBlock(viewInterface ? viewInterface->findParameter("PCore", parameter) : nullptr,
                               data, size);
}

bool PX_ViewMan::writeParameterBlock(const ParameterInfo* info, const void* data, std::size_t size) {
    if (!info || !viewInterface) return false;
    // A maxValue outside 1..65536 counts as no declared size.
    const std::size_t declared =
        info->maxValue >= 1.0f && info->maxValue <= 65536.0f ? static_cast<std::size_t>(info->maxValue) : 0;
    // Rounded up to whole floats with room to spare, and zero-filled. Declared 8 and size 8 give 3
    // floats; declared 0 and size 6 give 2. Bytes past size stay zero.
    std::vector<float> block((std::max(declared, size) + sizeof(float)) / sizeof(float), 0.0f);
    std::memcpy(block.data(), data, size);
    viewInterface->view_setParameter(info->ParamID, block.data());
    return true;
}

namespace {

bool hasMidiLearnParameter(PX_View_Interface* bridge) {
    // Every MIDI learn call below returns at once when the plug-in has no "MidiC" core parameter.
    return bridge && bridge->findParameter("PCore", "MidiC");
}

} // namespace

void PX_ViewMan::writeMidiLearnPair(int32_t index, int32_t command) {
    // Index and command travel together as one 8-byte block.
    const int32_t pair[2] = {index, command};
    writeCoreParameterBlock("MidiC", pair, sizeof pair);
}

void PX_ViewMan::selectMidiLearnParameter(int32_t index) {
    if (!hasMidiLearnParameter(viewInterface)) return;
    // The local list is replaced by this one index before the pair is written.
    setMidiLearnParameter(index);
    writeMidiLearnPair(index, 1);
}

void PX_ViewMan::addMidiLearnParameter(int32_t index) {
    if (!hasMidiLearnParameter(viewInterface)) return;
    // A full list keeps its entries, but the pair is still written.
    if (midiLearnCount < kMaxMidiLearn) midiLearnList[midiLearnCount++] = index;
    writeMidiLearnPair(index, 3);
}

void PX_ViewMan::sendMidiLearnParameter(int32_t index) {
    if (!hasMidiLearnParameter(viewInterface)) return;
    // The local list is emptied before the pair goes to the plug-in.
    resetMidiLearnList();
    writeMidiLearnPair(index, 0);
}

void PX_ViewMan::cancelMidiLearn() {
    if (!hasMidiLearnParameter(viewInterface)) return;
    resetMidiLearnList();
    writeMidiLearnPair(-1, 1);
}

bool PX_ViewMan::reloadMidiAssignMap() {
    PX_PreferencesView* store = getPreferenceStore();
    if (!store) return false;
    char path[kMidiAssignPathSize];
    // The path is built from the product and maker names and filled into the fixed buffer.
    getMidiAssignFilePath(path, sizeof path, pluginInfo.productName, pluginInfo.makerName);
    return store->loadMidiAssignFile(filesystem.get(), path, viewInterface);
}

void PX_ViewMan::clearMidiAssignments() {
    if (!hasMidiLearnParameter(viewInterface)) return;
    resetMidiLearnList();
    writeMidiLearnPair(0, 4);
}

bool PX_ViewMan::hasMidiLearnPane() {
    return rootControl && rootControl->findByName32("MidiLearnPane");
}

//--- graphics gamma --------------------------------------------------------------------------------

const char (*PX_ViewMan::gammaNames())[32] {
    return kGammaNames;
}

int32_t PX_ViewMan::getGraphicsGamma() {
    const char* value = getPreference("AllViews", "Graphics Gamma", 0);
    // Missing and unknown values both fall back to index 2 and are logged.
    if (!value) {
        PX_STD::print("ALERT! int\tPX_ViewMan::getGraphicsGamma() value undefined");
        return 2;
    }
    for (int32_t i = 0; i < kNumGammaNames; ++i)
        if (std::strcmp(kGammaNames[i], value) == 0) return i;
    PX_STD::print("ALERT! int\tPX_ViewMan::getGraphicsGamma() undefined value");
    return 2;
}

void PX_ViewMan::setGraphicsGamma(int32_t index) {
    // An out-of-range index is logged and replaced by 2.
    if (index < 0 || index >= kNumGammaNames) {
        PX_STD::print("inGamma %d", index);
        index = 2;
    }
    const char* stored = getPreference("AllViews", "Graphics Gamma", 0);
    // When the stored name already matches, nothing is written and no graphic is reloaded.
    if (stored && std::strcmp(stored, kGammaNames[index]) == 0) {
        PX_STD::print("inGamma == graphicsGamma - %d", index);
        return;
    }
    // Stored by name, not by index, so the table order can be read back by getGraphicsGamma.
    setPreference("AllViews", "Graphics Gamma", kGammaNames[index], 0, PX_PreferenceDefinition::kTypeEditor,
                  true);
    PX_STD::print("graphics Gamma %s", kGammaNames[index]);
    if (firstGraphic) {
        PX_STD::print("RELOAD INITIATED");
        firstGraphic->reload(); // the whole list: each graphic asks its next sibling
    }
}

void PX_ViewMan::notifyGraphics(int32_t message, intptr_t argument, void* pointer) {
    // Each graphic in the list receives the message with the manager as sender.
    for (PX_Tree* graphic = firstGraphic; graphic; graphic = graphic->next)
        graphic->receive(this, message, argument, pointer);
}

//--- shape paths -----------------------------------------------------------------------------------

void PX_ViewMan::addGraphicsMenu(int32_t parent, int32_t value) {
    // The submenus for paths 1 onward are added first. An item goes to parent + path, the submenu
    // of its path; a path outside the named ones puts it in parent.
    for (int32_t path = 1; path < kNumShapePaths; ++path) addSubMenu(parent, kShapePathNames[path], 0);
    for (PX_Tree* node = firstGraphic; node; node = node->next) {
        auto* graphic = static_cast<PX_Graphic*>(node);
        // Graphics whose hasStateFlagA is false are left out of the menu.
        if (!graphic->hasStateFlagA()) continue;
        const int32_t path = graphic->getPath();
        const int32_t submenu = path > 0 && path < kNumShapePaths ? parent + path : parent;
        addMenuItem(submenu, value, graphic->getName(), 0, 0, nullptr);
    }
}

//--- panes of the view manager ---------------------------------------------------------------------

PX_ViewControl* PX_ViewMan::createModalLayer() {
    if (!rootControl) return nullptr;
    // An existing blocker pane is reused, so repeated calls never stack panes.
    if (auto* found = dynamic_cast<PX_ViewControl*>(rootControl->findByName32("ModalMessageBlockerPane")))
        return found;
    auto* first = dynamic_cast<PX_ViewControl*>(rootControl->firstChild);
    if (!first) return nullptr;
    // The pane covers the bounds of the root's first child.
    const PX_Rect bounds = first->getBounds();
    PX_ViewControl* pane = createControl("Pane", &bounds);
    if (!pane) return nullptr;
    pane->setName("ModalMessageBlockerPane");
    pane->setStateFlags(true, true, false);
    pane->setEditMode(false, false);
    pane->setProperty("hideOnInit", 0, "YES");
    pane->setColour(findColour("trans black"), 0);
    pane->setZLevel(40);
    // The pane starts hidden, is added under the root and is registered as not top-level, so it
    // joins the chains without a second link.
    pane->setVisible(false, -1, false);
    rootControl->addChild(pane);
    registerControl(pane, true);
    rootControl->invalidate();
    return pane;
}

void PX_ViewMan::showPreferencesPane() {
    if (!rootControl) return;
    if (!rootControl->findByName32("preferencesPane")) {
        PX_STD::print("rootControl.name %s", rootControl->getName());
        // The path is copied, since loading may change the folder slots.
        const std::string path = folders[kFolderPreferencesMenu];
        if (path.empty()) {
            PX_STD::print("preferencesPane still not loaded!!");
            return;
        }
        const char* placeholder = rootControl->findByName32("MainPane") ? "MainPane" : rootControl->getName();
        const std::string placeholderName = placeholder; // the root may be replaced while loading
        // The script is loaded into the placeholder named above.
        loadScript(path.c_str(), placeholderName.c_str(), false);
    }
    auto* pane =
        rootControl ? dynamic_cast<PX_ViewControl*>(rootControl->findByName32("preferencesPane")) : nullptr;
    if (pane)
        pane->setVisible(true, 1, false);
    else
        PX_STD::print("preferencesPane still not loaded!!");
}

void PX_ViewMan::scheduleLoadTheme(int32_t index) {
    // Only records the theme and unregisters the root's preferences. The load itself happens
    // elsewhere.
    pendingTheme = index;
    if (rootControl) rootControl->unregisterPreferences(true);
}
