/*
 * Reads and writes a product's preferences file of "V_PROPERTY" lines. Loading tries the
 * Preferences file and then the UIprefs file, reads the whole file into a buffer, splits it into
 * lines and tokenizes each one. "Preference" values are split into section, property and value and
 * passed to the storage, while "Author" goes to the storage directly. Storing builds the whole
 * text in memory and replaces the file in one call. Before a line is written, the read-back checks
 * rebuild it and parse it with the same tokenizer and splitter, so nothing is written that would
 * load differently. A single recursive lock serializes reading and writing, and a flag shows when
 * a load is running.
 */
#include "ObjectLibrary/PX_Preferences.h"

#include "ObjectLibrary/PX_PreferenceRecord.h"
#include "PX_Files/PX_Directory.h"
#include "PX_Files/PX_File.h"
#include "PX_Files/PX_Folders.h"
#include "PX_Files/PX_TokenLine.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Recursive, so that a storage that writes a file from inside a read cannot deadlock its thread.
std::recursive_mutex& fileLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Set and cleared only by LoadingScope. Since loadPreferencesFile takes the lock before creating
// its scope, the flag changes only while the lock is held.
std::atomic<bool> g_loading{false};

// Clears the loading flag however the read ends.
struct LoadingScope {
    LoadingScope() { g_loading.store(true); }
    ~LoadingScope() { g_loading.store(false); }
};

// The line reader hands on at most this many characters of a line; the rest is dropped.
constexpr int32_t kMaxLineLength = 255;
// A "Preference" value is copied into this many characters before it is split.
constexpr int32_t kMaxValueLength = 254;
// Far above any preferences file; keeps a stray huge file from being loaded whole.
constexpr int64_t kMaxFileSize = 16 * 1024 * 1024;

const char* const kKeyword = "V_PROPERTY";

const char* findAttribute(const PX_TokenLine& record, const char* name) {
    // Treats the tokens after the keyword as name/value pairs (1 and 2, 3 and 4, and so on) and
    // returns the value of the first pair whose name matches.
    for (int i = 1; i + 1 <= record.separatorCount; i += 2)
        if (PX_STD::Strcmp(record.token(i), name) == 0) return record.token(i + 1);
    return nullptr;
}

// Splits at every ':' that is neither the first character nor preceded by a backslash; the first
// three parts get their starts. Returns the number of separators found.
int splitPreferenceText(char* text, char* parts[3]) {
    parts[0] = text;
    parts[1] = parts[2] = nullptr;
    // An empty text returns 0 separators, which every caller rejects, since they all require
    // exactly 2.
    if (!text[0]) return 0;
    int separators = 0;
    // The scan starts at index 1, so a leading ':' stays part of the section. For example,
    // "a:b\:c:d" gives "a", "b\:c" and "d" with 2 separators. "a:b:c:d" is counted as 3 and left
    // uncut after the second split, so callers reject it.
    for (int i = 1; text[i]; ++i) {
        if (text[i] != ':' || text[i - 1] == '\\') continue;
        ++separators;
        if (separators <= 2) {
            text[i] = 0;
            parts[separators] = text + i + 1;
        }
    }
    return separators;
}

//--- the lines as the writers write them (without their line ends)
//---------------------------------------------------
std::string preferenceLine(const char* section, const char* property, const char* value, int32_t id) {
    char line[512];
    PX_STD::Sprintf(line, "V_PROPERTY name='Preference' id='%d' value='%s:%s:%s'", id, section, property,
                    value);
    return line;
}

std::string authorLine(const char* author) {
    char line[512];
    PX_STD::Sprintf(line, "V_PROPERTY name='Author' id='0' value='%s'", author);
    return line;
}

std::string skinDefaultLine(const char* section, const char* property, const char* value, int32_t id) {
    char line[512];
    PX_STD::Sprintf(line, "DEFAULT type='%s' property='%s' id='%d' value='%s'", section, property, id, value);
    return line;
}

// Tokenises a written line as the readers do; false when the line would not be read whole.
bool tokenizeWrittenLine(const std::string& text, PX_TokenLine& record) {
    // Lines longer than this would be cut by the file reader, so they cannot read back whole.
    if (static_cast<int32_t>(text.size()) > kMaxLineLength) return false;
    record.reset();
    int32_t position = 0;
    const int32_t length = static_cast<int32_t>(text.size());
    // tokenizeLine moves position forward past the first record. If it stops before the end, the
    // text would read as more than one record.
    tokenizeLine(position, text.c_str(), length, record);
    return position >= length;
}

