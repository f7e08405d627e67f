/*
 * Converts a context's premultiplied pixels into a tightly packed 8-bit RGBA buffer of plain
 * colour, row by row, and hands that buffer to libpng's simplified write API. A missing path, an
 * empty buffer or a failed write logs a line and answers false.
 */
#include "PX_View/render/PX_ContextPng.h"

#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <png.h>

#include <cstring>
#include <vector>

bool PX_ContextPng::write(PX_Context& context, const char* path) {
    const int32_t width = context.getWidth();
    const int32_t height = context.getHeight();
    // Checked before anything is allocated, so a zero or negative size never reaches the buffer
    // arithmetic below.
    if (!path || !context.getPixels() || width <= 0 || height <= 0) {
        PX_STD::print("PX_ContextPng::write: nothing to write to %s", path ? path : "(no path)");
        return false;
    }
    // The buffer holds premultiplied colour; a PNG holds plain colour.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const PX_Pixel p = context.getPixel(x, y);
            uint8_t* out =
                &rows[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            auto plain = [&p](uint8_t c) {
                // A fully transparent pixel becomes transparent black, which also keeps the
                // division below from dividing by zero.
                if (p.a == 0) return uint8_t{0};
                // Rounded division by alpha: c = 64, a = 128 gives (16320 + 64) / 128 = 128; the
                // clamp holds the byte when c exceeds a.
                const unsigned v = (c * 255u + p.a / 2u) / p.a;
                return static_cast<uint8_t>(v > 255u ? 255u : v);
            };
            out[0] = plain(p.r);
            out[1] = plain(p.g);
            out[2] = plain(p.b);
            out[3] = p.a;
        }
    }
    png_image image;
    // The simplified API needs a zeroed png_image with only version, size and format set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng derive the stride from width and format, which matches the
    // packed width * 4 rows.
    if (!png_image_write_to_file(&image, path, 0, rows.data(), 0, nullptr)) {
        PX_STD::print("PX_ContextPng::write: %s: %s", path, image.message);
        // Releases whatever libpng still holds after a failed write.
        png_image_free(&image);
        return false;
    }
    return true;
}
