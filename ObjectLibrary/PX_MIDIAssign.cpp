/*
 * Keeps MIDI controller assignment tables and carries them to and from their text file. A
 * MidiAssignMap owns fixed, zeroed tables of entries and pages plus a header. writeAssignLine and
 * parseAssignLine turn one entry into one line and back, naming its parameter by group and
 * parameter short name so the provider can find it again. readMidiAssignFile refills a map's
 * entries from page and assignment lines, taking the file lock and then the map's lock.
 * writeMidiAssignFile rebuilds the whole text from the map, replaces the file and counts up the
 * change counter that midiAssignMapChangeNeedsReload compares with what an editor control last
 * saw.
 */
#include "ObjectLibrary/PX_MIDIAssign.h"

#include "PX_Files/PX_Filesystem.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/params/PX_IParameterProvider.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cstring>
#include <string>

// writeAssignLine can name any of the kNumModes modes, but parseAssignLine matches only the first
// kNumTextModes, up to "fineSelected".
const char MidiAssignMap::kModeNames[kNumModes][kNameFieldSize] = {
    "none", "normal",     "integer",       "fine",     "octaves",   "semitone", "selected", "fineSelected",
    "page", "pageUpDown", "pageLeftRight", "pageLeft", "pageRight", "pageUp",   "pageDown"};

// A line whose type text matches none of these leaves the entry's type as it was.
const char MidiAssignMap::kTypeNames[kNumTypes][kNameFieldSize] = {"Encoder127", "Encoder64",
                                                                   "Continuous7bit", "Continuous14bit"};

namespace {

// Serialises every read and write of an assignment file; taken before a map's or the counter's lock.
std::mutex& fileLock() {
    // A function-local static is built on first use, so the lock exists whenever any caller
    // reaches it, whatever the order of static initialisation.
    static std::mutex lock;
    return lock;
}

std::mutex& counterLock() {
    static std::mutex lock;
    return lock;
}
// Guarded by counterLock; raised only after a file replace succeeds.
int32_t g_changeCount = 0;

// The reader hands on at most this many characters of a line.
constexpr int32_t kMaxLineLength = 127;
// Receives one text field of a scanned line.
constexpr int32_t kFieldSize = 128;
// A parameter text is split at a ':' among its first characters, and the parameter's name is
// read from at most as many characters after it.
constexpr int32_t kNamePartLength = 8;

// A module or parameter short name that a line can carry and read back: not empty, at most seven
// characters, printable ASCII without the blank and the line's separators.
bool isLineName(const char* name) {
    const int32_t length = PX_STD::Strlen(name);
    // The reader looks for the ':' only among the first eight characters, so a group name may have
    // at most seven: "FILTER1" passes, "FILTER12" is refused.
    if (length < 1 || length >= kNamePartLength) return false;
    for (int32_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A blank or control character would end the reader's text field early, and a ':' would
        // move the split between group and parameter.
        if (c <= ' ' || c >= 0x7f || c == ',' || c == ':') return false;
    }
    return true;
}

// The first internal parameter of the group's module with that short name, -1 when none.
int32_t findParameterOfGroup(PX_IParameterProvider* provider, const PX_ModuleNameRow* row, const char* name) {
    // A linear pass over every internal parameter; the first one of that module whose name matches
    // wins.
    const int32_t count = provider->getNumInternalParameters();
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = provider->getParameterInfo(i, false);
        if (!info || info->moduleID != row->moduleIndex) continue;
        // One byte longer than the field, so a short name that fills all kShortNameSize bytes
        // still ends in a terminator for the compare.
        char shortName[ParameterInfo::kShortNameSize + 1] = {};
        std::memcpy(shortName, info->shortName, ParameterInfo::kShortNameSize);
        if (PX_STD::Strcmp(shortName, name) == 0) return i;
    }
    return -1;
}

} // namespace

//--- the map -----------------------------------------------------------------------------------

