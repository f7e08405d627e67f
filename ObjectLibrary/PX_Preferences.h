// PX_Preferences: the preferences file of one product, "com.<maker>.<product>.Preferences.txt" in
// the maker's "Support" folder (read from "com.<maker>.<product>.UIprefs.txt" when the first is
// missing or empty, which is never written). One "V_PROPERTY" record per line: the "Author" line,
// then one "Preference" line per stored preference, newest first. Reading hands every line to a
// PX_IPreferencesStorage; writing replaces the whole file atomically. Every read and write holds
// one process-wide lock (any thread, may lock; the storage is called with it held). Nothing here
// throws on bad input: failures are logged and change nothing.
#pragma once

#include "ObjectLibrary/PX_IPreferencesStorage.h"
#include "ObjectLibrary/PX_PreferenceDefinition.h"

#include <cstdint>

class PX_PreferenceRecord;

// The two names the preferences file is made from: the maker's and the product's, as the core's
// plug-in information holds them (32-byte texts of at most 31 characters).
struct PX_PreferenceNames {
    static constexpr int32_t kTextSize = PX_PreferenceDefinition::kTextSize;

    PX_PreferenceNames(const char* makerName, const char* productName);

    char maker[kTextSize];
    char product[kTextSize];
};

//--- the file ------------------------------------------------------------------------------
// Reads the preferences file into the storage, falling back to the UIprefs file; true when one
// of them was read. While it runs the loading flag is set, so no store rewrites the file.
bool loadPreferencesFile(const PX_PreferenceNames& names, PX_IPreferencesStorage& storage);
// Reads the named file of the maker's "Support" folder; true when a non-empty file was read.
bool readPreferencesFile(const char* fileName, const PX_PreferenceNames& names,
                         PX_IPreferencesStorage& storage);
// Handles the records of one line (length bytes): "Preference" and "Author" lines reach the
// storage, other names are ignored, other keywords are logged.
void setPreferencesFromText(const char* line, int32_t length, PX_IPreferencesStorage& storage);
// Splits "section:property:value" at every ':' that is neither the first character nor after a
// backslash (the backslash stays) and stores it (kind 3 for "AudioPrefs", else 0, write clear).
// False, logged, when the value does not have exactly three parts.
bool parsePreferenceLine(int32_t id, const char* value, PX_IPreferencesStorage& storage);
// Replaces the named file of the maker's "Support" folder with the Author line and one line per
// record of the list, from the front. A record (or an author text) that would not read back as
// written is left out (the author written empty) and logged. False, logged, on failure; the old
// file is then untouched.
bool storePreferencesFile(const char* fileName, const PX_PreferenceRecord* list,
                          const PX_PreferenceNames& names, const char* author);

// "com.<maker>.<product>.Preferences.txt", or with fallback "com.<maker>.<product>.UIprefs.txt".
void getPreferencesFileName(char* fileName, int32_t size, const PX_PreferenceNames& names, bool fallback);
// True while a preferences file is being read (process-wide; changed only under the file lock).
bool isPreferencesFileLoading();

//--- line safety ---------------------------------------------------------------------------
// The reader takes its texts as written, unescaping nothing, so a text that holds a quote, a line
// end, a comment opener, a tab or '=' (read as blanks), or a ':' that would split it differently
// cannot be written safely. These checks write the line the file (or a skin) would hold and read
// it back with the reader's own tokenizer and splitter: true when every field comes back
// unchanged. Everything an existing file can hold passes, so old files stay readable and rewrite
// unchanged.
bool preferenceLineReadsBack(const char* section, const char* property, const char* value, int32_t id);
bool authorLineReadsBack(const char* author);
bool skinDefaultLineReadsBack(const char* section, const char* property, const char* value, int32_t id);

// Copies text into a field of `size` bytes, cut (at a character boundary of the UTF-8 text) to at
// most size - 1 bytes; a cut is logged with `what` when it is not null. Null copies as empty.
// Returns true when the whole text fitted.
bool copyPreferenceText(char* field, int32_t size, const char* text, const char* what);
