// Building the parameter manager's table and store over the module tree: the state block layout,
// the modulation-source list, published numbering, defaults and the meter list; the meter poll.
#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace {

// Places the store's arrays one after another, each on a 16-byte boundary. With a null base it
// only measures.
class Cursor {
public:
    // With a null start, take returns null and only advances the offset. storeBytes uses it this
    // way to measure what layOutStore will place.
    explicit Cursor(char* start) : base(start) {}
    template <typename T>
    T* take(int32_t n) {
        // Each array starts on a 16-byte boundary: an offset of 20 moves to 32 before the array is
        // taken.
        offset = (offset + 15) & ~std::size_t(15);
        T* at = base ? reinterpret_cast<T*>(base + offset) : nullptr;
        // A negative count takes no room at all.
        offset += sizeof(T) * static_cast<std::size_t>(n > 0 ? n : 0);
        return at;
    }
    // The end is rounded up to 16 as well, so the measured size covers the final padding.
    std::size_t used() const { return (offset + 15) & ~std::size_t(15); }

private:
    char* base;
    std::size_t offset = 0;
};

struct StoreCounts {
    int32_t parameters = 0;
    int32_t smoothed = 0;
    int32_t listed = 0;
    // One source at least: entry 0, the "none" source.
    int32_t sources = 1;
};

// Climbs parentModule until there is none and returns the topmost module. The module it starts
// from must not be null.
PX_AudioObject* rootOf(PX_AudioObject* module) {
    PX_AudioObject* root = module;
    while (PX_AudioObject* up = root->parentModule()) root = up;
    return root;
}

} // namespace

// Takes the same arrays in the same order and counts as layOutStore does. Any change to one must
// be made to the other, or the layout will outgrow the size measured here. For example, 65
// smoothed parameters need 2 pending words.
int32_t PX_ParaMan::storeBytes(int32_t parameters, int32_t smoothed, int32_t listed, int32_t sources) const {
    Cursor c(nullptr);
    c.take<ParamStore>(1);
    c.take<float>(parameters);
    c.take<void*>(parameters);
    c.take<int32_t>(parameters);
    c.take<int32_t>(smoothed);
    c.take<SmoothingSlot>(smoothed);
    c.take<MetaTarget>(numAxes * targetsPerAxis);
    c.take<int32_t>(parameters);
    c.take<int32_t>(parameters);
    c.take<int32_t>(listed);
    c.take<int32_t>(parameters);
    c.take<int32_t>(numAxes);
    c.take<int32_t>(sources);
    c.take<int32_t>(sources);
    c.take<int32_t>(sources);
    c.take<uint64_t>((smoothed + 63) / 64);
    return static_cast<int32_t>(c.used());
}

// Counts the parameters of the root module the same way buildParameterTable does, so the size
// reported here is the one it checks stateWords * 4 against.
int32_t PX_ParaMan::getStateSize() {
    PX_AudioObject* root = rootOf(this);
    StoreCounts counts;
    counts.parameters = root->getNumParameters(true);
    for (int32_t i = 0; i < counts.parameters; ++i) {
        ParameterInfo info;
        if (!root->copyParameterInfo(i, &info)) continue;
        if (info.flags & PX_ParamFlag::Smoothed) ++counts.smoothed;
        if (info.getKind() == k_float && (info.flags & PX_ParamFlag::ListedFloat)) ++counts.listed;
    }
    // The source count comes from audioMan here, but from the process description in
    // buildSourceList.
    if (audioMan && audioMan->getNumModulationSources() > 1)
        counts.sources = audioMan->getNumModulationSources();
    return storeBytes(counts.parameters, counts.smoothed, counts.listed, counts.sources);
}

