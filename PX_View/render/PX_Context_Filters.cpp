// The drawing context's pixel filters: in-place operations on the whole buffer that the filter and
// shaded controls run on offscreen contexts. Every stored result is truncated toward zero and
// limited to a byte, so a value past either end (a bright grey, a ringing edge, a gamma below 0)
// shows as the nearest byte instead of wrapping round.
#include "PX_View/render/PX_Context.h"

#include "PX_View/render/PX_Colour.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>

namespace {

// The noise words of the one-value addNoise, shared by the process: d in the low half, c in the
// high half. A call loads them, runs its pixels and stores them back.
std::atomic<uint64_t> sharedNoise{0};

// trunc(v) limited to 0..255; NaN gives 0.
uint8_t clampToByte(float v) {
    // NaN and any value at or below 0 both fail this test, so the cast below only sees values
    // inside (0, 255), where truncation is defined. For example, 254.9 stores 254 and -3 stores 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

// trunc(v) limited to the 32-bit range; NaN gives 0.
int32_t truncToInt(float v) {
    // Float-to-int casts outside the int range are undefined, so the bounds are checked first. NaN
    // fails this test but is not below 0, so it gives 0, while -3e9 gives INT32_MIN. The upper
    // test uses 2^31, the first float past INT32_MAX.
    if (!(v > -2147483648.0f)) return v < 0.0f ? INT32_MIN : 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The one-pole state of a byte: s += (byte - s) x c, the byte storing trunc(s).
inline void onePole(uint8_t& byte, float& state, float c) {
    // With c = 0.25, a state of 0 and a byte of 200, the state becomes 50 and the byte stores 50.
    // With c = 1 the byte is copied unchanged. With c = 0 the state holds, and the byte is
    // overwritten with its truncation.
    state += (static_cast<float>(byte) - state) * c;
    byte = clampToByte(state);
}

// The one-pole step of a pixel's four bytes.
inline void onePolePixel(PX_Pixel& p, float* s, float c) {
    // Each channel, alpha included, keeps its own state in s (four floats per pixel), so
    // premultiplied colour and alpha are smoothed alike.
    onePole(p.r, s[0], c);
    onePole(p.g, s[1], c);
    onePole(p.b, s[2], c);
    onePole(p.a, s[3], c);
}

} // namespace

// d is advanced and folded into c. The low 23 bits of c then become the mantissa under the
// exponent bits of 1.0f, so the result always lies in [1, 2).
float PX_Context::NoiseWords::next() {
    d += 859219139u;
    c = (c ^ 0x8c52fu) + d;
    return std::bit_cast<float>(0x3F800000u | (c & 0x7FFFFFu));
}

PX_Context::NoiseWords PX_Context::getSharedNoiseWords() {
    // The low half of the stored word becomes d and the high half becomes c, the same split
    // addNoise uses when it stores them back.
    const uint64_t words = sharedNoise.load(std::memory_order_relaxed);
    return {static_cast<uint32_t>(words), static_cast<uint32_t>(words >> 32)};
}

template <typename LineFunction>
void PX_Context::forEachLine(Pass pass, LineFunction&& fn) {
    if (!pixels || width <= 0 || height <= 0) return;
    const ptrdiff_t w = width;
    // fn receives a first pixel, a count and a stride in pixels. The reversed passes start at the
    // far end with a negative stride, so the same per-line code walks the line backwards.
    switch (pass) {
    case Pass::kLeftToRight:
        for (int32_t y = 0; y < height; ++y) fn(pixels + y * w, width, ptrdiff_t{1});
        break;
    case Pass::kRightToLeft:
        for (int32_t y = 0; y < height; ++y) fn(pixels + y * w + (w - 1), width, ptrdiff_t{-1});
        break;
    case Pass::kTopToBottom:
        for (int32_t x = 0; x < width; ++x) fn(pixels + x, height, w);
        break;
    case Pass::kBottomToTop:
        // (height - 1) * w points at the bottom pixel of column x.
        for (int32_t x = 0; x < width; ++x) fn(pixels + x + (height - 1) * w, height, -w);
        break;
    }
}

template <typename Kernel>
void PX_Context::recursivePass(Pass pass, float c0, float dc, Kernel&& kernel) {
    if (!pixels || width <= 0 || height <= 0) return;
    // Horizontal lines each start from zero state, and c restarts at c0 on every line, stepping by
    // dc per pixel.
    if (pass == Pass::kLeftToRight || pass == Pass::kRightToLeft) {
        forEachLine(pass, [&](PX_Pixel* p, int32_t count, ptrdiff_t step) {
            float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            float c = c0;
            for (int32_t i = 0; i < count; ++i, p += step) {
                kernel(*p, s, c);
                c += dc;
            }
        });
        return;
    }
    // Vertical passes walk whole rows so memory is read along rows. Each column keeps its own four
    // states, zeroed here, and c steps once per row for all columns.
    filterStates.assign(static_cast<size_t>(width) * 4, 0.0f);
    float* states = filterStates.data();
    const bool down = pass == Pass::kTopToBottom;
    float c = c0;
    for (int32_t i = 0; i < height; ++i) {
        // Rows are taken top-down or bottom-up, but each row is read left to right, so states + 4
        // * x always belongs to column x.
        PX_Pixel* row = pixels + static_cast<ptrdiff_t>(down ? i : height - 1 - i) * width;
        for (int32_t x = 0; x < width; ++x) kernel(row[x], states + 4 * x, c);
        c += dc;
    }
}

template <typename ColourFunction>
void PX_Context::forEachPlainColour(ColourFunction&& fn) {
    if (!pixels) return;
    PX_Colour colour;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        PX_Pixel& p = pixels[i];
        colour.setRGBA(p.r, p.g, p.b, p.a);
        colour.unpremultiply();
        fn(colour);
        // The colour is premultiplied again by the stored alpha byte, not by colour.alpha, so no
        // colour byte exceeds the alpha. For example, alpha 0.5 stores 127, and a red of 1.0 then
        // stores 127.
        const uint8_t alphaByte = clampToByte(colour.alpha * 255.0f);
        const float A = alphaByte;
        p = {clampToByte(colour.red * A), clampToByte(colour.green * A), clampToByte(colour.blue * A),
             alphaByte};
    }
}

void PX_Context::blendRect(const PX_Rect& rect, const PX_Colour& colour, int32_t mode) {
    if (!pixels || width <= 0 || height <= 0) return;
    // A mode of 0 falls back to the context's compositeMode.
    if (mode == 0) mode = compositeMode;
    // The pixels whose centres lie in [a, b) of one axis, within 0..side.
    const auto span = [](double a, double b, int32_t side, int32_t& first, int32_t& end) {
        // Pixel i has its centre at i + 0.5, so ceil(a - 0.5) is the first pixel whose centre is
        // at or after a. For example, a = 2.3 and b = 5.5 give pixels 2 to 4. Reversed bounds are
        // swapped, so a negative size still fills.
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        if (b < a) std::swap(a, b);
        first = static_cast<int32_t>(std::clamp(std::ceil(a - 0.5), 0.0, static_cast<double>(side)));
        end = static_cast<int32_t>(std::clamp(std::ceil(b - 0.5), 0.0, static_cast<double>(side)));
        return first < end;
    };
    const double s = scale;
    int32_t x0, x1, y0, y1;
    // The far edge is summed in double, so x + w is not rounded to float before scaling.
    if (!span(rect.x * s + originX, (static_cast<double>(rect.x) + rect.w) * s + originX, width, x0, x1) ||
        !span(rect.y * s + originY, (static_cast<double>(rect.y) + rect.h) * s + originY, height, y0, y1))
        return;
    PX_Pixel source;
    source.fromColour(colour);
    for (int32_t y = y0; y < y1; ++y) {
        PX_Pixel* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = x0; x < x1; ++x) row[x].blend(source, mode);
    }
}