bool attributeIs(const PX_TokenLine& record, const char* name, const char* expected) {
    const char* found = findAttribute(record, name);
    return found && PX_STD::Strcmp(found, expected) == 0;
}

// An id attribute: an optional '-' and at least one digit, nothing else.
bool readId(const char* text, int32_t& id) {
    if (!text) return false;
    // A leading '-' is allowed only before a digit, so "-" alone and "-x" are rejected before
    // parsing.
    const int digitsFrom = text[0] == '-' ? 1 : 0;
    if (text[digitsFrom] < '0' || text[digitsFrom] > '9') return false;
    int value = 0;
    const int used = PX_STD::parseSignedInt(text, &value);
    // Anything left after the parsed number fails the check; for example, "12a" is not an id.
    if (text[used] != 0) return false;
    id = value;
    return true;
}

bool idIs(const PX_TokenLine& record, int32_t expected) {
    const char* text = findAttribute(record, "id");
    int32_t id = 0;
    return readId(text, id) && id == expected;
}

bool fitsField(const char* text) {
    return PX_STD::Strlen(text) < PX_PreferenceDefinition::kTextSize;
}

// Closes a file and frees a tracked buffer however a read ends.
struct ReadScope {
    PX_File& file;
    char* buffer = nullptr;
    explicit ReadScope(PX_File& f) : file(f) {}
    // This covers early returns after a failed open, size or read. Once the file has been closed
    // explicitly, isOpen keeps it from being closed a second time.
    ~ReadScope() {
        if (file.isOpen()) file.close();
        if (buffer) PX_FREE(buffer);
    }
};

PX_FileErr getSupportFolder(PX_Directory& folder, const PX_PreferenceNames& names) {
    return getSpecialFolder(folder, PX_FOLDER_SUPPORT, 0, PX_String(names.maker), PX_String(names.product));
}

} // namespace

PX_PreferenceNames::PX_PreferenceNames(const char* makerName, const char* productName) {
    copyPreferenceText(maker, kTextSize, makerName, "maker name");
    copyPreferenceText(product, kTextSize, productName, "product name");
}

bool copyPreferenceText(char* field, int32_t size, const char* text, const char* what) {
    if (!field || size < 1) return false;
    if (!text) text = "";
    const int32_t length = PX_STD::Strlen(text);
    // Copies the text together with its terminator when length is at most size - 1; for example,
    // 31 bytes fit a 32-byte field.
    if (length < size) {
        std::memcpy(field, text, static_cast<std::size_t>(length) + 1);
        return true;
    }
    int32_t keep = size - 1;
    // A continuation byte (10xxxxxx) at the cut means the cut falls inside a character: its lead
    // byte goes too.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    std::memcpy(field, text, static_cast<std::size_t>(keep));
    field[keep] = 0;
    if (what) PX_STD::print("preferences: %s cut to %d characters: \"%s\"", what, keep, field);
    // Returns false whenever a cut was made, even though the field now holds a valid shorter text.
    return false;
}

void getPreferencesFileName(char* fileName, int32_t size, const PX_PreferenceNames& names, bool fallback) {
    PX_STD::Sprintf(fileName, size, fallback ? "com.%s.%s.UIprefs.txt" : "com.%s.%s.Preferences.txt",
                    names.maker, names.product);
}

bool isPreferencesFileLoading() {
    return g_loading.load();
}

//--- reading -------------------------------------------------------------------------------

bool loadPreferencesFile(const PX_PreferenceNames& names, PX_IPreferencesStorage& storage) {
    // Taking the lock first makes both reads and the loading flag one step to any other thread
    // that reads or stores.
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    LoadingScope loading;
    char fileName[128];
    getPreferencesFileName(fileName, sizeof fileName, names, false);
    // The UIprefs file is tried only when this read fails, which covers a missing, empty,
    // oversized or unreadable file.
    if (readPreferencesFile(fileName, names, storage)) return true;
    getPreferencesFileName(fileName, sizeof fileName, names, true);
    return readPreferencesFile(fileName, names, storage);
}

