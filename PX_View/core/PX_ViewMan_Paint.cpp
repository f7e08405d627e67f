// PX_ViewMan: dirty rectangles, painting, overlays, the GUI scale, the timer and display chains,
// status records and hint texts. editor thread only.
#include "PX_View/core/PX_ViewMan.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A merge is taken when the union wastes less than this many square pixels.
constexpr float kMergeSlack = 500.0f;

float area(const PX_Rect& r) {
    return r.w * r.h;
}

// Less than a pixel wide or high.
bool isThin(const PX_Rect& r) {
    // Written with negations so that a NaN width or height also counts as thin.
    return !(r.w >= 1.0f) || !(r.h >= 1.0f);
}

// The smallest rectangle holding both.
PX_Rect unionOf(PX_Rect a, const PX_Rect& b) {
    a.unite(b);
    return a;
}

// Appends, depth-first (each control, its children, then its following siblings), every control
// the test takes, through the link member; answers the new tail.
template <typename Takes>
PX_ViewControl* buildChain(PX_ViewControl* control, PX_ViewControl*& head, PX_ViewControl* tail,
                           PX_ViewControl* PX_ViewControl::*link, Takes takes) {
    // Siblings come through next and children through firstChild. Either cast fails on an object
    // that is not a control, and that ends the walk at that level.
    for (; control; control = dynamic_cast<PX_ViewControl*>(control->next)) {
        if (takes(*control)) {
            // Each taken control's link is cleared before it is appended, so the last one taken
            // ends the chain with null.
            control->*link = nullptr;
            if (tail)
                tail->*link = control;
            else
                head = control;
            tail = control;
        }
        tail = buildChain(dynamic_cast<PX_ViewControl*>(control->firstChild), head, tail, link, takes);
    }
    return tail;
}

} // namespace

//--- dirty rectangles ------------------------------------------------------------------------------

void PX_ViewMan::invalidate(const PX_Rect* rect) {
    if (!rootControl) return;
    const PX_Rect root = rootControl->getBounds();
    PX_Rect r = (rect ? *rect : root).intersection(root);
    if (isThin(r)) return;
    // The area the merge rules weigh: cut to the root, not yet to the visible area.
    float n = area(r);
    // A visible area of zero width means no limit beyond the root.
    if (visibleArea.w > 0.0f) {
        if (!r.meets(visibleArea)) return;
        r = r.intersection(visibleArea);
        if (isThin(r)) return;
    }
    for (;;) {
        // No redraw is pending only after paint has emptied every slot, so slot 0 is free here.
        if (!redrawPending) {
            dirtyRects[0] = r;
            redrawPending = true;
            return;
        }
        int32_t freeSlot = -1, cheapest = -1;
        float cheapestCost = 0.0f;
        bool restart = false;
        // Each pass either stores r or absorbs a slot into r and starts over with the larger r, so
        // r never ends up overlapping a slot it swallowed.
        for (int32_t i = 0; i < kNumDirtyRects && !restart; ++i) {
            PX_Rect& slot = dirtyRects[i];
            const float e = area(slot);
            // Slots under one square pixel count as free.
            if (e < 1.0f) {
                if (freeSlot < 0) freeSlot = i;
                continue;
            }
            const PX_Rect u = unionOf(slot, r);
            const float g = area(u);
            if (g == e) return; // already covered
            if (g == n) {       // the slot lies inside the new rectangle
                slot = {};
                restart = true;
            } else if (g < n + kMergeSlack + e) {
                slot = {};
                r = u;
                n = g;
                restart = true;
            } else if (cheapest < 0 || g - e < cheapestCost) {
                cheapest = i;
                cheapestCost = g - e;
            }
        }
        if (restart) continue;
        // The cheapest merge is taken if it adds no more than r's own area. Otherwise r goes into
        // a free slot, or, with none free, is forced into the cheapest slot.
        if (cheapest >= 0 && cheapestCost <= n) {
            r = unionOf(dirtyRects[cheapest], r);
            n = area(r);
            dirtyRects[cheapest] = {};
            continue;
        }
        if (freeSlot >= 0)
            dirtyRects[freeSlot] = r;
        else
            dirtyRects[cheapest] = unionOf(dirtyRects[cheapest], r);
        return;
    }
}

