/*
 * Builds the table that maps the published parameter numbers hosts see to parameter entries and
 * internal numbers. initFromProvider must run first: it sizes four parallel vectors to the core's
 * published count and records each position's default internal number and long name.
 * loadPublishedFile reads the support-folder text into a string and hands it to readPublishedText,
 * which assigns the numbers the file names and then lets fillOpenNumbers pair the remaining
 * numbers with free entries. provide builds one table per instance record and leaves deletion to
 * the record through release. applyTo passes each mapped number and its name to a parameter
 * manager.
 */
#include "PlexarFrame/params/CustomParamTable.h"

#include "PX_Files/PX_FilePath.h"
#include "PX_Files/PX_FileService.h"
#include "PX_Files/PX_Filesystem.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_InstanceRecs.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {
void copyName(char (&dst)[CustomParamTable::kNameSize], const char* src);
}

void CustomParamTable::initFromProvider(PX_AudioMan& core) {
    // A negative count is clamped to 0 so the size_t conversions below cannot wrap; every vector
    // then has count elements.
    count = core.getNumParameters(true);
    if (count < 0) count = 0;
    // -1 marks "not assigned" in all three index vectors, and Entry::assigned starts at -1 too.
    entries.assign(static_cast<size_t>(count), Entry());
    publishedToEntry.assign(static_cast<size_t>(count), -1);
    publishedToInternal.assign(static_cast<size_t>(count), -1);
    defaultInternal.assign(static_cast<size_t>(count), -1);
    for (int32_t i = 0; i < count; ++i) {
        // At this point an entry's position and its default number are equal; fillOpenNumbers
        // relies on this when it looks up defaultInternal.
        entries[i].defaultNumber = i;
        defaultInternal[i] = core.getInternalIndex(i);
        // Without a record the entry's name stays all zeros, so it reads as an empty string.
        if (const ParameterInfo* info = core.getParameterInfo(i, true))
            copyName(entries[i].name, info->longName);
    }
}

void CustomParamTable::loadPublishedFile(PX_AudioMan& core) {
    const PX_PluginInfo* plugin = core.getPluginInfo();
    char fileName[160];
    PX_STD::Sprintf(fileName, "/support/com.%s.%s.publicparams.txt", plugin->makerName, plugin->productName);
    std::string text;
    PX_Filesystem* files = core.filesystem.get();
    // With no filesystem or no file, text stays empty, and only the default numbering below is
    // applied.
    if (files && files->exists(PX_FilePath(fileName))) {
        boost::shared_ptr<PX_VirtualFile> file = files->open(fileName, PX_Filesystem::kRead);
        if (!file || file->hasError()) {
            PX_STD::print("Can't load Published: %d", 2);
        } else {
            PX_STD::print("LOADING CUSTOM PARAMS");
            if (file->getSize() < 1) {
                PX_STD::print("published file Size < 1");
            } else if (file->load() && file->getContentBuffer()) {
                text.assign(file->getContentBuffer(), static_cast<size_t>(file->getSize()));
            } else {
                PX_STD::print("Can't load Published: %d", 5);
            }
        }
    }
    // Called on every path, including read failures, so the table always ends up numbered.
    readPublishedText(core, text.c_str());
}

namespace {

void copyName(char (&dst)[CustomParamTable::kNameSize], const char* src) {
    // The buffer is zero-filled and at most kNameSize - 1 bytes are copied, so a terminator always
    // remains; a 30-character source keeps its first 23.
    std::memset(dst, 0, sizeof dst);
    std::memcpy(dst, src, strnlen(src, CustomParamTable::kNameSize - 1));
}

// "%d:%s\"%s\" ": the number, the path up to the first '"', the display name up to the next '"'.
bool parseLine(const char* line, int32_t* number, std::string* path, std::string* name) {
    // Example: `3:OSC1:Pitch"Tune"` gives number 3, path "OSC1:Pitch" and name "Tune". A missing
    // ':', an empty path or a missing quote rejects the line.
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // The sign is consumed here; negative is set only for '-'.
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    int64_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + (*p++ - '0');
        // The magnitude is kept within int32 range, so the negated value also fits.
        if (n > 0x7fffffff) return false;
    }
    if (*p++ != ':') return false;
    const char* pathStart = p;
    while (*p && *p != '"') ++p;
    if (*p != '"' || p == pathStart) return false;
    path->assign(pathStart, static_cast<size_t>(p - pathStart));
    const char* nameStart = ++p;
    while (*p && *p != '"') ++p;
    // An empty name ("") is accepted, but a name without a closing quote is rejected.
    if (*p != '"') return false;
    name->assign(nameStart, static_cast<size_t>(p - nameStart));
    *number = static_cast<int32_t>(negative ? -n : n);
    return true;
}

// Module name: up to the first ':' among the path's first 8 characters. Parameter name: up to the
// first blank or ':' within the 8 characters after it, else the rest of the path.
bool splitPath(const std::string& path, std::string* module, std::string* parameter) {
    // Example: in "Filter:Cutoff Hz" the colon is at 6, giving module "Filter". The scan then
    // checks positions 7 to 14, finds a blank at 13 and yields "Cutoff". When there is no blank or
    // colon in that window, the rest of the path is kept, even if it is longer than 8 characters.
    const size_t limit = path.size() < 8 ? path.size() : 8;
    size_t colon = std::string::npos;
    for (size_t i = 0; i < limit; ++i)
        if (path[i] == ':') {
            colon = i;
            break;
        }
    if (colon == std::string::npos) return false;
    module->assign(path, 0, colon);
    const size_t start = colon + 1;
    size_t end = path.size();
    for (size_t i = start; i < path.size() && i < start + 8; ++i)
        if (path[i] == ' ' || path[i] == ':') {
            end = i;
            break;
        }
    parameter->assign(path, start, end - start);
    return true;
}

} // namespace

