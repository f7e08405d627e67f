/*
 * Implements the geometry of PX_Rect and PX_Point, with the right edge at x + w and the bottom at
 * y + h. Most operations turn sizes into edges, combine them with min and max, and turn the result
 * back into a width and height. Nothing normalises a negative size, so the edge formulas assume w
 * and h are not negative. hitHandle maps a point to one of eight border handles or to -1.
 */
#include "PX_View/render/PX_Rect.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>

namespace {

// Both ends are inclusive, so a point exactly on a handle's edge counts as inside it.
bool within(float v, float lo, float hi) {
    return lo <= v && v <= hi;
}

} // namespace

float PX_Point::length() const {
    return std::sqrt(x * x + y * y);
}

void PX_Rect::print(const char* label) const {
    // A null label prints as an empty string.
    PX_STD::print("%s: %f %f %f %f", label ? label : "", x, y, w, h);
}

void PX_Rect::setFromPoints(float x1, float y1, float x2, float y2) {
    x = std::min(x1, x2);
    w = std::fabs(x2 - x1);
    y = std::min(y1, y2);
    h = std::fabs(y2 - y1);
}

void PX_Rect::roundToPixels() {
    // Halves round upwards: 2.5 gives 3 and -2.5 gives -2.
    x = std::floor(x + 0.5f);
    y = std::floor(y + 0.5f);
    w = std::floor(w + 0.5f);
    h = std::floor(h + 0.5f);
}

PX_Rect PX_Rect::toCorners() const {
    // {10, 20, 30, 40} becomes {10, 20, 40, 60}; fromCorners turns it back by subtracting x and y.
    return {x, y, x + w, y + h};
}

PX_Rect PX_Rect::fromCorners() const {
    return {x, y, w - x, h - y};
}

PX_Rect PX_Rect::roundOutToPixels() const {
    const float left = std::floor(x);
    const float top = std::floor(y);
    // For x 1.5 and w 2: left is 1, the right edge is ceil(3.5) = 4, so w is 3.
    return {left, top, std::ceil(x + w) - left, std::ceil(y + h) - top};
}

void PX_Rect::alignTo(const PX_Rect& ref, int32_t code) {
    // Code 15 gives column 2 (left edges flush) and row 3 (centred vertically). Other quotients or
    // remainders leave that axis unchanged.
    switch (code / 6) {
    case 1:
        x = ref.x - w;
        break;
    case 2:
        x = ref.x;
        break;
    case 3:
        x = ref.x + (ref.w - w) * 0.5f;
        break;
    case 4:
        x = ref.x + ref.w - w;
        break;
    case 5:
        x = ref.x + ref.w;
        break;
    default:
        break;
    }
    switch (code % 6) {
    case 1:
        y = ref.y - h;
        break;
    case 2:
        y = ref.y;
        break;
    case 3:
        y = ref.y + (ref.h - h) * 0.5f;
        break;
    case 4:
        y = ref.y + ref.h - h;
        break;
    case 5:
        y = ref.y + ref.h;
        break;
    default:
        break;
    }
}

void PX_Rect::unite(const PX_Rect& r) {
    // The far edges are taken before x and y move, because w and h are then measured from the new
    // origin.
    const float right = std::max(x + w, r.x + r.w);
    const float bottom = std::max(y + h, r.y + r.h);
    x = std::min(x, r.x);
    y = std::min(y, r.y);
    w = right - x;
    h = bottom - y;
}

bool PX_Rect::meets(const PX_Rect& r) const {
    // {0, 0, 10, 10} and {10, 0, 5, 5} meet here, but overlaps rejects them because 10 < 10 is
    // false.
    return x <= r.x + r.w && r.x <= x + w && y <= r.y + r.h && r.y <= y + h;
}

bool PX_Rect::overlaps(const PX_Rect& r) const {
    return x < r.x + r.w && r.x < x + w && y < r.y + r.h && r.y < y + h;
}

PX_Rect PX_Rect::intersection(const PX_Rect& r) const {
    const float left = std::max(x, r.x), top = std::max(y, r.y);
    const float right = std::min(x + w, r.x + r.w), bottom = std::min(y + h, r.y + r.h);
    // Disjoint rectangles give a negative size: {0, 0, 10, 10} with {20, 0, 5, 5} yields w = 10 -
    // 20 = -10.
    return {left, top, right - left, bottom - top};
}

bool PX_Rect::holds(const PX_Point& p) const {
    return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
}

void PX_Rect::includePoint(float px, float py) {
    const float right = std::max(x + w, px);
    const float bottom = std::max(y + h, py);
    x = std::min(x, px);
    y = std::min(y, py);
    w = right - x;
    h = bottom - y;
}

void PX_Rect::boundsOfPoints(const PX_Point* points, int32_t count) {
    // The first two points seed the box unconditionally; only later points are checked for
    // separators.
    if (!points || count < 2) return;
    x = std::min(points[0].x, points[1].x);
    y = std::min(points[0].y, points[1].y);
    float right = std::max(points[0].x, points[1].x);
    float bottom = std::max(points[0].y, points[1].y);
    for (int32_t i = 2; i < count; ++i) {
        const PX_Point& p = points[i];
        if (p.isSeparator()) continue;
        x = std::min(x, p.x);
        y = std::min(y, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    w = right - x;
    h = bottom - y;
}

int32_t PX_Rect::hitHandle(const PX_Point& p) const {
    // Each middle handle starts half its size before the centre, so a 7-pixel handle spans centre
    // - 3 to centre + 4.
    const float s = (w > 14.0f && h > 14.0f) ? 7.0f : 5.0f;
    const float half = s == 7.0f ? 3.0f : 2.0f;
    const float cx = x + w / 2 - half;
    const float cy = y + h / 2 - half;
    const float right = x + w;
    const float bottom = y + h;
    // Points at least s inside every edge are the inner area. A 100 x 100 rectangle at the origin
    // has an inner area from 7 to 93.
    if (within(p.x, x + s, right - s) && within(p.y, y + s, bottom - s)) return -1;
    // Centres first, then the corners; each handle is an s x s square inside the rectangle.
    const struct {
        float x0, y0;
        int32_t code;
    } handles[] = {{cx, bottom - s, 5}, {right - s, cy, 3}, {x, cy, 7},         {cx, y, 1},
                   {x, y, 0},           {right - s, y, 2},  {x, bottom - s, 6}, {right - s, bottom - s, 4}};
    // The first match wins. On small rectangles, where squares overlap, a middle handle is
    // returned before a corner.
    for (const auto& handle : handles) {
        if (within(p.x, handle.x0, handle.x0 + s) && within(p.y, handle.y0, handle.y0 + s))
            return handle.code;
    }
    // Points outside every handle square give -1, including those outside the rectangle.
    return -1;
}