void PX_Context::fade(float amount) {
    if (!pixels) return;
    // For k between 1 and 254, each byte is scaled by k / 256. For example, amount 0.5 gives k =
    // 127, and a byte of 200 becomes 99.
    const int32_t k = std::clamp(truncToInt(amount * 255.0f), -32768, 32767); // a 16-bit factor
    if (k <= 0) {
        clear();
        return;
    }
    if (k > 254) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        PX_Pixel& p = pixels[i];
        p = {static_cast<uint8_t>((p.r * k) >> 8), static_cast<uint8_t>((p.g * k) >> 8),
             static_cast<uint8_t>((p.b * k) >> 8), static_cast<uint8_t>((p.a * k) >> 8)};
    }
}

void PX_Context::maskWith(PX_Context* other, float amount, bool invert) {
    if (!other || !pixels || !other->getPixels()) return;
    const PX_Pixel* mask = other->getPixels();
    const int32_t otherWidth = other->getWidth();
    const int32_t w = std::min(width, otherWidth), h = std::min(height, other->getHeight());
    // k is the amount as a byte and m is the mask alpha (inverted if asked). For example, m = 255
    // and k = 127 give f = 32640, so a byte of 200 becomes (200 * 32640 + 255) >> 16 = 99. Only
    // the overlap of the two sizes is touched.
    const uint32_t k = PX_Pixel::truncToByte(amount * 255.0f);
    for (int32_t y = 0; y < h; ++y) {
        PX_Pixel* row = pixels + static_cast<ptrdiff_t>(y) * width;
        const PX_Pixel* maskRow = mask + static_cast<ptrdiff_t>(y) * otherWidth;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t m = invert ? 255u - maskRow[x].a : maskRow[x].a;
            const uint32_t f = m * k + 255u;
            PX_Pixel& p = row[x];
            p = {static_cast<uint8_t>((p.r * f + 255u) >> 16), static_cast<uint8_t>((p.g * f + 255u) >> 16),
                 static_cast<uint8_t>((p.b * f + 255u) >> 16), static_cast<uint8_t>((p.a * f + 255u) >> 16)};
        }
    }
}

