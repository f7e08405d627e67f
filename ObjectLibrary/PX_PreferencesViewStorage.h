// PX_PreferencesViewStorage: the editor's PX_IPreferencesStorage over a preference store: what the
// preferences file reader or a skin's V_PROPERTY lines deliver goes into the store under the
// editor's names. setPreference notifies the record's listeners; setPreferenceWithoutNotify does
// not (values reported by the audio side, defaults stored at start-up). Does not own the store.
// editor thread only.
#pragma once

#include "ObjectLibrary/PX_IPreferencesStorage.h"
#include "ObjectLibrary/PX_Preferences.h"

class PX_PreferencesView;

class PX_PreferencesViewStorage : public PX_IPreferencesStorage {
public:
    // A null store is allowed (a product beyond the 32 stores): every call is then logged and ignored.
    PX_PreferencesViewStorage(PX_PreferencesView* store, const PX_PreferenceNames& names);

    void setPreference(const char* section, const char* name, const char* value, int32_t id, int32_t type,
                       bool write) override;
    void setPreferenceWithoutNotify(const char* section, const char* name, const char* value, int32_t id,
                                    int32_t type, bool write);
    const char* getPreference(const char* section, const char* name, int32_t id) override;
    // Into the process-wide author text (at most 126 characters).
    void setPreferencesAuthor(const char* text) override;

    PX_PreferencesView* getStore() const { return store; }
    const PX_PreferenceNames& getNames() const { return names; }

private:
    PX_PreferencesView* store;
    PX_PreferenceNames names;
};
