/*
 * Maps a list selector to a filter function for the directory iterator. Each filter checks the
 * name of an entry that is not a folder against a null-terminated list of endings.
 */
#include "Presets/PresetFilters.h"

#include "PlexarFrame/runtime/PX_STD.h"

namespace {

bool endsWithOneOf(PX_FileObject* entry, const char16_t* const* suffixes) {
    // A null entry and any folder are rejected before the name is read, so a folder named "x.fxp"
    // never matches.
    if (!entry || entry->getType() == PX_FileObject::kFolder) return false;
    PX_String name;
    entry->getName(name);
    for (const char16_t* const* suffix = suffixes; *suffix; ++suffix)
        if (name.endsWithIgnoreCase(PX_String(*suffix))) return true;
    return false;
}

// Tested in this order.
constexpr const char16_t* kPresetSuffixes[] = {u"aupreset", u"fxp", u"pxt", u"vstpreset", u"nksf", nullptr};
constexpr const char16_t* kNativeSuffixes[] = {u"pxt", nullptr};
constexpr const char16_t* kTuningSuffixes[] = {u"tun", nullptr};

bool presetFilter(PX_FileObject* entry) {
    return endsWithOneOf(entry, kPresetSuffixes);
}
bool nativePresetFilter(PX_FileObject* entry) {
    return endsWithOneOf(entry, kNativeSuffixes);
}
bool tuningFilter(PX_FileObject* entry) {
    return endsWithOneOf(entry, kTuningSuffixes);
}

} // namespace

PX_DirectoryIterator::FilterFunc GetFilterFunc(int selector) {
    switch (selector) {
    case kPresetSelectorAll:
    case kPresetSelectorAllToo:
        return presetFilter;
    case kPresetSelectorNative:
        return nativePresetFilter;
    case kPresetSelectorTuning:
        return tuningFilter;
    default:
        PX_STD::print(
            "ALERT: PX_DirectoryIterator::FilterFunc GetFilterFunc called with unexpected selector %d",
            selector);
        // With a null filter the iterator filters nothing, so the list shows every entry.
        return nullptr;
    }
}
