// The AAX entry: the effect descriptions a host asks for (`GetEffectDescriptions`), the create
// procedures of the data model, and the native algorithm callbacks that feed the core every block.
// On Linux no module exports these (no AAX host runs here); the tests' scripted host calls them.
// Threads: descriptions and create procedures on the host's set-up thread; the algorithm callbacks
// on its real-time thread, realtime-safe (no allocation, no log, no lock but the core's own).
#pragma once

#include "PX_AAX/PX_AAX_Parameters.h"

#include <cstddef>
#include <cstdint>

class PX_AudioMan;
class PX_SampleDelay;

// What the host hands the algorithm for one instance: one pointer per field, in field order.
struct PX_AAX_AlgorithmContext {
    const int32_t* bypass;               // 0: the last 4-byte packet of the master bypass
    AAX_IMIDINode* midiIn;               // 1: local MIDI input
    AAX_IMIDINode* midiOut;              // 2: local MIDI output
    AAX_IMIDINode* midiTransport;        // 3: transport
    PX_AudioMan* const* core;            // 4: private data, the core (ResetFieldData)
    float* const* inputs;                // 5: audio input channels (then the side-chain channel)
    float* const* outputs;               // 6: audio output channels
    const int32_t* bufferLength;         // 7: frames of the block
    float* const* meters;                // 8: meter taps
    const int32_t* sideChain;            // 9: index of the side-chain input channel, 0 for none
    PX_SampleDelay* const* bypassDelays; // 10: private data, the data model's 16 delay lines
};

namespace PX_AAX {

constexpr int32_t kNumCreateProcedures = 16;
constexpr uint32_t kStemMono = 1;
constexpr uint32_t kStemStereo = 0x10002;
constexpr int32_t kPrivateDelaySlots = 16;

// Properties the components and meters declare.
enum Property : uint32_t {
    kPropertyManufacturerID = 11,
    kPropertyProductID = 12,
    kPropertyNativeID = 13,
    kPropertyInputStemFormat = 51,
    kPropertyOutputStemFormat = 52,
    kPropertyCanBypass = 60,
    kPropertySideChainStemFormat = 116,
    kPropertyMeterType = 200,
    kPropertyMeterOrientation = 201,
};

// The AAX category bits of a definition row's process category code (0 for none).
uint32_t categoryBits(int32_t processCategory);
// The create procedure of definition row `row`; rows outside 0 to 15 get row 0's (logged).
AAX_CreateProc createProcedureOf(int32_t row);

} // namespace PX_AAX

// The descriptions of every definition row, then manufacturer, package and version.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
AAX_Result describeEffect(AAX_IEffectDescriptor* descriptor, int32_t row);
AAX_Result describeComponent(AAX_IComponentDescriptor* component, uint32_t stemFormat, int32_t row);
// The editor's create procedure (the AAX editor comes later: it answers none).
void* createEffectGUIProc();

// The native algorithm callbacks of the mono and the stereo component.
void algorithmProcessMono(PX_AAX_AlgorithmContext* const instancesBegin[], const void* instancesEnd);
void algorithmProcessStereo(PX_AAX_AlgorithmContext* const instancesBegin[], const void* instancesEnd);
