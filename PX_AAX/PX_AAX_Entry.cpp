/*
 * Describes each plug-in definition row to an AAX host and runs the per-block audio callbacks that
 * feed the row's core. `GetEffectDescriptions` walks the definition table through `definitionRow`,
 * and for each row `describeEffect` declares a mono and a stereo component via
 * `describeComponent`. Those components register `algorithmProcessMono` and
 * `algorithmProcessStereo`, which share `processInstances`. That callback sets flush-to-zero, and
 * for each instance context it routes MIDI, audio pointers and transport into the core's
 * `PX_ProcessDescription`, then processes or bypasses. The field indices declared here must match
 * the member order of `PX_AAX_AlgorithmContext`, which the static asserts check.
 */
#include "PX_AAX/PX_AAX_Entry.h"

#include "PlexarFrame/core/PX_AudioMan.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <array>
#include <cmath>
#include <utility>
#include <xmmintrin.h>

// The host fills the context with one pointer per field index, so each member's byte offset must
// equal its field index times the pointer size, or the callback would read the wrong field.
static_assert(offsetof(PX_AAX_AlgorithmContext, bypass) == PX_AAX::kFieldBypass * sizeof(void*));
static_assert(offsetof(PX_AAX_AlgorithmContext, core) == PX_AAX::kFieldCore * sizeof(void*));
static_assert(offsetof(PX_AAX_AlgorithmContext, bufferLength) == PX_AAX::kFieldBufferLength * sizeof(void*));
static_assert(offsetof(PX_AAX_AlgorithmContext, bypassDelays) == PX_AAX::kFieldBypassDelays * sizeof(void*));

namespace {

constexpr uint32_t kFlushToZero = 0x8040; // FTZ and DAZ of the MXCSR
constexpr uint32_t kChannelMask = 0xFFFF;
constexpr double kDefaultTempo = 120.0;
constexpr double kLowestTempo = 10.0;
constexpr uint32_t kDefaultTicksPerQuarter = 192;

// The definition row `row` when it describes a plug-in; null past the table's end.
const PX_PluginDefinition* definitionRow(int32_t row) {
    // A row counts only if every row from 0 up to it has a nonzero pluginID, since the first zero
    // pluginID ends the table; it must also have a product name.
    if (row < 0 || row >= PX_PluginDefinition::kRows) return nullptr;
    for (int32_t i = 0; i <= row; ++i)
        if (PX_PluginDefinitions[i].pluginID == 0) return nullptr;
    return PX_PluginDefinitions[row].productName ? &PX_PluginDefinitions[row] : nullptr;
}

// One instantiation per row gives each row its own argument-free function pointer with the row
// fixed at compile time; the catch keeps an exception from reaching the host and answers null
// instead.
template <int Row>
AAX_CEffectParameters* createEffectParametersProc() {
    PX_STD::print("Create %d", Row);
    try {
        return new PX_AAX_Parameters(definitionRow(Row));
    } catch (...) {
        PX_STD::print("Create %d failed", Row);
        return nullptr;
    }
}

// Expands 0 to 15 so that entry i of the array is the create procedure of row i.
template <int... Rows>
constexpr std::array<AAX_CreateProc, sizeof...(Rows)> makeProcedures(std::integer_sequence<int, Rows...>) {
    return {&createEffectParametersProc<Rows>...};
}

constexpr std::array<AAX_CreateProc, PX_AAX::kNumCreateProcedures> kCreateProcedures =
    makeProcedures(std::make_integer_sequence<int, PX_AAX::kNumCreateProcedures>());

struct MeterDescription {
    AAX_CTypeID id;
    const char* name;
    int32_t type; // 0 input, 1 output
};
// Every meter is described once on the effect; the components then declare the subset for their
// stem format by ID.
constexpr MeterDescription kMeters[] = {
    {PX_FourCC("Min "), "Input", 0},  {PX_FourCC("MinL"), "LeftIn", 0},  {PX_FourCC("MinR"), "RightIn", 0},
    {PX_FourCC("MdsO"), "Output", 1}, {PX_FourCC("MdsL"), "LeftOut", 1}, {PX_FourCC("MdsR"), "RightOut", 1},
};
constexpr AAX_CTypeID kMonoMeters[] = {PX_FourCC("Min "), PX_FourCC("MdsO")};
constexpr AAX_CTypeID kStereoMeters[] = {PX_FourCC("MinL"), PX_FourCC("MinR"), PX_FourCC("MdsL"),
                                         PX_FourCC("MdsR")};

} // namespace

