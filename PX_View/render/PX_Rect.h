// PX_Rect: the float rectangle of the GUI ({x, y, w, h}, y growing downwards) used for bounds,
// clip rectangles and drawing targets, and PX_Point, one {x, y} point of a path. A path is an
// array of points in which the point (-10000, -10000) separates sub-paths. Values, any thread.
#pragma once

#include <cstdint>

struct PX_Point {
    static constexpr float kSeparator = -10000.0f;

    float x = 0.0f;
    float y = 0.0f;

    float length() const;
    // Both coordinates -10000: the point between two sub-paths.
    bool isSeparator() const { return x == kSeparator && y == kSeparator; }
    bool operator==(const PX_Point&) const = default;
};

struct PX_Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // Logs "<label>: x y w h".
    void print(const char* label) const;
    // The box of two corners given in any order.
    void setFromPoints(float x1, float y1, float x2, float y2);
    // Each of x, y, w, h to floor(v + 0.5).
    void roundToPixels();
    // The same four floats read as corners {x1, y1, x2, y2} and back.
    PX_Rect toCorners() const;
    PX_Rect fromCorners() const;
    // The smallest whole-pixel rectangle holding this one.
    PX_Rect roundOutToPixels() const;
    // Places the rectangle against a reference: code / 6 chooses the column (0 unchanged, 1 left
    // of the reference, 2 left edges flush, 3 centred, 4 right edges flush, 5 right of it) and
    // code % 6 the row in the same way (above, top, centre, bottom, below). The size never changes.
    void alignTo(const PX_Rect& reference, int32_t code);
    void unite(const PX_Rect& other);
    // Edges count: rectangles that touch meet.
    bool meets(const PX_Rect& other) const;
    // The insides overlap; touching edges do not.
    bool overlaps(const PX_Rect& other) const;
    // The common part; its width or height is 0 or less when the two do not overlap.
    PX_Rect intersection(const PX_Rect& other) const;
    // The point lies inside or on an edge.
    bool holds(const PX_Point& p) const;
    void includePoint(float px, float py);
    // The box of a path: the first two points (separators included) and every further point that
    // is not a separator. Nothing for a null path or fewer than two points.
    void boundsOfPoints(const PX_Point* points, int32_t count);
    // The resize handle under the point: 0 top left, then clockwise to 7 left; -1 for none and for
    // the inner area. Handles are 7 pixels square when both sides exceed 14, else 5.
    int32_t hitHandle(const PX_Point& p) const;
};
