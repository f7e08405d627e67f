// AudioPreferenceExtractor: the PX_IPreferencesStorage through which the core reads the
// preferences file into the audio options of its product: only audio preferences (kind 3) count,
// each replacing the current value of its key by the member it names. Lives on the stack while
// the core reads the file; does not own the options. Called with the preferences file lock held.
#pragma once

#include "ObjectLibrary/PX_IPreferencesStorage.h"

class PX_PreferencesAudio;

class AudioPreferenceExtractor : public PX_IPreferencesStorage {
public:
    explicit AudioPreferenceExtractor(PX_PreferencesAudio& preferences) : preferences(preferences) {}

    void setPreference(const char* section, const char* name, const char* value, int32_t id, int32_t type,
                       bool write) override;
    // Always none: the reader never asks.
    const char* getPreference(const char*, const char*, int32_t) override { return nullptr; }
    // The audio side keeps no author.
    void setPreferencesAuthor(const char*) override {}

private:
    PX_PreferencesAudio& preferences;
};