void PX_Context::alphaToGrey(PX_Context* other) {
    if (!other || !pixels || !other->getPixels()) return;
    const PX_Pixel* source = other->getPixels();
    const int32_t otherWidth = other->getWidth();
    const int32_t w = std::min(width, otherWidth), h = std::min(height, other->getHeight());
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // All four bytes take the other context's alpha, which reads as premultiplied white at
            // that alpha.
            const uint8_t a = source[static_cast<ptrdiff_t>(y) * otherWidth + x].a;
            pixels[static_cast<ptrdiff_t>(y) * width + x] = {a, a, a, a};
        }
    }
}

void PX_Context::desaturate() {
    if (!pixels) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        PX_Pixel& p = pixels[i];
        // Transparent pixels are skipped. The grey is the length of (r, g, b): pure red 255 stays
        // 255, and white gives about 441, limited to 255.
        if (p.a == 0) continue;
        const int sum = p.r * p.r + p.g * p.g + p.b * p.b;
        p.r = p.g = p.b = clampToByte(std::sqrt(static_cast<float>(sum)));
    }
}

void PX_Context::alphaFromRed() {
    if (!pixels) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        // Only pixels with some alpha take red as alpha, so transparent pixels stay transparent.
        if (pixels[i].a != 0) pixels[i].a = pixels[i].r;
    }
}

void PX_Context::blur(float leftToRight, float rightToLeft, float topToBottom, float bottomToTop) {
    // Passing the same amounts as start and end holds each pass's coefficient constant.
    blur(leftToRight, rightToLeft, topToBottom, bottomToTop, leftToRight, rightToLeft, topToBottom,
         bottomToTop);
}

void PX_Context::blur(float startLeftToRight, float startRightToLeft, float startTopToBottom,
                      float startBottomToTop, float endLeftToRight, float endRightToLeft,
                      float endTopToBottom, float endBottomToTop) {
    if (!pixels) return;
    const float starts[4] = {startLeftToRight, startRightToLeft, startTopToBottom, startBottomToTop};
    const float ends[4] = {endLeftToRight, endRightToLeft, endTopToBottom, endBottomToTop};
    const Pass passes[4] = {Pass::kLeftToRight, Pass::kRightToLeft, Pass::kTopToBottom, Pass::kBottomToTop};
    for (int i = 0; i < 4; ++i) {
        // A pass runs when its start or its end amount is positive, and NaN counts as not
        // positive. Its coefficient is 1 - amount, so an amount of 0 copies bytes and amounts
        // nearer 1 smooth more.
        if (!(starts[i] > 0.0f) && !(ends[i] > 0.0f)) continue;
        const float c = 1.0f - starts[i];
        // dc moves c from 1 - start to 1 - end across the line. For example, start 0.2 and end 0.6
        // over a width of 100 begin at c = 0.8 with a step of -0.004.
        const float length = static_cast<float>(i < 2 ? width : height);
        // Equal amounts give a step of exactly 0, so the constant form is this one.
        const float dc = ((1.0f - ends[i]) - c) / length;
        recursivePass(passes[i], c, dc, onePolePixel);
    }
}

void PX_Context::blur(float amount, float directionSelector) {
    if (!pixels) return;
    // The selector times 3 is truncated to 0..2. A value of 1 runs only the vertical passes, 2
    // only the horizontal ones, and 0 both; a selector of 0.5 gives 1.
    const int32_t mode = std::clamp(truncToInt(directionSelector * 3.0f), 0, 2);
    const float c = 1.0f - amount;
    auto pass = [&](Pass p) { recursivePass(p, c, 0.0f, onePolePixel); };
    if (mode != 1) {
        pass(Pass::kLeftToRight);
        pass(Pass::kRightToLeft);
    }
    if (mode != 2) {
        pass(Pass::kTopToBottom);
        pass(Pass::kBottomToTop);
    }
}

