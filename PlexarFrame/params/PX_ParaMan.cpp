// The parameter manager's life cycle, messages, locks and lookups by name.
#include "PlexarFrame/params/PX_ParaMan.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace {

// Minimum capacities in MetaText order: Author 128 bytes, the other five 512.
constexpr int32_t kMinMetaCapacity[PX_ParaMan::kNumMetaTexts] = {128, 512, 512, 512, 512, 512};

// An out-of-range value is logged and clamped to the nearer end: 12 axes against a maximum of 8
// gives 8, and -1 gives 0.
int32_t clampCount(int32_t value, int32_t maximum, const char* what) {
    if (value >= 0 && value <= maximum) return value;
    PX_STD::print("PX_ParaMan: %d %s out of 0 to %d", value, what, maximum);
    return value < 0 ? 0 : maximum;
}

} // namespace

PX_ParaMan::PX_ParaMan(PX_AudioMan* core, int32_t axes, int32_t targets, int32_t slots)
    : PX_ParameterInterface(core, "PCore: Core") {
    PX_STD::print("Starting REVISION %d", kRevision);
    numAxes = clampCount(axes, kMaxAxes, "XY axes");
    targetsPerAxis = clampCount(targets, kMaxTargetsPerAxis, "meta targets per axis");
    matrixSlots = clampCount(slots, kMaxMatrixSlots, "matrix slots");
    // The own parameters must exist before configure, which takes their count.
    buildOwnParameters();
    configure(kTypeCoreModule, numOwnParameters, 0, 0, 0);
    // Each meta text starts as a zeroed buffer at its minimum capacity.
    for (int32_t i = 0; i < kNumMetaTexts; ++i) replaceMetaBuffer(i, kMinMetaCapacity[i]);
    resetPatchFileName();
}

PX_ParaMan::~PX_ParaMan() {
    for (int32_t level = 0; level < kStateLevels; ++level)
        if (levelCapacities[level] > 0 && levelBuffers[level]) PX_FREE(levelBuffers[level]);
    if (params_Info) PX_FREE(params_Info);
    if (ownInfo) PX_FREE(ownInfo);
    if (modSources) PX_FREE(modSources);
    if (subSources) PX_FREE(subSources);
    if (sourceNames) PX_FREE(sourceNames);
    if (subSourceNames) PX_FREE(subSourceNames);
    if (stateBuffer) PX_FREE(stateBuffer);
    for (char*& text : metaTexts)
        if (text) PX_FREE(text);
    if (meterNumbers) PX_FREE(meterNumbers);
    if (meterReported) PX_FREE(meterReported);
}

void PX_ParaMan::replaceMetaBuffer(int32_t which, int32_t capacity) {
    char* buffer = static_cast<char*>(PX_MALLOC(static_cast<std::size_t>(capacity)));
    // The new buffer is zeroed and the old text is not copied, so replacing a buffer clears its
    // text.
    std::memset(buffer, 0, static_cast<std::size_t>(capacity));
    if (metaTexts[which]) PX_FREE(metaTexts[which]);
    metaTexts[which] = buffer;
    metaCapacities[which] = capacity;
    // The meta parameters read and write the meta buffers themselves.
    static constexpr Fixed kParameters[kNumMetaTexts] = {kMetaA, kMetaD, kMetaH, kMetaCat, kMetaF, kMetaCha};
    const int32_t number = fixedNumber(kParameters[which]);
    // Repoints the meta parameter's value cell to the new buffer so it does not keep the freed
    // one. Before the store exists, only metaTexts changes.
    if (store && number >= 0 && number < count) store->valueCells[number] = buffer;
}

void PX_ParaMan::setMetaTextSizes(int32_t author, int32_t description, int32_t usage, int32_t categories,
                                  int32_t features, int32_t character) {
    const int32_t asked[kNumMetaTexts] = {author, description, usage, categories, features, character};
    for (int32_t i = 0; i < kNumMetaTexts; ++i) {
        // Requests below the minimum are raised, and buffers only grow. Description asked at 300
        // becomes 512 and changes nothing if 512 is already held; asked at 1000, it is replaced by
        // a zeroed 1000-byte buffer.
        int32_t capacity = asked[i] < kMinMetaCapacity[i] ? kMinMetaCapacity[i] : asked[i];
        if (capacity > metaCapacities[i]) replaceMetaBuffer(i, capacity);
    }
}

const char* PX_ParaMan::getMetaText(int32_t which) const {
    return which >= 0 && which < kNumMetaTexts ? metaTexts[which] : nullptr;
}

int32_t PX_ParaMan::getMetaTextCapacity(int32_t which) const {
    return which >= 0 && which < kNumMetaTexts ? metaCapacities[which] : 0;
}

void PX_ParaMan::resetPatchFileName() {
    std::memset(patchFileName, 0, sizeof(patchFileName));
    PX_STD::Sprintf(patchFileName, "%s", "initialize.pxt");
}

