#include "PlexarFrame/core/PX_InstanceRecs.h"

#include "PlexarFrame/core/PX_AudioMan_Memory.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_KeptForever.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace {

// Never destroyed: instances a host leaves alive when it calls exit() release their records after
// the static destructors have run.
auto& records = PX_keptForever(new std::array<PX_InstanceRecord, PX_InstanceRecs::kRecords>);
std::recursive_mutex recordLock;

// At unload, the records that no core uses any more release what they share, so that the memory
// record's report finds it freed; a record whose cores a host left alive keeps it. Registered when
// the first core counts itself in, that is after the report was registered at load, so it runs
// before the report.
void releaseIdleRecords() {
    std::lock_guard<std::recursive_mutex> guard(recordLock);
    for (PX_InstanceRecord& r : records)
        if (r.pluginID != 0 && r.instanceCount == 0) r.clear();
}

void releaseIdleRecordsAtUnload() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(&releaseIdleRecords); });
}

} // namespace

PX_InstanceRecord::PX_InstanceRecord() = default;

PX_InstanceRecord::~PX_InstanceRecord() {
    clear();
}

void PX_InstanceRecord::clear() {
    if (midiPrograms) {
        for (PX_MidiProgram& program : *midiPrograms)
            if (program.data) PX_CORE_FREE(program.data);
        delete midiPrograms;
        midiPrograms = nullptr;
    }
    if (publishedParameters && releasePublishedParameters) releasePublishedParameters(publishedParameters);
    publishedParameters = nullptr;
    if (preferences && releasePreferences) releasePreferences(preferences);
    preferences = nullptr;
    midiBankFolders.clear();
    instanceCount = 0;
    pluginID = 0;
}

PX_InstanceRecord* PX_InstanceRecs::addInstance(uint32_t pluginID) {
    releaseIdleRecordsAtUnload();
    std::lock_guard<std::recursive_mutex> guard(recordLock);
    for (PX_InstanceRecord& r : records)
        if (r.pluginID == pluginID && pluginID != 0) {
            ++r.instanceCount;
            return &r;
        }
    for (PX_InstanceRecord& r : records)
        if (r.pluginID == 0) {
            r.pluginID = pluginID;
            r.instanceCount = 1;
            return &r;
        }
    return nullptr;
}

int32_t PX_InstanceRecs::removeInstance(uint32_t pluginID) {
    std::lock_guard<std::recursive_mutex> guard(recordLock);
    PX_InstanceRecord* r = find(pluginID);
    if (!r) return -1;
    if (r->instanceCount > 0) --r->instanceCount;
    return r->instanceCount;
}

PX_InstanceRecord* PX_InstanceRecs::find(uint32_t pluginID) {
    const int32_t i = indexOf(pluginID);
    return i < 0 ? nullptr : &records[i];
}

int32_t PX_InstanceRecs::indexOf(uint32_t pluginID) {
    if (pluginID == 0) return -1;
    std::lock_guard<std::recursive_mutex> guard(recordLock);
    for (int32_t i = 0; i < kRecords; ++i)
        if (records[i].pluginID == pluginID) return i;
    return -1;
}

PX_InstanceRecord& PX_InstanceRecs::at(int32_t index) {
    PX_ASSERT(index >= 0 && index < kRecords);
    return records[index];
}

void PX_InstanceRecs::resetForTesting() {
    std::lock_guard<std::recursive_mutex> guard(recordLock);
    for (PX_InstanceRecord& r : records) r.clear();
}
