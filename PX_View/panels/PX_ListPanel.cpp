/*
 * Static, stateless helpers for list panels. holdToRange and setDisplayTextProperty apply skin
 * properties. findInRoot, hideIfShown and orNamed look things up through the view manager.
 * drawCell and drawScrollbarFrame build on drawBox, which, like drawHandle, goes through halfPixel
 * so one-wide outlines fall on pixel centres. drawScrollbarFrame answers the track geometry,
 * relative to the bar's top, in which a caller places the handle.
 */
#include "PX_View/panels/PX_ListPanel.h"

#include "PX_View/core/PX_FontControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

void PX_ListPanel::holdToRange(PX_ViewControl* control, const char* propertyName) {
    if (!control || !propertyName) return;
    // Asks for at most kMaxDescriptors entries and caps the answer again, so the loop never reads
    // past the local array.
    PX_PropertyDescriptor list[PX_ViewControl::kMaxDescriptors];
    const int32_t count = std::min(control->getPropertyDescriptors(list, PX_ViewControl::kMaxDescriptors),
                                   PX_ViewControl::kMaxDescriptors);
    for (int32_t i = 0; i < count; ++i) {
        const PX_PropertyDescriptor& d = list[i];
        // Names are compared only up to the size of the descriptor's name field, and entries
        // without a member are skipped; every matching entry is held, not only the first.
        if (!d.member || std::strncmp(d.name, propertyName, sizeof d.name) != 0) continue;
        if (d.type == PX_PropertyDescriptor::kFloat) {
            auto* member = static_cast<float*>(d.member);
            *member = std::clamp(*member, d.minValue, d.maxValue);
        } else if (d.type == PX_PropertyDescriptor::kInteger) {
            // The integer bounds are the float bounds truncated toward zero; std::clamp expects
            // the minimum not above the maximum.
            auto* member = static_cast<int32_t*>(d.member);
            *member = std::clamp(*member, static_cast<int32_t>(d.minValue), static_cast<int32_t>(d.maxValue));
        }
    }
}

PX_ViewControl* PX_ListPanel::findInRoot(PX_ViewMan* viewManager, const char* name) {
    PX_ViewControl* root = viewManager ? viewManager->getRootControl() : nullptr;
    // The dynamic_cast gives null when the object found is not a PX_ViewControl.
    return root ? dynamic_cast<PX_ViewControl*>(root->findByName32(name)) : nullptr;
}

bool PX_ListPanel::hideIfShown(PX_ViewMan* viewManager, const char* name) {
    PX_ViewControl* control = findInRoot(viewManager, name);
    if (!control || !control->isVisible(false)) return false;
    control->setVisible(false, -1, false);
    return true;
}

bool PX_ListPanel::setDisplayTextProperty(PX_FontControl& font, float& displayTextSize, const char* name,
                                          const char* value) {
    // Both name and value must be non-null.
    const auto is = [name](const char* key) { return std::strcmp(name, key) == 0; };
    if (is("displayTextAlignment") || is("displayTextVAlignment")) {
        // Text that is not a number reads as 0, and out-of-range numbers are pulled in: "5" gives
        // 2, "-1" gives 0.
        const int32_t alignment = std::clamp(static_cast<int32_t>(std::strtol(value, nullptr, 10)), 0, 2);
        (is("displayTextAlignment") ? font.FontAlignment : font.FontVAlignment) = alignment;
        return true;
    }
    if (is("displayTextVOffset") || is("displayTextSize")) {
        const float number = std::strtof(value, nullptr);
        // A NaN or infinite value stores nothing, yet true is still answered for the name.
        if (std::isfinite(number)) (is("displayTextSize") ? displayTextSize : font.FontVOffset) = number;
        return true;
    }
    return false;
}