//--- painting --------------------------------------------------------------------------------------

void PX_ViewMan::paint(const PX_Rect* rect) {
    PX_Context* context = getContext();
    if (firstDrawTiming) PX_STD::print("time since ViewMan started %f", secondsSinceStart());
    if (!context) return;
    const char* antialiasing = getTextPreference("AllViews", "Text Antialiasing", "YES");
    context->setTextAntialiasing(antialiasing && std::strcmp(antialiasing, "YES") == 0);
    context->beginPaint();
    // A given rectangle is painted alone, leaving the dirty slots untouched.
    if (rect) {
        paintRect(context, *rect);
    } else {
        // Round robin: a flood of invalidations costs at most the eight slots per paint.
        int32_t index = paintIndex;
        for (int32_t n = 0; n < kNumDirtyRects; ++n) {
            int32_t found = -1;
            for (int32_t k = 0; k < kNumDirtyRects && found < 0; ++k) {
                const int32_t slot = (index + k) % kNumDirtyRects;
                if (area(dirtyRects[slot]) >= 1.0f) found = slot;
            }
            if (found < 0) break;
            // The next paint starts its search from the last slot painted.
            index = found;
            const PX_Rect pending = dirtyRects[found];
            dirtyRects[found] = {};
            paintRect(context, pending);
        }
        paintIndex = index;
        redrawPending = false;
        // Recomputed from the slots rather than simply cleared, so a rectangle added while
        // painting keeps the redraw pending.
        for (const PX_Rect& slot : dirtyRects) redrawPending = redrawPending || area(slot) >= 1.0f;
    }
    context->endPaint();
    if (firstDrawTiming) {
        PX_STD::print("first draw time since ViewMan started %f", secondsSinceStart());
        firstDrawTiming = false;
    }
}

void PX_ViewMan::paintAll() {
    // With a root, the whole root is painted at once, bypassing the dirty slots. Without a root,
    // the pending slots are drained, though paintRect draws nothing then.
    if (!rootControl) {
        paint(nullptr);
        return;
    }
    const PX_Rect bounds = rootControl->getBounds();
    paint(&bounds);
}

void PX_ViewMan::paintRect(PX_Context* context, const PX_Rect& r) {
    if (!rootControl) return;
    const PX_Rect& ex = excludedArea;
    if (ex.w > 0.0f && r.meets(ex)) {
        // Only what lies outside the native window over the editor: the band above it, the band
        // below it, then left and right of it in the middle band.
        const float bottom = r.y + r.h, right = r.x + r.w;
        const float exBottom = ex.y + ex.h, exRight = ex.x + ex.w;
        // For example, r (0,0,100,100) and ex (20,30,50,40) give the pieces (0,0,100,30),
        // (0,70,100,30), (0,30,20,40) and (70,30,30,40). These pieces skip the device-pixel
        // widening below.
        if (ex.y > r.y) {
            float nh = ex.y - r.y;
            if (nh > r.h) {
                PX_STD::print("nh > partial.h");
                nh = r.h;
            }
            paintPiece(context, {r.x, r.y, r.w, nh});
        }
        if (exBottom < bottom) {
            float nh = bottom - exBottom;
            if (nh > r.h) {
                PX_STD::print("nh > partial.h 2");
                nh = r.h;
            }
            paintPiece(context, {r.x, bottom - nh, r.w, nh});
        }
        const float top = std::max(r.y, ex.y), middleBottom = std::min(bottom, exBottom);
        if (middleBottom > top) {
            if (ex.x > r.x) {
                float nw = ex.x - r.x;
                if (nw > r.w) {
                    PX_STD::print("nw > partial.w");
                    nw = r.w;
                }
                paintPiece(context, {r.x, top, nw, middleBottom - top});
            }
            if (exRight < right) {
                float nw = right - exRight;
                if (nw > r.w) {
                    PX_STD::print("nw > partial.h 2");
                    nw = r.w;
                }
                paintPiece(context, {right - nw, top, nw, middleBottom - top});
            }
        }
        return;
    }
    // Whole device pixels and one more on each side, so that antialiased edges are repainted
    // completely; never beyond the root.
    const PX_Rect root = rootControl->getBounds();
    const float s = scale;
    // For example, at scale 2, r (10.3,5,20,10) gives device columns 19 to 62, so the piece is x
    // 9.5 and width 21.5 in view units.
    const float left = std::max(std::floor(r.x * s) - 1.0f, 0.0f);
    const float top = std::max(std::floor(r.y * s) - 1.0f, 0.0f);
    const float right = std::min(std::ceil((r.x + r.w) * s) + 1.0f, std::ceil((root.x + root.w) * s));
    const float bottom = std::min(std::ceil((r.y + r.h) * s) + 1.0f, std::ceil((root.y + root.h) * s));
    if (right <= left || bottom <= top) return;
    paintPiece(context, {left / s, top / s, (right - left) / s, (bottom - top) / s});
}