MidiAssignMap::MidiAssignMap() {
    // Both tables are allocated once at full capacity and zeroed, so slots past the counts read as
    // all-zero records. Copying is deleted, so each block is freed exactly once.
    entries = static_cast<MidiAssignEntry*>(PX_MALLOC(sizeof(MidiAssignEntry) * kSlots));
    std::memset(entries, 0, sizeof(MidiAssignEntry) * kSlots);
    pages = static_cast<MidiAssignPage*>(PX_MALLOC(sizeof(MidiAssignPage) * kPageSlots));
    std::memset(pages, 0, sizeof(MidiAssignPage) * kPageSlots);
}

MidiAssignMap::~MidiAssignMap() {
    PX_FREE(entries);
    PX_FREE(pages);
}

void MidiAssignMap::setNumberOfMIDIassigns(int32_t n) {
    // Negative counts become 0. 1023 is taken as given; 1024 or more is logged and becomes 1023,
    // so the last slot is never counted.
    if (n < kSlots) {
        numEntries = n < 0 ? 0 : n;
        return;
    }
    PX_STD::print("error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024");
    numEntries = kMaxEntries;
}

void MidiAssignMap::setNumberOfPages(int32_t n) {
    // The bound is inclusive here: 127 is taken as given and 128 becomes 127 with a log.
    if (n <= kMaxPages) {
        numPages = n < 0 ? 0 : n;
        return;
    }
    PX_STD::print("error: MidiAssignMap::setNumberOfPages, number of pages is limited to 127");
    numPages = kMaxPages;
}

MidiAssignEntry* MidiAssignMap::findAssign(int32_t channel, int32_t controller) {
    for (int32_t i = 0; i < numEntries; ++i) {
        MidiAssignEntry& e = entries[i];
        // Scans in table order. A "selected" entry that comes first does not hide a later normal
        // entry of the same controller.
        if (e.channel == channel && e.controller == controller && e.mode != kModeSelected &&
            e.mode != kModeFineSelected)
            return &e;
    }
    return nullptr;
}

MidiAssignEntry* MidiAssignMap::findAssignForParameter(int32_t parameter) {
    for (int32_t i = 0; i < numEntries; ++i) {
        MidiAssignEntry& e = entries[i];
        if (e.parameter == parameter && e.mode != kModeSelected && e.mode != kModeFineSelected) return &e;
    }
    return nullptr;
}

void MidiAssignMap::addAssign(const MidiAssignEntry& entry) {
    // Refuses once 1023 entries are held. No lock is taken here.
    if (numEntries > kMaxEntries - 1) {
        PX_STD::print("error: too many midi assigns. cannot set any more!");
        return;
    }
    entries[numEntries++] = entry;
}

void MidiAssignMap::removeAt(int32_t index) {
    // Precondition: 0 <= index < numEntries. Every later entry moves down one place, so removal
    // costs time in proportion to the entries after it.
    for (int32_t i = index; i + 1 < numEntries; ++i) entries[i] = entries[i + 1];
    --numEntries;
    // Clears the slot the last entry moved out of, so the slot past the count holds no stale
    // assignment.
    std::memset(&entries[numEntries], 0, sizeof(MidiAssignEntry));
}

void MidiAssignMap::removeAssign(MidiAssignEntry* entry) {
    std::lock_guard<std::mutex> guard(lock);
    // Only live slots count; a pointer into the table but past numEntries is refused too.
    if (!entry || entry < entries || entry >= entries + numEntries) {
        PX_STD::print("MidiAssignMap::removeAssign: the entry is not one of this map's");
        return;
    }
    removeAt(static_cast<int32_t>(entry - entries));
}

void MidiAssignMap::removeAssignsOfParameter(int32_t parameter) {
    std::lock_guard<std::mutex> guard(lock);
    // The entry that moves into a removed one's place is checked too.
    for (int32_t i = 0; i < numEntries;) {
        if (entries[i].parameter == parameter)
            removeAt(i);
        else
            ++i;
    }
}

