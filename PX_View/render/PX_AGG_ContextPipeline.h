// The AGG pipeline of a PX_AGG_Context, shared by the files that implement the context (shapes and
// images, text): the pixel format with our own plain blender over the context's pixel map, the
// renderers, the rasteriser with its scanlines, a path with its stroker and the span allocator.
// Made once with the context; private to the context's implementation.
#pragma once

#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_CoverageCache.h"

#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_primitives.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>

#include <cstdint>
#include <vector>

// The plain alpha blend of the renderer: per colour byte c' = c + (((s - c) x a) >> 8), alpha
// a' = a + d - ((a x d + 255) >> 8), where a is the source alpha scaled by the coverage as
// (alpha x (cover + 1)) >> 8; a scaled alpha of 255 overwrites the pixel. (The library's own
// blender rounds differently.)
struct PlainBlender : agg::conv_rgba_pre<agg::rgba8, agg::order_rgba> {
    typedef agg::rgba8 color_type;
    typedef agg::order_rgba order_type;
    typedef color_type::value_type value_type;
    typedef color_type::calc_type calc_type;
    typedef color_type::long_type long_type;

    static void blend_pix(value_type* p, unsigned r, unsigned g, unsigned b, unsigned alpha, unsigned cover) {
        blend_pix(p, r, g, b, (alpha * (cover + 1)) >> 8);
    }
    static void blend_pix(value_type* p, unsigned r, unsigned g, unsigned b, unsigned a) {
        if (a >= 255) {
            p[order_type::R] = static_cast<value_type>(r);
            p[order_type::G] = static_cast<value_type>(g);
            p[order_type::B] = static_cast<value_type>(b);
            p[order_type::A] = 255;
            return;
        }
        const int alpha = static_cast<int>(a);
        auto lerp = [alpha](value_type c, unsigned s) {
            return static_cast<value_type>(c + (((static_cast<int>(s) - c) * alpha) >> 8));
        };
        p[order_type::R] = lerp(p[order_type::R], r);
        p[order_type::G] = lerp(p[order_type::G], g);
        p[order_type::B] = lerp(p[order_type::B], b);
        const int d = p[order_type::A];
        p[order_type::A] = static_cast<value_type>(alpha + d - ((alpha * d + 255) >> 8));
    }
};

using PixelFormat = agg::pixfmt_alpha_blend_rgba<PlainBlender, agg::rendering_buffer>;
using RendererBase = agg::renderer_base<PixelFormat>;

struct PX_AGG_Context::Pipeline {
    agg::rendering_buffer buffer;
    PixelFormat format{buffer};
    RendererBase renderer{format};
    agg::renderer_primitives<RendererBase> primitives{renderer};
    agg::rasterizer_scanline_aa<> rasteriser;
    agg::scanline_p8 packed;
    agg::scanline_u8 unpacked;
    agg::path_storage path;
    agg::conv_stroke<agg::path_storage> stroke{path};
    agg::span_allocator<agg::rgba8> spans;
};

// The packed paint colour 0xRRGGBBAA as AGG's colour.
inline agg::rgba8 colourOf(uint32_t packed) {
    return agg::rgba8(packed >> 24, (packed >> 16) & 255, (packed >> 8) & 255, packed & 255);
}

// Sweeps the rasteriser's scanlines into the renderer in the colour, span by span as AGG's solid
// scanline renderer does; with `record`, each scanline is appended to it as its row, its number of
// spans and each span's start, length (negative: one cover for all) and covers.
template <class Rasteriser>
void renderSolidSpans(Rasteriser& rasteriser, agg::scanline_p8& scanline, RendererBase& renderer,
                      const agg::rgba8& colour, std::vector<uint8_t>* record) {
    if (!rasteriser.rewind_scanlines()) return;
    scanline.reset(rasteriser.min_x(), rasteriser.max_x());
    while (rasteriser.sweep_scanline(scanline)) {
        const int y = scanline.y();
        const unsigned numSpans = scanline.num_spans();
        if (record) {
            PX_CoverageWriter writer(*record);
            writer.put(static_cast<int32_t>(y));
            writer.put(static_cast<int32_t>(numSpans));
        }
        auto span = scanline.begin();
        for (unsigned i = 0; i < numSpans; ++i, ++span) {
            const int x = span->x, len = span->len;
            if (len > 0)
                renderer.blend_solid_hspan(x, y, static_cast<unsigned>(len), colour, span->covers);
            else
                renderer.blend_hline(x, y, static_cast<unsigned>(x - len - 1), colour, *span->covers);
            if (!record) continue;
            PX_CoverageWriter writer(*record);
            writer.put(static_cast<int32_t>(x));
            writer.put(static_cast<int32_t>(len));
            writer.putBytes(span->covers, len > 0 ? static_cast<size_t>(len) : 1);
        }
    }
}

// Blends scanlines that renderSolidSpans recorded, in the colour, as it blended them.
inline void replaySolidSpans(RendererBase& renderer, const std::vector<uint8_t>& recorded,
                             const agg::rgba8& colour) {
    PX_CoverageReader reader(recorded);
    while (reader.more()) {
        const auto y = reader.get<int32_t>();
        const auto numSpans = reader.get<int32_t>();
        for (int32_t i = 0; i < numSpans; ++i) {
            const auto x = reader.get<int32_t>();
            const auto len = reader.get<int32_t>();
            const uint8_t* covers = reader.take(len > 0 ? static_cast<size_t>(len) : 1);
            if (len > 0)
                renderer.blend_solid_hspan(x, y, static_cast<unsigned>(len), colour, covers);
            else
                renderer.blend_hline(x, y, static_cast<unsigned>(x - len - 1), colour, *covers);
        }
    }
}

// Ends the cache's key (the drawing's own inputs written) with the renderer's clip box, which the
// rasteriser's follows (applyClip), and blends what the cache holds under it in the colour: true,
// or false when it holds nothing (or there is no cache) and the drawing must be rasterised.
inline bool replayKept(PX_CoverageCache* cache, RendererBase& renderer, const agg::rgba8& colour) {
    if (!cache) return false;
    for (const int v : {renderer.xmin(), renderer.ymin(), renderer.xmax(), renderer.ymax()}) cache->add(v);
    const std::vector<uint8_t>* recorded = cache->find();
    if (!recorded) return false;
    replaySolidSpans(renderer, *recorded, colour);
    return true;
}
