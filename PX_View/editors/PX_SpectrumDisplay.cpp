/*
 * Turns a spectrum record into one level per pixel column and the points of the curve, then draws
 * the labels and the dB scale. update works in this order: it places the label columns, checks the
 * record, computes the bin powers and the bin range, then walks the columns. While a column is
 * narrower than a bin, the walk interpolates; once a column spans a whole bin, it takes the
 * loudest bin instead. Last, the levels are mapped to y. drawScale reads the label columns and
 * frequencies that the last update left, so it shows nothing useful before an update.
 */
#include "PX_View/editors/PX_SpectrumDisplay.h"

#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

using PX_EditorHelpers::heldToInt;
using PX_EditorHelpers::truncated;

// Shared by every display in the process. It counts down once per update that carries a bad rate.
int32_t rateMessageCounter = 0;

// The record's fields, copied out of the block (which need not be aligned).
struct Record {
    int32_t transformSize = 0;
    float sampleRate = 0.0f;
};

Record readHeader(const void* block) {
    Record header;
    std::memcpy(&header.transformSize, block, 4);
    std::memcpy(&header.sampleRate, static_cast<const char*>(block) + 4, 4);
    return header;
}

// The index counts floats after the 8-byte header. The highest index, 2047, ends exactly at byte
// 8200, which is kRecordSize.
float readFloat(const void* block, int32_t index) {
    float value = 0.0f;
    std::memcpy(&value, static_cast<const char*>(block) + 8 + 4 * index, 4);
    return value;
}

// The bin index of a position, held within the bins.
int32_t binOf(double position) {
    // Negative, zero and NaN positions give bin 0.
    if (!(position > 0.0)) return 0;
    return position >= PX_SpectrumDisplay::kBins - 1 ? PX_SpectrumDisplay::kBins - 1
                                                     : static_cast<int32_t>(position);
}

} // namespace

float PX_SpectrumDisplay::spectrumLevel(float power) {
    // The square root of a negative power is NaN, which fails the test and also gives -120.
    const float a = std::sqrt(power);
    if (!(a >= 0.00001f)) return -120.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(a);
    const int32_t e = static_cast<int32_t>((bits >> 23) & 0xFFu);
    const float m = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    // Traced for power 1: e = 127 and m = 1, so the result is -1 + 5/3 - 2/3 = 0.
    return 6.0377364f * (static_cast<float>(e - 128) + (2.0f - m * 0.33333334f) * m - 0.6666667f);
}

void PX_SpectrumDisplay::labelText(float frequency, char* text, int32_t capacity) {
    if (frequency < 1000.0f) {
        PX_STD::Sprintf(text, capacity, "%d", truncated(frequency));
        return;
    }
    const int32_t thousands = truncated(frequency * 0.001f);
    // For 1550 Hz, thousands is 1 and 15500 - 10000 = 5500, which divided by 1000 gives 5, so the
    // text is "1.5k". For 12340 Hz the text is "12.3k".
    const int32_t tenths = truncated(frequency * 10.0f - static_cast<float>(thousands) * 10000.0f) / 1000;
    PX_STD::Sprintf(text, capacity, "%d.%dk", thousands, tenths);
}

int32_t PX_SpectrumDisplay::getRateMessageCounter() {
    return rateMessageCounter;
}

void PX_SpectrumDisplay::setRateMessageCounter(int32_t value) {
    rateMessageCounter = value;
}

