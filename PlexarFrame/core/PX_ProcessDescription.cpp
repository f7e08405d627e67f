/*
 * Sizes and carves the one process block that holds a PX_ProcessDescription and every buffer and
 * table it points at. getBlockSize must be called with the same Layout that createInBlock later
 * receives. createInBlock asserts the block is that large and then hands out regions by advancing
 * a single pointer in a fixed order. setSampleRate, setTransportDefaults and setCurrentQuarter
 * only write fields of a record that already exists.
 */
#include "PlexarFrame/core/PX_ProcessDescription.h"

#include "PlexarFrame/params/PX_ModulationRecord.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

constexpr std::size_t kAlign = 16;

std::size_t roundUp(std::size_t n) {
    // Rounds up by masking, so kAlign must stay a power of two. For example, 17 + 15 = 32 masks to
    // 32, and 32 stays 32.
    return (n + kAlign - 1) & ~(kAlign - 1);
}

unsigned char* alignUp(unsigned char* p) {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    return p + (roundUp(a) - a);
}

// Callers assert the counts are non-negative first; a negative count would wrap to a huge size.
std::size_t count(int32_t n) {
    return static_cast<std::size_t>(n);
}

void assertCounts(const PX_ProcessDescription::Layout& l) {
    PX_ASSERT(l.numChannels >= 0 && l.numCircuitChannels >= 0 && l.numModulationBuffers >= 0);
    PX_ASSERT(l.numModulationSources >= 0 && l.numModulationRecords >= 0 && l.numModulationCircuits >= 0);
}

// setCurrentQuarter's give-up lines, into the log.
void printLine(const char* format, double value) {
    PX_STD::print(format, value);
}

} // namespace

std::size_t PX_ProcessDescription::getBlockSize(const Layout& l) {
    assertCounts(l);
    const std::size_t c = count(l.numChannels);
    const std::size_t k = count(l.numCircuitChannels);
    const std::size_t b = count(l.numModulationBuffers);
    const std::size_t r = count(l.numModulationRecords);
    const std::size_t m = count(l.numModulationCircuits);
    // Default Layout example (C 2, K 0, B 1, R 0, M 0, no module blocks): 22 × 256 + 68 + the
    // header + 256 = 5956 + sizeof(PX_ProcessDescription) bytes. Per channel, the carries, work
    // buffer and scratch buffer take 768 + 256 + 1024 = 2048 of its 2816 bytes. Each circuit
    // channel's work buffer takes exactly its 256.
    return (c * 11 + k) * 256 + b * (kModulationRowFloats * sizeof(float) + sizeof(int32_t)) +
           r * sizeof(PX_ModulationRecord) + sizeof(PX_ProcessDescription) + 2 * m * r * sizeof(int32_t) +
           3 * m * sizeof(int32_t) + l.moduleDataSize + l.parameterBlockSize + 256;
}

