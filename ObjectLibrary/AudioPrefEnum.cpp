/*
 * Defines the named members of six preference enumerations. Each member has a text name, an
 * integer value and the shared list of its siblings. Each subclass constructor passes the base its
 * list and the list's size, and findMember narrows the base lookup to AudioPrefEnum.
 */
#include "ObjectLibrary/AudioPrefEnum.h"

namespace {

// The member lists hold only addresses, so they are complete before any value is constructed.
const SmartEnum* const kSmoothing[] = {&MidiControlSmoothing::Off, &MidiControlSmoothing::Light,
                                       &MidiControlSmoothing::Smooth};
const SmartEnum* const kBaseLatency[] = {&BaseLatency::No, &BaseLatency::Yes};
const SmartEnum* const kRtLatency[] = {&RT_LatencyCompensation::No, &RT_LatencyCompensation::Yes};
const SmartEnum* const kNksAutoMap[] = {&NKS_AutoMap::No, &NKS_AutoMap::Yes};
const SmartEnum* const kNksColourFit[] = {&NKS_ColourFit::No, &NKS_ColourFit::Yes};
const SmartEnum* const kAutoTag[] = {&AutoTag_Features::Never, &AutoTag_Features::OnLoad,
                                     &AutoTag_Features::IfEmpty};

// Takes the size from the array type, so each count stays equal to its list's length.
template <std::size_t N>
constexpr int32_t count(const SmartEnum* const (&)[N]) {
    return static_cast<int32_t>(N);
}

} // namespace

AudioPrefEnum::AudioPrefEnum(const char* valueName, int32_t index, const SmartEnum* const* setMembers,
                             int32_t setSize)
    : SmartEnum(valueName, setMembers, setSize), value(index) {}

const AudioPrefEnum* AudioPrefEnum::findMember(const char* memberName) const {
    // Valid because every list holds only AudioPrefEnum subclasses.
    return static_cast<const AudioPrefEnum*>(SmartEnum::findMember(memberName));
}

MidiControlSmoothing::MidiControlSmoothing(const char* n, int32_t i)
    : AudioPrefEnum(n, i, kSmoothing, count(kSmoothing)) {}
BaseLatency::BaseLatency(const char* n, int32_t i) : AudioPrefEnum(n, i, kBaseLatency, count(kBaseLatency)) {}
RT_LatencyCompensation::RT_LatencyCompensation(const char* n, int32_t i)
    : AudioPrefEnum(n, i, kRtLatency, count(kRtLatency)) {}
NKS_AutoMap::NKS_AutoMap(const char* n, int32_t i) : AudioPrefEnum(n, i, kNksAutoMap, count(kNksAutoMap)) {}
NKS_ColourFit::NKS_ColourFit(const char* n, int32_t i)
    : AudioPrefEnum(n, i, kNksColourFit, count(kNksColourFit)) {}
AutoTag_Features::AutoTag_Features(const char* n, int32_t i)
    : AudioPrefEnum(n, i, kAutoTag, count(kAutoTag)) {}

// Each value equals the member's position in its list, starting at 0.
const MidiControlSmoothing MidiControlSmoothing::Off("OFF", 0);
const MidiControlSmoothing MidiControlSmoothing::Light("LIGHT", 1);
const MidiControlSmoothing MidiControlSmoothing::Smooth("SMOOTH", 2);
const BaseLatency BaseLatency::No("NO", 0);
const BaseLatency BaseLatency::Yes("YES", 1);
const RT_LatencyCompensation RT_LatencyCompensation::No("NO", 0);
const RT_LatencyCompensation RT_LatencyCompensation::Yes("YES", 1);
const NKS_AutoMap NKS_AutoMap::No("NO", 0);
const NKS_AutoMap NKS_AutoMap::Yes("YES", 1);
const NKS_ColourFit NKS_ColourFit::No("NO", 0);
const NKS_ColourFit NKS_ColourFit::Yes("YES", 1);
const AutoTag_Features AutoTag_Features::Never("never", 0);
const AutoTag_Features AutoTag_Features::OnLoad("on load", 1);
const AutoTag_Features AutoTag_Features::IfEmpty("if empty", 2);
