// The view manager's script list, themes and default skin, and its access to the preference
// store. Theme folders come from the user's disk and the default file is a text anyone may edit:
// a theme is listed only under a plain folder name of the "Themes" folder itself, and the default
// file's first line is scanned into a bounded buffer before it is compared with the list. The
// default file is written through the atomic replace, and the "DefaultSkin" preference follows
// only a successful write. Drawing is switched off while a theme loads and on again on every way
// out. editor thread only.
#include "ObjectLibrary/PX_Preferences.h"
#include "ObjectLibrary/PX_PreferencesView.h"
#include "ObjectLibrary/PX_PreferencesViewStorage.h"
#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_DirectoryIterator.h"
#include "PX_Files/PX_File.h"
#include "PX_Files/PX_Folders.h"
#include "PX_Files/PX_String.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_SkinLine.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// Logged each time a preference call finds no store.
constexpr const char* kNoStore = "no Inst rec to provide for prefs";
// The first line of the default file that is read (its terminator excluded).
constexpr int32_t kDefaultLineLength = 255;

// An empty path has no separator; both slash kinds count.
bool hasSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Iterator filter: only folder entries pass, and a null entry does not.
bool isFolder(PX_FileObject* entry) {
    return entry && entry->getType() == PX_FileObject::kFolder;
}

// True only for an existing regular file; a folder with the same name does not count.
bool fileExists(const std::string& path) {
    PX_File file{PX_String(path.c_str())};
    return file.exists() == 1 && file.getType() == PX_FileObject::kFile;
}

// A theme's folder name as the list and a THEME line carry it: a plain name of at most 31
// bytes that a skin line reads back whole.
bool isUsableThemeName(const std::string& name) {
    if (!PX_Skin::isSafePaneName(name.c_str())) return false;
    // The name must also leave room for the terminator in the record's name field.
    if (name.size() >= sizeof PX_ScriptRecord::name) return false;
    // Control bytes, both quote kinds and DEL are refused, since a quote would close the
    // name='...' field of a THEME line early.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\'' || c == '"' || c == '\x7f') return false;
    return true;
}

// The editor's preference store; none, logged, without one.
PX_PreferencesView* storeOrLog(PX_ViewMan& viewMan) {
    // A null store is passed back, so callers must check it.
    PX_PreferencesView* store = viewMan.getPreferenceStore();
    if (!store) PX_STD::print(kNoStore);
    return store;
}

// A number preference: the stored text read as one ("%d" or "%f"; the default when it is not a
// number), or, when none is stored, the default stored with the kind (the file written).
template <typename Number>
Number readOrStoreDefault(PX_ViewMan& viewMan, const char* section, const char* key, int32_t id,
                          Number defaultValue, int32_t kind) {
    // Integer types scan and print with %d, floating ones with %f.
    constexpr bool whole = std::is_integral_v<Number>;
    if (const char* stored = viewMan.getPreference(section, key, id)) {
        Number value = defaultValue;
        // Text that does not scan gives the default; "12.7" read as an integer gives 12, since %d
        // stops at the point.
        return PX_STD::SScanf(stored, whole ? "%d" : "%f", &value) == 1 ? value : defaultValue;
    }
    // When nothing is stored the default is formatted, stored with save true, and returned.
    char text[PX_PreferenceDefinition::kTextSize];
    if constexpr (whole)
        PX_STD::Sprintf(text, "%d", defaultValue);
    else
        PX_STD::Sprintf(text, "%f", static_cast<double>(defaultValue));
    viewMan.setPreference(section, key, text, id, kind, true);
    return defaultValue;
}

} // namespace

//--- the script list -------------------------------------------------------------------------------

PX_ViewMan::ScriptListOwner::~ScriptListOwner() {
    // Deletes each record from head to tail; head ends null.
    while (head) {
        PX_ScriptRecord* next = head->next;
        delete head;
        head = next;
    }
}

// Appends a record for path at the tail, so getScript numbers follow the order of adding. A null
// argument, a path that leaves no room for the terminator, or a path already listed adds nothing.
// The theme argument is returned unchanged in every case.
int32_t PX_ViewMan::addScript(const char* path, const char* scriptName, int32_t theme, bool hasEditorSetup) {
    if (!path || !scriptName) return theme;
    if (std::strlen(path) >= sizeof PX_ScriptRecord::path) {
        PX_STD::print("addScript: the path of '%s' is longer than %d bytes: not listed", scriptName,
                      static_cast<int32_t>(sizeof PX_ScriptRecord::path) - 1);
        return theme;
    }
    // link ends at the tail's next pointer, the slot the new record fills.
    PX_ScriptRecord** link = &scripts;
    for (; *link; link = &(*link)->next)
        if (std::strcmp((*link)->path, path) == 0) return theme;
    auto* record = new PX_ScriptRecord;
    std::memcpy(record->path, path, std::strlen(path));
    // The name is cut to fit the record's name field.
    PX_STD::StrncpyWhole(record->name, scriptName, sizeof record->name);
    record->theme = theme;
    record->hasEditorSetup = hasEditorSetup ? 1 : 0;
    *link = record;
    return theme;
}