bool readPreferencesFile(const char* fileName, const PX_PreferenceNames& names,
                         PX_IPreferencesStorage& storage) {
    if (!fileName || !fileName[0]) {
        PX_STD::print("readPreferencesFile: no file name");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    PX_Directory folder;
    PX_FileErr error = getSupportFolder(folder, names);
    if (error != 0) {
        PX_STD::print("loadDefaults e: %d", error);
        return false;
    }
    const PX_String name(fileName);
    // A missing file returns false without logging, so the fallback can be tried quietly.
    if (!folder.exists(name)) return false;
    PX_File file;
    error = folder.getFile(name, file, false);
    if (error != 0) {
        PX_STD::print("loadDefaults e: %d", error);
        return false;
    }
    const int32_t exists = file.exists();
    PX_STD::print("DEFAULT FILE %d %X", exists, file.getDateModified());

    // Created before the open, so every return from here on closes the file and frees the buffer.
    ReadScope scope(file);
    if ((error = file.open(0)) != 0) {
        PX_STD::print("Can't open UIprefsFile for reading: %d", error);
        return false;
    }
    int64_t size = 0;
    if ((error = file.size(size)) != 0) {
        PX_STD::print("Can't get size of UIprefsFile: %d", error);
        return false;
    }
    if (size <= 0) return false; // an empty file counts as missing
    if (size > kMaxFileSize) {
        PX_STD::print("readPreferencesFile: %s is too big to be a preferences file (%d KB), not read",
                      fileName, static_cast<int32_t>(size / 1024));
        return false;
    }
    // One extra byte holds the terminator written after the data, because the line reader works on
    // a C string.
    scope.buffer = static_cast<char*>(PX_MALLOC(static_cast<std::size_t>(size) + 1));
    uint32_t bytesRead = 0;
    error = file.readBytes(scope.buffer, static_cast<uint32_t>(size), bytesRead);
    if (error != 0 || bytesRead != static_cast<uint32_t>(size)) {
        PX_STD::print("Can't read bytes of UIprefsFile: %d", error);
        return false;
    }
    scope.buffer[size] = 0;
    // Closing here means the storage callbacks run with the file closed.
    file.close();

    PX_LineReader reader(scope.buffer);
    char line[kMaxLineLength + 1];
    int read = 0;
    while ((read = reader.readLine(line, kMaxLineLength)) > 0)
        setPreferencesFromText(line, read - 1, storage);
    return true;
}

void setPreferencesFromText(const char* line, int32_t length, PX_IPreferencesStorage& storage) {
    if (!line || length <= 0) return;
    PX_TokenLine record;
    int32_t position = 0;
    // One line can hold several records. Each call to tokenizeLine moves position past one record,
    // and the loop ends when the line is used up.
    while (position < length) {
        record.reset();
        tokenizeLine(position, line, length, record);
        const char* keyword = record.token(0);
        if (!keyword[0]) continue; // blanks or a comment only
        if (PX_STD::Strcmp(keyword, kKeyword) != 0) {
            PX_STD::print("setPreferencesFromText error: expecting \"V_PROPERTY\" got \"%s\"", keyword);
            continue;
        }
        int32_t id = 0;
        const char* idText = findAttribute(record, "id");
        // A missing id quietly means 0. An id that is present but not a plain integer is logged
        // and also taken as 0.
        if (idText && !readId(idText, id)) {
            PX_STD::print("setPreferencesFromText: id '%s' is not a number, 0 taken", idText);
            id = 0;
        }
        const char* value = findAttribute(record, "value");
        const char* name = findAttribute(record, "name");
        if (!value || !name) {
            PX_STD::print("setPreferencesFromText: V_PROPERTY without %s skipped", name ? "value" : "name");
            continue;
        }
        // Names other than "Preference" and "Author" are skipped without a log entry.
        if (PX_STD::Strcmp(name, "Preference") == 0)
            parsePreferenceLine(id, value, storage);
        else if (PX_STD::Strcmp(name, "Author") == 0)
            storage.setPreferencesAuthor(value);
    }
}

bool parsePreferenceLine(int32_t id, const char* value, PX_IPreferencesStorage& storage) {
    char copy[kMaxValueLength + 1];
    // Values longer than 254 characters are cut here, which is why preferenceLineReadsBack rejects
    // them.
    PX_STD::Strncpy(copy, value, sizeof copy);
    char* parts[3];
    if (splitPreferenceText(copy, parts) != 2) {
        PX_STD::print("Detected strange number of strings for prefs property '%s'", value ? value : "");
        return false;
    }
    // The kind depends only on the section name. For example, "AudioPrefs:SmoothMidiCtrls:LIGHT"
    // is stored as kind 3, and any other section as kind 0.
    const int32_t kind = PX_STD::Strcmp(parts[0], "AudioPrefs") == 0 ? PX_PreferenceDefinition::kTypeAudio
                                                                     : PX_PreferenceDefinition::kTypeFromFile;
    storage.setPreference(parts[0], parts[1], parts[2], id, kind, false);
    return true;
}

//--- writing -------------------------------------------------------------------------------

bool storePreferencesFile(const char* fileName, const PX_PreferenceRecord* list,
                          const PX_PreferenceNames& names, const char* author) {
    if (!fileName || !fileName[0]) {
        PX_STD::print("storePreferencesFile: no file name");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    PX_Directory folder;
    PX_FileErr error = getSupportFolder(folder, names);
    if (error != 0) {
        PX_STD::print("Can't store UI Preferences");
        PX_STD::print("storePreferencesFile: no Support folder (%d)", error);
        return false;
    }

    if (!author) author = "";
    // A rejected author is replaced by an empty one rather than failing the whole store.
    if (!authorLineReadsBack(author)) {
        PX_STD::print("storePreferencesFile: the author text \"%s\" would break its line, written empty",
                      author);
        author = "";
    }
    std::string text = authorLine(author);
    text += '\n';
    // A null list still writes a file, holding only the Author line.
    if (!list) PX_STD::print("myPrefRec == NULL");
    for (const PX_PreferenceRecord* record = list; record; record = record->next) {
        // A record that fails the check is left out, while the rest of the list is still written
        // in order from the front.
        if (!preferenceLineReadsBack(record->section, record->property, record->value, record->id)) {
            PX_STD::print("storePreferencesFile: %s:%s would not read back as written, left out",
                          record->section, record->property);
            continue;
        }
        text += preferenceLine(record->section, record->property, record->value, record->id);
        text += '\n';
    }

    PX_String path = folder.path();
    path.append(PX_String(fileName));
    // The text is built in full before this single call, so a failure before this point leaves the
    // file as it was.
    error = PX_File::replaceContent(path, text.data(), static_cast<int64_t>(text.size()));
    if (error != 0) {
        PX_STD::print("Can't store UI Preferences");
        PX_STD::print("storePreferencesFile: %s not replaced (%d)", fileName, error);
        return false;
    }
    return true;
}

//--- line safety ---------------------------------------------------------------------------

bool preferenceLineReadsBack(const char* section, const char* property, const char* value, int32_t id) {
    if (!section || !property || !value) return false;
    // Each field must fit in a 32-byte record field, since the store's records could not hold a
    // longer text read back.
    if (!fitsField(section) || !fitsField(property) || !fitsField(value)) return false;
    PX_TokenLine record;
    if (!tokenizeWrittenLine(preferenceLine(section, property, value, id), record)) return false;
    if (PX_STD::Strcmp(record.token(0), kKeyword) != 0 || !attributeIs(record, "name", "Preference") ||
        !idIs(record, id))
        return false;
    const char* written = findAttribute(record, "value");
    // parsePreferenceLine copies at most 254 characters, so a longer value would come back cut.
    if (!written || PX_STD::Strlen(written) > kMaxValueLength) return false;
    char copy[kMaxValueLength + 1];
    PX_STD::Strncpy(copy, written, sizeof copy);
    char* parts[3];
    // Splitting and comparing all three parts catches a ':' in the section or property that would
    // shift the fields apart.
    return splitPreferenceText(copy, parts) == 2 && PX_STD::Strcmp(parts[0], section) == 0 &&
           PX_STD::Strcmp(parts[1], property) == 0 && PX_STD::Strcmp(parts[2], value) == 0;
}

bool authorLineReadsBack(const char* author) {
    if (!author) return false;
    PX_TokenLine record;
    return tokenizeWrittenLine(authorLine(author), record) &&
           PX_STD::Strcmp(record.token(0), kKeyword) == 0 && attributeIs(record, "name", "Author") &&
           attributeIs(record, "value", author);
}

bool skinDefaultLineReadsBack(const char* section, const char* property, const char* value, int32_t id) {
    if (!section || !property || !value) return false;
    if (!fitsField(section) || !fitsField(property) || !fitsField(value)) return false;
    PX_TokenLine record;
    // DEFAULT lines carry each field as its own attribute, so there is nothing to split, but every
    // attribute must come back equal to what was written.
    return tokenizeWrittenLine(skinDefaultLine(section, property, value, id), record) &&
           PX_STD::Strcmp(record.token(0), "DEFAULT") == 0 && attributeIs(record, "type", section) &&
           attributeIs(record, "property", property) && idIs(record, id) &&
           attributeIs(record, "value", value);
}
