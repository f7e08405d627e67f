// The preset and state text writer of the parameter manager: createSetting produces the readable
// part piece by piece, writeStateInfo collects it in one pass, sizes the state buffer from it and
// appends the complex parameters as "cbXP" chunks in the checksummed text form.
// Runs on the caller's thread while other threads may write values: each value cell and each
// record's flags are read once, as the atomic words they are, and the text is written from that
// one reading, so a state saved during automation is whole (the values of some moment each).
#include "PX_Files/PX_BinaryChunk.h"
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t kSkipFlags = PX_ParamFlag::NotInPreset | PX_ParamFlag::NotInState;
constexpr const char kSectionHeader[] =
    "\n\n// Section for ugly compressed binary Data\n// DON'T TOUCH THIS\n\n$$$$%d\n";
constexpr int32_t kChunkHeaderSize = 16;

// Meta texts stand between single quotes, and a quote directly after a backslash does not end
// one. The reader takes the Author as it stands and decodes the backslash escapes of the others,
// so each is written in the form that reads back as the same text:
// - the Author keeps its backslashes; a quote that would end it becomes the apostrophe U+2019,
//   and a backslash at its end gets a blank behind it so that the closing quote still ends it;
// - every other text gets a backslash before each quote and backslash; its last backslash, if it
//   ends the text, is written as a backslash and a blank, which decodes to one backslash without
//   standing before the closing quote.
// out holds 3 * strlen(text) + 3 bytes.
void writeMetaValue(const char* text, bool author, char* out) {
    int32_t n = 0;
    for (const char* c = text; *c; ++c) {
        const bool last = c[1] == 0;
        if (author) {
            if (*c == '\'' && (c == text || c[-1] != '\\')) {
                out[n++] = '\xE2';
                out[n++] = '\x80';
                out[n++] = '\x99';
                continue;
            }
            out[n++] = *c;
            if (last && *c == '\\') out[n++] = ' ';
            continue;
        }
        if (*c == '\'' || *c == '\\') out[n++] = '\\';
        out[n++] = (last && *c == '\\') ? ' ' : *c;
    }
    out[n] = 0;
}

} // namespace

void PX_ParaMan::appendText(PX_ParaMan*, const char* text, void* user) {
    if (text && user) static_cast<std::string*>(user)->append(text);
}