PX_ProcessDescription* PX_ProcessDescription::createInBlock(void* block, std::size_t blockSize,
                                                            const Layout& l, Regions* regions) {
    assertCounts(l);
    PX_ASSERT(block != nullptr);
    PX_ASSERT(blockSize >= getBlockSize(l));
    unsigned char* const end = static_cast<unsigned char*>(block) + blockSize;
    unsigned char* p = alignUp(static_cast<unsigned char*>(block));
    // Placement new runs the member initialisers, so every field holds its declared default before
    // the counts below are written.
    PX_ProcessDescription* pd = new (p) PX_ProcessDescription();
    p += sizeof(PX_ProcessDescription);

    const std::size_t c = count(l.numChannels);
    const std::size_t k = count(l.numCircuitChannels);
    const std::size_t b = count(l.numModulationBuffers);
    const std::size_t r = count(l.numModulationRecords);
    const std::size_t m = count(l.numModulationCircuits);
    // Both lambdas return the current address and advance p. Nothing is checked against end until
    // the module-area assertion, so this order must match the sum in getBlockSize.
    auto takeFloats = [&p](std::size_t n) {
        float* f = reinterpret_cast<float*>(p);
        p += n * sizeof(float);
        return f;
    };
    auto takeWords = [&p](std::size_t n) {
        int32_t* w = reinterpret_cast<int32_t*>(p);
        p += n * sizeof(int32_t);
        return w;
    };

    // Every float region is a multiple of 16 bytes (64 per row, 768 per channel of carries, 256
    // per work channel, 1024 per scratch channel). The records therefore start on a 16-byte
    // boundary, like the header.
    pd->modulationBuffers = takeFloats(b * kModulationRowFloats);
    float* carries = takeFloats(c * 3 * kCarryFrames);
    pd->workBuffers = takeFloats((k + c) * kWorkFrames);
    pd->scratchBuffers = takeFloats(c * kScratchFloats);
    pd->modulationRecords = reinterpret_cast<PX_ModulationRecord*>(p);
    // Constructed, so that an unused record names no target (-1) rather than parameter 0.
    for (std::size_t i = 0; i < r; ++i) new (p + i * sizeof(PX_ModulationRecord)) PX_ModulationRecord();
    p += r * sizeof(PX_ModulationRecord);
    pd->circuitModuleIndex = takeWords(m);
    pd->applyCount = takeWords(m);
    pd->applyList = takeWords(m * r);
    pd->restoreCount = takeWords(m);
    pd->restoreList = takeWords(m * r);
    pd->modulationBufferTable = takeWords(b);
    // The 32-bit tables can end off a 16-byte boundary, so the module area is realigned.
    unsigned char* moduleArea = alignUp(p);
    PX_ASSERT(moduleArea + l.moduleDataSize + l.parameterBlockSize <= end);

    pd->numModulationBuffers = l.numModulationBuffers;
    pd->numModulationSources = l.numModulationSources;
    pd->numCircuitChannels = l.numCircuitChannels;
    pd->numModulationRecords = l.numModulationRecords;
    pd->numModulationCircuits = l.numModulationCircuits;
    pd->controllerSmoothing = kSmoothingSmooth;
    pd->setTransportDefaults();

    if (regions) {
        regions->latencyCarryBuffers = carries;
        regions->moduleArea = moduleArea;
        // This size runs to the end of the block, so it includes alignment slack and spare bytes,
        // not only moduleDataSize plus parameterBlockSize.
        regions->moduleAreaSize = static_cast<std::size_t>(end - moduleArea);
    }
    return pd;
}

void PX_ProcessDescription::setSampleRate(double rate) {
    sampleRate = static_cast<float>(rate);
    samplePeriod = static_cast<float>(1.0 / rate);
    sampleRateD = rate;
    samplePeriodD = 1.0 / rate;
    // A rate outside int64 (or NaN) has no whole number; converting it would be undefined.
    sampleRateInt = rate >= 0.0 && rate < 9.0e18 ? static_cast<int64_t>(rate) : 0;
    reserved1 = reserved0 / static_cast<float>(rate);
}

void PX_ProcessDescription::setTransportDefaults() {
    position = 0.0;
    lastHostPosition = 0.0;
    barStart = 0.0;
    quartersPerBar = 4.0f;
    tempo = 120.0;
}

void PX_ProcessDescription::setCurrentQuarter(double hostPosition, double hostBarPosition) {
    // The host's bar position is written first; both branches below then overwrite it or step it
    // back.
    barStart = hostBarPosition;
    // Checked before either branch: a bar of no length would give a bar start that is not a
    // number, or a step-back loop that never moves.
    if (quartersPerBar <= 0.0f) quartersPerBar = 4.0f;
    const double bar = quartersPerBar;
    // An exact repeat keeps the running position and rebuilds barStart from it. For example,
    // position 9.5 with 4 quarters per bar gives floor(2.375) × 4 = 8.
    if (hostPosition == lastHostPosition) {
        hostPositionMoved = 0;
        barStart = std::floor(position / bar) * bar;
        return;
    }
    lastHostPosition = hostPosition;
    position = hostPosition;
    hostPositionMoved = 1;
    // Steps back one bar at a time. For example, host bar 12, host position 5 and bar 4 give 12,
    // then 8, then 4, which takes two steps. A bar start already at or below the position is kept,
    // however far below. A NaN never enters the loop.
    for (int steps = 0; barStart > hostPosition; ++steps) {
        // The step bound keeps a far-off bar start from stalling the audio thread; on breaking
        // out, barStart can still lie above the position.
        if (steps == kMaxBarSteps) {
            PX_STD::print("setCurrentQuarter - this must be endless");
            printLine("UpBeatQuarter %f", barStart);
            printLine("inQuarter %f", hostPosition);
            printLine("QuartersPerBar %f", bar);
            break;
        }
        barStart -= bar;
    }
}