//--- messages ---------------------------------------------------------------------------------------

void PX_ParaMan::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // selectedModule is set to the argument for the read, so a "Selected" lookup in the preset
    // text names that module. The previous value is restored afterwards.
    if (message == kMessageModulePreset && pointer) {
        const char* text = static_cast<const char*>(pointer);
        const int32_t saved = selectedModule;
        selectedModule = static_cast<int32_t>(argument);
        readStateInfo(text, static_cast<int32_t>(std::strlen(text)), 2);
        selectedModule = saved;
    } else if (message == kMessagePatchVersion) {
        // Set quietly because a non-quiet setPatchVersion broadcasts message 85 itself.
        setPatchVersion(static_cast<int32_t>(argument), true);
    }
    // The base also receives the messages handled above.
    PX_AudioObject::receive(sender, message, argument, pointer);
}

void PX_ParaMan::receiveInterComMessage(const char* subject, const char* body) {
    if (!subject) return;
    const bool lock = std::strcmp(subject, "lock Parameter") == 0;
    // Subjects other than the two lock texts are ignored without a log.
    if (!lock && std::strcmp(subject, "unlock Parameter") != 0) return;
    int32_t number = -1;
    // The body must begin with a non-negative integer; otherwise the message is dropped silently.
    if (!body || PX_STD::SScanf(body, "%d", &number) != 1 || number < 0) return;
    if (number >= count || !params_Info) {
        PX_STD::print("PX_ParaMan: can't %s %d, there are %d parameters", subject, number, count);
        return;
    }
    ParameterInfo& info = params_Info[number];
    if (lock) {
        // The lock is kept as a flag on the table record, not on the module.
        info.flags |= PX_ParamFlag::Locked;
        PX_STD::print("locked %s", info.longName);
    } else {
        info.flags &= ~PX_ParamFlag::Locked;
        PX_STD::print("unlocked %s", info.longName);
    }
}

//--- lookups ---------------------------------------------------------------------------------------

PX_AudioObject* PX_ParaMan::moduleAt(int32_t moduleNumber) const {
    const PX_ProcessDescription* pd = processDescription;
    // When a module table exists, it is checked by range; without one, the module tree is searched
    // from the root module.
    if (pd && pd->moduleTable) {
        if (moduleNumber < 0 || moduleNumber >= pd->numModules) return nullptr;
        return pd->moduleTable[moduleNumber];
    }
    return rootModule ? rootModule->findModuleByIndex(moduleNumber) : nullptr;
}

PX_AudioObject* PX_ParaMan::ownerOf(int32_t number) const {
    if (number < 0 || number >= count || !params_Info) return nullptr;
    return moduleAt(params_Info[number].moduleID);
}

int32_t PX_ParaMan::findModule(const char* name) {
    if (!name) return -1;
    // "Current" answers currentModule, which is -1 until something sets it.
    if (std::strcmp(name, "Current") == 0) return currentModule;
    if (std::strcmp(name, "Selected") == 0) return selectedModule > 0 ? selectedModule : currentModule;
    const int32_t rows = audioMan ? audioMan->getNumParameterGroups() : 0;
    if (rows <= 0) return -1;
    // The search starts at the previous hit and wraps around. With 5 rows and a last hit of 3, the
    // order is 3, 4, 0, 1, 2.
    const int32_t start = lastModuleHit >= 0 && lastModuleHit < rows ? lastModuleHit : 0;
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t i = (start + k) % rows;
        const PX_ModuleNameRow* row = audioMan->getParameterGroup(i);
        if (!row) continue;
        // The fixed-size name field is copied into a buffer one byte longer, so a name that fills
        // the field still ends with a terminator before strcmp.
        char longName[sizeof(row->longName) + 1] = {};
        std::memcpy(longName, row->longName, sizeof(row->longName));
        if (std::strcmp(longName, name) == 0) {
            lastModuleHit = i;
            // The answer is the row's module index, not the row's position.
            return row->moduleIndex;
        }
    }
    return -1;
}

int32_t PX_ParaMan::findParameterInModule(int32_t module, const char* longName) {
    PX_AudioObject* owner = moduleAt(module);
    if (!owner || !longName || !params_Info) return -1;
    const int32_t first = owner->getFirstParameterIndex();
    const int32_t n = owner->getNumParameters(false);
    // The module's whole parameter range must lie inside the table before any record is read.
    if (n <= 0 || first < 0 || first + n > count) return -1;
    // The start is relative to the module. With first 100, n 10 and a last hit of 104, the search
    // checks 104 to 109 and then 100 to 103.
    const int32_t start =
        lastParameterHit >= first && lastParameterHit < first + n ? lastParameterHit - first : 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = first + (start + k) % n;
        if (std::strcmp(params_Info[i].longName, longName) == 0) {
            lastParameterHit = i;
            return i;
        }
    }
    return -1;
}
