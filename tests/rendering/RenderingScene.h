// A test scene of the polygon fill and stroke, drawn at any size: a gradient panel, a star of
// five sub-paths' worth of points, a ring, open and closed strokes of several widths, circles and
// rectangle outlines. The rendering tests pin its pixels and write it as a picture; the benchmark
// draws it at the editor's size.
#pragma once

#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"

#include <cmath>
#include <vector>

namespace RenderingScene {

// The scene's colours: a vertical gradient of three elements and two plain colours.
struct Colours {
    Colours() {
        panel.setChannels(0.10f, 0.12f, 0.16f, 1.0f);
        auto* middle = new PX_Colour();
        middle->setChannels(0.20f, 0.30f, 0.45f, 1.0f);
        middle->setLocation(0.6f);
        panel.addChild(middle);
        auto* end = new PX_Colour();
        end->setChannels(0.05f, 0.05f, 0.08f, 1.0f);
        end->setLocation(1.0f);
        panel.addChild(end);
        accent.setChannels(0.95f, 0.55f, 0.10f, 0.85f);
        line.setChannels(0.85f, 0.90f, 1.0f, 1.0f);
    }
    PX_Colour panel;
    PX_Colour accent;
    PX_Colour line;
};

inline void draw(PX_Context& context, const Colours& colours, float w, float h) {
    const float u = std::fmin(w, h) / 100.0f; // one scene unit
    PX_Colour& panel = const_cast<PX_Colour&>(colours.panel);
    PX_Colour& accent = const_cast<PX_Colour&>(colours.accent);
    PX_Colour& line = const_cast<PX_Colour&>(colours.line);

    const PX_Point background[] = {
        {2 * u, 2 * u}, {w - 2 * u, 2 * u}, {w - 2 * u, h - 2 * u}, {2 * u, h - 2 * u}};
    context.fillPolygonWith(background, 4, &panel);

    std::vector<PX_Point> star;
    const float cx = 0.25f * w, cy = 0.4f * h;
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(i) * 0.62831853f - 1.5707963f;
        const float radius = (i % 2 ? 12.0f : 30.0f) * u;
        star.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    context.fillPolygonWith(star.data(), static_cast<int32_t>(star.size()), &accent);

    // A ring: an outer square and an inner one running the other way.
    const float rx = 0.62f * w, ry = 0.15f * h, s = 24 * u, t = 7 * u;
    const PX_Point ring[] = {{rx, ry},
                             {rx + s, ry},
                             {rx + s, ry + s},
                             {rx, ry + s},
                             {-10000, -10000},
                             {rx + t, ry + t},
                             {rx + t, ry + s - t},
                             {rx + s - t, ry + s - t},
                             {rx + s - t, ry + t}};
    context.fillPolygonWith(ring, 9, &line);

    context.setPaintColour(&line);
    std::vector<PX_Point> wave;
    for (int i = 0; i <= 60; ++i) {
        const float x = 0.05f * w + static_cast<float>(i) * 0.9f * w / 60.0f;
        wave.push_back({x, 0.8f * h + 8 * u * std::sin(static_cast<float>(i) * 0.35f)});
    }
    context.strokePolyline(wave.data(), static_cast<int32_t>(wave.size()), 1.5f * u, false);
    const PX_Point zigzag[] = {
        {0.55f * w, 0.55f * h}, {0.62f * w, 0.7f * h}, {0.7f * w, 0.52f * h}, {0.78f * w, 0.68f * h}};
    context.strokePolyline(zigzag, 4, 3 * u, false);

    context.setPaintColour(&accent);
    for (int i = 0; i < 4; ++i) {
        const float radius = (4.0f + 6.0f * static_cast<float>(i)) * u;
        context.drawCircle({0.85f * w, 0.45f * h}, radius, (0.5f + 0.5f * static_cast<float>(i)) * u);
    }
    context.setPaintColour(&panel); // a gradient outline
    context.drawRect({0.45f * w, 0.3f * h, 0.12f * w, 0.15f * h}, 2 * u);
    context.setPaintColour(0xFFFFFF80u);
    context.drawRect({0.04f * w, 0.04f * h, 0.92f * w, 0.92f * h}, 0.5f * u);
}

} // namespace RenderingScene
