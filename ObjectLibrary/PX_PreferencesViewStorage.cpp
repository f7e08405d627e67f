/*
 * Forwards preference reads and writes to a PX_PreferencesView store, always passing the names
 * given at construction. The two setters differ only in the last flag they hand to
 * setPreferenceValue: true for setPreference and false for setPreferenceWithoutNotify. With a null
 * store, each of the three store calls prints one log line and does nothing more, and
 * getPreference then answers null.
 */
#include "ObjectLibrary/PX_PreferencesViewStorage.h"

#include "ObjectLibrary/PX_PreferencesView.h"
#include "PlexarFrame/runtime/PX_STD.h"

namespace {
const char* const kNoStore = "no Inst rec to provide for prefs";
}

PX_PreferencesViewStorage::PX_PreferencesViewStorage(PX_PreferencesView* preferenceStore,
                                                     const PX_PreferenceNames& storeNames)
    : store(preferenceStore), names(storeNames) {}

void PX_PreferencesViewStorage::setPreference(const char* section, const char* name, const char* value,
                                              int32_t id, int32_t type, bool write) {
    if (!store) {
        PX_STD::print(kNoStore);
        return;
    }
    store->setPreferenceValue(section, name, value, id, type, names, write, true);
}

void PX_PreferencesViewStorage::setPreferenceWithoutNotify(const char* section, const char* name,
                                                           const char* value, int32_t id, int32_t type,
                                                           bool write) {
    if (!store) {
        PX_STD::print(kNoStore);
        return;
    }
    store->setPreferenceValue(section, name, value, id, type, names, write, false);
}

const char* PX_PreferencesViewStorage::getPreference(const char* section, const char* name, int32_t id) {
    if (!store) {
        PX_STD::print(kNoStore);
        return nullptr;
    }
    return store->getPreferenceValue(section, name, id);
}

void PX_PreferencesViewStorage::setPreferencesAuthor(const char* text) {
    // The author text is set on the PX_PreferencesView class itself, not on the store, so this
    // call works even when the store is null.
    PX_PreferencesView::setAuthorText(text);
}
