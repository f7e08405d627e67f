/*
 * Draws procedural noise into a context's own pixels: gradient noise summed over octaves, and
 * cellular noise from the nearest feature points. noise2 reads permutation and gradient tables
 * built once from a fixed seed, and perlinNoise2D sums its octaves. NoiseField evaluates every
 * pixel first, so the values can be normalised by their minimum and maximum before anything is
 * drawn. The renderers read each pixel's alpha and write grey or gradient colours scaled by it, so
 * the existing alpha shapes the result. cellularNoise hashes each of the nine cells around a point
 * into 1 to 8 feature points and answers the nearest distance, clamped to 0..1.
 */
#include "PX_View/render/PX_NoiseRenderers.h"

#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_Pixel.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <mutex>
#include <random>
#include <vector>

namespace {

constexpr int kB = 256;
// The tables are doubled and padded by 2, so p[i + b] with i and b below 256 reaches at most index
// 510, inside the 514 entries.
constexpr int kTableSize = kB + kB + 2;

struct NoiseTables {
    std::array<int32_t, kTableSize> p{};
    std::array<std::array<double, 2>, kTableSize> g2{};
};

// The tables of the gradient noise, from a generator of their own with a fixed seed: the shared
// random generator is advanced by the audio side and would make every process draw differently.
const NoiseTables& tables() {
    static NoiseTables t;
    static std::once_flag built;
    // call_once makes the first caller, on any thread, build the tables exactly once.
    std::call_once(built, [] {
        std::minstd_rand random(20261215u);
        const auto component = [&random] {
            // Each component lies in -1..255/256, in steps of 1/256.
            return static_cast<double>(static_cast<int32_t>(random() % 512) - 256) / 256.0;
        };
        for (int i = 0; i < kB; ++i) {
            t.p[i] = i;
            double x = 0.0, y = 0.0;
            // A gradient of length 0 has no direction: it is drawn again.
            while (x == 0.0 && y == 0.0) {
                x = component();
                y = component();
            }
            const double length = std::sqrt(x * x + y * y);
            t.g2[i] = {x / length, y / length};
        }
        // Permutes p by swapping each slot, from the top down, with a random slot.
        for (int i = kB - 1; i > 0; --i) std::swap(t.p[i], t.p[random() % kB]);
        // Copies the first 258 entries above kB, so index kB + i gives the same permutation value
        // and gradient as index i.
        for (int i = 0; i < kB + 2; ++i) {
            t.p[kB + i] = t.p[i];
            t.g2[kB + i] = t.g2[i];
        }
    });
    return t;
}

// The lattice cell of a coordinate (0..255: its floor modulo 256, whatever its size) and the
// fraction inside it (0 <= r0 < 1). For a coordinate of 0 or more the floor is the truncation;
// below 0 the floor keeps the cell and its neighbour on either side of the point, so the noise
// stays continuous there too.
struct Lattice {
    int b0, b1;
    double r0, r1;
};

Lattice lattice(double v) {
    // For example, v = -0.25 gives t 4095.75, whole 4095, cell 4095 mod 256 = 255, and r0 0.75.
    const double t = v + 4096.0;
    const double whole = std::floor(t);
    double m = std::fmod(whole, static_cast<double>(kB));
    if (m < 0.0) m += kB;
    const int b0 = static_cast<int>(m);
    const double r0 = t - whole;
    // The right-hand cell wraps from 255 to 0, and r1 is the offset from that cell's corner.
    return {b0, (b0 + 1) % kB, r0, r0 - 1.0};
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with zero slope at both ends.
double sCurve(double t) {
    return t * t * (3.0 - 2.0 * t);
}
double lerp(double t, double a, double b) {
    return a + t * (b - a);
}
double at(const std::array<double, 2>& q, double rx, double ry) {
    return rx * q[0] + ry * q[1];
}

// The noise values of every pixel and their normalised form.
class NoiseField {
public:
    NoiseField(int32_t w, int32_t h, double zoomX, double zoomY, double alpha, double beta, int32_t octaves)
        : values(static_cast<size_t>(w) * static_cast<size_t>(h)) {
        // The longer side spans 0..1 before the zoom; for example, 200 by 100 pixels give step
        // 0.005.
        const double step = 1.0 / std::max(w, h);
        size_t i = 0;
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t c = 0; c < w; ++c) {
                double v = perlinNoise2D(c * step * zoomX, r * step * zoomY, alpha, beta, octaves);
                if (!std::isfinite(v)) v = 0.0;
                values[i++] = v;
                // Because low starts at 1 and high at 0, low never ends above 1 and high never
                // ends below 0.
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
    }
    // 0..1; 0.5 when every value is the same.
    double normalised(size_t i) const {
        const double range = high - low;
        // The negated test also catches a NaN range.
        if (!(range > 0.0)) return 0.5;
        const double n = (values[i] - low) / range;
        // A NaN or non-positive value gives 0.
        if (!(n > 0.0)) return 0.0;
        return std::min(n, 1.0);
    }

private:
    std::vector<double> values;
    double low = 1.0;
    double high = 0.0;
};

bool hasArea(PX_Context* context) {
    return context && context->getWidth() > 0 && context->getHeight() > 0;
}

// floor(v) held to the 32-bit range.
int64_t cellOf(float v) {
    const double f = std::floor(static_cast<double>(v));
    // Clamping before the cast keeps huge or infinite floors inside the converted range.
    return static_cast<int64_t>(std::clamp(f, -2147483648.0, 2147483647.0));
}

// A feature point's offset inside its cell: the low 23 bits as the mantissa of a float in 1..2,
// minus 1.
float offsetOf(uint32_t bits) {
    // For example, low bits 0x400000 give 1.5, so the offset is 0.5; offsets always lie in 0..1.
    return std::bit_cast<float>(0x3F800000u | (bits & 0x7FFFFFu)) - 1.0f;
}

} // namespace

double noise2(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0;
    const NoiseTables& t = tables();
    const Lattice lx = lattice(x), ly = lattice(y);
    // Hashes each of the four corners: the x cell through p, then the y cell added as an offset.
    const int i = t.p[lx.b0], j = t.p[lx.b1];
    const int b00 = t.p[i + ly.b0], b10 = t.p[j + ly.b0], b01 = t.p[i + ly.b1], b11 = t.p[j + ly.b1];
    const double sx = sCurve(lx.r0), sy = sCurve(ly.r0);
    const double a = lerp(sx, at(t.g2[b00], lx.r0, ly.r0), at(t.g2[b10], lx.r1, ly.r0));
    const double b = lerp(sx, at(t.g2[b01], lx.r0, ly.r1), at(t.g2[b11], lx.r1, ly.r1));
    // At an integer point both offsets are 0, so every corner contributes 0; for example,
    // noise2(3, 5) is 0.
    return lerp(sy, a, b);
}

double perlinNoise2D(double x, double y, double alpha, double beta, int32_t octaves) {
    double sum = 0.0, scale = 1.0;
    for (int32_t i = 0; i < octaves; ++i) {
        const double n = noise2(x, y);
        // The octave i term is noise2 at coordinates times beta^i, divided by alpha^i. Alpha 2 and
        // beta 2 with three octaves give n(x) + n(2x) / 2 + n(4x) / 4, and an alpha of 0 skips
        // every octave after the first.
        if (scale != 0.0 && std::isfinite(scale)) {
            const double term = n / scale;
            if (std::isfinite(term)) sum += term;
        }
        scale *= alpha;
        x *= beta;
        y *= beta;
    }
    return sum;
}

void renderPerlinNoise(PX_Context* context, double zoomX, double zoomY, double alpha, double beta,
                       int32_t octaves) {
    if (!hasArea(context)) return;
    const int32_t w = context->getWidth(), h = context->getHeight();
    const NoiseField field(w, h, zoomX, zoomY, alpha, beta, octaves);
    size_t i = 0;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            PX_Pixel p = context->getPixel(c, r);
            // The grey is the pixel's alpha times the normalised value, truncated, and the alpha
            // is kept; for example, alpha 200 at 0.5 gives 100.
            const auto grey = static_cast<uint8_t>(p.a * field.normalised(i++));
            p.r = p.g = p.b = grey;
            context->setPixel(c, r, p);
        }
    }
}

