// PX_ProcessDescription: the process record of one core instance, shared by the core, the
// parameter manager, the circuits, the modules and the host adapters.
// It sits 16-byte aligned at the front of the core's process block (`createInBlock`); the buffers
// and tables it points at follow it in the same block, in the order `getBlockSize` sizes them.
// The adapters write the rates, the transport and the channel pointers before each block; the rest
// is written at set-up or on the audio thread. Rates in Hz, periods in seconds, positions in
// quarter notes, tempo in beats per minute.
#pragma once

#include <cstddef>
#include <cstdint>

class PX_AudioObject;
class PX_MidiEventChain;
struct PX_ModulationRecord;

struct alignas(16) PX_ProcessDescription {
    static constexpr uint32_t kVersion = 0x00020406;
    static constexpr int kMaxChannels = 16;
    static constexpr int kWorkFrames = 64;          // floats per work channel (4 chunks of 16 frames)
    static constexpr int kCarryFrames = 64;         // floats per latency carry buffer
    static constexpr int kScratchFloats = 256;      // scratch floats per channel of the definition
    static constexpr int kModulationRowFloats = 16; // floats per modulation buffer row (4 per chunk)
    static constexpr int kMaxModulationValues = 64;
    static constexpr int kSmoothingOff = 0;
    static constexpr int kSmoothingLight = 1;
    static constexpr int kSmoothingSmooth = 2;
    static constexpr int kMaxBarSteps = 100000; // setCurrentQuarter gives up after this many

    // The three kinds of latency carry buffers, in region order.
    enum CarryKind : int32_t {
        kOutputCarry = 0,
        kInputCarry = 1,
        kSideChainCarry = 2,
    };

    // What sizes the process block: the counts of the record's regions and the modules' blocks.
    struct Layout {
        int32_t numChannels = 2;          // C: channels of the plug-in definition
        int32_t numCircuitChannels = 0;   // K
        int32_t numModulationBuffers = 1; // B: rows, counted from 1
        int32_t numModulationSources = 1;
        int32_t numModulationRecords = 0;   // R
        int32_t numModulationCircuits = 0;  // M
        std::size_t moduleDataSize = 0;     // every module's data blocks, each rounded up to 16
        std::size_t parameterBlockSize = 0; // every module's parameter block, each rounded up to 16
    };

    // Where `createInBlock` put what the record does not point at itself.
    struct Regions {
        float* latencyCarryBuffers = nullptr; // C output, C input, C side-chain carries of 64 floats
        unsigned char* moduleArea = nullptr;  // 16-byte aligned: the modules' parameter and data blocks
        std::size_t moduleAreaSize = 0;       // bytes from moduleArea to the end of the block
    };

    //--- set-up thread -----------------------------------------------------------------------
    // Bytes of the process block for a layout: (C x 11 + K) x 256 + B x 68 + R x the modulation
    // record + the header + 2 x M x R x 4 + 3 x M x 4 + the module blocks + 256. Beyond the regions
    // this leaves room to align the record and the module area, and spare space behind them.
    static std::size_t getBlockSize(const Layout& layout);
    // Builds a fresh record at the first 16-byte boundary of `block` (blockSize bytes, zeroed by
    // the caller, at least getBlockSize) and lays out the regions behind its header in order:
    // modulation buffers (B x 16 floats), latency carries (C x 192 floats), work buffers
    // ((K + C) x 64 floats), scratch buffers (C x 256 floats), the R modulation records, the
    // 32-bit tables (circuitModuleIndex M, applyCount M, applyList M x R, restoreCount M,
    // restoreList M x R, modulationBufferTable B), then the module area at the next 16-byte
    // boundary. Sets the five counts, controller smoothing 2 and the transport defaults; the
    // caller sets version, simdLevel and the module table. A negative count or a block too small
    // fails an assertion. `regions` may be null.
    static PX_ProcessDescription* createInBlock(void* block, std::size_t blockSize, const Layout& layout,
                                                Regions* regions);
    // Carry buffer `channel` of a kind inside the carry region of a core with numChannels channels.
    static float* getCarryBuffer(float* latencyCarryBuffers, int32_t numChannels, CarryKind kind,
                                 int32_t channel) {
        return latencyCarryBuffers +
               (static_cast<std::ptrdiff_t>(kind) * numChannels + channel) * kCarryFrames;
    }