// Zero-based: n = 0 is the first record; a negative n or one past the end gives null.
PX_ScriptRecord* PX_ViewMan::getScript(int32_t n) {
    PX_ScriptRecord* record = n >= 0 ? scripts : nullptr;
    for (; record && n > 0; --n) record = record->next;
    return record;
}

// The output is emptied first, so a miss leaves an empty name; a null path matches nothing, and
// paths compare exactly.
bool PX_ViewMan::findScriptNameByPath(const char* path, char* scriptName, int32_t capacity) {
    if (scriptName && capacity > 0) scriptName[0] = 0;
    for (const PX_ScriptRecord* record = scripts; record && path; record = record->next) {
        if (std::strcmp(record->path, path) != 0) continue;
        if (scriptName && capacity > 0) PX_STD::StrncpyWhole(scriptName, record->name, capacity);
        return true;
    }
    return false;
}

// A slash is added only when the folder is nonempty and does not end in one: "S" and "a.txt" give
// "S/a.txt", an empty folder gives "a.txt".
std::string PX_ViewMan::inScriptsFolder(const std::string& fileName) const {
    std::string path = folders[kFolderScripts];
    if (!path.empty() && !hasSeparator(path)) path += '/';
    return path + fileName;
}

// The product's own skin, the plug-in name plus ".txt" in the scripts folder.
std::string PX_ViewMan::getProductSkinPath() const {
    return inScriptsFolder(std::string(getPlugInName()) + ".txt");
}

// The plug-in name plus "default.txt" in the scripts folder, the file makeDefault writes and
// readDefaultSetupNameFromDefaultSetupFile reads.
std::string PX_ViewMan::getDefaultFilePath() const {
    return inScriptsFolder(std::string(getPlugInName()) + "default.txt");
}

//--- themes ----------------------------------------------------------------------------------------

void PX_ViewMan::scanThemes() {
    // The Themes folder under the maker's and product's support folder; failing to reach it lists
    // no themes.
    PX_Directory themes;
    if (getSpecialFolder(themes, PX_FOLDER_SUPPORT, 0, PX_String(pluginInfo.makerName),
                         PX_String(getPlugInName())) != 0 ||
        themes.enterSubdirectory(PX_String("Themes"), false) != 0) {
        PX_STD::print("scanThemes: no Themes folder");
        return;
    }
    const std::string themesPath = themes.systemPath();
    const std::string skinName = std::string(getPlugInName()) + ".txt";
    // Themes are numbered from 1, since 0 stands for the scripts-folder skin in loadTheme and
    // makeDefault.
    int32_t counter = 1;
    PX_DirectoryIterator listing(&themes, &isFolder);
    while (PX_FileObject* found = listing.next()) {
        // Owns each entry so it is deleted on every pass, skipped ones included.
        const std::unique_ptr<PX_FileObject> entry(found);
        PX_String nameText;
        entry->getName(nameText);
        const std::string themeName = nameText.toUtf8();
        // Only the folder's own entries: a shortcut leads elsewhere, and a name that is not a
        // plain name could.
        std::string folder = entry->systemPath();
        if (!hasSeparator(folder)) folder += '/';
        // Example: for "/x/Themes" and a folder "Dark", only an entry whose own path is
        // "/x/Themes/Dark/" is accepted.
        const std::string expected = themesPath + (hasSeparator(themesPath) ? "" : "/") + themeName + "/";
        if (folder != expected || !isUsableThemeName(themeName)) {
            PX_STD::print("scanThemes: '%s' is not a theme folder of '%s': skipped", themeName.c_str(),
                          themesPath.c_str());
            continue;
        }
        const std::string skin = folder + "Scripts/" + skinName;
        // A folder without the product skin is skipped without taking a number, so theme numbers
        // stay consecutive.
        if (!fileExists(skin)) continue;
        // Checked here so the log names the theme; addScript would refuse the path too.
        if (skin.size() >= sizeof PX_ScriptRecord::path) {
            PX_STD::print("scanThemes: the path of theme '%s' is too long: skipped", themeName.c_str());
            continue;
        }
        // The record notes whether the theme has its own EditorSetup.txt, and the theme's images
        // are scanned under the same number.
        addScript(skin.c_str(), themeName.c_str(), counter, fileExists(folder + "Scripts/EditorSetup.txt"));
        const std::string images = folder + "Images/";
        PX_STD::print("ImagePath: %s", images.c_str());
        scanImages(images.c_str(), counter);
        ++counter;
    }
}

