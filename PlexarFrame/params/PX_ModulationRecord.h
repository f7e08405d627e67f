// PX_ModulationRecord: one routing of a modulation source to a parameter's value cell.
// The records live in the process record's modulation region; the parameter manager's matrix
// writes the routing, the core's list build fills the target fields, and the circuit that holds
// the target applies the modulation before its children run and restores the value afterwards.
// Depths are in percent. audio thread for the last four circuit fields; set-up thread otherwise.
#pragma once

#include <cstdint>

struct PX_ModulationRecord {
    int32_t source = 0;          // modulation buffer row of the source
    int32_t target = -1;         // internal number of the modulated parameter, -1 for none
    float depth = 0.0f;          // -100 to 100
    int32_t viaSource = 0;       // row of the via source, 0 for none
    float viaDepth = 0.0f;       // percent
    float* targetCell = nullptr; // the target parameter's value cell
    float savedValue = 0.0f;     // the cell's value before the modulation was applied
    float modulatedValue = 0.0f; // the value the circuit wrote into the cell
    int32_t applied = 0;         // 1 while the modulated value stands in the cell
    float rangeFactor = 0.0f;    // (maximum - minimum) x 0.01 of the target
    float minimum = 0.0f;
    float maximum = 0.0f;
    int32_t reserved = 0;
};