void PX_ViewMan::paintPiece(PX_Context* context, const PX_Rect& piece) {
    // Empty or NaN sizes are skipped. Each piece gets its own clip, then the tree, the overlays
    // and a flush of just that piece.
    if (!(piece.w > 0.0f) || !(piece.h > 0.0f)) return;
    context->pushClip();
    context->clipRect(piece);
    rootControl->drawInRect(context, &piece, true, true, true);
    paintOverlays(context, piece);
    context->flush(piece, false);
    context->popClip();
}

void PX_ViewMan::paintOverlays(PX_Context* context, const PX_Rect& piece) {
    if (overlaySuppression > 0) return;
    // The list is packed from the front, and the first null ends it. Overlays are kept in
    // ascending z level, so higher levels paint later, on top.
    for (int32_t i = 0; i < kNumOverlays && overlays[i]; ++i) {
        PX_ViewControl* control = overlays[i];
        // What an overlay paints may reach beyond its rectangle (a beam, a wire).
        const PX_Rect area = control->getPaintBounds();
        if (!area.overlaps(piece)) continue;
        // Whatever the tree or the previous overlay did to the clip, each overlay starts from the
        // piece's.
        context->popClip();
        context->pushClip();
        context->clipRect(piece);
        control->paintInRect(context, &piece);
    }
}

//--- overlays --------------------------------------------------------------------------------------

void PX_ViewMan::addOverlay(PX_ViewControl* control, bool insert, int32_t argument) {
    if (!control) return;
    // Removing first keeps a control in the list at most once. With insert false, the call only
    // takes the control out and tells it so.
    removeOverlay(control);
    if (!insert) {
        control->overlayListChanged(overlays, secondOverlays, false, argument);
        return;
    }
    const int32_t level = control->getZLevel();
    int32_t at = 0;
    while (at < kNumOverlays && overlays[at] && overlays[at]->getZLevel() <= level) ++at;
    if (at == kNumOverlays) return; // full, and nothing above its level: left out
    // Shifts the tail up one place. When the list is full, the last entry falls off.
    std::memmove(&overlays[at + 1], &overlays[at],
                 sizeof overlays[0] * static_cast<size_t>(kNumOverlays - 1 - at));
    overlays[at] = control;
    control->overlayListChanged(overlays, secondOverlays, true, argument);
}

bool PX_ViewMan::removeOverlay(PX_ViewControl* control) {
    const int32_t at = findOverlay(control);
    if (at < 0) return false;
    // Closes the gap, and the now-unused last place is set to null.
    std::memmove(&overlays[at], &overlays[at + 1],
                 sizeof overlays[0] * static_cast<size_t>(kNumOverlays - 1 - at));
    overlays[kNumOverlays - 1] = nullptr;
    return true;
}

int32_t PX_ViewMan::findOverlay(const PX_ViewControl* control) {
    for (int32_t i = 0; control && i < kNumOverlays && overlays[i]; ++i)
        if (overlays[i] == control) return i;
    return -1;
}

void PX_ViewMan::suppressOverlays(bool on) {
    // The counter nests, so each on needs a matching off. The editor is repainted only when
    // suppression starts or ends.
    const bool wasSuppressed = overlaySuppression > 0;
    if (on)
        ++overlaySuppression;
    else if (overlaySuppression > 0)
        --overlaySuppression;
    if (wasSuppressed != (overlaySuppression > 0)) paintAll();
}