namespace PX_AAX {

uint32_t categoryBits(int32_t processCategory) {
    switch (processCategory) {
    case 0:
        return 0x800; // software generator
    case 1:
        return 0x10; // delay
    case 2:
    case 7:
        return 0x20; // modulation
    case 3:
        return 0x08; // reverb
    case 4:
    case 8:
        return 0x40; // harmonic
    case 5:
        return 0x01; // EQ
    case 6:
        return 0x02; // dynamics
    default:
        return 0;
    }
}

AAX_CreateProc createProcedureOf(int32_t row) {
    // Keeps the index into `kCreateProcedures` in bounds; for example, row 16 or row -1 falls back
    // to row 0's procedure.
    if (row < 0 || row >= kNumCreateProcedures) {
        PX_STD::print("AAX: Invalid indexInPlugDef %d", row);
        row = 0;
    }
    return kCreateProcedures[static_cast<std::size_t>(row)];
}

} // namespace PX_AAX

//--- descriptions ----------------------------------------------------------------------------------

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
    try {
        PX_STD::print("GetEffectDescriptions()");
        if (!collection) return AAX_ERROR_NULL_OBJECT;
        AAX_Result result = AAX_SUCCESS;
        // The loop ends at the first row `definitionRow` rejects, so a zero pluginID in row 0 adds
        // no effects and returns success.
        for (int32_t row = 0; const PX_PluginDefinition* definition = definitionRow(row); ++row) {
            AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
            if (!descriptor) return AAX_ERROR_NULL_OBJECT;
            result = describeEffect(descriptor, row);
            // A failed row is skipped without `AddEffect`. Its descriptor stays with the
            // collection, and `result` keeps only the last row's answer.
            if (result != AAX_SUCCESS) continue;
            char id[128];
            PX_STD::Sprintf(id, "com.navo.%s.aax.effect.id", definition->productName);
            PX_STD::print("%d - %s", row, id);
            collection->AddEffect(id, descriptor);
        }
        // Reached only when every `NewDescriptor` call succeeded, because a null descriptor
        // returns early.
        collection->SetManufacturerName("navo");
        collection->AddPackageName("PX_PACKAGE_NAME");
        collection->SetPackageVersion(1);
        PX_STD::print("GetEffectDescriptions() Done!");
        return result;
    } catch (...) {
        PX_STD::print("GetEffectDescriptions failed");
        return AAX_ERROR_NULL_OBJECT;
    }
}

AAX_Result describeEffect(AAX_IEffectDescriptor* descriptor, int32_t row) {
    const PX_PluginDefinition* definition = definitionRow(row);
    if (!descriptor || !definition) return AAX_ERROR_NULL_OBJECT;
    AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
    if (!component) return AAX_ERROR_NULL_OBJECT;
    descriptor->AddName(definition->productName);
    PX_STD::print("AAX processCategory %d", definition->kind);
    descriptor->AddCategory(PX_AAX::categoryBits(definition->kind));

    // One component descriptor serves both stem formats: `Clear` empties it before each
    // description, and `AddComponent` is called after each. The result of `describeComponent` is
    // not checked.
    for (const uint32_t stem : {PX_AAX::kStemMono, PX_AAX::kStemStereo}) {
        component->Clear();
        describeComponent(component, stem, row);
        descriptor->AddComponent(component);
    }

    const AAX_CreateProc proc = PX_AAX::createProcedureOf(row);
    // Both rows' effect-parameter procedures and the GUI procedure are passed as untyped pointers,
    // which the host tells apart by `ProcID`.
    descriptor->AddProcPtr(reinterpret_cast<void*>(proc), AAX_IEffectDescriptor::kProcEffectParameters);
    PX_STD::print("iProcPtr %X", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(proc)));
    PX_STD::print("Describing PX_AAX_EffectGUI_...");
    descriptor->AddProcPtr(reinterpret_cast<void*>(&createEffectGUIProc),
                           AAX_IEffectDescriptor::kProcEffectGUI);

    // Each meter gets its own new property map, with type 0 for input and 1 for output; a null map
    // stops the description with an error.
    for (const MeterDescription& meter : kMeters) {
        AAX_IPropertyMap* properties = descriptor->NewPropertyMap();
        if (!properties) return AAX_ERROR_NULL_OBJECT;
        properties->AddProperty(PX_AAX::kPropertyMeterType, meter.type);
        properties->AddProperty(PX_AAX::kPropertyMeterOrientation, 0);
        descriptor->AddMeterDescription(meter.id, meter.name, properties);
    }
    return AAX_SUCCESS;
}

