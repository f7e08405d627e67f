// PX_InstanceRecs: the process-wide table of 32 records shared by the cores of one plug-in
// identifier: how many cores live, and what they share (published-parameter table, MIDI bank
// listing and programs, audio preferences). Built when the library loads and never destroyed (a
// host may call exit() with cores alive); at unload, before the memory record reports, every
// record without a live core releases what it shares. A record is taken by the first core of an
// identifier and counted by each; a 33rd distinct identifier finds none. The shared objects are
// made by their own units, which hand the record the way to release them. The table is used on
// the creating thread; a lock keeps the counting consistent when hosts create instances on
// several threads.
#pragma once

#include "PlexarFrame/midi/PX_MidiProgram.h"

#include <cstdint>
#include <mutex>
#include <vector>

class CustomParamTable;
class PX_PreferencesAudio;

struct PX_InstanceRecord {
    PX_InstanceRecord();
    // Frees each MIDI program's data (tracked), deletes the program list and the published table,
    // and releases the preferences.
    ~PX_InstanceRecord();
    PX_InstanceRecord(const PX_InstanceRecord&) = delete;
    PX_InstanceRecord& operator=(const PX_InstanceRecord&) = delete;

    // Releases what the record shares, as at unload, and makes it free again.
    void clear();

    uint32_t pluginID = 0;     // 0 for a free record
    int32_t instanceCount = 0; // live cores of this identifier
    CustomParamTable* publishedParameters = nullptr;
    void (*releasePublishedParameters)(CustomParamTable*) = nullptr;
    std::vector<PX_FilePath> midiBankFolders; // the listing of "/patches/MIDI Programs"
    PX_MidiProgramList* midiPrograms = nullptr;
    PX_PreferencesAudio* preferences = nullptr;
    void (*releasePreferences)(PX_PreferencesAudio*) = nullptr;
};

class PX_InstanceRecs {
public:
    static constexpr int32_t kRecords = 32;

    // Counts a core of the identifier: the first record with that identifier gains one instance,
    // else the first free record takes it with one. Null when all 32 records are taken.
    static PX_InstanceRecord* addInstance(uint32_t pluginID);
    // Takes one instance away; answers the count left, -1 when no record holds the identifier.
    static int32_t removeInstance(uint32_t pluginID);
    // The record of the identifier; null when none.
    static PX_InstanceRecord* find(uint32_t pluginID);
    // The index of the record, -1 when none.
    static int32_t indexOf(uint32_t pluginID);
    static PX_InstanceRecord& at(int32_t index);

    // Tests only: releases every record, as at unload.
    static void resetForTesting();
};
