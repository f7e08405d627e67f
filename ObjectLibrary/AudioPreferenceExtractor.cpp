/*
 * Passes on only audio preferences, and warns separately when the key is unknown (nothing is set
 * then) and when the audio options reject the value text for a known key.
 */
#include "ObjectLibrary/AudioPreferenceExtractor.h"

#include "ObjectLibrary/AudioPrefEnum.h"
#include "ObjectLibrary/PX_PreferenceDefinition.h"
#include "ObjectLibrary/PX_PreferencesAudio.h"
#include "PlexarFrame/runtime/PX_STD.h"

void AudioPreferenceExtractor::setPreference(const char*, const char* name, const char* value, int32_t,
                                             int32_t type, bool) {
    if (type != PX_PreferenceDefinition::kTypeAudio) return;
    const AudioPrefEnum* current = preferences.findPreference(name);
    if (!current) {
        PX_STD::print(
            "Warning! AudioPreferenceExtractor::setPreference didn't find matching preference for \"%s\"",
            name ? name : "");
        return;
    }
    if (!preferences.setPreference(name, value))
        PX_STD::print("Warning! AudioPreferenceExtractor::setPreference didn't find matching preference "
                      "value for \"%s\"",
                      value ? value : "");
}