int32_t MidiAssignMap::getChangeCount() {
    // Read under the same lock the writer holds when it counts up, so a count is never read
    // mid-update.
    std::lock_guard<std::mutex> guard(counterLock());
    return g_changeCount;
}

void MidiAssignMap::buildHeaderIfNeeded() {
    // A nonzero headerLength marks the header as built. It is a single "//" comment line followed
    // by blank lines, which readMidiAssignFile skips.
    if (headerLength != 0) return;
    headerLength = PX_STD::Sprintf(header, "// %s %s %s\n\n\n", "Global", "MidiCC", "Map");
}

//--- lines ---------------------------------------------------------------------------------------

void getMidiAssignFilePath(char* path, int32_t size, const char* product, const char* maker) {
    // The maker comes before the product; kMidiAssignPathSize is the size meant for path.
    PX_STD::Sprintf(path, size, "/support/com.%s.%s.midiassign.txt", maker, product);
}

bool writeAssignLine(char* out, int32_t size, const MidiAssignEntry& entry, PX_IParameterProvider* provider) {
    if (!out || size < 1) return false;
    // Clearing out first leaves it an empty text on every later false return.
    out[0] = 0;
    const char* modeName = MidiAssignMap::kModeNames[0];
    // A mode or type without a name is logged but still written, as "none" or as the first type
    // name, "Encoder127"; the line is kept.
    if (entry.mode < MidiAssignMap::kNumModes)
        modeName = MidiAssignMap::kModeNames[entry.mode];
    else
        PX_STD::print("writeAssignLine: mode %d has no name, written as none", entry.mode);
    const char* typeName = MidiAssignMap::kTypeNames[0];
    if (entry.type < MidiAssignMap::kNumTypes)
        typeName = MidiAssignMap::kTypeNames[entry.type];
    else
        PX_STD::print("writeAssignLine: controller type %d has no name, written as %s", entry.type, typeName);
    const char* bound = entry.pageBound ? "Yes" : "No";

    // A negative parameter is written as "none" without asking the provider.
    if (entry.parameter < 0) {
        PX_STD::Sprintf(out, size, "%d:%d=none, %s, %d, %s, %s //no parameter\n", entry.channel,
                        entry.controller, modeName, entry.page, typeName, bound);
        return true;
    }
    if (!provider || entry.parameter >= provider->getNumInternalParameters()) {
        PX_STD::print("writeAssignLine: parameter %d of controller %d:%d is unknown here, no line written",
                      entry.parameter, entry.channel, entry.controller);
        return false;
    }
    const ParameterInfo* info = provider->getParameterInfo(entry.parameter, false);
    const PX_ModuleNameRow* row = info ? provider->getParameterGroup(info->moduleID) : nullptr;
    if (!info || !row) {
        PX_STD::print("writeAssignLine: parameter %d has no group, no line written", entry.parameter);
        return false;
    }
    // Each fixed-width name field is copied into a buffer one byte longer, so a name that fills
    // its field is still terminated.
    char groupShort[sizeof row->shortName + 1] = {};
    std::memcpy(groupShort, row->shortName, sizeof row->shortName);
    char groupLong[sizeof row->longName + 1] = {};
    std::memcpy(groupLong, row->longName, sizeof row->longName);
    char parameterShort[ParameterInfo::kShortNameSize + 1] = {};
    std::memcpy(parameterShort, info->shortName, ParameterInfo::kShortNameSize);
    char parameterLong[ParameterInfo::kLongNameSize + 1] = {};
    std::memcpy(parameterLong, info->longName, ParameterInfo::kLongNameSize);
    if (!isLineName(groupShort) || !isLineName(parameterShort)) {
        PX_STD::print("writeAssignLine: '%s:%s' would not read back from the line, no line written",
                      groupShort, parameterShort);
        return false;
    }
    // The comment runs to the end of the line: a line end inside a long name would start a new one.
    for (char* c = groupLong; *c; ++c)
        if (*c == '\n' || *c == '\r') *c = ' ';
    for (char* c = parameterLong; *c; ++c)
        if (*c == '\n' || *c == '\r') *c = ' ';
    // Channel 1, controller 7, "FLT":"cut" in mode normal, page 0, Continuous7bit and not
    // page-bound gives "1:7=FLT:cut, normal, 0, Continuous7bit, No //" followed by the long names.
    PX_STD::Sprintf(out, size, "%d:%d=%s:%s, %s, %d, %s, %s //%s:%s\n", entry.channel, entry.controller,
                    groupShort, parameterShort, modeName, entry.page, typeName, bound, groupLong,
                    parameterLong);
    return true;
}