AAX_Result describeComponent(AAX_IComponentDescriptor* component, uint32_t stemFormat, int32_t row) {
    const PX_PluginDefinition* definition = definitionRow(row);
    if (!component || !definition) return AAX_ERROR_NULL_OBJECT;
    // Exactly two inputs marks a side-chain plug-in, and only then are the side-chain field and
    // its stem-format property declared.
    const bool sideChain = definition->numInputs == 2;
    component->AddAudioIn(PX_AAX::kFieldAudioIn);
    component->AddAudioOut(PX_AAX::kFieldAudioOut);
    component->AddAudioBufferLength(PX_AAX::kFieldBufferLength);
    if (sideChain) component->AddSideChainIn(PX_AAX::kFieldSideChain);
    // The meter counts 2 and 4 are the lengths of `kMonoMeters` and `kStereoMeters`.
    if (stemFormat == PX_AAX::kStemMono)
        component->AddMeters(PX_AAX::kFieldMeters, kMonoMeters, 2);
    else
        component->AddMeters(PX_AAX::kFieldMeters, kStereoMeters, 4);
    // One 4-byte packet matches the `const int32_t*` bypass member that `processInstance` reads.
    component->AddDataInPort(PX_AAX::kFieldBypass, sizeof(int32_t), 1);

    char name[64];
    PX_STD::Sprintf(name, "%s MIDI In", definition->productName);
    component->AddMIDINode(PX_AAX::kFieldMidiIn, AAX_IComponentDescriptor::kMIDINodeLocalInput, name,
                           kChannelMask);
    PX_STD::Sprintf(name, "%s MIDI Out", definition->productName);
    component->AddMIDINode(PX_AAX::kFieldMidiOut, AAX_IComponentDescriptor::kMIDINodeLocalOutput, name,
                           kChannelMask);
    PX_STD::Sprintf(name, "%s MIDI Transport", definition->productName);
    component->AddMIDINode(PX_AAX::kFieldMidiTransport, AAX_IComponentDescriptor::kMIDINodeTransport, name,
                           kChannelMask);

    // Both private blocks hold pointers: the core, and the 16 delay-line slots.
    PX_STD::print("outDesc.AddPrivateData");
    // The host allocates these blocks per instance. The core slot is read in `processInstance` as
    // `*context.core`, so a null pointer there skips the instance.
    component->AddPrivateData(PX_AAX::kFieldCore, static_cast<int32_t>(sizeof(PX_AudioMan*)), 0);
    component->AddPrivateData(PX_AAX::kFieldBypassDelays,
                              static_cast<int32_t>(PX_AAX::kPrivateDelaySlots * sizeof(PX_SampleDelay*)), 0);
    PX_STD::print("/ outDesc.AddPrivateData");

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    // Without a property map, no process procedure is registered, yet the call still reports
    // success.
    if (!properties) return AAX_SUCCESS;
    properties->AddProperty(PX_AAX::kPropertyManufacturerID,
                            static_cast<int32_t>(definition->manufacturerID));
    properties->AddProperty(PX_AAX::kPropertyProductID, static_cast<int32_t>(definition->pluginID));
    properties->AddProperty(PX_AAX::kPropertyInputStemFormat, static_cast<int32_t>(stemFormat));
    properties->AddProperty(PX_AAX::kPropertyOutputStemFormat, static_cast<int32_t>(stemFormat));
    properties->AddProperty(PX_AAX::kPropertyCanBypass, 1);
    if (sideChain) properties->AddProperty(PX_AAX::kPropertySideChainStemFormat, 1);
    // Gives each stem format its own native ID. For example, mono (1) adds 8 to the pluginID, and
    // stereo (0x10002) adds 0x80010.
    const uint32_t nativeID = definition->pluginID + 8u * stemFormat;
    PX_STD::print("aax NativeID %d", static_cast<int32_t>(nativeID));
    properties->AddProperty(PX_AAX::kPropertyNativeID, static_cast<int32_t>(nativeID));

    // A stem format other than the two constants registers no process procedure.
    if (stemFormat == PX_AAX::kStemMono)
        return component->AddProcessProc_Native(&algorithmProcessMono, properties);
    if (stemFormat == PX_AAX::kStemStereo)
        return component->AddProcessProc_Native(&algorithmProcessStereo, properties);
    return AAX_SUCCESS;
}