int32_t PX_SpectrumDisplay::update(const void* record, int64_t size, float width, float height, float minDb,
                                   float rangeDb, PX_Point* points) {
    // Reset first, so an early return leaves -1.
    lastInterpolatedColumn = -1;
    // A graph wider than the column table ends its curve at the last column.
    const float w = std::isnan(width) ? 0.0f : std::min(width, static_cast<float>(kMaxColumns));

    // Labels: one per 23 pixels, then the end marker.
    labelCount = std::max(truncated(w * 0.04347826f), 0);
    // For w = 230 there are 10 labels. Label 0 sits at column floor(11.5 + 0.5) = 12. The
    // frequencies start at 0, so a label the walk never reaches stays 0, and drawScale skips it.
    for (int32_t k = 0; k < labelCount; ++k) {
        labelColumns[k] =
            heldToInt(std::floor((static_cast<float>(k) + 0.5f) * w / static_cast<float>(labelCount) + 0.5f));
        labelFrequencies[k] = 0.0f;
    }
    // labelCount is at most 44, so the marker fits the 46-entry table. 100000 never equals a
    // column, which stops the label matching there.
    labelColumns[labelCount] = kEndMarker;
    labelFrequencies[labelCount] = 0.0f;

    const void* block = record && size >= kRecordSize ? record : nullptr;
    if (!block) PX_STD::print("Spectrum = NULL");

    float sampleRate = kDefaultRate;
    int32_t n = kLargestTransform;
    bool usable = false;
    if (block) {
        const Record header = readHeader(block);
        const float sr = header.sampleRate;
        if (!(sr >= kLowestRate) || !(sr <= kHighestRate)) {
            // The counter starts at 0, so the first bad record prints at once. After that, the
            // reset to 100 gives one message per 101 bad updates.
            if (--rateMessageCounter < 0) {
                PX_STD::print("sample rate %d in spectrum out of bounds. Set to 44k1 default.",
                              heldToInt(static_cast<double>(sr)));
                rateMessageCounter = kRateMessageInterval;
            }
        } else if (maxFrequency > sr * 0.5f) {
            maxFrequency = sr * 0.5f;
        }
        // A transform size outside 2 to 2048 would divide by nothing or read beyond the bins.
        usable = sr > kLowestRate && sr < kHighestRate && header.transformSize >= 2 &&
                 header.transformSize <= kLargestTransform;
        if (usable) {
            sampleRate = sr;
            n = header.transformSize;
        }
    }
    if (usable) {
        for (int32_t k = 1; k < kBins; ++k) {
            const float re = readFloat(block, k) / 2048.0f;
            const float im = readFloat(block, kBins + k) / 2048.0f;
            powers[k] = re * re + im * im;
        }
        // Bin 0 takes its power from the real part at index 1 alone.
        const float first = readFloat(block, 1) / 2048.0f;
        powers[0] = first * first;
    } else {
        // A missing or unusable record gives the same level in every bin, so the curve is flat.
        std::fill(std::begin(powers), std::end(powers), kSubstitutePower);
    }

    // With the defaults, binWidth is 44100 / 2048 ≈ 21.53 Hz, and endBin / startBin = 20000 / 20 =
    // 1000, so ratio = 1000^(1/w). For w = 500 that is about 1.0139 per column.
    binWidth = sampleRate / static_cast<float>(n);
    startBin = minFrequency / binWidth;
    endBin = maxFrequency / binWidth;
    ratio =
        std::pow(static_cast<double>(endBin) / static_cast<double>(startBin), 1.0 / static_cast<double>(w));
    // The negated tests also catch NaN. A zero width makes ratio infinite, but the column check
    // below still returns 0.
    if (!(startBin >= 0.0f) || startBin > 500.0f || !(startBin <= endBin)) {
        PX_STD::print("startBin %f, endBin %f", static_cast<double>(startBin), static_cast<double>(endBin));
        return 0;
    }
    const int32_t columns = std::max(truncated(w), 0);
    if (columns < 1) return 0;

    const auto level = [this](int32_t bin) { return spectrumLevel(powers[std::clamp(bin, 0, kBins - 1)]); };
    double b = startBin;
    int32_t nextLabel = 0;
    bool interpolating = true;
    int32_t previous = -1;
    float l0 = 0.0f, l1 = 0.0f, l2 = 0.0f, l3 = 0.0f;
    for (int32_t x = 0; x < columns; ++x) {
        const double next = b * ratio;
        if (interpolating) {
            const int32_t i = binOf(b);
            const float f = static_cast<float>(b - i);
            // The first column loads four neighbouring levels. When startBin is below 1 there is
            // no lower bin, so bin i stands in for l0. l3 is held at the last bin.
            if (previous < 0) {
                l0 = level(startBin < 1.0f ? i : i - 1);
                l1 = level(i);
                l2 = level(i + 1);
                l3 = level(std::min(i, kBins - 3) + 2);
            } else if (i != previous) {
                l0 = l1;
                l1 = l2;
                l2 = l3;
                l3 = level(std::min(i, kBins - 3) + 2);
            }
            previous = i;
            const float c0 = l1;
            const float c1 = (l2 - l0) * 0.5f;
            const float c3 = (l3 - l1) * 0.5f + 2.0f * (l1 - l2) + c1;
            const float c2 = (l1 - l2) + c1 + c3;
            // At f = 0 the cubic gives l1. At f = 1 it gives c0 + c1 - c2 + c3 = l2, so the curve
            // joins the levels of neighbouring bins.
            columnLevels[x] = c0 + c1 * f - c2 * f * f + c3 * f * f * f;
            if (labelColumns[nextLabel] == x)
                labelFrequencies[nextLabel++] = static_cast<float>(b) * binWidth;
            lastInterpolatedColumn = x;
            // The steps only grow, because ratio is at least 1, so the walk never goes back to
            // interpolating.
            if (next - b >= 1.0) interpolating = false;
        } else {
            const int32_t from = binOf(b);
            // The column covers at least one bin. For example, b = 100.4 and next = 103.2 compare
            // bins 100, 101 and 102.
            const int32_t to = std::max(std::min(heldToInt(std::trunc(next)), kBins), from + 1);
            int32_t loudest = from;
            for (int32_t k = from + 1; k < to && k < kBins; ++k)
                if (powers[k] > powers[loudest]) loudest = k;
            columnLevels[x] = level(loudest);
            // Using >= catches labels whose columns come before this one. The frequency given is
            // the column's upper edge.
            if (x >= labelColumns[nextLabel])
                labelFrequencies[nextLabel++] = static_cast<float>(next) * binWidth;
        }
        b = next;
    }

    const float range = rangeDb;
    const float s = (height - 9.0f) / range;
    // A level L lands at y = (minDb + range - L) x s - 9. So minDb + range is at -9 and minDb is
    // at height - 18.
    const float top = (minDb + range) * s - 9.0f;
    // Column 0 is repeated at x = 0, which is why the answer is columns + 1 and the point list
    // needs kMaxPoints.
    points[0] = {0.0f, top - s * columnLevels[0]};
    for (int32_t x = 0; x < columns; ++x) points[x + 1] = {static_cast<float>(x), top - s * columnLevels[x]};
    return columns + 1;
}

