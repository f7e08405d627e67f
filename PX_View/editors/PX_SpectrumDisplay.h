// PX_SpectrumDisplay: the spectrum source of the data graph. It turns the magnitude spectrum a
// module publishes (the spectrum record below) into one point per pixel column on a logarithmic
// frequency axis from `minFrequency` to `maxFrequency`, levels in dB between `minDb` and
// `minDb` + `rangeDb`, and draws the frequency labels and the dB scale. Narrow bins are
// interpolated with a Catmull-Rom cubic through four neighbouring levels; a column that spans
// several bins shows the loudest of them.
//
// The record is read within the bytes it is given: a block shorter than the record counts as
// missing. At most kMaxColumns columns are computed (a wider graph ends its curve there), and the
// label table holds a label per 23 pixels of those plus the end marker. editor thread only (the
// message counter of bad sample rates is process-wide and unguarded, as every editor of the
// process runs on the one user-interface thread).
#pragma once

#include "PX_View/render/PX_Rect.h"

#include <cstdint>

class PX_Colour;
class PX_Context;

class PX_SpectrumDisplay {
public:
    // The spectrum record: int32 transform size n, float sample rate in Hz, the real parts of
    // bins 0 to 1023, then the imaginary parts (element 0 of those is not used).
    static constexpr int32_t kBins = 1024;
    static constexpr int32_t kRecordSize = 8 + 2 * kBins * 4; // 8200
    static constexpr int32_t kMaxColumns = 1023;
    static constexpr int32_t kMaxLabels = 44;                  // trunc(1023 / 23)
    static constexpr int32_t kLabelTableSize = kMaxLabels + 2; // with the end marker, one spare
    static constexpr int32_t kEndMarker = 100000;
    static constexpr int32_t kMaxPoints = kMaxColumns + 1;
    // Usable records: a sample rate strictly between these, a transform size of 2 to 2048.
    static constexpr float kLowestRate = 10000.0f;
    static constexpr float kHighestRate = 300000.0f;
    static constexpr int32_t kLargestTransform = 2 * kBins;
    // The substitutes of an unusable or missing record.
    static constexpr float kDefaultRate = 44100.0f;
    static constexpr float kSubstitutePower = 0.5f;
    // A bad rate is reported once in this many + 1 updates.
    static constexpr int32_t kRateMessageInterval = 100;

    // Level in dB of a bin power: -120 below the amplitude 0.00001, else a quadratic
    // approximation of 20 log10(sqrt(p)) from the float's exponent and mantissa (1 gives 0, 0.25
    // gives -6.0377, 0.01 gives -20.045).
    static float spectrumLevel(float power);
    // The label text of a frequency: "%d" below 1000 Hz, else thousands and tenths ("1.5k").
    static void labelText(float frequency, char* text, int32_t capacity);
    // The process-wide counter of the bad-rate message (starts at 0).
    static int32_t getRateMessageCounter();
    static void setRateMessageCounter(int32_t value);

    // Computes the labels, the column levels and the points of a graph of that size from the
    // record (null, or fewer than kRecordSize bytes: missing, logged "Spectrum = NULL"). Answers the
    // point count, 0 when the bin range is impossible (logged "startBin %f, endBin %f") or the
    // graph has no column. editor thread only.
    int32_t update(const void* record, int64_t size, float width, float height, float minDb, float rangeDb,
                   PX_Point* points);
    // The frequency labels along the bottom (with vertical grid lines) and the dB scale at the right
    // (with horizontal ones) inside the bounds, in the font size; the colour "Marks" draws the texts,
    // "Grid" the lines (none: the current colour for the dB lines, no frequency lines).
    void drawScale(PX_Context* context, const PX_Rect& bounds, float fontSize, PX_Colour* marks,
                   PX_Colour* grid, float rangeDb) const;

    //--- state ----------------------------------------------------------------------------------
    float minFrequency = 20.0f;
    float maxFrequency = 20000.0f; // only ever shrinks, to half a usable sample rate
    int32_t labelCount = 0;
    float labelFrequencies[kLabelTableSize] = {};
    int32_t labelColumns[kLabelTableSize] = {};
    float columnLevels[kMaxColumns + 1] = {};

    // What the last update computed (for the graph and its tests).
    float binWidth = 0.0f;
    float startBin = 0.0f;
    float endBin = 0.0f;
    double ratio = 0.0;
    // Columns 0 to this one were interpolated; -1 none.
    int32_t lastInterpolatedColumn = -1;

private:
    float powers[kBins] = {};
};