void PX_ParaMan::createSetting(ReportProc proc, void* user) {
    if (!proc) {
        PX_STD::print("PX_ParaMan::createSetting: inParamReportProc is NULL!\n");
        return;
    }
    const uint32_t skipMask = kSkipFlags | (doNotSaveInstance ? PX_ParamFlag::InstanceSetting : 0u);
    char line[512];

    static const char* const kLabels[kNumMetaTexts] = {"Author",     "Description", "Usage",
                                                       "Categories", "Features",    "Character"};
    bool anyMeta = false;
    for (int32_t i = 0; i < kNumMetaTexts; ++i) anyMeta = anyMeta || (metaTexts[i] && metaTexts[i][0]);
    if (anyMeta) {
        proc(this, "/*@meta\n\n", user);
        for (int32_t i = 0; i < kNumMetaTexts; ++i) {
            const char* text = metaTexts[i];
            if (!text || !text[0]) continue;
            if (i == kAuthor) notePresetAuthor();
            PX_STD::Sprintf(line, "%s:\n'", kLabels[i]);
            proc(this, line, user);
            const std::size_t escapedSize = 3 * std::strlen(text) + 3;
            char* escaped = static_cast<char*>(PX_MALLOC(escapedSize));
            writeMetaValue(text, i == kAuthor, escaped);
            proc(this, escaped, user);
            PX_FREE(escaped);
            proc(this, "'\n\n", user);
        }
        proc(this, "*/\n\n", user);
    }

    const char* product = audioMan ? audioMan->getPluginInfo()->productName : "PX_Plugin";
    PX_STD::Sprintf(line, "#PX=%s\n", product ? product : "");
    proc(this, line, user);
    PX_STD::Sprintf(line, "#Vers=%X\n",
                    static_cast<uint32_t>(processDescription ? processDescription->version : patchVersion));
    proc(this, line, user);
    proc(this, std::endian::native == std::endian::little ? "#Endian=little\n" : "#Endian=big\n", user);

    if (patchFormat == 2) proc(this, "\n/*\n\n\tModulator Reference Table\n\n*/\n\n", user);
    PX_STD::Sprintf(line, "#nm=%d\n", numModSources);
    proc(this, line, user);
    for (int32_t i = 0; i < numModSources; ++i) {
        PX_STD::Sprintf(line, "#ms=%s\n", sourceNames && sourceNames[i] ? sourceNames[i] : "");
        proc(this, line, user);
    }
    PX_STD::Sprintf(line, "#nv=%d\n", numSubSources);
    proc(this, line, user);
    for (int32_t k = 0; k < numSubSources; ++k) {
        PX_STD::Sprintf(line, "#mv=%s\n", subSourceNames && subSourceNames[k] ? subSourceNames[k] : "");
        proc(this, line, user);
    }

    if (selectedModule > 0) PX_STD::print("ParaMan selectedModule: %d\n", selectedModule);
    int32_t sectionModule = INT32_MIN;
    bool sectionOpen = false;
    char moduleShort[16] = {};
    int32_t chunkNumber = 0;
    for (int32_t n = 0; n < count && params_Info; ++n) {
        ParameterInfo& info = params_Info[n];
        const uint32_t kind = info.getKind();
        const uint32_t flags = info.sharedFlags(); // "#lock" lines and the editor set bits meanwhile
        if (selectedModule > 0 && info.moduleID != selectedModule) {
            PX_AudioObject* module = moduleAt(info.moduleID);
            if (!module) {
                PX_STD::print("ALERT: Module with ID %d is NULL", info.moduleID);
                continue;
            }
            bool inside = false;
            for (PX_Tree* up = module->parent; up && !inside; up = up->parent) {
                auto* ancestor = dynamic_cast<PX_AudioObject*>(up);
                inside = ancestor && ancestor->getModuleIndex() == selectedModule &&
                         (ancestor->typeMask & PX_Object::kTypeCircuit);
            }
            if (!inside) {
                PX_STD::print("%s not part of save", module->getName());
                continue;
            }
        }
        if (kind == k_meter || (flags & skipMask)) continue;
        if (info.moduleID != sectionModule) {
            sectionModule = info.moduleID;
            PX_AudioObject* module = moduleAt(info.moduleID);
            sectionOpen = !(module && !module->isEnabled(module->getModuleIndex()) && patchCompression &&
                            selectedModule <= 0);
            if (!sectionOpen) continue;
            const PX_ModuleNameRow* row = nullptr;
            if (audioMan)
                for (int32_t g = 0; g < audioMan->getNumParameterGroups() && !row; ++g) {
                    const PX_ModuleNameRow* candidate = audioMan->getParameterGroup(g);
                    if (candidate && candidate->moduleIndex == info.moduleID) row = candidate;
                }
            char longName[32] = {};
            if (row) {
                std::memcpy(moduleShort, row->shortName, sizeof(row->shortName));
                moduleShort[sizeof(row->shortName)] = 0;
                std::memcpy(longName, row->longName, sizeof(row->longName));
                longName[sizeof(row->longName)] = 0;
            } else {
                // Without a name row the module's own name "Short: Long" serves.
                const char* name = module ? module->getName() : "";
                const char* colon = std::strchr(name, ':');
                const int32_t shortLength = colon ? static_cast<int32_t>(colon - name) : 7;
                PX_STD::Sprintf(moduleShort, "%s", name);
                if (shortLength < static_cast<int32_t>(sizeof(moduleShort))) moduleShort[shortLength] = 0;
                moduleShort[7] = 0;
                PX_STD::Sprintf(longName, "%s", colon ? colon + (colon[1] == ' ' ? 2 : 1) : name);
            }
            if (selectedModule > 0) {
                // A module preset fits every instance of the module: "GC1" becomes "GC".
                for (int32_t cut = 0; cut < 2; ++cut) {
                    const std::size_t length = std::strlen(moduleShort);
                    if (length > 0 && moduleShort[length - 1] <= '@') moduleShort[length - 1] = 0;
                }
            }
            if (patchFormat == 2) {
                PX_STD::Sprintf(line, "\n/*\n\n\t%s\n\n*/\n\n", longName);
                proc(this, line, user);
            }
            PX_STD::Sprintf(line, "#cm=%s\n", moduleShort);
            proc(this, line, user);
        }
        if (!sectionOpen) continue;

        const float value = getValue(n, false);
        char shortName[ParameterInfo::kShortNameSize + 1] = {};
        std::memcpy(shortName, info.shortName, ParameterInfo::kShortNameSize);
        if (kind == k_integer) {
            const int32_t v = static_cast<int32_t>(std::floor(value + 0.5f));
            const char* const* texts = nullptr;
            const int32_t numTexts = getValueTexts(n, &texts);
            const int32_t entry = v - static_cast<int32_t>(info.minValue);
            const char* valueText = texts && entry >= 0 && entry < numTexts ? texts[entry] : nullptr;
            char valueField[96];
            if ((flags & PX_ParamFlag::ListText) && valueText)
                PX_STD::Sprintf(valueField, "'%s'", valueText);
            else
                PX_STD::Sprintf(valueField, "%d", v);
            if (patchFormat == 2 && valueText)
                PX_STD::Sprintf(line, "%s=%s\t\t\t\t// %s=%s\n", shortName, valueField, info.longName,
                                valueText);
            else if (patchFormat == 2)
                PX_STD::Sprintf(line, "%s=%s\t\t\t\t// %s\n", shortName, valueField, info.longName);
            else
                PX_STD::Sprintf(line, "%s=%s\n", shortName, valueField);
        } else if (kind == k_float || kind == k_floatNoStore || kind == 6) {
            if (patchFormat == 2)
                PX_STD::Sprintf(line, "%s=%.2f\t\t\t// %s\n", shortName, value, info.longName);
            else
                PX_STD::Sprintf(line, "%s=%.2f\n", shortName, value);
        } else if (kind == k_complex) {
            binarySize += static_cast<int32_t>(info.maxValue) + kChunkHeaderSize;
            if (chunkMarks.size() < static_cast<std::size_t>(count))
                chunkMarks.resize(static_cast<std::size_t>(count));
            chunkMarks[static_cast<std::size_t>(n)] = 1;
            if (patchFormat == 2)
                PX_STD::Sprintf(line, "%s=%d\t\t\t\t// binary data for %s\n", shortName, chunkNumber,
                                info.longName);
            else
                PX_STD::Sprintf(line, "%s=%d\n", shortName, chunkNumber);
            ++chunkNumber;
        } else if (kind == k_paramRef) {
            const int32_t target = static_cast<int32_t>(value);
            char targetText[40] = "none:assigned";
            if (target >= 0 && target < count) {
                const ParameterInfo& t = params_Info[target];
                const PX_ModuleNameRow* row = nullptr;
                if (audioMan)
                    for (int32_t g = 0; g < audioMan->getNumParameterGroups() && !row; ++g) {
                        const PX_ModuleNameRow* candidate = audioMan->getParameterGroup(g);
                        if (candidate && candidate->moduleIndex == t.moduleID) row = candidate;
                    }
                char rowShort[9] = {};
                if (row) std::memcpy(rowShort, row->shortName, sizeof(row->shortName));
                char targetShort[ParameterInfo::kShortNameSize + 1] = {};
                std::memcpy(targetShort, t.shortName, ParameterInfo::kShortNameSize);
                if (row) PX_STD::Sprintf(targetText, "%s:%s", rowShort, targetShort);
            }
            if (patchFormat == 2)
                PX_STD::Sprintf(line, "%s=%s\t// %s\n", shortName, targetText, info.longName);
            else
                PX_STD::Sprintf(line, "%s=%s\n", shortName, targetText);
        } else {
            continue;
        }
        proc(this, line, user);
        if (flags & PX_ParamFlag::Locked) {
            PX_STD::Sprintf(line, "#lock=%s:%s\n", moduleShort, shortName);
            proc(this, line, user);
        }
    }
}