void PX_SpectrumDisplay::drawScale(PX_Context* context, const PX_Rect& bounds, float fontSize,
                                   PX_Colour* marks, PX_Colour* grid, float rangeDb) const {
    if (!context) return;
    const float fs = fontSize;
    context->setFontSize(fs);
    const float c = bounds.h - static_cast<float>(truncated(fs * 0.5f));
    char text[32];
    for (int32_t k = 0; k < labelCount; ++k) {
        const float frequency = labelFrequencies[k];
        // Labels that were never reached (frequency 0) and those at 20 kHz or above are skipped.
        if (!(frequency > 0.0f) || frequency >= 20000.0f) continue;
        labelText(frequency, text, sizeof text);
        const float column = static_cast<float>(labelColumns[k]);
        context->setPaintColour(marks);
        const float tw = context->getTextWidth(text);
        context->drawText(text, {bounds.x + column - tw * 0.5f, bounds.y + c - fs + 2.0f, tw, fs}, 0, false);
        if (grid) {
            context->setPaintColour(grid);
            // Rounding to a pixel and adding 0.5 centres the 1-pixel line on a pixel.
            const float x = std::floor(bounds.x + column + 0.5f) + 0.5f;
            context->drawLine({x, bounds.y}, {x, bounds.y + c - fs}, 1.0f);
        }
    }

    // The dB scale: nine rows relative to the middle of the range; the last row's text never shows.
    const int32_t rowStep = truncated(c / 9.0f);
    char rows[9][16];
    float bw = 1.0f;
    for (int32_t i = 0; i < 9; ++i) {
        // The rows step down from +range/2 in eighths. With range 96 they read +48, +36, and so on
        // down to -48.
        const float value = rangeDb * 0.5f - static_cast<float>(i) * rangeDb * 0.125f;
        PX_STD::Sprintf(rows[i], static_cast<int32_t>(sizeof rows[i]), value > 0.0f ? "+%d" : "%d",
                        truncated(value));
        // bw is the width of the widest row text, so all rows share one text column at the right
        // edge.
        bw = std::max(bw, context->getTextWidth(rows[i]));
    }
    const float top = std::trunc(bounds.y);
    const float right = std::trunc(bounds.x + bounds.w);
    float lastBottom = 0.0f;
    for (int32_t i = 0; i < 9; ++i) {
        const float y = top + static_cast<float>(i * rowStep);
        const float lineY = std::trunc(fs * 0.75f) + y;
        if (i < 8) {
            if (grid) context->setPaintColour(grid);
            context->drawLine({bounds.x + 2.0f, lineY}, {bounds.x + bounds.w - 2.0f, lineY}, 1.0f);
            // A row's text is drawn only when it starts below the bottom of the last text drawn,
            // so texts never overlap at small heights.
            if (y >= lastBottom) {
                context->setPaintColour(marks);
                context->drawText(rows[i], {right - bw - 2.0f, y, bw, fs}, 2, false);
            }
        }
        if (y >= lastBottom) lastBottom = std::trunc(y + fs);
    }
}
