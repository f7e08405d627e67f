// Drawing contexts kept for the whole process by the fuzz targets that draw: a context's fill
// tables take most of a megabyte, so making one per input would be most of the work. Before each
// input a kept context is put back to how a new one of its size starts. One thread.
#pragma once

#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Context.h"

#include <cstdint>

namespace FuzzSupport {

// The clip stack emptied (pushes an input left open are popped), scale 1, origin 0, no lights or
// primitives, the size given with every pixel cleared and the clip the whole buffer.
inline void resetContext(PX_Context& context, int32_t width, int32_t height) {
    for (int32_t pops = 0; pops < 64 && context.popClip() > 0; ++pops) {}
    context.setScale(1.0f, 0.0f, 0.0f);
    context.setOrigin(0.0f, 0.0f);
    context.clearLights();
    context.clearPrimitives();
    context.setSize(width, height);
    context.clear();
}

// As above for an offscreen AGG context, which also gets its bounds at 0 and black paint.
inline void resetContext(PX_AGG_Context& context, int32_t width, int32_t height) {
    resetContext(static_cast<PX_Context&>(context), width, height);
    context.setBounds({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
    context.beginPaint();
    context.setPaintColour(0x000000FFu);
}

} // namespace FuzzSupport