void PX_Context::adjustBrightnessContrast(float brightness, float contrast) {
    const float gain = contrast + 1.0f;
    auto adjust = [&](float v) {
        // Contrast scales about mid-grey and brightness shifts. For example, brightness 0.1 with
        // contrast 1 (gain 2) maps 0.6 to 0.8, and the result is limited to 0..1.
        v = (v - 0.5f) * gain + brightness + 0.5f;
        if (v <= 0.0f) return 0.0f;
        if (v >= 1.0f) return 1.0f;
        return v;
    };
    forEachPlainColour([&](PX_Colour& colour) {
        colour.red = adjust(colour.red);
        colour.green = adjust(colour.green);
        colour.blue = adjust(colour.blue);
    });
}

void PX_Context::applyGamma(float gamma) {
    if (!pixels) return;
    uint8_t table[256];
    const double exponent = 1.0 / static_cast<double>(gamma);
    for (int i = 0; i < 256; ++i) {
        // Each entry is rounded to nearest with the exponent 1 / gamma. For example, a gamma of 2
        // maps 64 to 128.
        const double v = std::pow(static_cast<double>(i) / 255.0, exponent) * 255.0 + 0.5;
        table[i] = !(v > 0.0) ? 0 : (v >= 255.0 ? 255 : static_cast<uint8_t>(v));
    }
    // Plain colour (a decoded image, the AGG drawing) may hold a byte above its alpha: the
    // un-premultiplied byte is limited to the table.
    auto lookUp = [&](uint8_t byte, int A) {
        int c = byte;
        // With partial alpha, the byte is un-premultiplied with rounding before the lookup. The
        // result is premultiplied again by A through (x * A + 255) >> 8, so at A = 255 a table
        // value of 255 stays 255, and at A = 0 the result is 0.
        if (A != 0 && A != 255) c = std::min((c * 255 + A / 2) / A, 255);
        return static_cast<uint8_t>((table[c] * A + 255) >> 8);
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Pixels go through getPixel and setPixel, one at a time, in row order.
            PX_Pixel p = getPixel(x, y);
            const int A = p.a;
            p.r = lookUp(p.r, A);
            p.g = lookUp(p.g, A);
            p.b = lookUp(p.b, A);
            setPixel(x, y, p);
        }
    }
}

void PX_Context::gaussianBlur(float radius) {
    if (!pixels) return;
    if (!(radius >= 1.0f)) radius = 1.0f;
    if (radius > static_cast<float>(kMaxSide)) {
        logLimitOnce(kRadiusCut, "gaussianBlur: a radius above 16384 is limited to it");
        radius = static_cast<float>(kMaxSide);
    }
    // Taps reach a = round(radius) on each side, with sigma = radius / 3. For example, radius 6
    // gives 13 taps with sigma 2.
    const int32_t a = static_cast<int32_t>(radius + 0.5f);
    const float sigma = radius * 0.33333334f;
    const float twoSigmaSquared = 2.0f * sigma * sigma;
    const float norm = std::sqrt(sigma * sigma * 6.2831855f);
    filterTaps.resize(static_cast<size_t>(2 * a + 1));
    float sum = 0.0f;
    for (int32_t d = -a; d <= a; ++d) {
        const float fd = static_cast<float>(d);
        const float weight = std::exp(-(fd * fd) / twoSigmaSquared) / norm;
        filterTaps[static_cast<size_t>(d + a)] = weight;
        sum += weight;
    }
    // Dividing by the sum makes the cut-off window add up to 1, so a flat area keeps its level.
    for (float& weight : filterTaps) weight /= sum;
    // The line buffer takes the longer side so both passes can share it.
    filterLine.resize(static_cast<size_t>(std::max(width, height)));

    const float* taps = filterTaps.data() + a; // taps[d] for d in -a .. a
    PX_Pixel* line = filterLine.data();
    auto blurLineGauss = [&](PX_Pixel* first, int32_t count, ptrdiff_t step) {
        for (int32_t i = 0; i < count; ++i) {
            // Taps beyond the line meet transparent pixels and add nothing.
            const int32_t lo = std::max(-a, -i), hi = std::min(a, count - 1 - i);
            float r = 0.0f, g = 0.0f, b = 0.0f, al = 0.0f;
            for (int32_t d = lo; d <= hi; ++d) {
                const PX_Pixel& p = first[(i + d) * step];
                const float w = taps[d];
                r += static_cast<float>(p.r) * w;
                g += static_cast<float>(p.g) * w;
                b += static_cast<float>(p.b) * w;
                al += static_cast<float>(p.a) * w;
            }
            // Alpha is limited to 255 and each colour to the alpha, so the result stays a valid
            // premultiplied pixel.
            const float alpha = std::min(255.0f, al);
            line[i] = {clampToByte(std::min(r, alpha)), clampToByte(std::min(g, alpha)),
                       clampToByte(std::min(b, alpha)), clampToByte(alpha)};
        }
        // The line is written back only after every output is computed, because each output reads
        // neighbours on both sides.
        for (int32_t i = 0; i < count; ++i) first[i * step] = line[i];
    };
    // The blur is separable: a horizontal pass followed by a vertical one.
    forEachLine(Pass::kLeftToRight, blurLineGauss);
    forEachLine(Pass::kTopToBottom, blurLineGauss);
}

