// The AGG pipeline of a PX_AGG_Context, shared by the files that implement the context (shapes and
// images, text): the pixel format with our own plain blender over the context's pixel map, the
// renderers, the rasteriser with its scanlines, a path with its stroker and the span allocator.
// Made once with the context; private to the context's implementation.
#pragma once

#include "PX_View/render/PX_AGG_ViewGraphic.h"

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
