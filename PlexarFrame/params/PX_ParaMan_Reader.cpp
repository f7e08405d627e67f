// The preset and state text reader of the parameter manager. The text comes from files, hosts and
// the clipboard, so the reader works on its own zero-padded copy and bounds every scan, chunk walk
// and byte swap by the length it was given. Runs on the caller's thread; the core's setStateInfo
// holds the render lock around it. Embedded scripts run in one machine per read.
#include "PX_Files/PX_BinaryChunk.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/params/ParamKeyWords.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/PX_MachineCompiler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kPadding = 64; // zero bytes behind the copy, so look-aheads never leave it
// Size of the line buffer, not counting its terminator; kLineLimit keeps the characters stored per
// line a few below it.
constexpr int32_t kLineSize = 255;
constexpr int32_t kLineLimit = 251;
// Largest decimal size accepted after the "$$$$" marker; larger numbers are refused before any
// buffer is asked for.
constexpr int32_t kMaxChunkArea = 1000000;
// Upper bound on the entry count a "#nm=" or "#nv=" line may ask for.
constexpr int32_t kMaxSourceMap = 4096;
// Written just behind the decoded chunk area and checked once the read is over, so a decode that
// wrote past its size shows up in the log.
constexpr const char kGuard[] = "DEADBEEF_HERE";

// Source names of older products, each pair read either way round.
constexpr const char* const kSourceRenames[][2] = {
    {"ArpModulator", "ArpMod"}, {"Pressure", "ATouch"}, {"KeyFollow", "KeyFol"}, {"Voice", "StackVoice"},
    {"ADSR1", "Env1"},          {"ADSR2", "Env2"},      {"ADSR3", "Env3"},       {"ADSR4", "Env4"},
};

// Copies `in` without its spaces, truncating to outSize - 1 characters so `out` is always
// terminated; tabs and other blanks are kept.
void removeBlanks(const char* in, char* out, std::size_t outSize) {
    std::size_t n = 0;
    for (; *in && n + 1 < outSize; ++in)
        if (*in != ' ') out[n++] = *in;
    out[n] = 0;
}

// The length test first rules out names as long as the field, so the bounded strncmp also compares
// the terminator: "Tune" does not match a record named "Tuned".
bool shortNameEquals(const char (&shortName)[ParameterInfo::kShortNameSize], const char* name) {
    return std::strlen(name) < ParameterInfo::kShortNameSize &&
           std::strncmp(shortName, name, ParameterInfo::kShortNameSize) == 0;
}

// "module:parameter", split at the last ':' among the first 8 characters; false without one.
bool splitReference(const char* value, char (&module)[16], char (&parameter)[64]) {
    // Only the first 8 characters are searched, so the module part is at most 7 characters and
    // fits `module` with its terminator; "a:b:c" gives module "a:b" and parameter "c".
    int32_t colon = -1;
    for (int32_t i = 0; i < 8 && value[i]; ++i)
        if (value[i] == ':') colon = i;
    if (colon < 0) return false;
    std::memcpy(module, value, static_cast<std::size_t>(colon));
    module[colon] = 0;
    PX_STD::Sprintf(parameter, "%s", value + colon + 1);
    return true;
}

// The end of a quoted meta value that starts at `start`: its first quote that does not stand
// directly after a backslash, or the terminating NUL.
const char* metaValueEnd(const char* start) {
    // For the value `it\'s'` the scan passes the escaped quote and stops at the last one; the `q
    // == start` test lets an empty value '' end at once.
    const char* q = start;
    while (*q && !(*q == '\'' && (q == start || q[-1] != '\\'))) ++q;
    return q;
}

// The first place of label from `from` on that stands outside the quoted values (where a value
// ends is the value reader's rule), before the closing "*/" of the block; null when there is
// none. A label's text inside another label's value is not the label.
const char* findMetaLabel(const char* from, const char* label) {
    // `quoted` turns on at an opening quote; the next pass jumps to the value's end with the value
    // reader's rule, and the loop's ++p steps past that closing quote.
    const std::size_t length = std::strlen(label);
    bool quoted = false;
    for (const char* p = from; *p; ++p) {
        if (quoted) {
            p = metaValueEnd(p);
            if (!*p) return nullptr;
            quoted = false;
            continue;
        }
        if (*p == '\'') {
            quoted = true;
            continue;
        }
        if (p[0] == '*' && p[1] == '/') return nullptr;
        // A match inside a value is never seen: `Description:'Author: me'` leaves the label
        // Author: unfound when nothing else names it.
        if (std::strncmp(p, label, length) == 0) return p;
    }
    return nullptr;
}

// Reverses the four bytes of a word: 0x11223344 becomes 0x44332211.
uint32_t swapWord(uint32_t w) {
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

} // namespace