bool parseAssignLine(const char* line, MidiAssignEntry& entry, PX_IParameterProvider* provider) {
    if (!line) return false;
    int32_t channel = 0, controller = 0, page = 0;
    char parameterText[kFieldSize] = {};
    char modeText[kFieldSize] = {};
    char typeText[kFieldSize] = {};
    char flagText[kFieldSize] = {};
    const int found = PX_STD::SScanf(line, "%d:%d=%s, %s, %d, %s, %s ", &channel, &controller, parameterText,
                                     modeText, &page, typeText, flagText);
    PX_STD::print("numFounds = %d", found);
    // All seven fields are needed. With fewer, entry is left untouched.
    if (found < 7) {
        PX_STD::print("Error: was not able to parse line: %s", line);
        return false;
    }
    PX_STD::print("Result: %d:%d=%s, %s, %d, %s, %s", channel, controller, parameterText, modeText, page,
                  typeText, flagText);

    // The parameter stays -1 without any lookup in three cases: the text starts with a blank, a
    // control byte or a byte of 0x80 or above; the controller is above 127; or no ':' appears
    // among its first eight characters, as in "none".
    int32_t parameter = -1;
    const auto first = static_cast<unsigned char>(parameterText[0]);
    if (first <= ' ' || first >= 0x80) {
        PX_STD::print("Param starts non-ascii '%s'", parameterText);
    } else if (controller <= 127) {
        int32_t colon = -1;
        for (int32_t i = 0; i < kNamePartLength && parameterText[i]; ++i) {
            if (parameterText[i] == ':') {
                colon = i;
                break;
            }
        }
        if (colon >= 0) {
            char groupName[kNamePartLength + 1] = {};
            std::memcpy(groupName, parameterText, static_cast<std::size_t>(colon));
            char parameterName[kNamePartLength + 1] = {};
            const char* rest = parameterText + colon + 1;
            // The parameter name runs for at most eight characters after the ':' and stops at a
            // blank.
            for (int32_t i = 0; i < kNamePartLength && rest[i] && rest[i] != ' '; ++i)
                parameterName[i] = rest[i];
            // Once a parameter is named, it must be found. Without a provider, or when the group
            // or parameter is unknown, the whole line is refused.
            if (!provider) {
                PX_STD::print("parseAssignLine: no parameter provider to find %s:%s", groupName,
                              parameterName);
                return false;
            }
            const PX_ModuleNameRow* row = provider->findParameterGroup(groupName);
            parameter = row ? findParameterOfGroup(provider, row, parameterName) : -1;
            if (parameter < 0) {
                PX_STD::print("parseAssignLine: no parameter %s:%s here, line dropped", groupName,
                              parameterName);
                return false;
            }
        }
    }

    // Each value is cast to 8 bits, so a page of 300 is stored as 44.
    entry.channel = static_cast<uint8_t>(channel);
    entry.controller = static_cast<uint8_t>(controller);
    entry.parameter = parameter;
    entry.page = static_cast<uint8_t>(page);
    // Type and mode are set only when their text matches. Otherwise they keep the caller's value,
    // which readMidiAssignFile zeroes ("Encoder127" and "none").
    for (int32_t t = 0; t < MidiAssignMap::kNumTypes; ++t) {
        if (PX_STD::Strcmp(typeText, MidiAssignMap::kTypeNames[t]) == 0) {
            entry.type = static_cast<uint8_t>(t);
            PX_STD::print("Type = %d - %s", t, typeText);
            break;
        }
    }
    for (int32_t m = 0; m < MidiAssignMap::kNumTextModes; ++m) {
        if (PX_STD::Strcmp(modeText, MidiAssignMap::kModeNames[m]) == 0) {
            entry.mode = static_cast<uint8_t>(m);
            PX_STD::print("Mode = %d - %s", m, modeText);
            break;
        }
    }
    // Only an exact "Yes" makes the entry page-bound; any other text gives 0.
    entry.pageBound = PX_STD::Strcmp(flagText, "Yes") == 0 ? 1 : 0;
    entry.fromText = 1;
    return true;
}