// Tries, in order, the record named by the GFile parameter's text and the record named by the
// DefaultSkin preference; without either it gives the plug-in name plus "default.txt" and theme 0.
// The returned text lives in defaultSkinPath and changes with the next call.
const char* PX_ViewMan::chooseDefaultSkin(int32_t* theme) {
    const auto answer = [&](const PX_ScriptRecord* record) {
        if (theme) *theme = record ? record->theme : 0;
        defaultSkinPath = record ? record->path : std::string(getPlugInName()) + "default.txt";
        return defaultSkinPath.c_str();
    };
    const auto findByName = [this](const char* text) -> const PX_ScriptRecord* {
        // Null or empty text finds nothing; names compare over at most the record's name field.
        for (const PX_ScriptRecord* record = scripts; record && text && text[0]; record = record->next)
            if (std::strncmp(record->name, text, sizeof record->name) == 0) return record;
        return nullptr;
    };
    if (viewInterface) {
        if (const ParameterInfo* file = viewInterface->findParameter("PCore", "GFile")) {
            const std::string fileName = viewInterface->readTextParameter(file->ParamID);
            if (const PX_ScriptRecord* record = findByName(fileName.c_str())) {
                PX_STD::print("!PX_STD::Strcmp( G_File, AScript->name ) %s", record->name);
                return answer(record);
            }
        }
    }
    if (const PX_ScriptRecord* record = findByName(getPreference("AllViews", "DefaultSkin", 0))) {
        PX_STD::print("will load %s, because it's set as user preference default skin", record->name);
        return answer(record);
    }
    return answer(nullptr);
}

// Returns true with a record name only when the default file's first line names a listed script; a
// missing file, an open, size or read error, an empty first line or no match gives false with an
// empty name.
bool PX_ViewMan::readDefaultSetupNameFromDefaultSetupFile(char* scriptName, int32_t capacity) {
    if (!scriptName || capacity <= 0) return false;
    scriptName[0] = 0;
    const std::string path = getDefaultFilePath();
    PX_File file{PX_String(path.c_str())};
    if (file.exists() != 1) return false;
    if (const PX_FileErr error = file.open(0); error != 0) {
        PX_STD::print("Can't open defaultSkinFile for reading: %d", static_cast<int32_t>(error));
        return false;
    }
    int64_t size = 0;
    const PX_FileErr sizeError = file.size(size);
    PX_STD::print("DEFAULT SKIN FILE %d %X", static_cast<int32_t>(sizeError), static_cast<uint32_t>(size));
    if (sizeError != 0) {
        PX_STD::print("Can't get size of defaultSkinFile: %d", static_cast<int32_t>(sizeError));
        file.close();
        return false;
    }
    char line[kDefaultLineLength + 1] = {};
    uint32_t bytesRead = 0;
    // At most 255 bytes are read: a 1000-byte file reads 255, a 10-byte file reads 10.
    const auto wanted = static_cast<uint32_t>(size < kDefaultLineLength ? size : kDefaultLineLength);
    // An empty file reads nothing and fails below at the empty-line check.
    const PX_FileErr readError = wanted > 0 ? file.readBytes(line, wanted, bytesRead) : 0;
    file.close();
    if (readError != 0 || bytesRead != wanted) {
        PX_STD::print("Can't read bytes of defaultSkinFile: %d", static_cast<int32_t>(readError));
        return false;
    }
    // Keeps only the first line, cut at the first CR or LF.
    line[std::strcspn(line, "\r\n")] = 0;
    if (!line[0]) return false;

    // The name between the quotes, cut to the scanner's 256-byte target, then compared whole.
    const bool themeLine = std::strncmp(line, "THEME", 5) == 0;
    char text[kDefaultLineLength + 1] = {};
    if (PX_STD::SScanf(line, themeLine ? "THEME name='%s'" : "INCLUDE filename='%s'", text) != 1 || !text[0])
        return false;
    for (const PX_ScriptRecord* record = scripts; record; record = record->next) {
        // A THEME line matches a record's name or path, an INCLUDE line only its path.
        if ((themeLine && std::strcmp(record->name, text) == 0) || std::strcmp(record->path, text) == 0) {
            PX_STD::StrncpyWhole(scriptName, record->name, capacity);
            return true;
        }
    }
    return false;
}