PX_Colour* PX_ListPanel::orNamed(PX_ViewMan* viewManager, PX_Colour* slot, const char* fallbackName) {
    // A set slot wins even when a name is given; with no slot and no name or no view manager, the
    // null slot comes back.
    if (slot || !fallbackName || !viewManager) return slot;
    return viewManager->findColour(fallbackName);
}

PX_Rect PX_ListPanel::halfPixel(const PX_Rect& rect) {
    // (10, 20, 100, 30) becomes (10.5, 20.5, 99, 29), so a one-wide stroke covers exactly pixels
    // 10 to 109 across and 20 to 49 down.
    return {rect.x + 0.5f, rect.y + 0.5f, rect.w - 1.0f, rect.h - 1.0f};
}

void PX_ListPanel::drawBox(PX_Context* context, const PX_Rect& rect, PX_Colour* fill, PX_Colour* border) {
    const PX_Rect box = halfPixel(rect);
    if (fill) {
        context->setPaintColour(fill);
        context->fillRect(box);
    }
    if (border) {
        context->setPaintColour(border);
        context->drawRect(box, 1.0f);
    }
}

void PX_ListPanel::drawCell(PX_Context* context, const PX_Rect& rect, PX_Colour* fill, PX_Colour* border,
                            PX_Colour* textColour, const char* text, const PX_FontControl& font,
                            int32_t alignment) {
    drawBox(context, rect, fill, border);
    if (!textColour || !text) return;
    context->setPaintColour(textColour);
    // With font size 14, alignment 0 moves the text 7 right and narrows its box by 7, so it still
    // ends at the cell's right edge; other alignments use the full width.
    const float indent = alignment == 0 ? font.FontSize / 2.0f : 0.0f;
    context->drawText(text, {rect.x + indent, rect.y + font.FontVOffset, rect.w - indent, rect.h}, alignment,
                      font.FontVAlignment == 1);
}

PX_ListPanel::Scrollbar PX_ListPanel::drawScrollbarFrame(PX_Context* context, float x, float y, float sw,
                                                         float height, PX_Colour* border,
                                                         PX_Colour* trackFill, PX_Graphic* up,
                                                         PX_Graphic* down) {
    Scrollbar bar;
    // For sw = 10 and height 200: the track runs from 12 to 188 (height 176); the inner area
    // starts at 14.5 with height 171 (1 plus 0.15 sw in at each end); the bottom button starts at
    // 190. The 0.2 sw gaps between the buttons and the track stay undrawn.
    bar.trackTop = 1.2f * sw;
    bar.trackHeight = height - 2.4f * sw;
    bar.innerTop = bar.trackTop + 1.0f + 0.15f * sw;
    bar.innerHeight = bar.trackHeight - 2.0f - 0.3f * sw;
    bar.bottomTop = height - sw;

    const PX_Rect topButton{x, y, sw, sw};
    drawBox(context, topButton, nullptr, border);
    if (up) up->draw(context, topButton, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    // The track box sits 1 inside the bar on each side: x + 1, width sw - 2, from trackTop + 1
    // with height trackHeight - 2.
    drawBox(context, {x + 1.0f, y + bar.trackTop + 1.0f, sw - 2.0f, bar.trackHeight - 2.0f}, trackFill,
            border);
    const PX_Rect bottomButton{x, y + bar.bottomTop, sw, sw};
    drawBox(context, bottomButton, nullptr, border);
    if (down) down->draw(context, bottomButton, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    return bar;
}

void PX_ListPanel::drawHandle(PX_Context* context, float x, float y, float sw, float top, float height,
                              PX_Colour* fill) {
    if (!fill) return;
    const float inset = 0.15f * sw;
    context->setPaintColour(fill);
    // For sw = 10 the handle spans x + 2.5 to x + 7.5, and x + 3 to x + 7 after halfPixel; top is
    // added to y, so it is relative to the bar like the Scrollbar values.
    context->fillRect(halfPixel({x + 1.0f + inset, y + top, sw - 2.0f - 2.0f * inset, height}));
}