void* createEffectGUIProc() {
    PX_STD::print("createEffectGUIProc: no AAX editor in this build");
    return nullptr;
}

//--- the algorithm ---------------------------------------------------------------------------------

namespace {

// MIDI thru to the output node, and every packet to the core.
void passMidi(const PX_AAX_AlgorithmContext& context, PX_AudioMan* core) {
    AAX_IMIDINode* input = context.midiIn;
    AAX_CMidiStream* stream = input ? input->GetNodeBuffer() : nullptr;
    if (!stream || !stream->mBuffer) return;
    for (uint32_t i = 0; i < stream->mBufferSize; ++i) {
        // Copied because `PostMIDIPacket` takes a non-const pointer. Each packet goes to the MIDI
        // output before the core sees it, in buffer order.
        AAX_CMidiPacket packet = stream->mBuffer[i];
        if (context.midiOut) context.midiOut->PostMIDIPacket(&packet);
        core->receiveMidiBytes(packet.mData, packet.mTimestamp);
    }
}

void applyTransport(const PX_AAX_AlgorithmContext& context, PX_ProcessDescription* pd, int32_t frames) {
    double tempo = kDefaultTempo;
    int64_t ticks = 0, location = 0, displayTicks = 0;
    uint32_t ticksPerQuarter = 0;
    int32_t bars = 1, beats = 1, numerator = 4, denominator = 4;
    const AAX_ITransport* transport = context.midiTransport ? context.midiTransport->GetTransport() : nullptr;
    if (transport) {
        double bpm = 0.0;
        // A tempo below 10 beats per minute (or none, or not a number) plays at 120.
        if (transport->GetCurrentTempo(&bpm) == AAX_SUCCESS && bpm >= kLowestTempo && std::isfinite(bpm))
            tempo = bpm;
        // Only the tempo's return code is checked. The other getters leave their defaults in place
        // unless the host writes them, so with no transport the song is at quarter 0, bar 1, beat
        // 1, in 4/4.
        transport->GetCurrentTickPosition(&ticks);
        transport->GetTicksPerQuarter(&ticksPerQuarter);
        transport->GetCurrentNativeSampleLocation(&location);
        transport->GetBarBeatPosition(&bars, &beats, &displayTicks, location);
        transport->GetCurrentMeter(&numerator, &denominator);
    }
    // A zero tick rate or zero denominator would divide by zero below, so they fall back to 192
    // and 1.
    if (ticksPerQuarter == 0) ticksPerQuarter = kDefaultTicksPerQuarter;
    if (denominator == 0) denominator = 1;
    const double song = static_cast<double>(ticks) / ticksPerQuarter;
    // Quarters from the bar's start. For example, in 6/8 at beat 3 with 96 display ticks at 192
    // per quarter: (3-1)*4/8 + 96/192 = 1.5.
    const double withinBar = static_cast<double>(beats - 1) * 4.0 / denominator +
                             static_cast<double>(displayTicks) / ticksPerQuarter;
    pd->numSamples = frames;
    pd->tempo = tempo;
    // For example, 6/8 gives 6*4/8 = 3 quarters per bar, and 4/4 gives 4.
    pd->quartersPerBar = static_cast<float>(numerator * 4.0 / denominator);
    // The second argument is the quarter at which the current bar began, which is the song
    // position minus the quarters already into the bar.
    setCurrentQuarter(pd, song, song - withinBar);
}

template <int Channels>
void processInstance(const PX_AAX_AlgorithmContext& context) {
    PX_AudioMan* core = context.core ? *context.core : nullptr;
    if (!core) return;
    PX_ProcessDescription* pd = core->getProcessDescription();
    if (!pd) return;
    const bool bypassed = context.bypass && *context.bypass != 0;
    // A missing or non-positive buffer length processes 0 frames.
    const int32_t frames = context.bufferLength && *context.bufferLength > 0 ? *context.bufferLength : 0;

    passMidi(context, core);

    // All slots are cleared first, so no pointer from an earlier block or another instance
    // survives into this one.
    for (int32_t c = 0; c < PX_ProcessDescription::kMaxChannels; ++c)
        pd->inputs[c] = pd->outputs[c] = pd->sideChain[c] = nullptr;
    if (context.inputs) {
        pd->inputs[0] = context.inputs[0];
        // Channels - 1 makes a mono instance feed its single channel to both core channels, while
        // a stereo instance maps channel 0 to left and 1 to right.
        pd->inputs[1] = context.inputs[Channels - 1];
        // The side-chain channel follows the main ones; an index outside them is no side chain.
        const int32_t side = context.sideChain ? *context.sideChain : 0;
        // The side-chain index is accepted only from 1 to Channels, only for a plug-in with more
        // than one input, and only when that channel's buffer exists. Both side-chain slots get
        // that same buffer.
        if (core->getPluginInfo()->numInputs > 1 && side > 0 && side <= Channels && context.inputs[side])
            pd->sideChain[0] = pd->sideChain[1] = context.inputs[side];
    }
    if (context.outputs) {
        pd->outputs[0] = context.outputs[0];
        pd->outputs[1] = context.outputs[Channels - 1];
    }
    applyTransport(context, pd, frames);

    // MIDI and transport reach the core in both cases. Bypassed, only `readSampleDelays` runs and
    // `process` is skipped; otherwise the delays are written before processing.
    if (!bypassed) {
        core->writeSampleDelays();
        core->process();
    } else {
        core->readSampleDelays();
    }
}

template <int Channels>
void processInstances(PX_AAX_AlgorithmContext* const instancesBegin[], const void* instancesEnd) {
    if (!instancesBegin || !instancesEnd) return;
    // The caller's MXCSR is saved and restored around all instances. Each instance catches its own
    // exceptions, so the restore always runs.
    const uint32_t savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | kFlushToZero);
    for (PX_AAX_AlgorithmContext* const* walk = instancesBegin;
         walk < static_cast<PX_AAX_AlgorithmContext* const*>(instancesEnd); ++walk) {
        if (!*walk) continue;
        try {
            processInstance<Channels>(**walk);
        } catch (...) {
            // Nothing crosses into the host's real-time thread; the next block starts afresh.
        }
    }
    _mm_setcsr(savedCsr);
}

} // namespace

// The two callbacks differ only in the channel count, which selects the channel mapping in
// `processInstance`.
void algorithmProcessMono(PX_AAX_AlgorithmContext* const instancesBegin[], const void* instancesEnd) {
    processInstances<1>(instancesBegin, instancesEnd);
}

void algorithmProcessStereo(PX_AAX_AlgorithmContext* const instancesBegin[], const void* instancesEnd) {
    processInstances<2>(instancesBegin, instancesEnd);
}