//--- the file ------------------------------------------------------------------------------------

bool readMidiAssignFile(PX_Filesystem* filesystem, const char* path, MidiAssignMap* map,
                        PX_IParameterProvider* provider) {
    if (!filesystem || !map || !path) {
        PX_STD::print("readMidiAssignFile: no file system, path or map");
        return false;
    }
    map->buildHeaderIfNeeded();
    std::lock_guard<std::mutex> file(fileLock());
    boost::shared_ptr<PX_VirtualFile> source;
    const char* content = nullptr;
    // A missing file, an open error, a failed load or empty content returns false before the map's
    // lock is taken, so the map keeps its entries.
    if (filesystem->exists(path)) {
        source = filesystem->open(path, PX_Filesystem::kRead);
        if (!source->hasError() && source->load()) content = source->getContentBuffer();
    }
    if (!content || !content[0]) {
        PX_STD::print("No midiassign-file");
        return false;
    }

    PX_STD::print("READING midiAssignFile");
    std::lock_guard<std::mutex> guard(map->lock);
    // Only the count is reset; old slots stay until overwritten. The page count changes only when
    // a page line is read, so a file with no page lines keeps the old pages.
    map->numEntries = 0;
    int32_t pagesRead = 0;
    PX_LineReader reader(content);
    char line[kMaxLineLength + 1];
    while (reader.readLine(line, kMaxLineLength) > 0) {
        PX_STD::print("%s", line);
        // The header's comment and empty lines, and any other comment, carry no assignment.
        const char* first = line;
        while (*first == ' ' || *first == '\t') ++first;
        if (!*first || (first[0] == '/' && first[1] == '/')) continue;
        // A page line needs 'P' in the first column and all six fields; otherwise it is skipped.
        if (line[0] == 'P') {
            PX_STD::print("PAGE!");
            int32_t id = 0, left = 0, right = 0, up = 0, down = 0;
            char name[kFieldSize] = {};
            const int found =
                PX_STD::SScanf(line, "Page%d:%s, %d, %d, %d, %d", &id, name, &left, &right, &up, &down);
            if (found != 6) {
                PX_STD::print("%d results", found);
                continue;
            }
            // Past 127 page lines, each further line overwrites slot 126 and the count stays 127.
            // The 130th page line, for example, lands in slot 126.
            const int32_t slot =
                pagesRead < MidiAssignMap::kMaxPages ? pagesRead : MidiAssignMap::kMaxPages - 1;
            MidiAssignPage& p = map->pages[slot];
            std::memset(&p, 0, sizeof p);
            // The name is cut to 23 characters and always terminated.
            PX_STD::Strncpy(p.name, name, MidiAssignPage::kNameSize);
            p.name[MidiAssignPage::kNameSize - 1] = 0;
            p.id = static_cast<uint8_t>(id);
            p.left = static_cast<uint8_t>(left);
            p.right = static_cast<uint8_t>(right);
            p.up = static_cast<uint8_t>(up);
            p.down = static_cast<uint8_t>(down);
            PX_STD::print("result: Page id %d, %s, %d, %d, %d, %d ", p.id, p.name, p.left, p.right, p.up,
                          p.down);
            if (pagesRead < MidiAssignMap::kMaxPages) ++pagesRead;
            map->numPages = pagesRead;
            continue;
        }
        MidiAssignEntry entry{};
        if (!parseAssignLine(line, entry, provider)) continue;
        // Each assignment line past the 1023rd is dropped.
        if (map->numEntries >= MidiAssignMap::kMaxEntries) {
            map->setNumberOfMIDIassigns(map->numEntries + 1); // logs the limit and keeps 1023
            continue;
        }
        map->entries[map->numEntries++] = entry;
    }
    // True even when no line gave an entry.
    return true;
}