void CustomParamTable::readPublishedText(PX_AudioMan& core, const char* text) {
    if (text && *text) {
        PX_LineReader reader(text);
        char line[kMaxLineLength + 1];
        // previous is used only for the out-of-order log. It follows every parsed line, including
        // lines later skipped for range.
        int32_t previous = -1;
        while (reader.readLine(line, kMaxLineLength) > 0) {
            int32_t number = 0;
            std::string path, name, module, parameter;
            if (!parseLine(line, &number, &path, &name)) continue;
            if (number != previous + 1) PX_STD::print("Out Of order: Param %d after %d", number, previous);
            previous = number;
            // Numbers outside 0 to count - 1 are dropped after the order check.
            if (number < 0 || number >= count) continue;
            // The first line that names a number wins; later lines for the same number are logged
            // and skipped.
            if (publishedToInternal[number] != -1) {
                PX_STD::print("double assignemnt to Param %d - ignored", number);
                continue;
            }
            if (!splitPath(path, &module, &parameter)) continue;
            const ParameterInfo* info = core.findParameterObject(module.c_str(), parameter.c_str());
            if (!info) continue;
            if (!(info->flags & PX_ParamFlag::Published)) {
                PX_STD::print("non-automatable parameter %s %s can not be assigned automation slot",
                              module.c_str(), parameter.c_str());
                continue;
            }
            // The entry chosen is the parameter's publishedIndex. An entry already claimed by an
            // earlier line keeps that earlier number.
            const int32_t entry = info->publishedIndex;
            if (entry < 0 || entry >= count || entries[entry].assigned != -1) continue;
            // The internal number comes from the found record's ParamID, not from defaultInternal.
            assign(number, entry, static_cast<int32_t>(info->ParamID));
            // The file's display name replaces the long name that initFromProvider copied.
            copyName(entries[entry].name, name.c_str());
        }
    }
    fillOpenNumbers(core);
}

// Updates both directions together, so the entry knows its published number and the published
// number knows its entry and internal number.
void CustomParamTable::assign(int32_t published, int32_t entry, int32_t internal) {
    entries[entry].assigned = published;
    publishedToEntry[published] = entry;
    publishedToInternal[published] = internal;
}

void CustomParamTable::fillOpenNumbers(PX_AudioMan&) {
    // The cursor only moves forward, so open numbers and free entries are paired in ascending
    // order. Example with count 4, where the file gave number 0 to entry 2: 1→entry 0, 2→entry 1,
    // 3→entry 3.
    int32_t cursor = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (publishedToEntry[i] != -1) continue;
        while (cursor < count && entries[cursor].assigned != -1) ++cursor;
        if (cursor >= count) break;
        // An open number gets the default internal number of the entry it is paired with.
        assign(i, cursor, defaultInternal[entries[cursor].defaultNumber]);
        ++cursor;
    }
}

bool CustomParamTable::outOfRange(int32_t published) {
    if (published >= 0 && published < count) return false;
    // The same text is logged whether getInternalIDFromPublished or getPublishedName asked.
    PX_STD::print("CustomParamTable::getInternalIDFromPublished out of bounds!");
    return true;
}

int32_t CustomParamTable::getInternalIDFromPublished(int32_t published) {
    return outOfRange(published) ? 0 : publishedToInternal[published];
}

const char* CustomParamTable::getPublishedName(int32_t published) {
    if (outOfRange(published)) return nullptr;
    const int32_t entry = publishedToEntry[published];
    // A number without an entry answers "" rather than null; null is kept for out-of-range
    // numbers.
    return entry >= 0 ? entries[entry].name : "";
}

// index is an entry position, not a published number.
const CustomParamTable::Entry* CustomParamTable::getEntry(int32_t index) const {
    return index >= 0 && index < count ? &entries[index] : nullptr;
}

void CustomParamTable::applyTo(PX_ParaMan& manager) {
    // Only numbers that both the manager and this table know are handed over; numbers with a
    // negative internal number are skipped.
    const int32_t n = manager.getNumPublished() < count ? manager.getNumPublished() : count;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t internal = publishedToInternal[i];
        if (internal < 0) continue;
        manager.setPublishedEntry(i, internal, getPublishedName(i));
    }
}

// The first call for a record builds and loads the table; every later call answers the same
// pointer.
CustomParamTable* CustomParamTable::provide(PX_AudioMan& core) {
    PX_InstanceRecord* record = core.getInstanceRecord();
    if (!record) return nullptr;
    if (!record->publishedParameters) {
        auto* table = new CustomParamTable();
        table->initFromProvider(core);
        table->loadPublishedFile(core);
        record->publishedParameters = table;
        // Ownership passes to the record, which deletes the table through release.
        record->releasePublishedParameters = &CustomParamTable::release;
    }
    return record->publishedParameters;
}

void CustomParamTable::release(CustomParamTable* table) {
    delete table;
}
