// PX_IAudioPreferenceCore: what the audio side's preferences need of the plug-in core they serve:
// the core's copy of the coded option values, which its renderer reads, and its InterCom send.
// PX_AudioMan implements it; the audio preferences call it on the thread that changes an option
// (the editor's InterCom delivery, the core's initialisation).
#pragma once

#include <cstdint>

class PX_IAudioPreferenceCore {
public:
    virtual ~PX_IAudioPreferenceCore() = default;

    // An option's code and the index of its new value: code 1 switches the base-latency
    // buffering, code 4 sets the MIDI controller smoothing.
    virtual void setAudioPreferenceValue(int32_t code, int32_t value) = 0;
    // Queues a message for the editor; nothing when the core has no InterCom module.
    virtual void sendInterComMessage(const char* addressees, const char* subject, const char* body) = 0;
};