bool writeMidiAssignFile(PX_Filesystem* filesystem, const char* path, MidiAssignMap* map,
                         PX_IParameterProvider* provider) {
    if (!filesystem || !map || !path) {
        PX_STD::print("Can't open midiAssignFile for writing");
        return false;
    }
    // The file lock is taken first and held to the end, including while the counter is raised.
    std::lock_guard<std::mutex> file(fileLock());
    map->buildHeaderIfNeeded();
    // The whole text is built in memory and handed to one replace. The "PAGE Layout" and
    // "Controller List" headings below go only to the log, not into the file.
    std::string text = map->getHeader();
    PX_STD::print("WRITING midiAssignFile");
    PX_STD::print("%s", map->getHeader());

    PX_STD::print("// PAGE Layout\n\n");
    const MidiAssignPage* pages = map->getPages();
    for (int32_t i = 0; i < map->getNumberOfPages(); ++i) {
        const MidiAssignPage& p = pages[i];
        char name[MidiAssignPage::kNameSize] = {};
        // The stored name may fill its field, so it is copied and terminated before formatting.
        PX_STD::Strncpy(name, p.name, sizeof name);
        name[sizeof name - 1] = 0;
        char line[kMidiAssignLineSize];
        PX_STD::Sprintf(line, "Page%d:%s, %d, %d, %d, %d\n", p.id, name, p.left, p.right, p.up, p.down);
        text += line;
        PX_STD::print("%s", line);
    }

    PX_STD::print("// Controller List\n\n");
    const MidiAssignEntry* entries = map->getEntries();
    for (int32_t i = 0; i < map->getNumberOfMIDIassigns(); ++i) {
        char line[kMidiAssignLineSize];
        // An entry that writeAssignLine refuses is left out of the file, so the next read will not
        // bring it back.
        if (!writeAssignLine(line, sizeof line, entries[i], provider)) continue;
        text += line;
        PX_STD::print("%s", line);
    }

    // On failure the counter is not raised.
    if (!filesystem->replaceFile(path, text.data(), static_cast<int64_t>(text.size()))) {
        PX_STD::print("Can't open midiAssignFile for writing");
        return false;
    }
    std::lock_guard<std::mutex> counter(counterLock());
    ++g_changeCount;
    return true;
}

//--- the editor's side -------------------------------------------------------------------------

bool midiAssignMapChangeNeedsReload(const char* body, int32_t& lastSeen) {
    const char* text = body ? body : "";
    // Accepts one optional '-' followed by a digit; a null body counts as empty and is a format
    // error.
    const int digitsFrom = text[0] == '-' ? 1 : 0;
    if (text[digitsFrom] < '0' || text[digitsFrom] > '9') {
        PX_STD::print("format error.. will not do anything");
        return false;
    }
    int count = 0;
    PX_STD::parseSignedInt(text, &count);
    // With lastSeen 12, a body of "12" answers false. A body of "-3" answers true and sets
    // lastSeen to -3.
    if (count == lastSeen) return false;
    lastSeen = count;
    return true;
}
