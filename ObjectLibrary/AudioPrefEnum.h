// AudioPrefEnum: a value of one of the audio side's option sets. Each set is a subclass with its
// preference key and the code under which the core takes its values (-1: the core does not);
// every value is one static object built at load with its name and index. The six sets form one
// table and are declared together here. Immutable: any thread reads them.
#pragma once

#include "PlexarFrame/params/SmartEnum.h"

#include <cstdint>

class AudioPrefEnum : public SmartEnum {
public:
    AudioPrefEnum(const char* name, int32_t index, const SmartEnum* const* members, int32_t numMembers);

    // The member of the same set with that name, or null.
    const AudioPrefEnum* findMember(const char* memberName) const override;
    virtual const char* getPreferenceKey() const = 0;
    virtual int32_t getPreferenceCode() const = 0;

    // The index of the value in its set (0, 1, 2 ...).
    int32_t getValue() const { return value; }

protected:
    int32_t value = 0;
};

// "SmoothMidiCtrls", code 4: "OFF", "LIGHT", "SMOOTH".
class MidiControlSmoothing : public AudioPrefEnum {
public:
    static const MidiControlSmoothing Off, Light, Smooth;
    const char* getPreferenceKey() const override { return "SmoothMidiCtrls"; }
    int32_t getPreferenceCode() const override { return 4; }

private:
    MidiControlSmoothing(const char* name, int32_t index);
};

// "BaseLatencyBuffer16", code 1: "NO", "YES".
class BaseLatency : public AudioPrefEnum {
public:
    static const BaseLatency No, Yes;
    const char* getPreferenceKey() const override { return "BaseLatencyBuffer16"; }
    int32_t getPreferenceCode() const override { return 1; }

private:
    BaseLatency(const char* name, int32_t index);
};

// "RT Latency Compensation", not coded: "NO", "YES".
class RT_LatencyCompensation : public AudioPrefEnum {
public:
    static const RT_LatencyCompensation No, Yes;
    const char* getPreferenceKey() const override { return "RT Latency Compensation"; }
    int32_t getPreferenceCode() const override { return -1; }

private:
    RT_LatencyCompensation(const char* name, int32_t index);
};

// "NKS Auto Map", not coded: "NO", "YES".
class NKS_AutoMap : public AudioPrefEnum {
public:
    static const NKS_AutoMap No, Yes;
    const char* getPreferenceKey() const override { return "NKS Auto Map"; }
    int32_t getPreferenceCode() const override { return -1; }

private:
    NKS_AutoMap(const char* name, int32_t index);
};

// "NKS Colour Fit", not coded: "NO", "YES".
class NKS_ColourFit : public AudioPrefEnum {
public:
    static const NKS_ColourFit No, Yes;
    const char* getPreferenceKey() const override { return "NKS Colour Fit"; }
    int32_t getPreferenceCode() const override { return -1; }

private:
    NKS_ColourFit(const char* name, int32_t index);
};

// "Auto Tag Features", not coded: "never", "on load", "if empty".
class AutoTag_Features : public AudioPrefEnum {
public:
    static const AutoTag_Features Never, OnLoad, IfEmpty;
    const char* getPreferenceKey() const override { return "Auto Tag Features"; }
    int32_t getPreferenceCode() const override { return -1; }

private:
    AutoTag_Features(const char* name, int32_t index);
};