    // Row `row` of the modulation buffers (kModulationRowFloats floats), or null when the record
    // has none of that number (row 0 is no source). audio thread, realtime-safe.
    float* modulationRow(int32_t row) {
        if (!modulationBuffers || row <= 0 || row >= numModulationBuffers) return nullptr;
        return modulationBuffers + static_cast<std::ptrdiff_t>(row) * kModulationRowFloats;
    }

    // Position 0, previous host position 0, bar start 0, 4 quarters per bar, 120 bpm.
    void setTransportDefaults();

    // The rate fields as every adapter writes them on a sample-rate change, before the core's
    // reset: the rate and its period in float, double and integer form, and reserved1 =
    // reserved0 / rate. Not during a block.
    void setSampleRate(double rate);

    //--- any thread ----------------------------------------------------------------------------
    uint32_t getVersion() const { return kVersion; }

    //--- host adapters, audio thread, realtime-safe ----------------------------------------------
    // Aligns the transport with the host, once per block. barStart := hostBarPosition. A repeated
    // host position clears hostPositionMoved and puts barStart on the last bar line at or before
    // `position`. A new one becomes position and lastHostPosition, sets hostPositionMoved and steps
    // barStart back by whole bars until it is at most the host position; after kMaxBarSteps steps
    // it gives up and writes four lines to the standard output. quartersPerBar of 0 or less
    // becomes 4.0 first, in both cases.
    void setCurrentQuarter(double hostPosition, double hostBarPosition);

    float sampleRate = 0.0f;
    float samplePeriod = 0.0f;
    float reserved0 = 0.0f; // always 0
    float reserved1 = 0.0f; // reserved0 / sampleRate, written by the AAX adapter
    double sampleRateD = 0.0;
    double samplePeriodD = 0.0;
    int64_t sampleRateInt = 0;
    double tempo = 0.0;
    double position = 0.0; // at the start of the next chunk
    double lastHostPosition = 0.0;
    double nextPosition = 0.0; // after the current chunk
    double swingAdvance = 0.0;
    int32_t swingBase = 0; // index into the swing rate table
    float swingAmount = 0.0f;
    double swingTempo = 0.0;
    double swungPosition = 0.0;
    float swingLight = 0.0f;
    int32_t swingTrigger = 0;
    double swingOrigin = 0.0;
    double swingPhase = 0.0;
    double swungPhase = 0.0;
    float quartersPerBar = 0.0f;
    int32_t reserved2 = 0;
    double barStart = 0.0;
    int32_t barCrossed = 0;
    int32_t adapterCounters[2] = {};
    int32_t hostPositionMoved = 0;
    uint64_t chunkCounter = 0; // 16-frame chunks since initialisation
    int32_t chunksRemaining = 0;
    int32_t version = 0; // plug-in version 0x00MMmmpp
    int32_t reserved3 = 0;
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
    int32_t* modulationBufferTable = nullptr; // numModulationBuffers entries
    int32_t parameterManagerWords[6] = {};
    int32_t numSamples = 0;
    int32_t simdLevel = 0;
    int32_t reserved4[3] = {};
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
    int32_t reserved5 = 0;
};

static_assert(sizeof(PX_ProcessDescription) % 16 == 0, "the regions behind the header stay 16-byte aligned");

// The adapters' form of PX_ProcessDescription::setCurrentQuarter; a null record is left alone.
inline void setCurrentQuarter(PX_ProcessDescription* processDescription, double hostPosition,
                              double hostBarPosition) {
    if (processDescription) processDescription->setCurrentQuarter(hostPosition, hostBarPosition);
}