// Modes 0 and 1 read the meta block and provenance and clear the previous texts; only mode 1 sets
// locks and locked or instance-setting records; mode 2 writes through setParam and skips only
// NotInState records. Returns true when any line was taken.
bool PX_ParaMan::readStateInfo(const char* text, int32_t length, int32_t mode) {
    // A zero length is allowed: it gives an all-zero copy that reads as an empty text.
    if (!text || length < 0) {
        PX_STD::print("PX_ParaMan::readStateInfo without text");
        return false;
    }
    // The reader's own copy: chunks are byte-swapped here and never in the caller's buffer.
    std::vector<char> copy(static_cast<std::size_t>(length) + kPadding, 0);
    // The padding bytes stay zero, so the copy is terminated even when the caller's text is not.
    std::memcpy(copy.data(), text, static_cast<std::size_t>(length));
    char* t = copy.data();
    // The readable text ends at the first NUL; anything behind it up to `length` may be a raw
    // chunk appendix.
    const int32_t textLength = static_cast<int32_t>(strnlen(t, static_cast<std::size_t>(length)));

    // Scripts and module lines change these two fields during the read; both are put back before
    // returning.
    const int32_t savedModule = currentModule;
    const int32_t savedPosition = readPosition;
    readingState.store(1);
    // The nesting depth of reads picks this read's level buffer; depths beyond the table share the
    // last slot.
    int32_t level = stateInfoLevel.fetch_add(1) + 1;
    if (level >= kStateLevels) {
        PX_STD::print("stateInfoLevel exceeds limit");
        level = kStateLevels - 1;
    } else if (level < 0) {
        PX_STD::print("stateInfoLevel negative");
        level = 0;
    }
    // Lines of a state the reader took (a known module, a parameter, a lock, a script, a meta
    // text): a text without any leaves the instance as it was.
    int32_t taken = 0;
    // Kept so that a text with nothing taken can give the old provenance back at the end.
    char keptAuthor[sizeof(midiAuthor)], keptPreset[sizeof(midiPreset)];
    std::memcpy(keptAuthor, midiAuthor, sizeof(midiAuthor));
    std::memcpy(keptPreset, midiPreset, sizeof(midiPreset));
    if (mode == 0 || mode == 1) {
        midiAuthor[0] = 0;
        midiPreset[0] = 0;
        // Set through an atomic reference because other threads read this field while the state is
        // read.
        if (store) std::atomic_ref<int32_t>(store->cancelSmoothing).store(1);
    }
    // Announces the start of a read with no revision and no data; the closing broadcast carries
    // the revision and the mode.
    broadcast(0, kMessageStateRead, 0, nullptr);

    // defaults: 0 is undecided, 1 sets every parameter the text does not name to its default at
    // the end, 2 leaves them. A selected module or mode 2 never resets the rest.
    int32_t defaults = (selectedModule > 0 || mode == 2) ? 2 : 0;
    const uint32_t skipMask =
        mode == 2 ? PX_ParamFlag::NotInState : (PX_ParamFlag::NotInState | PX_ParamFlag::NotInPreset);
    int32_t revision = 1;
    int32_t version = 0;
    bool metaFound[kNumMetaTexts] = {};
    bool ended = false;
    int32_t readStart = 0;
    // The product name is compared with the text's "#PX=" value; a missing plug-in info name is
    // read as the empty name.
    const char* product = audioMan ? audioMan->getPluginInfo()->productName : "PX_Plugin";
    if (!product) product = "";

    //--- meta block ---------------------------------------------------------------------------
    if (mode == 0 || mode == 1) {
        static const char* const kLabels[kNumMetaTexts] = {
            "Author:", "Description:", "Usage:", "Categories:", "Features:", "Character:"};
        int32_t starts[kNumMetaTexts] = {}, lengths[kNumMetaTexts] = {};
        // Labels are only searched from "@meta" on; each label is searched from there
        // independently, so their order in the block does not matter.
        const char* meta = std::strstr(t, "@meta");
        const char* metaEnd = nullptr;
        for (int32_t i = 0; meta && i < kNumMetaTexts; ++i) {
            const char* q = findMetaLabel(meta, kLabels[i]);
            if (!q) continue;
            q += std::strlen(kLabels[i]);
            while (*q && static_cast<unsigned char>(*q) < '!') ++q;
            if (*q != '\'') continue;
            const char* start = ++q;
            q = metaValueEnd(start);
            // A value without a closing quote is not taken and does not move the end of the block.
            if (*q != '\'') continue;
            metaFound[i] = true;
            ++taken;
            starts[i] = static_cast<int32_t>(start - t);
            lengths[i] = static_cast<int32_t>(q - start);
            if (!metaEnd || q > metaEnd) metaEnd = q;
        }
        if (metaEnd) {
            const char* close = std::strstr(metaEnd, "*/");
            if (close)
                readStart = static_cast<int32_t>(close - t) + 2;
            else
                ended = true;
        }
        // With a module selected only that module's lines are read, so the instance's meta texts
        // stay as they are.
        if (selectedModule <= 0) {
            // Sizes are the value lengths plus a terminator, each 1 for a label not found.
            setMetaTextSizes(lengths[0] + 1, lengths[1] + 1, lengths[2] + 1, lengths[3] + 1, lengths[4] + 1,
                             lengths[5] + 1);
            for (int32_t i = 0; i < kNumMetaTexts; ++i) {
                // A text whose buffer did not reach the needed size is left as it was rather than
                // cut.
                if (!metaFound[i] || !metaTexts[i] || metaCapacities[i] <= lengths[i]) continue;
                std::memcpy(metaTexts[i], t + starts[i], static_cast<std::size_t>(lengths[i]));
                metaTexts[i][lengths[i]] = 0;
                // The Author is taken as it stands; the other texts decode their escapes.
                if (i != kAuthor) PX_STD::unescape(metaTexts[i]);
            }
        }
    }

    //--- product line --------------------------------------------------------------------------
    if ((mode == 0 || mode == 1) && selectedModule <= 0 && !ended) {
        // The product name after "#PX=" stops at the first control character and at 36 characters.
        if (const char* px = std::strstr(t + readStart, "#PX=")) {
            char name[37] = {};
            const char* v = px + 4;
            for (int32_t i = 0; i < 36 && static_cast<unsigned char>(v[i]) >= ' '; ++i) name[i] = v[i];
            if (std::strcmp(name, product) != 0)
                PX_STD::print("seeking for a PresetAdapter for '%s'", name); // no adapters in this product
        }
    }
    // A parameter line before any "#cm=" line finds no module and is not taken.
    currentModule = -1;

    //--- chunk area ----------------------------------------------------------------------------
    char* area = nullptr;
    int32_t areaSize = 0;
    int32_t decodedSize = -1;
    char* levelBuffer = nullptr;
    if (!ended) {
        // "$$$$" followed by a decimal size marks a compressed chunk area behind it.
        if (const char* marker = std::strstr(t + readStart, "$$$$")) {
            const char* d = marker + 4;
            int64_t size = 0;
            bool digits = false;
            // Digits are taken only while the size is at most kMaxChunkArea, so a long number
            // stops just beyond the limit instead of overflowing.
            while (*d >= '0' && *d <= '9' && size <= kMaxChunkArea) {
                size = size * 10 + (*d++ - '0');
                digits = true;
            }
            if (!digits || size == 0) {
                PX_STD::print("couldn't determine max size of compressed binary chunk...");
            } else if (size > kMaxChunkArea) {
                PX_STD::print("Horribly big number for binary chunk: %d",
                              static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size));
            } else {
                const int32_t bytes = static_cast<int32_t>(size);
                // 16 bytes beyond the decoded size hold the guard: it is written at bytes + 2 and
                // is 14 bytes long with its terminator.
                levelBuffer = ensureLevelBuffer(level, bytes + 16);
                if (levelBuffer) {
                    std::memcpy(levelBuffer + bytes + 2, kGuard, sizeof(kGuard));
                    int32_t produced = 0;
                    if (decodeBinaryChunk(levelBuffer, d, bytes, &produced)) {
                        area = levelBuffer;
                        areaSize = produced;
                        // decodedSize tells the end of the read that a guard was written and
                        // where.
                        decodedSize = bytes;
                    }
                }
            }
        }
        // Without a compressed area, a binary appendix behind the readable text is the chunk area.
        if (!area) {
            // A raw appendix behind the text's terminator, aligned to 4 from the readable part.
            const int32_t start = readStart + (((textLength + 1 - readStart) + 3) & ~3);
            if (start < length) {
                area = t + start;
                areaSize = length - start;
            }
        }
    }

    // Chunk n of the area, converted to this machine's byte order in the copy, once.
    auto findChunk = [&](int32_t index, bool convert, int32_t* sizeOut) -> const char* {
        // Every lookup walks from the start of the area, passing whole chunks of 16 header bytes
        // plus their size until it reaches `index`.
        if (!area) {
            PX_STD::print("Binary Chunks are NULL!\n");
            return nullptr;
        }
        int32_t offset = 0;
        for (int32_t k = 0;; ++k) {
            // Each chunk needs its 16-byte header inside the area; a walk that runs out of area
            // before `index` fails.
            if (areaSize - offset < 16) {
                PX_STD::print("FOUND INVALID BINARY CHUNK #%d\n", k);
                return nullptr;
            }
            char* chunk = area + offset;
            // A header reading "PXbc" is turned around word by word, so it reads "cbXP" afterwards
            // and is never converted twice; a header already reading "cbXP" is taken as it stands.
            if (std::memcmp(chunk, "PXbc", 4) == 0) {
                uint32_t words[4];
                std::memcpy(words, chunk, 16);
                for (uint32_t& w : words) w = swapWord(w);
                std::memcpy(chunk, words, 16);
                int32_t size = 0;
                std::memcpy(&size, chunk + 4, 4);
                // The body is only swapped when the swapped size fits in the area; a tail of fewer
                // than 4 bytes is left as it is.
                if (convert && size > 0 && size <= areaSize - offset - 16)
                    for (int32_t b = 0; b + 4 <= size; b += 4) {
                        uint32_t w;
                        std::memcpy(&w, chunk + 16 + b, 4);
                        w = swapWord(w);
                        std::memcpy(chunk + 16 + b, &w, 4);
                    }
            }
            int32_t size = 0;
            std::memcpy(&size, chunk + 4, 4);
            // Both a converted and an untouched chunk must now read "cbXP" with a size that fits
            // behind its header; anything else ends the walk.
            if (std::memcmp(chunk, "cbXP", 4) != 0 || size < 0 || size > areaSize - offset - 16) {
                PX_STD::print("FOUND INVALID BINARY CHUNK #%d\n", k);
                return nullptr;
            }
            if (k == index) {
                *sizeOut = size;
                return chunk + 16;
            }
            offset += 16 + size;
        }
    };

    // map1 turns written modulation source numbers into this instance's ones and map2 does the
    // same for sub-sources; the Filled counters tell which entry the next "#ms=" or "#mv=" line
    // fills.
    std::vector<int32_t> map1, map2;
    int32_t map1Filled = 0, map2Filled = 0;
    std::unique_ptr<ParamKeyWords> localWords;
    std::unique_ptr<PX_MachineCompiler> machine;
    // Each value set during the read is handed the process's sample rate, or kDefaultRate without
    // a process description.
    const float rate = processDescription ? processDescription->sampleRate : kDefaultRate;
    int32_t lastFound = -1;
    int32_t position = readStart;
    // Lines are counted from the start of the text, the meta block before readStart included.
    int32_t lineNumber = 1;
    for (int32_t i = 0; i < readStart && i < length; ++i)
        if (t[i] == '\n') ++lineNumber;
    // Reasons name the line a read line began on even when comments inside it counted further
    // newlines.
    int32_t lineOfLine = lineNumber; // the line the current line began on
    char moduleName[64] = {};        // the last "#cm=" value, for the observer's reasons
    bool moduleNamed = false;

    // Tells the observer that the line at `line` is not taken as written, and why.
    auto notTaken = [&](int32_t line, const char* format, auto... args) {
        if (!readObserver) return;
        char reason[320];
        std::snprintf(reason, sizeof(reason), format, args...);
        readObserver->lineNotTaken(line, reason);
    };

    // Parameters the text has not set yet, when it asks for defaults: kept apart from the records,
    // whose flags other threads read while a state is read.
    if (readMarks.size() < static_cast<std::size_t>(count > 0 ? count : 0))
        readMarks.resize(static_cast<std::size_t>(count), 0);
    // Nothing is marked when there are no parameter records.
    auto markAll = [&](bool on) {
        for (int32_t n = 0; n < count && params_Info; ++n) {
            readMarks[static_cast<std::size_t>(n)] = on ? 1 : 0;
        }
    };
    // Looks up a source name first as written, then without blanks and under its old or new name,
    // then "KeyFollow2" as "KeyFollow"; an unknown name falls back to source 0. "ADSR 1" becomes
    // "ADSR1", renamed "Env1", and matches a source named "Env 1".
    auto sourceNumber = [&](const char* value) -> int32_t {
        for (int32_t i = 0; i < numModSources; ++i)
            if (sourceNames && sourceNames[i] && std::strcmp(sourceNames[i], value) == 0) return i;
        char wanted[64], renamed[64] = {};
        removeBlanks(value, wanted, sizeof(wanted));
        for (const auto& pair : kSourceRenames) {
            if (std::strcmp(wanted, pair[0]) == 0) PX_STD::Sprintf(renamed, "%s", pair[1]);
            if (std::strcmp(wanted, pair[1]) == 0) PX_STD::Sprintf(renamed, "%s", pair[0]);
        }
        for (int32_t i = 0; i < numModSources; ++i) {
            char name[64];
            removeBlanks(sourceNames && sourceNames[i] ? sourceNames[i] : "", name, sizeof(name));
            if (std::strcmp(name, wanted) == 0 || (renamed[0] && std::strcmp(name, renamed) == 0)) return i;
        }
        if (std::strcmp(value, "KeyFollow2") == 0)
            for (int32_t i = 0; i < numModSources; ++i)
                if (sourceNames && sourceNames[i] && std::strcmp(sourceNames[i], "KeyFollow") == 0) return i;
        PX_STD::print("Can't find '%s'", value);
        return 0;
    };
    // Three passes in order: the name as written, the stored name against the blank-free value,
    // then the ADSRn and Envn names swapped for n from 1 to 4; an unknown name falls back to 0.
    auto subSourceNumber = [&](const char* value) -> int32_t {
        char wanted[64], swapped[64] = {};
        removeBlanks(value, wanted, sizeof(wanted));
        if (std::strncmp(wanted, "ADSR", 4) == 0 && wanted[4] >= '1' && wanted[4] <= '4' && !wanted[5])
            PX_STD::Sprintf(swapped, "Env%c", wanted[4]);
        else if (std::strncmp(wanted, "Env", 3) == 0 && wanted[3] >= '1' && wanted[3] <= '4' && !wanted[4])
            PX_STD::Sprintf(swapped, "ADSR%c", wanted[3]);
        for (int32_t pass = 0; pass < 3; ++pass)
            for (int32_t k = 0; k < numSubSources; ++k) {
                const char* name = subSourceNames && subSourceNames[k] ? subSourceNames[k] : "";
                char plain[64];
                removeBlanks(name, plain, sizeof(plain));
                if ((pass == 0 && std::strcmp(name, value) == 0) ||
                    (pass == 1 && std::strcmp(name, wanted) == 0) ||
                    (pass == 2 && swapped[0] && std::strcmp(name, swapped) == 0))
                    return k;
            }
        return 0;
    };
    // A count of 0 or less, or a refused one, leaves the map and its fill counter as they were.
    auto setMap = [&](std::vector<int32_t>& map, int32_t& filled, const char* value) {
        const int32_t n = std::atoi(value);
        if (n <= 0) return;
        if (n > kMaxSourceMap) {
            PX_STD::print("PX_ParaMan::readStateInfo: a source map of %d entries refused", n);
            return;
        }
        // The new map starts all zero, so written numbers beyond the filled entries become 0.
        map.assign(static_cast<std::size_t>(n), 0);
        filled = 0;
    };

    //--- one line ------------------------------------------------------------------------------
    auto handleLine = [&](char* name, char* value) {
        // Known '#' keys are handled here; every other name is read as a parameter of the current
        // module.
        if (name[0] == '#') {
            const char* key = name + 1;
            bool isKey = true;
            if (std::strcmp(key, "PX") == 0) {
                PX_STD::print("Preset from '%s'", value);
                if (selectedModule <= 0 && std::strcmp(value, product) != 0)
                    PX_STD::print("seeking for a PresetAdapter for '%s'", value);
            } else if (std::strcmp(key, "Endian") == 0 || std::strcmp(key, "pgm") == 0) {
                // Taken and left: the text reads the same on every machine, and a host state's
                // "#pgm=" line names the preset for the host adapter, not for the parameters.
            } else if (std::strcmp(key, "nm") == 0) {
                setMap(map1, map1Filled, value);
            } else if (std::strcmp(key, "nv") == 0) {
                setMap(map2, map2Filled, value);
            } else if (std::strcmp(key, "ms") == 0) {
                if (map1Filled < static_cast<int32_t>(map1.size())) {
                    // The first entry of map1 is always 0 and its value is not looked up.
                    map1[static_cast<std::size_t>(map1Filled)] = map1Filled == 0 ? 0 : sourceNumber(value);
                    ++map1Filled;
                }
            } else if (std::strcmp(key, "mv") == 0) {
                if (map2Filled < static_cast<int32_t>(map2.size()))
                    map2[static_cast<std::size_t>(map2Filled++)] = subSourceNumber(value);
            } else if (std::strcmp(key, "defaults") == 0) {
                if (std::strcmp(value, "no") == 0) {
                    // Changing from 1 to 2 clears the marks so no default is set at the end.
                    if (defaults == 1) markAll(false);
                    defaults = 2;
                    ++taken;
                } else if (std::strcmp(value, "yes") == 0) {
                    // Marks are set only when defaults was not already 1, so parameters already
                    // read stay unmarked.
                    if (defaults != 1) markAll(true);
                    defaults = 1;
                    ++taken; // a text of this line alone sets every parameter to its default
                }
            } else if (std::strcmp(key, "Vers") == 0) {
                // The version is read as hexadecimal; 0 or an unreadable value keeps the version
                // already seen.
                const uint32_t v = static_cast<uint32_t>(std::strtoul(value, nullptr, 16));
                if (v != 0) version = static_cast<int32_t>(v);
            } else if (std::strcmp(key, "patchname") == 0) {
                if (std::strcmp(value, "no") == 0) patchNamed = 0;
                if (std::strcmp(value, "yes") == 0) patchNamed = 1;
                if (std::strcmp(value, "no") == 0 || std::strcmp(value, "yes") == 0) ++taken;
            } else if (std::strcmp(key, "lock") == 0) {
                char module[16], parameter[64];
                // Locks are only taken in mode 1, and only with a "module:parameter" value.
                if (mode != 1 || !splitReference(value, module, parameter)) return;
                ParameterInfo* info = audioMan ? audioMan->findParameterObject(module, parameter) : nullptr;
                if (info) {
                    info->flags |= PX_ParamFlag::Locked;
                    ++taken;
                } else {
                    PX_STD::print("#lock, no Param found : '%s:%s'\n", module, parameter);
                    notTaken(lineOfLine, "#lock names no parameter '%s:%s'", module, parameter);
                }
            } else if (std::strcmp(key, "cm") == 0) {
                // Searching restarts for the new module, and lines following an unknown module
                // find no module.
                currentModule = -1;
                lastFound = -1;
                moduleNamed = true;
                PX_STD::Sprintf(moduleName, "%s", value);
                const PX_ModuleNameRow* row = audioMan ? audioMan->findParameterGroup(value) : nullptr;
                // With a module selected, a "#cm=" line is only taken when it names that module or
                // one whose parent chain holds it; any other module ends the whole read.
                if (selectedModule > 0) {
                    PX_AudioObject* selected = moduleAt(selectedModule);
                    if (selected && selected->matchesShortName(value)) {
                        currentModule = selectedModule;
                    } else if (row) {
                        for (PX_Tree* node = moduleAt(row->moduleIndex); node; node = node->parent) {
                            auto* module = dynamic_cast<PX_AudioObject*>(node);
                            if (module && module->getModuleIndex() == selectedModule)
                                currentModule = row->moduleIndex;
                        }
                    }
                    if (currentModule < 0)
                        ended = true;
                    else
                        ++taken;
                    return;
                }
                // A text naming a module before any "#defaults=" line resets every parameter it
                // does not set.
                if (defaults == 0) {
                    markAll(true);
                    defaults = 1;
                }
                // Old module names read as the module's present name.
                const char* alias = std::strcmp(value, "COsc1") == 0   ? "OSC1"
                                    : std::strcmp(value, "COsc2") == 0 ? "OSC2"
                                    : std::strcmp(value, "CM1") == 0   ? "Marlo"
                                                                       : nullptr;
                if (alias && audioMan) row = audioMan->findParameterGroup(alias);
                if (row) {
                    currentModule = row->moduleIndex;
                    ++taken;
                } else {
                    notTaken(lineOfLine, "unknown module '%s'", value);
                }
            } else {
                isKey = false;
            }
            if (isKey) return;
            // Any other '#' name is read as a parameter of the current module: a circuit's switch
            // for a child ("#Marlo") is written that way.
        }

        PX_AudioObject* module = currentModule >= 0 ? moduleAt(currentModule) : nullptr;
        int32_t found = -1;
        if (module && params_Info) {
            const int32_t first = module->getFirstParameterIndex();
            int32_t n = module->getNumParameters(false);
            // Clamps the module's range to the records: a first index outside them searches
            // nothing, and a range past the end is cut.
            if (first < 0 || first >= count) n = 0;
            if (first + n > count) n = count - first;
            // The search starts behind the last record found and wraps around, so lines written in
            // record order each match in one step.
            const int32_t startAt = lastFound >= first && lastFound < first + n ? lastFound - first + 1 : 0;
            for (int32_t k = 0; k < n && found < 0; ++k) {
                const int32_t candidate = first + (startAt + k) % n;
                if (params_Info[candidate].moduleID == currentModule &&
                    shortNameEquals(params_Info[candidate].shortName, name))
                    found = candidate;
            }
        }
        if (found < 0) {
            // Names beginning with '!' are switches.
            if (name[0] == '!')
                // Switches change what the plug-in writes and where; a preset or host state may not.
                PX_STD::print("switch '%s' ignored: presets and host states set no switches", name);
            if (name[0] == '!')
                notTaken(lineOfLine, "switch '%s' ignored: presets set no switches", name);
            else if (module)
                notTaken(lineOfLine, "unknown parameter '%s' of module '%s'", name, moduleName);
            else if (moduleNamed)
                notTaken(lineOfLine, "parameter '%s' of the unknown module '%s'", name, moduleName);
            else
                notTaken(lineOfLine, "parameter '%s' before any #cm= line", name);
            return;
        }
        lastFound = found;
        ++taken;
        ParameterInfo& info = params_Info[found];
        // A named parameter keeps its value at the end, even when it is not set below.
        readMarks[static_cast<std::size_t>(found)] = 0;
        // Locked and instance-setting records are only changed in mode 1.
        if ((info.flags & (PX_ParamFlag::Locked | PX_ParamFlag::InstanceSetting)) && mode != 1) return;
        const uint32_t kind = info.getKind();
        if (kind == k_meter || (info.flags & skipMask)) return;
        float newValue = 0.0f;
        bool forced = false;
        if (kind == k_integer) {
            int32_t v = 0;
            // A quoted value is matched against the value texts: with a minimum of 0 and texts
            // 'Off','On', 'On' gives 1.
            if (value[0] == '\'') {
                char* close = std::strchr(value + 1, '\'');
                if (close) *close = 0;
                const char* const* texts = nullptr;
                const int32_t numTexts = getValueTexts(found, &texts);
                bool known = false;
                for (int32_t i = 0; texts && i < numTexts; ++i)
                    if (texts[i] && std::strcmp(texts[i], value + 1) == 0) {
                        v = static_cast<int32_t>(info.minValue) + i;
                        known = true;
                        break;
                    }
                if (!known && readObserver) {
                    char list[200] = {};
                    std::size_t used = 0;
                    // The list of texts is cut to the 199 characters that fit.
                    for (int32_t i = 0; texts && i < numTexts && used + 1 < sizeof(list); ++i)
                        used +=
                            static_cast<std::size_t>(std::snprintf(list + used, sizeof(list) - used, "%s'%s'",
                                                                   i ? ", " : "", texts[i] ? texts[i] : ""));
                    notTaken(lineOfLine, "value '%s' of '%s/%s' is not one of %s", value + 1, moduleName,
                             name, numTexts > 0 ? list : "its texts (it has none)");
                }
            } else {
                char* end = nullptr;
                const long parsed = std::strtol(value, &end, 10);
                // Only the whole text counts as a number: "12" is one, "12x" and "" are not.
                if (end == value || *end != 0)
                    notTaken(lineOfLine, "value '%s' of '%s/%s' is not a whole number", value, moduleName,
                             name);
                else if (!(info.flags & PX_ParamFlag::ModSourceSelector) &&
                         (parsed < info.minValue || parsed > info.maxValue))
                    notTaken(lineOfLine, "value '%s' of '%s/%s' is outside %g to %g", value, moduleName, name,
                             static_cast<double>(info.minValue), static_cast<double>(info.maxValue));
                // A written number beyond the int32 range is held at its edge.
                v = parsed > INT32_MAX   ? INT32_MAX
                    : parsed < INT32_MIN ? INT32_MIN
                                         : static_cast<int32_t>(parsed);
                // A source selector's written number is translated through the "#ms=" map, and
                // with the further flag bit also through the "#mv=" map; numbers outside a map
                // become 0.
                if (info.flags & PX_ParamFlag::ModSourceSelector) {
                    v = v >= 0 && v < static_cast<int32_t>(map1.size()) ? map1[static_cast<std::size_t>(v)]
                                                                        : 0;
                    if (info.flags & 0x400000)
                        v = v >= 0 && v < static_cast<int32_t>(map2.size())
                                ? map2[static_cast<std::size_t>(v)]
                                : 0;
                }
                // A Revision above 100 on the manager's own module becomes the revision of the
                // closing broadcast.
                if (v > 100 && info.moduleID == getModuleIndex() &&
                    std::strcmp(info.longName, "Revision") == 0)
                    revision = v;
            }
            newValue = static_cast<float>(v);
        } else if (kind == k_float || kind == k_floatNoStore || kind == 6) {
            const int consumed = PX_STD::parseFloat(value, &newValue);
            if (consumed <= 0 || value[consumed] != 0 || !std::isfinite(newValue))
                notTaken(lineOfLine, "value '%s' of '%s/%s' is not a number", value, moduleName, name);
            // Values are written to 0.01, so a written maximum may lie up to half a step beyond.
            else if (kind != 6 && (newValue < info.minValue - 0.005f || newValue > info.maxValue + 0.005f))
                notTaken(lineOfLine, "value '%s' of '%s/%s' is outside %g to %g", value, moduleName, name,
                         static_cast<double>(info.minValue), static_cast<double>(info.maxValue));
            // A value of which nothing was read is not set.
            if (consumed <= 0) return;
        } else if (kind == k_complex) {
            // A complex value must begin with the chunk index as a digit.
            if (value[0] < '0' || value[0] > '9') {
                PX_STD::print("CHUNK INDEX UNDEFINED - '%s'", name);
                notTaken(lineOfLine, "'%s' names no binary block ('%s')", name, value);
                return;
            }
            int32_t size = 0;
            // PlainBytes records receive their block with its body untouched by the word swap.
            const char* data = findChunk(std::atoi(value), !(info.flags & PX_ParamFlag::PlainBytes), &size);
            // An empty block holds nothing to copy (a length of 0 would ask for the parameter's
            // whole size, read beyond the block).
            if (data && size == 0 && info.maxValue >= 1.0f)
                notTaken(lineOfLine, "binary block %s of '%s' is empty", value, name);
            else if (data)
                setParameterValueComplex(found, data, size);
            else {
                PX_STD::print("CHUNK IS NULL\n");
                notTaken(lineOfLine, "binary block %s of '%s' is missing or broken", value, name);
            }
            return;
        } else if (kind == k_paramRef) {
            char targetModule[16], parameterName[64];
            if (!splitReference(value, targetModule, parameterName)) {
                notTaken(lineOfLine, "value '%s' of '%s' is not MODULE:PARAMETER", value, name);
                return;
            }
            // "none" clears the reference: -1 is set even when the value is already -1.
            if (std::strcmp(targetModule, "none") == 0) {
                newValue = -1.0f;
                forced = true;
            } else {
                ParameterInfo* target =
                    audioMan ? audioMan->findParameterObject(targetModule, parameterName) : nullptr;
                if (!target) {
                    notTaken(lineOfLine, "'%s' names no parameter '%s'", name, value);
                    return;
                }
                // The reference is stored as the target record's ParamID.
                newValue = static_cast<float>(target->ParamID);
            }
        } else {
            return;
        }
        // A value equal to the current one is not set again and not reported to the host.
        if (forced || newValue != getValue(found, false)) {
            if (mode == 2)
                setParam(found, newValue, rate, true);
            else
                setParameter(found, newValue, rate, true);
            if (audioMan) audioMan->callHost(1, found);
        }
    };

    //--- lines ---------------------------------------------------------------------------------
    try {
        while (!ended && position < length) {
            // One character beyond kLineLimit keeps room for the terminator.
            char line[kLineSize + 1];
            int32_t n = 0;
            int32_t equals = -1;
            bool quoted = false;
            bool lineDone = false;
            // lineNumber may already have moved past this line's start inside a block comment or a
            // script.
            lineOfLine = lineNumber;
            while (!lineDone) {
                if (position >= length) {
                    ended = true;
                    break;
                }
                const char c = t[position];
                // The text's terminator ends reading; a raw appendix behind it is only reached
                // through the chunk lookups.
                if (c == 0) {
                    ended = true;
                    break;
                }
                // A CR ends a line without counting one, so CRLF counts once and a lone CR not at
                // all.
                if (c == '\n' || c == '\r') {
                    if (c == '\n') ++lineNumber;
                    ++position;
                    break;
                }
                // Blanks outside quotes are dropped; inside quotes they are stored like any
                // character.
                if (c == ' ' || c == '\t') {
                    ++position;
                    if (!quoted) continue;
                } else if (c == '$') {
                    // A "$$" with no '$' in the next two characters ends the reading of lines, as
                    // at the end of the "$$$$" marker's run; any other '$' is dropped.
                    if (t[position + 1] == '$' && t[position + 2] != '$' && t[position + 3] != '$') {
                        ended = true;
                        break;
                    }
                    ++position;
                    continue;
                } else if (c == '/' && t[position + 1] == '/') {
                    while (position < length && t[position] && t[position] != '\n' && t[position] != '\r')
                        ++position;
                    continue;
                } else if (c == '/' && t[position + 1] == '*') {
                    // The block comment's newlines are counted; an unclosed comment runs to the
                    // end of the text.
                    position += 2;
                    while (position < length && t[position] &&
                           !(t[position] == '*' && t[position + 1] == '/')) {
                        if (t[position] == '\n') ++lineNumber;
                        ++position;
                    }
                    if (position < length && t[position] == '*') position += 2;
                    continue;
                } else if (c == '<') {
                    // A '<' that does not open "<?" is dropped from the line.
                    if (t[position + 1] != '?') {
                        ++position;
                        continue;
                    }
                    PX_STD::print("start Compile in line %d\n", lineNumber);
                    if (!machine) {
                        // A manager without a keyword table of its own gets one for this read.
                        if (!keyWords) localWords = std::make_unique<ParamKeyWords>(this);
                        machine = std::make_unique<PX_MachineCompiler>();
                        // Every script of this read runs in the same machine, with the manager's
                        // own keyword table when it has one.
                        machine->init(keyWords ? keyWords : localWords.get());
                    }
                    // The script's start is published in readPosition while it runs; the saved
                    // value comes back at the end.
                    readPosition = position;
                    const int32_t scriptLine = lineNumber;
                    const int32_t consumed = machine->compileAndRun(t + position + 2, lineNumber, 0);
                    if (machine->lastError != 0)
                        notTaken(scriptLine, "the script does not compile (error %d in line %d)",
                                 static_cast<int>(machine->lastError), static_cast<int>(machine->lineNumber));
                    else
                        ++taken;
                    // The script's consumed characters are skipped after the "<?", never beyond
                    // the text.
                    position += 2 + (consumed > 0 ? consumed : 0);
                    if (position > length) position = length;
                    if (machine->lineNumber > lineNumber) lineNumber = machine->lineNumber;
                    continue;
                } else if (c == '\'') {
                    // The quote characters are kept in the line; they only switch whether blanks
                    // are stored.
                    quoted = !quoted;
                    ++position;
                } else {
                    // The first '=' splits the line, even one inside quotes.
                    if (c == '=' && equals < 0) equals = n;
                    ++position;
                }
                if (n >= kLineLimit) {
                    // The character beyond the limit is lost and ends the line.
                    notTaken(lineOfLine, "longer than %d characters", static_cast<int>(kLineLimit));
                    // The rest of the line is read as a new line, counted as one further line.
                    ++lineNumber;
                    break;
                }
                line[n++] = c;
            }
            line[n] = 0;
            // A line without '=' or with nothing behind it is not taken; an empty line is not
            // reported.
            if (equals < 0 || !line[equals + 1]) {
                if (n > 0) notTaken(lineOfLine, "expected NAME=VALUE, got '%s'", line);
                continue;
            }
            line[equals] = 0;
            handleLine(line, line + equals + 1);
        }
    } catch (const char* message) {
        PX_STD::print("PX_ParaMan::readStateInfo: '%s' stopped the read", message);
        notTaken(lineOfLine, "'%s' stopped the read", message ? message : "");
    } catch (...) {
        PX_STD::print("PX_ParaMan::readStateInfo: an exception stopped the read");
        notTaken(lineOfLine, "an exception stopped the read");
    }

    //--- end of the text ---------------------------------------------------------------------------
    if (taken == 0) {
        // Nothing of a state (an empty text, a header line alone, lines of no module the instance
        // has): no defaults are set and the provenance texts stay.
        PX_STD::print("PX_ParaMan::readStateInfo: no line of a state in %d bytes", length);
        // The meta texts already read are not given back, only the provenance texts.
        std::memcpy(midiAuthor, keptAuthor, sizeof(midiAuthor));
        std::memcpy(midiPreset, keptPreset, sizeof(midiPreset));
    } else if (defaults == 1) {
        // A text that resets the rest also empties the meta texts it does not carry.
        for (int32_t i = 0; i < kNumMetaTexts; ++i)
            if (!metaFound[i] && metaTexts[i] && metaCapacities[i] > 0) metaTexts[i][0] = 0;
        if (version != 0) setPatchVersion(version, false);
        for (int32_t n = 0; n < count && params_Info; ++n) {
            ParameterInfo& info = params_Info[n];
            // Only parameters still marked, those the text never named, are reset; each mark is
            // cleared on the way.
            if (!readMarks[static_cast<std::size_t>(n)]) continue;
            readMarks[static_cast<std::size_t>(n)] = 0;
            // Records with any of these flag bits keep their values.
            if (info.flags & (0x100u | 0x400u | 0x800u | 0x8000u)) continue;
            const uint32_t kind = info.getKind();
            if (kind == k_integer || kind == k_float || kind == k_floatNoStore || kind == k_paramRef) {
                setParameter(n, info.defaultValue, rate, true);
                if (audioMan) audioMan->callHost(1, n);
            } else if (info.type == 0x604 && info.maxValue >= 1.0f) {
                std::vector<char> empty(static_cast<std::size_t>(info.maxValue), 0);
                setParameterValueComplex(n, empty.data(), static_cast<int32_t>(empty.size()));
            }
        }
    }
    // Clears every mark left, so the next read starts with none.
    markAll(false);
    // The script machine and a table made for this read live only as long as the read.
    machine.reset();
    localWords.reset();
    int32_t readMode = mode;
    broadcast(0, kMessageStateRead, revision > 100 ? revision : kRevision, &readMode);
    // Set through an atomic reference for the other threads; mode 2 leaves it unset.
    if (mode != 2 && store) std::atomic_ref<int32_t>(store->immediate).store(1);
    currentModule = savedModule;
    readPosition = savedPosition;
    // A guard changed since it was written means the decode wrote beyond its size; its present
    // bytes are logged.
    if (decodedSize >= 0 && levelBuffer &&
        std::memcmp(levelBuffer + decodedSize + 2, kGuard, sizeof(kGuard)) != 0) {
        char found[sizeof(kGuard)] = {};
        std::memcpy(found, levelBuffer + decodedSize + 2, sizeof(kGuard) - 1);
        PX_STD::print("Deadbeef %d: '%s'", decodedSize, found);
    }
    // Each read gives back its own depth, even when its level was clamped.
    stateInfoLevel.fetch_sub(1);
    PX_STD::print("stateInfoLevel level back to %d", level);
    readingState.store(0);
    return taken > 0;
}
