// PX_PreferencesAudio: the audio side's options of one product (base latency, MIDI controller
// smoothing, real-time latency compensation) and its copy of the MIDI assignment map, shared by
// every instance of the product in the process (at most 32 products). The core obtains it at
// initialisation and keeps it in its shared per-plug-in-ID record, which destroys it. The current
// values are swapped one pointer at a time without a lock (the editor's InterCom delivery, the
// core's initialisation and the renderer's fallback may change them); the map has its own locks.
// The static operations at the end are the core's side of the exchange: what PX_AudioMan's
// setPreference, its InterCom receive and its loadPreferences do with these options.
#pragma once

#include "ObjectLibrary/PX_Preferences.h"
#include "PlexarFrame/runtime/PX_Object.h"

#include <atomic>
#include <cstdint>

class AudioPrefEnum;
class MidiAssignMap;
class PX_Filesystem;
class PX_IAudioPreferenceCore;
class PX_IParameterProvider;
class PX_InterComObject;

class PX_PreferencesAudio : public PX_Object {
public:
    static constexpr int32_t kMaxInstances = 32;
    static constexpr int32_t kMaxValues = 6;
    static constexpr int32_t kStateSize = 128; // a state report: key, ':' and the value's name
    static constexpr int32_t kMessageHostNotification = 163;
    // The InterCom split of "key:value" keeps at most 63 and 127 characters.
    static constexpr int32_t kKeySize = 64;
    static constexpr int32_t kValueSize = 128;

    //--- the registry --------------------------------------------------------------------------
    // The object of that product, else a new one in the first free slot; null, logged, when all
    // 32 slots are taken. Host's creating thread.
    static PX_PreferencesAudio* getInstance(const PX_PreferenceNames& names);
    // Deletes the object (null is ignored) and empties its slot.
    static void destroy(PX_PreferencesAudio* preferences);

    // Current values: "SmoothMidiCtrls" LIGHT, "BaseLatencyBuffer16" YES, "RT Latency
    // Compensation" NO.
    explicit PX_PreferencesAudio(const PX_PreferenceNames& names);
    ~PX_PreferencesAudio() override;

    const char* getName() const override { return "Preferences"; }
    // Message 163 is logged with the host's name; a host going away is forgotten; nothing else.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;

    const char* getMaker() const { return maker; }
    const char* getProduct() const { return product; }

    //--- the options ---------------------------------------------------------------------------
    int32_t getNumValues() const { return numValues; }
    const AudioPrefEnum* getValue(int32_t i) const;
    // The current value whose key equals the text exactly, or null.
    const AudioPrefEnum* findPreference(const char* key) const;
    // Puts the member named valueName in place of the current value of that key; answers the new
    // value, or null (nothing changed) when the key or the member is unknown. any thread.
    const AudioPrefEnum* setPreference(const char* key, const char* valueName);
    // "key:VALUE" of the current value into out (128 bytes, cut); false when the key is unknown.
    bool getAudioPrefState(char* out, int32_t size, const char* key) const;

    // Split "name:value" at the first ':' (each part cut to its buffer); false, logged, without ':'.
    static bool decodeIntercomMessage(const char* text, char* name, int32_t nameSize, char* value,
                                      int32_t valueSize);
    // The same for the editor's side of a state report.
    static bool decodeAudioPreferenceStateIntercomMessage(const char* text, char* name, int32_t nameSize,
                                                          char* value, int32_t valueSize);

    //--- the audio side's MIDI assignment map --------------------------------------------------
    // Created on first use; owned.
    MidiAssignMap* getMidiAssignMap();
    bool loadMidiAssignFile(PX_Filesystem* filesystem, const char* path, PX_IParameterProvider* provider);
    // The editor's texts addressed to "Preferences": "ADD_MIDI_ASSIGN", "SINGLE_MIDI_ASSIGN_CHANGED"
    // and "SINGLE_MIDI_ASSIGN_DELETED" change the map, rewrite the file and tell the editor.
    // Other subjects are ignored. Runs on the thread of the InterCom delivery.
    void receiveCom(const char* subject, const char* body, PX_InterComObject* interCom,
                    PX_IParameterProvider* provider, PX_Filesystem* filesystem);
    // Queues the text to "Preferences", "MidiLearnPane" and "MidiAssignMenu" (three messages), then
    // broadcasts message 163 to the core (mask 0x1) through the InterCom module's host.
    void sendUpdateMessage(PX_InterComObject* interCom, const char* subject, const char* body);
    // "MIDI_ASSIGN_MAP_CHANGED" with the change counter.
    void sendMidiAssignMapChanged(PX_InterComObject* interCom);

    //--- the core's side (PX_AudioMan) ---------------------------------------------------------
    // The core's setPreference: the option changes, and a coded option reaches the core's
    // setAudioPreferenceValue (code, index). A null object (a product beyond the 32) knows no key.
    static bool setCorePreference(PX_PreferencesAudio* preferences, PX_IAudioPreferenceCore& core,
                                  const char* key, const char* valueName);
    // The core's answer to an InterCom broadcast to "AudioMan": "COM_SET_AUDIO_PREF" (key:value)
    // sets an option; "COM_REQUEST_AUDIO_PREF" (key) is answered to "ViewMan" with
    // "COM_AUDIO_PREF_STATE_REPORT"; other subjects are ignored.
    static void receiveCoreMessage(PX_PreferencesAudio* preferences, PX_IAudioPreferenceCore& core,
                                   const char* subject, const char* body);
    // The preference steps of the core's loadPreferences: the first instance of a plug-in ID
    // reads the MIDI assignment file into the map; every instance reads the preferences file
    // into the options and hands each current value to the core's setPreference.
    static void loadCorePreferences(PX_PreferencesAudio* preferences, PX_IAudioPreferenceCore& core,
                                    const PX_PreferenceNames& names, PX_Filesystem* filesystem,
                                    PX_IParameterProvider* provider, bool firstInstance);

private:
    friend class AudioPreferenceExtractor;
    int32_t findIndex(const char* key) const;

    char maker[PX_PreferenceNames::kTextSize] = {};
    char product[PX_PreferenceNames::kTextSize] = {};
    MidiAssignMap* midiAssignMap = nullptr;
    std::atomic<const AudioPrefEnum*> values[kMaxValues] = {};
    int32_t numValues = 0;
};