// Returns false when there is no record n or its name fails isSafeScriptName; otherwise the result
// of loadScript.
bool PX_ViewMan::loadTheme(int32_t n) {
    // The record first: a missing one leaves the editor as it is, drawing.
    const PX_ScriptRecord* record = getScript(n);
    if (!record) {
        PX_STD::print("loadTheme: no script %d", n);
        return false;
    }
    // Path and theme are copied out before the tree is reset.
    const std::string recordPath = record->path;
    const int32_t recordTheme = record->theme;
    // Drawing is off from here; the scope turns it back on at every return, the early false
    // included.
    const PX_FlagScope drawingAgain(absolutelyNoDrawing, true, false);

    resetControlTree();
    currentTheme = recordTheme;
    std::string path;
    // A theme record carries a full path; a theme-0 record carries a file name, checked and joined
    // to the scripts folder, and that path becomes the skin entry makeDefault reads.
    if (recordTheme != 0) {
        path = recordPath;
    } else {
        if (!PX_Skin::isSafeScriptName(recordPath.c_str(), "loadTheme")) return false;
        path = inScriptsFolder(recordPath);
        folders[kFolderSkin] = path;
    }
    // The steps below run even when loading failed.
    const bool loaded = loadScript(path.c_str(), nullptr, skinEditable);
    if (!skinEditable) {
        PX_ViewControl* root = rootControl;
        // The skin is placed at the current root control's position, or at the origin without one;
        // no editor bounds are passed.
        fitEditorToSkin(root ? PX_Point{root->bounds.x, root->bounds.y} : PX_Point{}, nullptr);
    }
    // Every object of the editor hears it, the graphics too (they drop their scaled copies).
    if (rootPane) rootPane->broadcast(0, PX_ViewMsg::kViewInitialized, editorOpenCount, nullptr);
    PX_STD::print("done loading '%s'\n", path.c_str());
    updateDisplayChain();
    updateTimerChain();
    // Drawing is turned on before setScale and the full invalidate so the new skin is drawn.
    absolutelyNoDrawing = false;
    setScale(scale);
    scheduleModulatorActivityUpdate();
    invalidate(nullptr);
    return loaded;
}

// For theme 0 writes an INCLUDE line naming the current skin file, refusing the product skin and
// doing nothing when the skin is the default file itself; for a theme writes a THEME line with the
// record name. DefaultSkin is set only after a successful write and only when a record name was
// found.
void PX_ViewMan::makeDefault() {
    const std::string defaultFile = getDefaultFilePath();
    std::string line;
    const char* chosenName = nullptr;
    char recordName[sizeof PX_ScriptRecord::name] = {};
    if (currentTheme == 0) {
        const std::string& skin = folders[kFolderSkin];
        if (skin == getProductSkinPath()) {
            PX_STD::print("Couldn't make default: Editor opened on default theme...");
            return;
        }
        if (skin == defaultFile) return;
        const char* fileName = getFileName(skin.c_str());
        line = std::string("INCLUDE filename='") + (fileName ? fileName : "") + "'\n";
        // An INCLUDE default gets a preference only when its file name is itself a listed script
        // path.
        if (findScriptNameByPath(fileName, recordName, sizeof recordName)) chosenName = recordName;
    } else {
        if (!scripts) {
            PX_STD::print("No scripts, can't make default");
            return;
        }
        const PX_ScriptRecord* record = scripts;
        // Ends at the record with the current theme or, without one, at the last record.
        for (const PX_ScriptRecord* r = scripts; r; r = r->next) {
            record = r;
            if (r->theme == currentTheme) break;
        }
        PX_STD::StrncpyWhole(recordName, record->name, sizeof recordName);
        chosenName = recordName;
        line = std::string("THEME name='") + recordName + "'\n";
    }
    // Replaces the whole default file with the one line.
    const PX_FileErr error = PX_File::replaceContent(PX_String(defaultFile.c_str()), line.data(),
                                                     static_cast<int64_t>(line.size()));
    if (error != 0) {
        PX_STD::print("couldn't write: '%s'", defaultFile.c_str());
        return;
    }
    if (currentTheme == 0)
        PX_STD::print("new default: '%s'", getFileName(folders[kFolderSkin].c_str()));
    else
        PX_STD::print("new default theme: '%s'", recordName);
    // Set without notifying listeners, with kind 1 and saved.
    if (chosenName) setPreferenceQuietly("AllViews", "DefaultSkin", chosenName, 0, 1, true);
}

//--- preference access -----------------------------------------------------------------------------

