/*
 * Builds the per-block channel maps. setUp first maps each present host channel to itself and
 * counts inputs and outputs. One output forces mono; two outputs force stereo unless mono or
 * layout 8 was chosen. Each layout case then rewrites inputMap, outputMap, passMap, positions and
 * layoutKind. The private helpers fill surround positions, mark channels left to others and apply
 * the surround options.
 */
#include "PlexarFrame/core/PX_ChannelLayout.h"

#include "PlexarFrame/core/PX_ProcessDescription.h"
#include "PlexarFrame/core/PX_Relaxed.h"

namespace {

int32_t clampTo(int32_t value, int32_t maximum) {
    return value < 0 ? 0 : value > maximum ? maximum : value;
}

} // namespace

void PX_ChannelLayout::setUp(const PX_ProcessDescription& pd) {
    int32_t nIn = 0;
    int32_t nOut = 0;
    for (int k = 0; k < kChannels; ++k) {
        inputMap[k] = pd.inputs[k] ? k : -1;
        outputMap[k] = pd.outputs[k] ? k : -1;
        passMap[k] = 0;
        positions[k] = 0.0f;
        if (pd.inputs[k]) ++nIn;
        if (pd.outputs[k]) ++nOut;
    }
    // The parity of the input count decides whether surround pairs start at channel 4 or 3, and
    // whether surround options 1 and 2 clear channels 2 and 3.
    const bool even = (nIn & 1) == 0;
    const int32_t surroundOptions = clampTo(pd.surroundOptions, kMaxSurroundOptions);
    int32_t layout = clampTo(pd.channelLayout, kMaxLayout);
    if (nOut == 1) layout = 6;
    if (nOut == 2 && layout != 6 && layout != 8) layout = 2;

    if (layout == 0 && surroundOptions == 0) {
        positions[0] = -1.0f;
        positions[1] = 1.0f;
        // With an odd input count the surround pairs start one channel earlier, at 3.
        setSurroundPositions(even ? 4 : 3);
        PX_Relaxed::store(layoutKind, even ? 0.0f : 1.0f);
        return;
    }

    switch (layout) {
    case 0: {
        passMap[3] = 1;
        float d = 0.0f;
        int32_t s = 0;
        if (surroundOptions == 1) {
            if (even) {
                inputMap[3] = 2;
                outputMap[3] = -1;
            }
            s = even ? 0 : 1;
            PX_Relaxed::store(layoutKind, 1.0f);
        } else {
            outputMap[2] = -1;
            passMap[2] = 1;
            int32_t b = 1;
            if (even) {
                b = 2;
                outputMap[3] = -1;
            }
            // Shifts processing channels down by b: with b 2, channel 2 reads host input 4 and
            // host output 4 receives channel 2, up to channel 13 with input 15.
            for (int32_t j = 2; j <= 15 - b; ++j) {
                inputMap[j] = b + j;
                outputMap[b + j] = j;
            }
            d = 0.5f;
            s = b;
            PX_Relaxed::store(layoutKind, 2.0f);
        }
        positions[0] = d - 1.0f;
        positions[1] = 1.0f - d;
        positions[2] = positions[3] = 0.0f;
        // Pair values are (i/2 - d), negative for even i, written s places earlier. With d 0 and s
        // 0, channels 4 and 5 get -2 and 2, up to 7 at 15. With s 2 the top two slots keep 0.
        for (int32_t i = 4; i < kChannels; ++i) {
            const float v = static_cast<float>(i >> 1) - d;
            positions[i - s] = (i & 1) ? v : -v;
        }
        break;
    }
    case 1:
        for (int j = 0; j < kChannels; ++j) positions[j] = static_cast<float>(j);
        PX_Relaxed::store(layoutKind, 8.0f);
        break;
    case 2:
        positions[0] = -1.0f;
        positions[1] = 1.0f;
        for (int c = 2; c < kChannels; ++c) {
            inputMap[c] = -1;
            outputMap[c] = -1;
            passMap[c] = 1;
        }
        PX_Relaxed::store(layoutKind, 3.0f);
        break;
    case 3:
    case 4:
    case 5: {
        // The stereo pair processed is host channels p and p + 1 (2, 4 or 6), both ways.
        const int32_t p = 2 * (layout - 2);
        positions[0] = -1.0f;
        positions[1] = 1.0f;
        if (pd.inputs[p]) inputMap[0] = p;
        // A missing right host channel mirrors the left one, so one host channel feeds both sides
        // and receives both.
        inputMap[1] = pd.inputs[p + 1] ? p + 1 : inputMap[0];
        if (pd.outputs[p]) outputMap[p] = 0;
        outputMap[p + 1] = pd.outputs[p + 1] ? 1 : outputMap[p];
        for (int c = 2; c < kChannels; ++c) inputMap[c] = -1;
        // Clears every host output except p and p + 1: for p 4 it clears 6 to 15, then 0 to 3.
        leaveToOthers(p + 2);
        PX_Relaxed::store(layoutKind, static_cast<float>(layout + 1));
        break;
    }
    case 6:
        // Mono: every channel is fed from and taken from processing channel 0.
        positions[0] = 0.0f;
        for (int c = 1; c < kChannels; ++c) {
            if (pd.inputs[c]) inputMap[c] = 0;
            if (pd.outputs[c]) outputMap[c] = 0;
            passMap[c] = 0;
        }
        PX_Relaxed::store(layoutKind, 7.0f);
        break;
    case 7:
    case 8:
        positions[0] = -1.0f;
        positions[1] = 1.0f;
        setSurroundPositions(4);
        if (layout == 7) {
            for (int j = 1; j <= 7; ++j) {
                // Each present output pair reads host inputs 0 and 1, which spreads a stereo input
                // over the surround pairs.
                if (pd.outputs[2 * j]) inputMap[2 * j] = 0;
                if (pd.outputs[2 * j + 1]) inputMap[2 * j + 1] = 1;
            }
        } else {
            for (int c = 1; c < kChannels; ++c)
                if (pd.outputs[c]) inputMap[c] = 0;
        }
        applySurroundOptions(surroundOptions, even);
        PX_Relaxed::store(layoutKind, 9.0f);
        break;
    default:
        break;
    }
}

// From first 4 this writes -2 and 2 up to 7 at 15. From first 3 it stops at 14 and leaves 15
// unchanged.
void PX_ChannelLayout::setSurroundPositions(int32_t first) {
    for (int32_t i = 0; i < 12 && first + i < kChannels; ++i) {
        const float v = static_cast<float>(2 + i / 2);
        positions[first + i] = (i & 1) ? v : -v;
    }
}

void PX_ChannelLayout::leaveToOthers(int32_t firstCleared) {
    for (int32_t i = 0; i < kChannels - 2; ++i) {
        const int32_t c = (firstCleared + i) % kChannels;
        outputMap[c] = -1;
        passMap[c] = 1;
    }
}

// Nothing changes for option 0 or an odd input count. Option 1 leaves channel 3 to others, and
// option 2 also leaves channel 2.
void PX_ChannelLayout::applySurroundOptions(int32_t surroundOptions, bool evenInputs) {
    if (surroundOptions <= 0 || !evenInputs) return;
    outputMap[3] = -1;
    passMap[3] = 1;
    if (surroundOptions == 2) {
        outputMap[2] = -1;
        passMap[2] = 1;
    }
}
