// The extension filters of the preset library: which directory entries a list of one preset kind
// shows. A filter accepts an entry that is not a folder and whose name ends, in any letter case,
// with one of its texts (a plain ending: no '.' is required before it). editor thread only.
#pragma once

#include "PX_Files/PX_DirectoryIterator.h"

// Filter selectors, chosen per list by the bridge.
enum PresetSelector : int {
    kPresetSelectorAll = 0, // 0 and 1: every preset file
    kPresetSelectorAllToo = 1,
    kPresetSelectorNative = 2, // native presets only
    kPresetSelectorTuning = 4, // tuning files
};

// The filter of a selector; any other selector logs "ALERT: PX_DirectoryIterator::FilterFunc
// GetFilterFunc called with unexpected selector %d" and answers null (no filter: every entry).
PX_DirectoryIterator::FilterFunc GetFilterFunc(int selector);