//--- scale -----------------------------------------------------------------------------------------

void PX_ViewMan::setScale(float factor) {
    const PX_Rect root = rootControl ? rootControl->getBounds() : PX_Rect{};
    const float width = std::floor(root.w * factor), height = std::floor(root.h * factor);
    const float maxSide = static_cast<float>(PX_Context::kMaxSide);
    // Refuses a factor that is not positive or not finite, or one that would make either side of
    // the root larger than kMaxSide. For example, an 800x600 root at 1.5 gives 1200x900.
    if (!(factor > 0.0f) || !std::isfinite(factor) || !(width <= maxSide) || !(height <= maxSide)) {
        PX_STD::print("PX_ViewMan::setScale: refused %f", static_cast<double>(factor));
        return;
    }
    scale = factor;
    inverseScale = 1.0f / factor;
    // Without a root, the factor is stored but nothing is resized or repainted.
    if (!rootControl) return;
    if (PX_Context* context = getContext()) context->setScale(factor, width, height);
    if (viewInterface) viewInterface->resizeEditor(static_cast<int32_t>(width), static_cast<int32_t>(height));
    broadcast(0, PX_ViewMsg::kScaleChanged, 0, nullptr);
    paintAll();
}

//--- chains ----------------------------------------------------------------------------------------

void PX_ViewMan::updateTimerChain() {
    // Rebuilt from scratch each time. Controls in edit mode are left out, even if they want the
    // timer.
    timerChain = nullptr;
    timerChainDirty = false;
    buildChain(rootControl, timerChain, nullptr, &PX_ViewControl::timerLink, [](const PX_ViewControl& c) {
        return (c.getTypeMask() & PX_ControlType::kWantsTimer) != 0 &&
               (c.getFlags() & PX_ControlFlag::kEditMode) == 0;
    });
}

void PX_ViewMan::updateDisplayChain() {
    displayChain = nullptr;
    displayChainDirty = false;
    buildChain(rootControl, displayChain, nullptr, &PX_ViewControl::displayLink, [](const PX_ViewControl& c) {
        return (c.getTypeMask() & PX_ControlType::kStatusDisplay) != 0;
    });
}

//--- status records and hints ----------------------------------------------------------------------

PX_StatusRecord* PX_ViewMan::getStatusRecord(int32_t n) {
    // Answers null for any number outside the record table.
    if (n < 0 || n >= kNumStatusRecords) {
        PX_STD::print("PX_ViewMan::getStatusRecord: no record %d", n);
        return nullptr;
    }
    return &statusRecords[n];
}

void PX_ViewMan::showStatusRecord(int32_t n, bool shown) {
    PX_StatusRecord* record = getStatusRecord(n);
    if (!record) return;
    record->shown = shown ? 1 : 0;
    if (displayChainDirty) updateDisplayChain();
    // The display chain is brought up to date first, since only controls in it hear of the change.
    if (displayChain) displayChain->receive(this, PX_ViewMsg::kStatusShown, n, record);
}

void PX_ViewMan::setHintText(const char* text) {
    char wanted[sizeof hintText];
    // The text is cut to the size of hintText.
    PX_STD::StrncpyWhole(wanted, text ? text : "", sizeof wanted);
    const auto send = [this](intptr_t shown, char* hint) {
        if (rootControl) rootControl->broadcast(kTypeViewControl, PX_ViewMsg::kHintText, shown, hint);
    };
    // The same text is sent again as shown. A different one first withdraws the old hint (shown 0)
    // using a copy, since hintText is overwritten next, then sends the new one. An empty old hint
    // is not withdrawn.
    if (std::strcmp(wanted, hintText) == 0) {
        send(1, hintText);
        return;
    }
    if (hintText[0]) {
        char old[sizeof hintText];
        std::memcpy(old, hintText, sizeof old);
        send(0, old);
    }
    std::memcpy(hintText, wanted, sizeof hintText);
    send(1, hintText);
}