void renderPerlinNoiseGradient(PX_Context* context, double zoomX, double zoomY, double alpha, double beta,
                               int32_t octaves, const PX_Colour& colour) {
    if (!hasArea(context)) return;
    const int32_t w = context->getWidth(), h = context->getHeight();
    const NoiseField field(w, h, zoomX, zoomY, alpha, beta, octaves);
    // Scales a byte by an alpha of 0..255: 255 at 255 stays 255, and 128 at 128 gives (16384 +
    // 255) >> 8 = 64.
    const auto scaled = [](uint8_t byte, int a) { return static_cast<uint8_t>((byte * a + 255) >> 8); };
    PX_Colour atLocation;
    size_t i = 0;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            // The normalised value picks the position along the colour's gradient.
            atLocation.setFromGradient(&colour, static_cast<float>(field.normalised(i++)));
            PX_Pixel n;
            n.fromColour(atLocation);
            const int a = context->getPixel(c, r).a;
            context->setPixel(c, r, PX_Pixel{scaled(n.r, a), scaled(n.g, a), scaled(n.b, a), scaled(n.a, a)});
        }
    }
}

float cellularDistanceSquared(float x, float y, float px, float py) {
    return (x - px) * (x - px) + (y - py) * (y - py);
}

float cellularNoise(float x, float y, int32_t seed, PX_CellularDistance distance) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    // Without a distance function, the squared Euclidean distance is used.
    if (!distance) distance = cellularDistanceSquared;
    const int64_t fx = cellOf(x), fy = cellOf(y);
    std::array<float, 17> nearest;
    // Holds the 17 smallest distances in ascending order; the answer is the first.
    nearest.fill(6666.0f);
    for (int64_t cx = fx - 1; cx <= fx + 1; ++cx) {
        for (int64_t cy = fy - 1; cy <= fy + 1; ++cy) {
            // Unsigned: the hash wraps at 32 bits.
            const auto ucx = static_cast<uint32_t>(cx), ucy = static_cast<uint32_t>(cy);
            uint32_t h = 12345u - ((((ucx + static_cast<uint32_t>(seed)) ^ 0x811c9dc5u) * 16777619u) ^ ucy) *
                                      131238505u;
            // Bits 16 to 18 of the hash give 1 to 8 feature points in each cell.
            const uint32_t points = ((h >> 16) & 7u) + 1u;
            for (uint32_t k = 0; k < points; ++k) {
                // Each point advances the hash three times: for the x offset, for the y offset,
                // and once more before the next point.
                h = h * 1103515245u + 12345u;
                const float ox = offsetOf(h);
                h = h * 1103515245u + 12345u;
                const float oy = offsetOf(h);
                h = h * 1103515245u + 12345u;
                const float d = distance(x, y, static_cast<float>(cx) + ox, static_cast<float>(cy) + oy);
                // The negated test also rejects a NaN distance.
                if (!(d < nearest.back())) continue;
                // upper_bound puts a tie after equal values, and move_backward shifts the tail one
                // slot, dropping the largest.
                auto slot = std::upper_bound(nearest.begin(), nearest.end(), d);
                std::move_backward(slot, nearest.end() - 1, nearest.end());
                *slot = d;
            }
        }
    }
    // Distances of 1 or more, such as squared distances beyond one cell, give 1.
    return std::clamp(nearest[0], 0.0f, 1.0f);
}

void renderCellularNoise(PX_Context* context, int32_t seed, float zoom) {
    if (!hasArea(context)) return;
    PX_STD::print("seed %d", seed);
    const int32_t w = context->getWidth(), h = context->getHeight();
    // For example, zoom 4 on a 256-pixel side gives 16 / 256 = 0.0625, so 16 cells span that side.
    const float step = zoom * zoom / static_cast<float>(std::max(w, h));
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            PX_Pixel p = context->getPixel(c, r);
            const float v = cellularNoise(static_cast<float>(c) * step, static_cast<float>(r) * step, seed);
            const auto grey = static_cast<uint8_t>(static_cast<float>(p.a) * v);
            p.r = p.g = p.b = grey;
            context->setPixel(c, r, p);
        }
    }
}