int32_t PX_ParaMan::writeBinaryChunks(char* buffer, int32_t capacity) {
    int32_t offset = 0;
    for (int32_t n = 0; n < count && params_Info; ++n) {
        const ParameterInfo& info = params_Info[n];
        if (info.getKind() != k_complex || static_cast<std::size_t>(n) >= chunkMarks.size() ||
            !chunkMarks[static_cast<std::size_t>(n)] || (info.flags & kSkipFlags))
            continue;
        if (selectedModule > 0 && info.moduleID != selectedModule) {
            // createSetting marked only the selected module's tree; its marks are cleared below too.
            bool inside = false;
            PX_AudioObject* module = moduleAt(info.moduleID);
            for (PX_Tree* up = module ? module->parent : nullptr; up && !inside; up = up->parent) {
                auto* ancestor = dynamic_cast<PX_AudioObject*>(up);
                inside = ancestor && ancestor->getModuleIndex() == selectedModule;
            }
            if (!inside) continue;
        }
        chunkMarks[static_cast<std::size_t>(n)] = 0;
        const void* data = audioMan ? audioMan->getComplexParameterData(n) : getValuePointer(n);
        if (!data) {
            PX_STD::print("dataPtr == NULL");
            continue;
        }
        const int32_t size = static_cast<int32_t>(info.maxValue);
        if (!buffer || size < 0 || offset + kChunkHeaderSize + size > capacity) {
            PX_STD::print("PX_ParaMan::writeBinaryChunks: no room for the chunk of %s", info.longName);
            continue;
        }
        char* chunk = buffer + offset;
        std::memcpy(chunk, "cbXP", 4);
        std::memcpy(chunk + 4, &size, 4);
        std::memcpy(chunk + 8, &info.minValue, 4);
        std::memcpy(chunk + 12, &info.defaultValue, 4);
        {
            // A cell the module shares with other instances is copied under their common lock.
            PX_AudioObject* module = moduleAt(info.moduleID);
            const std::unique_lock<std::recursive_mutex> shared =
                module ? module->lockSharedCells() : std::unique_lock<std::recursive_mutex>();
            std::memcpy(chunk + kChunkHeaderSize, data, static_cast<std::size_t>(size));
        }
        offset += kChunkHeaderSize + size;
    }
    // Marks a chunk could not take are dropped so that the next text starts clean.
    std::fill(chunkMarks.begin(), chunkMarks.end(), uint8_t{0});
    return offset;
}