// Builds the ParamStore and its arrays in place inside stateBlock. stateBlock must hold storeBytes
// for the current count, numSmoothed, numListedFloats and numModSources. In slotMap, marks,
// publishedMap and axisParams, -1 means no slot, mark, published index or parameter yet.
void PX_ParaMan::layOutStore() {
    Cursor c(static_cast<char*>(stateBlock));
    store = new (c.take<ParamStore>(1)) ParamStore{};
    store->manager = this;
    store->info = params_Info;
    store->count = count;
    store->values = c.take<float>(count);
    store->valueCells = c.take<void*>(count);
    store->slotMap = c.take<int32_t>(count);
    store->queue = c.take<int32_t>(numSmoothed);
    store->slots = c.take<SmoothingSlot>(numSmoothed);
    for (int32_t s = 0; s < numSmoothed; ++s) new (&store->slots[s]) SmoothingSlot();
    store->numAxes = numAxes;
    store->targetsPerAxis = targetsPerAxis;
    store->metaTargets = c.take<MetaTarget>(numAxes * targetsPerAxis);
    for (int32_t m = 0; m < numAxes * targetsPerAxis; ++m) new (&store->metaTargets[m]) MetaTarget();
    store->marks = c.take<int32_t>(count);
    store->stepped = c.take<int32_t>(count);
    store->listedFloats = c.take<int32_t>(numListedFloats);
    store->publishedMap = c.take<int32_t>(count);
    store->axisParams = c.take<int32_t>(numAxes);
    store->numSources = numModSources;
    store->sourceRowSums = c.take<int32_t>(numModSources);
    store->sourceRows = c.take<int32_t>(numModSources);
    store->sourceSubList = c.take<int32_t>(numModSources);
    store->pendingWords = (numSmoothed + 63) / 64;
    store->pendingBits = c.take<uint64_t>(store->pendingWords);
    for (int32_t i = 0; i < count; ++i) {
        store->values[i] = 0.0f;
        store->valueCells[i] = nullptr;
        store->slotMap[i] = -1;
        store->marks[i] = -1;
        store->publishedMap[i] = -1;
    }
    for (int32_t w = 0; w < store->pendingWords; ++w) store->pendingBits[w] = 0;
    for (int32_t a = 0; a < numAxes; ++a) store->axisParams[a] = -1;
}

void PX_ParaMan::buildSourceList(PX_ProcessDescription* pd) {
    // At least one entry, so index 0 always exists.
    numModSources = pd && pd->numModulationSources > 1 ? pd->numModulationSources : 1;
    modSources = static_cast<PX_ModSourceInfo*>(PX_MALLOC(sizeof(PX_ModSourceInfo) * numModSources));
    for (int32_t i = 0; i < numModSources; ++i) new (&modSources[i]) PX_ModSourceInfo();
    PX_STD::Sprintf(modSources[0].name, "%s", "none");
    // The source walk in buildParameterTable reads the rows and kind of each entry after this
    // message has been sent.
    broadcast(0, kMessageSourceNames, 1, modSources);
}

