// PX_ChannelLayout: how the core's aligned and multi-channel render paths map host channels to the
// circuit's processing channels for one block, and where each processing channel sits in the
// stereo or surround field. Embedded in the core; `setUp` rebuilds it at the start of every such
// block from the present channel pointers, "ChLay" and "SurrO" of the process record.
// audio thread, realtime-safe (no allocation, no lock, no log).
#pragma once

#include <cstdint>

struct PX_ProcessDescription;

struct PX_ChannelLayout {
    static constexpr int kChannels = 16;
    static constexpr int32_t kMaxLayout = 8;          // "ChLay" 0 to 8
    static constexpr int32_t kMaxSurroundOptions = 2; // "SurrO" 0 to 2

    // Rebuilds the maps from the record's inputs, outputs, channelLayout and surroundOptions. A
    // layout or surround option outside its range counts as the nearest valid one.
    void setUp(const PX_ProcessDescription& processDescription);

    float layoutKind = 0.0f;           // code of the layout chosen for this block (0 to 9)
    int32_t inputMap[kChannels] = {};  // processing channel k reads host input inputMap[k], -1 none
    int32_t outputMap[kChannels] = {}; // host output k receives work channel outputMap[k], -1 none
    int32_t passMap[kChannels] = {};   // 1 marks a channel the layout leaves to other channels
    // Position of each processing channel: -1 left, +1 right, 0 centre, larger magnitudes for the
    // surround pairs. The record's channelPositions points here.
    float positions[kChannels] = {};

private:
    void setSurroundPositions(int32_t first); // -2, 2, -3, 3 ... -7, 7 from index `first`
    void leaveToOthers(int32_t firstCleared); // 14 channels from firstCleared, wrapping at 16
    void applySurroundOptions(int32_t surroundOptions, bool evenInputs);
};