char* PX_ParaMan::writeStateInfo(int32_t* length, int32_t, const char* header) {
    if (length) *length = 0;
    broadcast(0, kMessageStateWritten, 0, nullptr);
    binarySize = 0;
    // One pass over the parameters: a counting pass before the writing one would read every value
    // twice, and a value another thread changed in between would no longer fit.
    std::string setting;
    createSetting(&PX_ParaMan::appendText, &setting);
    const int32_t textLength = static_cast<int32_t>(setting.size());
    const int32_t headerLength = header ? static_cast<int32_t>(std::strlen(header)) + 1 : 0;
    const int32_t a = (textLength + headerLength + 1 + 3) & ~3;
    const int32_t countedBinary = binarySize;
    char sectionHeader[160];
    const int32_t sectionLength = PX_STD::Sprintf(sectionHeader, kSectionHeader, countedBinary);
    // Room for the worst case of the text form, not just twice the binary size.
    const int64_t needed64 =
        countedBinary > 0 ? int64_t(a) + sectionLength + binaryChunkTextSize(countedBinary) + 8 : int64_t(a);
    if (needed64 > INT32_MAX / 4) {
        PX_STD::print("ALERT! PX_ParaMan::writeStateInfo: a state of %d bytes of binary data refused",
                      countedBinary);
        std::fill(chunkMarks.begin(), chunkMarks.end(), uint8_t{0});
        broadcast(0, kMessageStateWritten, 1, nullptr);
        return nullptr;
    }
    char* buffer = ensureStateBuffer(static_cast<int32_t>(needed64));
    if (!buffer) {
        std::fill(chunkMarks.begin(), chunkMarks.end(), uint8_t{0});
        broadcast(0, kMessageStateWritten, 1, nullptr);
        return nullptr;
    }
    std::memset(buffer, 0, static_cast<std::size_t>(stateBufferCapacity));
    if (header) {
        std::memcpy(buffer, header, static_cast<std::size_t>(headerLength - 1));
        buffer[headerLength - 1] = '\n';
    }
    std::memcpy(buffer + headerLength, setting.data(), static_cast<std::size_t>(textLength));
    int32_t size = a;
    const int32_t b = binarySize;
    if (b > 0) {
        const int32_t stagingSize = 5 * b > kMinChunkStaging ? 5 * b : kMinChunkStaging;
        char* staging = ensureLevelBuffer(0, stagingSize);
        const int32_t written = writeBinaryChunks(staging, staging ? levelCapacities[0] : 0);
        char* section = buffer + a - 1;
        std::memcpy(section, sectionHeader, static_cast<std::size_t>(sectionLength));
        char* encoded = section + sectionLength;
        const int32_t room = stateBufferCapacity - (a - 1 + sectionLength) - 2;
        if (written != b)
            PX_STD::print("ALERT! PX_ParaMan::writeStateInfo: %d of %d binary bytes written", written, b);
        const int32_t encodedLength = encodeBinaryChunk(encoded, room, staging, written);
        encoded[encodedLength] = '\n';
        for (int32_t i = a - 1 - 8; i < a - 1 + 4; ++i)
            if (i >= 0 && buffer[i] == 0) buffer[i] = '\n';
        size = a + sectionLength + encodedLength + 2;
    }
    if (length) *length = size;
    broadcast(0, kMessageStateWritten, 1, nullptr);
    return buffer;
}