void PX_ParaMan::buildParameterTable(PX_ProcessDescription* pd) {
    // Runs once per manager. A failure below leaves params_Info null, so a later call gets past
    // this guard again.
    if (params_Info) {
        PX_STD::print("PX_ParaMan::buildParameterTable: the table is built already");
        return;
    }
    processDescription = pd;
    rootModule = rootOf(this);
    count = rootModule->getNumParameters(true);
    numSmoothed = 0;
    numListedFloats = 0;
    // First pass, only to count. The counts size the store and may be larger than what the second
    // pass assigns.
    for (int32_t i = 0; i < count; ++i) {
        ParameterInfo info;
        if (!rootModule->copyParameterInfo(i, &info)) continue;
        if (info.flags & PX_ParamFlag::Smoothed) ++numSmoothed;
        if (info.getKind() == k_float && (info.flags & PX_ParamFlag::ListedFloat)) ++numListedFloats;
    }
    buildSourceList(pd);
    const int32_t needed = storeBytes(count, numSmoothed, numListedFloats, numModSources);
    // A missing or too small block leaves count at 0, so the other methods see an empty table.
    if (!stateBlock || stateWords * 4 < needed) {
        PX_STD::print("ALERT! PX_ParaMan::buildParameterTable: state block of %d bytes, %d needed",
                      stateWords * 4, needed);
        count = 0;
        return;
    }
    params_Info =
        static_cast<ParameterInfo*>(PX_MALLOC(sizeof(ParameterInfo) * static_cast<std::size_t>(count)));
    for (int32_t i = 0; i < count; ++i) new (&params_Info[i]) ParameterInfo();
    layOutStore();

    // The source walk: row sums, the kind-bit masks, first sources of categories and marks, the sub-list.
    int32_t rows = 0;
    // Bit 0 of a source's kind sets a mask bit: sources 0 to 22 go to masks[0], 23 to 54 to
    // masks[1] from bit 0, and later sources are dropped. Source 25 sets bit 2 of masks[1].
    uint32_t masks[2] = {0, 0};
    for (int32_t i = 0; i < numModSources; ++i) {
        const PX_ModSourceInfo& source = modSources[i];
        store->sourceRowSums[i] = rows;
        store->sourceRows[i] = source.rows;
        rows += source.rows;
        if (source.kind & 1u) {
            if (i < 23)
                masks[0] |= 1u << i;
            else if (i - 23 < 32)
                masks[1] |= 1u << (i - 23);
        }
        // The category sits in kind bits 16 to 19. Zero in firstSourceOfCategory means none found
        // yet, so only the first source of each category is recorded.
        const int32_t category = static_cast<int32_t>((source.kind >> 16) & 0xF);
        if (category > 0 && firstSourceOfCategory[category] == 0) firstSourceOfCategory[category] = i;
        // Kind bit 0x800000 gives the first marked source as a source index. Bit 0x100000 inside
        // the sub-list gives a position in the sub-list, not a source index.
        if ((source.kind & 0x800000) && firstMarkedSource == 0) firstMarkedSource = i;
        if (source.kind & 0x400000) {
            if ((source.kind & 0x100000) && firstMarkedSubSource == 0) firstMarkedSubSource = numSubSources;
            store->sourceSubList[numSubSources++] = i;
        }
    }
    if (pd) {
        pd->parameterManagerWords[0] = static_cast<int32_t>(masks[0]);
        pd->parameterManagerWords[1] = static_cast<int32_t>(masks[1]);
    }
    sourceNames = static_cast<const char**>(PX_MALLOC(sizeof(const char*) * numModSources));
    for (int32_t i = 0; i < numModSources; ++i) sourceNames[i] = modSources[i].name;
    // One entry at least keeps both allocations non-empty when no source joins the sub-list.
    const int32_t subEntries = numSubSources > 0 ? numSubSources : 1;
    subSources = static_cast<PX_ModSourceInfo*>(PX_MALLOC(sizeof(PX_ModSourceInfo) * subEntries));
    subSourceNames = static_cast<const char**>(PX_MALLOC(sizeof(const char*) * subEntries));
    for (int32_t k = 0; k < numSubSources; ++k) {
        // Copies of the entries; the sub-source names point into these copies, not into
        // modSources.
        new (&subSources[k]) PX_ModSourceInfo(modSources[store->sourceSubList[k]]);
        subSourceNames[k] = subSources[k].name;
    }

    // The records, their cells, slots and lists.
    int32_t previousModule = -2;
    int32_t slot = 0, listed = 0, axes = 0;
    std::vector<std::pair<void*, int32_t>> cells;
    for (int32_t i = 0; i < count; ++i) {
        ParameterInfo& info = params_Info[i];
        rootModule->copyParameterInfo(i, &info);
        info.ParamID = i;
        // Zeroes the short name after its text, so any copy of the whole fixed field carries no
        // stray bytes.
        const std::size_t used = strnlen(info.shortName, sizeof(info.shortName));
        std::memset(info.shortName + used, 0, sizeof(info.shortName) - used);
        void* cell = rootModule->findValueCell(i);
        store->valueCells[i] = cell;
        // Cells are gathered to check for duplicates below. A parameter without a cell loses
        // Smoothed, so it gets no slot.
        if (cell)
            cells.emplace_back(cell, i);
        else
            info.flags &= ~PX_ParamFlag::Smoothed;
        PX_AudioObject* module = moduleAt(info.moduleID);
        if (info.moduleID != previousModule) {
            previousModule = info.moduleID;
            if (module) module->setFirstParameterIndex(i);
        }
        // The compare is unsigned, so a negative publishOrder counts as very large and is kept.
        if (module &&
            static_cast<uint32_t>(module->getRenderState()) > static_cast<uint32_t>(info.publishOrder))
            info.publishOrder = module->getRenderState();
        // Needs numSubSources and the first-source indexes, which is why the source walk runs
        // before this loop.
        if (info.flags & PX_ParamFlag::ModSourceSelector) setSelectorRange(info);
        // Slots go out in parameter order. Because the first pass counted parameters that have
        // since lost Smoothed, numSlots can end below numSmoothed.
        if ((info.flags & PX_ParamFlag::Smoothed) && slot < numSmoothed) {
            store->slotMap[i] = slot;
            store->slots[slot].parameter = i;
            store->slots[slot].stepsLeft = -1;
            ++slot;
        } else {
            info.flags &= ~PX_ParamFlag::Smoothed;
        }
        if (info.getKind() == k_float && (info.flags & PX_ParamFlag::ListedFloat) && listed < numListedFloats)
            store->listedFloats[listed++] = i;
        // The first numAxes parameters of kind k_floatNoStore are moved to this manager's module,
        // and the axis number becomes their indexInModule.
        if (info.getKind() == k_floatNoStore && axes < numAxes) {
            store->axisParams[axes] = i;
            info.moduleID = moduleIndex;
            info.indexInModule = axes;
            ++axes;
        }
        // A parameter reference ranges over the parameter numbers 0 to count - 1.
        if (info.getKind() == k_paramRef) info.maxValue = static_cast<float>(count - 1);
    }
    store->numSlots = slot;
    store->numListedFloats = listed;
    // Sorting by address puts shared cells next to each other; std::less gives a total order on
    // the pointers. Because the sort is stable, parameters with the same cell stay in number
    // order.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& a, const auto& b) { return std::less<void*>()(a.first, b.first); });
    for (std::size_t k = 1; k < cells.size(); ++k) {
        if (cells[k].first != cells[k - 1].first) continue;
        const ParameterInfo& a = params_Info[cells[k].second];
        const ParameterInfo& b = params_Info[cells[k - 1].second];
        PX_STD::print("Parm %d %s same ptr as param %d %s", a.ParamID, a.longName, b.ParamID, b.longName);
    }

    // The product's set-up may hide, publish or re-range parameters: numbering and defaults follow it.
    if (audioMan) audioMan->setupAnalyser();
    // Numbering comes after setupAnalyser and before the defaults. Only the scalar kinds receive a
    // default value here.
    numberPublished();
    if (pd) patchVersion = pd->version;
    writeUsage();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t kind = params_Info[i].getKind();
        if (kind == k_integer || kind == k_float || kind == k_floatNoStore || kind == k_paramRef)
            setParameter(i, params_Info[i].defaultValue, kDefaultRate, true);
    }
    // Modules flagged always enabled have all their modulation sources marked as used from the
    // start.
    if (pd && pd->moduleTable) {
        for (int32_t m = 0; m < pd->numModules; ++m) {
            PX_AudioObject* module = pd->moduleTable[m];
            if (!module || !(module->typeMask & kTypeAlwaysEnabled)) continue;
            for (int32_t s = 0; s < module->getNumModSources(); ++s)
                markModSourceUsed(module->getFirstModSource() + s);
        }
    }
    // Runs last, once every parameter's kind is final.
    prepareMeters();
}