void PX_ViewMan::setPreference(const char* section, const char* key, const char* value, int32_t id,
                               int32_t kind, bool save) {
    // Each call wraps the store and the maker and product names in a temporary storage object,
    // which notifies listeners.
    PX_PreferencesViewStorage(getPreferenceStore(), {pluginInfo.makerName, getPlugInName()})
        .setPreference(section, key, value, id, kind, save);
}

void PX_ViewMan::setPreferenceQuietly(const char* section, const char* key, const char* value, int32_t id,
                                      int32_t kind, bool save) {
    PX_PreferencesViewStorage(getPreferenceStore(), {pluginInfo.makerName, getPlugInName()})
        .setPreferenceWithoutNotify(section, key, value, id, kind, save);
}

// Null when there is no store or nothing is stored.
const char* PX_ViewMan::getPreference(const char* section, const char* key, int32_t id) {
    PX_PreferencesView* store = storeOrLog(*this);
    return store ? store->getPreferenceValue(section, key, id) : nullptr;
}

int32_t PX_ViewMan::getIntPreference(const char* section, const char* key, int32_t id, int32_t defaultValue,
                                     int32_t kind) {
    return readOrStoreDefault(*this, section, key, id, defaultValue, kind);
}

float PX_ViewMan::getFloatPreference(const char* section, const char* key, int32_t id, float defaultValue,
                                     int32_t kind) {
    return readOrStoreDefault(*this, section, key, id, defaultValue, kind);
}

const char* PX_ViewMan::getTextPreference(const char* section, const char* key, int32_t id,
                                          const char* defaultValue, int32_t kind) {
    // A stored value wins; otherwise the default is stored and read back.
    if (const char* stored = getPreference(section, key, id)) return stored;
    setPreference(section, key, defaultValue, id, kind, true);
    // The stored copy when the store took it; the caller's text otherwise.
    const char* stored = getPreferenceStore() ? getPreference(section, key, id) : nullptr;
    return stored ? stored : defaultValue;
}

int32_t PX_ViewMan::getIntPreference(const char* section, const char* key, int32_t defaultValue) {
    return getIntPreference(section, key, 0, defaultValue, 0);
}

float PX_ViewMan::getFloatPreference(const char* section, const char* key, float defaultValue) {
    return getFloatPreference(section, key, 0, defaultValue, 0);
}

const char* PX_ViewMan::getTextPreference(const char* section, const char* key, const char* defaultValue) {
    return getTextPreference(section, key, 0, defaultValue, 0);
}

void PX_ViewMan::registerListenerToPreference(const char* section, const char* key, int32_t id,
                                              PX_View_IPreferenceListener* listener) {
    // The record is looked up by section, key and id in the store.
    if (PX_PreferencesView* store = storeOrLog(*this))
        store->registerListenerToPreference(store->getSetupPreferences(section, key, id), listener);
}

void PX_ViewMan::unregisterListenerToPreference(const char* section, const char* key, int32_t id,
                                                PX_View_IPreferenceListener* listener) {
    if (PX_PreferencesView* store = storeOrLog(*this))
        store->unregisterListenerToPreference(store->getSetupPreferences(section, key, id), listener);
}

void PX_ViewMan::registerListenerToPreference(const char* section, const char* key,
                                              PX_View_IPreferenceListener* listener) {
    registerListenerToPreference(section, key, 0, listener);
}

void PX_ViewMan::unregisterListenerToPreference(const char* section, const char* key,
                                                PX_View_IPreferenceListener* listener) {
    unregisterListenerToPreference(section, key, 0, listener);
}

void PX_ViewMan::setPreferenceGUIInfo(const char* section, const char* key, int32_t id,
                                      const PX_PreferenceDefinition* definition) {
    PX_PreferencesView* store = storeOrLog(*this);
    if (!store) return;
    // A missing record is logged and the definition dropped.
    PX_PreferenceRecord* record = store->getSetupPreferences(section, key, id);
    if (!record) {
        PX_STD::print("PX_ViewMan::setPreferenceGUIInfo -> no such prederence found: %s %s %d",
                      section ? section : "", key ? key : "", id);
        return;
    }
    store->setPreferenceUIInf(record, definition);
}

// Reads the preferences file through a storage object bound to the store and the maker and product
// names; without a store nothing is read.
void PX_ViewMan::loadPreferences() {
    PX_PreferencesView* store = storeOrLog(*this);
    if (!store) return;
    const PX_PreferenceNames names(pluginInfo.makerName, getPlugInName());
    PX_PreferencesViewStorage storage(store, names);
    loadPreferencesFile(names, storage);
}
