// PX_IPreferencesStorage: the receiver of what the preferences file reader reads (and of the
// "Preference" and "Author" lines of a skin). The editor implements it over the preference store
// (PX_PreferencesViewStorage), the audio side over its own audio options. Texts are zero-terminated
// 8-bit texts the callee copies; the reader calls it on the thread that reads, with the process-wide
// preferences file lock held.
#pragma once

#include <cstdint>

class PX_IPreferencesStorage {
public:
    virtual ~PX_IPreferencesStorage() = default;

    // Stores or updates one preference. type is a kind code of PX_PreferenceDefinition; write asks
    // for the preferences file to be rewritten (the store does not while a file is being read).
    virtual void setPreference(const char* section, const char* name, const char* value, int32_t id,
                               int32_t type, bool write) = 0;
    // The stored value text, or null.
    virtual const char* getPreference(const char* section, const char* name, int32_t id) = 0;
    // Takes the value of an "Author" line.
    virtual void setPreferencesAuthor(const char* text) = 0;
};