// A sub-list selector ranges over the sub-list positions, 0 when the list is empty. Any other
// selector ranges over every source: with 8 sources the range is 0 to 7. The default is the first
// source of the category in flag bits 16 to 19. Flag 0x800000 replaces it with the first marked
// source.
void PX_ParaMan::setSelectorRange(ParameterInfo& info) {
    info.minValue = 0.0f;
    if (info.flags & 0x400000) {
        info.maxValue = static_cast<float>(numSubSources > 0 ? numSubSources - 1 : 0);
        info.defaultValue = (info.flags & 0x100000) ? static_cast<float>(firstMarkedSubSource) : 0.0f;
        return;
    }
    info.maxValue = static_cast<float>(numModSources - 1);
    const uint32_t category = (info.flags >> 16) & 0xF;
    if (category) info.defaultValue = static_cast<float>(firstSourceOfCategory[category]);
    if (info.flags & 0x800000) info.defaultValue = static_cast<float>(firstMarkedSource);
}

void PX_ParaMan::numberPublished() {
    for (int32_t i = 0; i < count; ++i) {
        ParameterInfo& info = params_Info[i];
        PX_AudioObject* module = moduleAt(info.moduleID);
        const int32_t order = module ? module->getRenderState() : 0;
        // A module's nonzero render state replaces any publishOrder below 1000 unsigned; larger
        // and negative orders stay as they are.
        if (order != 0 && static_cast<uint32_t>(info.publishOrder) < 1000u) info.publishOrder = order;
    }
    std::vector<int32_t> order(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) order[i] = i;
    // A stable sort keeps equal orders in parameter order. For example, parameter 0 has order 5
    // and is published, 1 has order 2 and is published, 2 has order 2 and is not. The sorted order
    // is 1, 2, 0, so map[0] = 1, map[1] = 0, and parameter 2 gets -1.
    std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
        return static_cast<uint32_t>(params_Info[a].publishOrder) <
               static_cast<uint32_t>(params_Info[b].publishOrder);
    });
    int32_t published = 0;
    for (int32_t i : order) {
        ParameterInfo& info = params_Info[i];
        if (info.flags & PX_ParamFlag::Published) {
            store->publishedMap[published] = i;
            info.publishedIndex = published++;
        } else {
            info.publishedIndex = -1;
        }
    }
    store->numPublished = published;
}

