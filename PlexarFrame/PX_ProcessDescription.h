// PX_ProcessDescription: the process record of one core instance, shared by the core, the
// parameter manager, the circuits, the modules and the host adapters.
// It sits 16-byte aligned at the front of the core's process block, which the core allocates
// zeroed at initialisation; the buffers and tables it points at follow it in the same block.
// The adapters write the transport and channel pointers before each block; everything else is
// written at set-up or on the audio thread. Rates in Hz, periods in seconds, positions in quarters.
// This header declares the record's fields; the operations of the block rendering come with it.
#pragma once

#include <cstdint>

class PX_AudioObject;
class PX_MidiEventChain;
struct PX_ModulationRecord;

struct PX_ProcessDescription {
    static constexpr int32_t kVersion = 0x00020406;
    static constexpr int kMaxChannels = 16;
    static constexpr int kWorkFrames = 64;          // floats per work channel (4 chunks of 16 frames)
    static constexpr int kModulationRowFloats = 16; // floats per modulation buffer row (4 per chunk)
    static constexpr int kMaxModulationValues = 64;
    static constexpr int kSmoothingOff = 0;
    static constexpr int kSmoothingLight = 1;
    static constexpr int kSmoothingSmooth = 2;

    int32_t getVersion() const { return kVersion; }

    float sampleRate = 0.0f;
    float samplePeriod = 0.0f;
    float reserved0 = 0.0f;
    float reserved1 = 0.0f;
    double sampleRateD = 0.0;
    double samplePeriodD = 0.0;
    int64_t sampleRateInt = 0;
    double tempo = 0.0;
    double position = 0.0;
    double lastHostPosition = 0.0;
    double nextPosition = 0.0;
    double swingAdvance = 0.0;
    int32_t swingBase = 0;
    float swingAmount = 0.0f;
    double swingTempo = 0.0;
    double swungPosition = 0.0;
    float swingLight = 0.0f;
    int32_t swingTrigger = 0;
    double swingOrigin = 0.0;
    double swingPhase = 0.0;
    double swungPhase = 0.0;
    float quartersPerBar = 0.0f;
    double barStart = 0.0;
    int32_t barCrossed = 0;
    int32_t adapterCounters[2] = {};
    int32_t hostPositionMoved = 0;
    uint64_t chunkCounter = 0;
    int32_t chunksRemaining = 0;
    int32_t version = 0;
    float* outputs[kMaxChannels] = {};
    float* inputs[kMaxChannels] = {};
    float* sideChain[kMaxChannels] = {};
    float* workBuffers = nullptr;       // circuit channel c at workBuffers + 64 c
    float* scratchBuffers = nullptr;    // for the modules; the cross-fade keeps 64 floats per channel here
    float* channelPositions = nullptr;  // 16 floats of the channel layout
    float* modulationBuffers = nullptr; // 16 floats per modulation buffer row
    float modulationValues[kMaxModulationValues] = {}; // current value per modulation buffer row
    PX_AudioObject** moduleTable = nullptr;
    PX_MidiEventChain* midiChainHead = nullptr;
    PX_AudioObject* eventChainHead = nullptr;
    int32_t numModulationBuffers = 0; // rows counted from 1: valid rows are 1 to this - 1
    int32_t numCircuitChannels = 0;
    int32_t numModules = 0;
    int32_t numModulationSources = 0;
    // The parameter manager's area. The first two words are the modulation-source usage values
    // "ModU1" and "ModU2": floats between 1.0 and 2.0 whose mantissa bits mark sources 1 to 23
    // and 24 to 46 as used.
    float modulationUsage[2] = {};
    int32_t* modulationBufferTable = nullptr;
    int32_t parameterManagerWords[6] = {};
    int32_t numSamples = 0;
    int32_t simdLevel = 0;
    int32_t controllerSmoothing = 0; // kSmoothingOff, kSmoothingLight or kSmoothingSmooth
    int32_t numModulationRecords = 0;
    int32_t numModulationCircuits = 0;
    PX_ModulationRecord* modulationRecords = nullptr;
    int32_t* circuitModuleIndex = nullptr; // per modulation circuit: its module index, ascending
    int32_t* applyCount = nullptr;         // per circuit: records applied before its children
    int32_t* applyList = nullptr;          // per circuit, numModulationRecords slots
    int32_t* restoreCount = nullptr;       // per circuit: records restored after its children
    int32_t* restoreList = nullptr;        // per circuit, numModulationRecords slots
    int32_t channelLayout = 0;
    int32_t surroundOptions = 0;
};
