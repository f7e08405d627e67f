// PX_View_IPreferenceListener: a party that offers or watches preferences: a second base of the
// editor and of every control. The preference store keeps listeners in its records without owning
// them; whoever registers a listener unregisters it before the listener goes away. The defaults
// offer nothing, ignore changes and own nothing. editor thread only.
#pragma once

#include "ObjectLibrary/PX_PreferenceDefinition.h"

#include <vector>

class PX_View_IPreferenceListener {
public:
    virtual ~PX_View_IPreferenceListener() = default;

    // Appends the definitions this party offers; the pointers stay valid while the party lives.
    virtual void getPreferences(std::vector<const PX_PreferenceDefinition*>& definitions) {
        (void)definitions;
    }
    // Called after a watched preference changed through a setter that notifies.
    virtual void notifyPreferenceChanged(const char* property, const char* value) {
        (void)property;
        (void)value;
    }
    // True when the named preference is one of this party's own.
    virtual bool ownsPreference(const char* property) {
        (void)property;
        return false;
    }
};
