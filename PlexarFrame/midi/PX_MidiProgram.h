// PX_MidiProgram: one stored MIDI program of the shared list of a plug-in identifier: a preset
// file recalled by bank select and program change. The list lives in the identifier's instance
// record, which frees every entry's data when it is released. Built on the creating thread; read
// by program changes of every instance of the identifier.
#pragma once

#include "PX_Files/PX_FilePath.h"

#include <cstdint>
#include <vector>

struct PX_MidiProgram {
    static constexpr int kNameSize = 64;

    PX_FilePath path;          // the preset file
    char name[kNameSize] = {}; // "bank:program name", at most 62 characters used
    int32_t bank = 0;
    int32_t program = 0;
    void* data = nullptr; // tracked copy of the parameter target's binary state, freed by the record
    int32_t dataSize = 0; // bytes of data
};

using PX_MidiProgramList = std::vector<PX_MidiProgram>;