void PX_ParaMan::setPublishedEntry(int32_t published, int32_t internal, const char* displayName) {
    // Only published slots that already exist can be set, and only to an existing parameter.
    if (!store || published < 0 || published >= store->numPublished || internal < 0 || internal >= count) {
        PX_STD::print("PX_ParaMan::setPublishedEntry: %d -> %d refused", published, internal);
        return;
    }
    store->publishedMap[published] = internal;
    ParameterInfo& info = params_Info[internal];
    info.publishedIndex = published;
    // An empty or null name keeps the old long name; a new name is zero-filled first and cut at 22
    // characters.
    if (displayName && *displayName) {
        std::memset(info.longName, 0, sizeof(info.longName));
        std::strncpy(info.longName, displayName, 22);
    }
}

const int32_t* PX_ParaMan::getPublishedMap() {
    return store ? store->publishedMap : nullptr;
}

ParameterInfo* PX_ParaMan::getParameterRecord(int32_t number, bool published) {
    // An unknown published number maps to -1, so the range check below turns it into null.
    if (published) number = getInternalNumber(number);
    if (!params_Info || number < 0 || number >= count) return nullptr;
    return &params_Info[number];
}

int32_t PX_ParaMan::getInternalNumber(int32_t published) {
    if (!store || published < 0 || published >= store->numPublished) return -1;
    return store->publishedMap[published];
}

int32_t PX_ParaMan::getValueTexts(int32_t number, const char* const** textsOut) {
    if (textsOut) *textsOut = nullptr;
    if (!params_Info || number < 0 || number >= count) return 0;
    const ParameterInfo& info = params_Info[number];
    // A selector shows the source or sub-source names, capped at whichever is smaller: maxValue +
    // 1 or the names available. With maxValue 7 and 5 names, 5 are shown.
    if (info.flags & PX_ParamFlag::ModSourceSelector) {
        const bool sub = (info.flags & 0x400000) != 0;
        const int32_t entries = static_cast<int32_t>(info.maxValue) + 1;
        const int32_t available = sub ? numSubSources : numModSources;
        if (textsOut) *textsOut = sub ? subSourceNames : sourceNames;
        return entries < available ? entries : available;
    }
    // Only integer parameters other than selectors ask their module for a choice list; every other
    // kind has no texts.
    if (info.getKind() != k_integer) return 0;
    PX_AudioObject* module = moduleAt(info.moduleID);
    return module ? module->getChoiceList(info.indexInModule, textsOut) : 0;
}

//--- meters -------------------------------------------------------------------------------------

void PX_ParaMan::prepareMeters() {
    // The old arrays are freed, so the list can be rebuilt whenever the table changes.
    if (meterNumbers) PX_FREE(meterNumbers);
    if (meterReported) PX_FREE(meterReported);
    meterNumbers = nullptr;
    meterReported = nullptr;
    numMeters = 0;
    for (int32_t i = 0; i < count; ++i)
        if (params_Info[i].getKind() == k_meter) ++numMeters;
    // One entry at least, so both allocations are made even without meters.
    const std::size_t entries = static_cast<std::size_t>(numMeters > 0 ? numMeters : 1);
    meterNumbers = static_cast<int32_t*>(PX_MALLOC(sizeof(int32_t) * entries));
    meterReported = static_cast<uint32_t*>(PX_MALLOC(sizeof(uint32_t) * entries));
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (params_Info[i].getKind() != k_meter) continue;
        meterNumbers[k] = i;
        // Zero is the bit pattern of +0.0f, so a meter that stays at +0.0f is never reported.
        meterReported[k] = 0;
        ++k;
    }
    if (meterPeriod <= 0) meterPeriod = kDefaultMeterPeriod;
}

void PX_ParaMan::pollMeters(int32_t samples) {
    // The counter grows by the samples given and reports at most once a period.
    if (meterPeriod <= 0 || !store || samples <= 0) return;
    meterCounter += samples;
    if (meterCounter < meterPeriod) return;
    for (int32_t k = 0; k < numMeters; ++k) {
        const int32_t n = meterNumbers[k];
        // Meter cells are written by their modules, some on other threads (the InterCom's count).
        void* cell = store->valueCells[n];
        const float value =
            cell ? std::atomic_ref<float>(*static_cast<float*>(cell)).load(std::memory_order_relaxed)
                 : store->values[n];
        // The comparison is on bits, so -0.0f counts as a change from +0.0f.
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        if (bits == meterReported[k]) continue;
        meterReported[k] = bits;
        if (meterListener) meterListener->meterChanged(n, bits);
    }
    // The remainder carries over: with a period of 512 and a counter of 1000, 488 samples are
    // kept.
    meterCounter %= meterPeriod;
}