void PX_Context::edgeFilter(float amount) {
    if (!pixels) return;
    const float k = 1.0f - amount;
    auto edge = [&](uint8_t& byte, float& y) {
        // Alpha is left untouched. With amount 0.5 and a flat line of 100, y goes 50, 25, 37.5 and
        // settles near 33. Negative swings store 0.
        y = k * static_cast<float>(byte) - amount * y;
        byte = clampToByte(y);
    };
    // recursivePass's coefficient is unused here; only its per-line state handling is used.
    auto pixel = [&](PX_Pixel& p, float* s, float) {
        edge(p.r, s[0]);
        edge(p.g, s[1]);
        edge(p.b, s[2]);
    };
    for (const Pass pass : {Pass::kLeftToRight, Pass::kRightToLeft, Pass::kTopToBottom, Pass::kBottomToTop})
        recursivePass(pass, 0.0f, 0.0f, pixel);
}

namespace {

// Moves each colour byte of the pixels by factor(u) x alpha, u the generator's next value for the
// pixel, one value per pixel in buffer order.
template <typename Factor>
void addGrain(PX_Pixel* pixels, size_t count, PX_Context::NoiseWords& words, Factor factor) {
    for (size_t i = 0; i < count; ++i) {
        PX_Pixel& p = pixels[i];
        // The same offset goes to r, g and b, scaled by alpha, so transparent pixels never change.
        const float n = factor(words.next()) * static_cast<float>(p.a);
        p.r = clampToByte(static_cast<float>(p.r) + n);
        p.g = clampToByte(static_cast<float>(p.g) + n);
        p.b = clampToByte(static_cast<float>(p.b) + n);
    }
}

} // namespace

void PX_Context::addNoise(float amount, float seed) {
    if (!pixels) return;
    // The offset spans [-0.5k, 0.5k) per unit of alpha. For example, amount 1 gives k = 0.36, so
    // at alpha 255 a byte moves by at most about 46.
    const float k = (amount * 0.6f) * (amount * 0.6f);
    // The words come from the seed alone (c starts at 0), so the same seed and amount repeat the
    // same grain over buffers of the same size.
    NoiseWords words{static_cast<uint32_t>(truncToInt(seed)) * 286734u, 0};
    addGrain(pixels, static_cast<size_t>(width) * static_cast<size_t>(height), words,
             [k](float u) { return (u - 1.5f) * k; });
}

void PX_Context::addNoise(float amount) {
    if (!pixels) return;
    // The shared words carry on from the previous call, so successive calls give different grain.
    NoiseWords words = getSharedNoiseWords();
    // 2 x (u - 1) - 1: uniform in [-1, 1).
    addGrain(pixels, static_cast<size_t>(width) * static_cast<size_t>(height), words,
             [amount](float u) { return (2.0f * (u - 1.0f) - 1.0f) * amount; });
    // The words are packed back with c in the high half and d in the low half.
    sharedNoise.store(static_cast<uint64_t>(words.c) << 32 | words.d, std::memory_order_relaxed);
}

void PX_Context::colorize(float hue, float saturation) {
    forEachPlainColour([&](PX_Colour& colour) {
        // Value is the largest channel, while hue and saturation are replaced. forEachPlainColour
        // keeps alpha and premultiplies the result again.
        colour.value = std::max({colour.red, colour.green, colour.blue});
        colour.hue = hue;
        colour.saturation = saturation;
        colour.hsvToRgb();
    });
}

void PX_Context::adjustHueSaturation(float hueShift, float saturationFactor, float valueFactor) {
    forEachPlainColour([&](PX_Colour& colour) {
        // The colour is converted to HSV, adjusted there, then returned to RGB, again on
        // un-premultiplied values.
        colour.rgbToHsv();
        colour.adjustHsv(hueShift, saturationFactor, valueFactor);
        colour.hsvToRgb();
    });
}
