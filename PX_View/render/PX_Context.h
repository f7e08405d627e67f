// PX_Context: the drawing context every control, graphic and shape of the editor draws through,
// and a complete software renderer over its own buffer of 32-bit pixels (bytes red, green, blue,
// alpha; rows top to bottom). Its own drawing writes premultiplied colour and composes
// source-over. It keeps the paint and tint colours, the clip rectangle with a stack of 7 pushed
// clips, origin and scale, the font settings and the lights and shaded primitives registered by
// the 3-D controls; drawing allocates nothing. The AGG context derives from it. Contexts are made
// on the editor thread; one thread at a time draws into a context and destroys it, so a context
// may be handed to one other thread (the wire paint thread's jobs own theirs).
#pragma once

#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_CoverageCache.h"
#include "PX_View/render/PX_Pixel.h"
#include "PX_View/render/PX_Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PathShader;
class PX_ContextLight;
class PX_ContextPrimitive;
class PX_Font;

class PX_Context {
public:
    static constexpr int32_t kMaxSide = 16384; // a larger buffer side is refused
    static constexpr int32_t kClipRecords = 8; // record 0 and 7 pushed clips
    static constexpr int32_t kMaxLights = 32;
    static constexpr int32_t kMaxPrimitives = 256;
    static constexpr int32_t kPointBufferSize = 4096;
    static constexpr int32_t kCrossingListSize = 4100;
    static constexpr int32_t kTextBufferSize = 256;
    static constexpr int32_t kNameSize = 32;

    // One crossing of an edge with a sub-scanline: where, and the edge's direction (+1 or -1).
    struct Crossing {
        float x;
        float direction;
    };

    PX_Context();
    PX_Context(const PX_Context&) = delete;
    PX_Context& operator=(const PX_Context&) = delete;
    // Frees the pixel buffer; colours, fonts, lights and primitives are the callers'.
    virtual ~PX_Context();

    //--- paint cycle and size -------------------------------------------------------------------
    virtual void beginPaint() {}
    // Closes what beginPaint opened (the window's device context); nothing in the base.
    virtual void endPaint() {}
    // Sets the clip to the whole area. Keeps the buffer when it holds width x height pixels
    // (without clearing it), else allocates a zeroed one. Negative sides count as 0; a side above
    // 16384 is refused with a log line and changes nothing.
    virtual void setSize(int32_t width, int32_t height);
    // The blend mode another context is drawn in with mode 0; 0 itself is not stored.
    virtual void setCompositeMode(int32_t mode);
    virtual int32_t getCompositeMode() { return compositeMode; }
    virtual void setResampleFilter(int32_t kind) { resampleFilter = kind; }

    //--- drawing into another context --------------------------------------------------------------
    // This context is the source; rect is in the target's device pixels, mode a blend mode of
    // PX_Pixel::blend (0: the target's composite mode). Nothing without pixels on both sides.
    // blitContext when both contexts have pixels.
    virtual void drawContext(PX_Context* target, const PX_Rect& rect, int32_t mode);
    // Moved by the target's origin and cut to its clip: copied pixel for pixel at the same size
    // (within 0.2 pixel), else sampled bilinearly.
    virtual void blitContext(PX_Context* target, const PX_Rect& rect, int32_t mode);
    // Resampled with the cubic kernel of this context's resample filter (2 B-spline, 3 Catmull-Rom,
    // 4 Mitchell-Netravali; 0 repeats pixels); neither the target's origin nor its clip applies.
    virtual void blendContext(PX_Context* target, const PX_Rect& rect, int32_t mode);

    //--- colours ---------------------------------------------------------------------------------
    virtual void setPaintColour(const float* rgba);
    // Sets and paints with the context's own plain colour, which it answers.
    virtual PX_Colour* setPaintColour(float r, float g, float b, float a);
    // Packed 0xRRGGBBAA.
    virtual void setPaintColour(uint32_t packed);
    // The gradient's colour at the location, as a plain colour; nothing for a null gradient.
    virtual void setPaintColour(PX_Colour* gradient, float location);
    // Paints with the colour object itself (a gradient is evaluated per row by the fills); the
    // plain colour takes its first colour. Nothing for null.
    virtual void setPaintColour(PX_Colour* colour);
    virtual void setTintColour(PX_Colour* colour) { tint = colour; }
    // c, tinted towards the tint colour when one is set; answers the context's tinted colour.
    virtual PX_Colour* tintColour(const PX_Colour& c);

    //--- polygon fill and stroke ------------------------------------------------------------------
    // Points are in drawing units, mapped to device pixels as coordinate x scale + origin; the
    // point (-10000, -10000) separates sub-paths. No operation writes the caller's array. A null
    // paint colour is logged and replaced by the plain colour.
    // fillPolygon with the colour as paint colour for the call.
    virtual void fillPolygonWith(const PX_Point* points, int32_t count, PX_Colour* colour);
    virtual void strokePolylineWith(const PX_Point* points, int32_t count, float width, bool closed,
                                    PX_Colour* colour);
    // Fills the outline of the polyline (simplified first) at the width: a band with flat ends, or
    // a ring when closed. Outlines beyond 4096 points are cut (logged once).
    virtual void strokePolyline(const PX_Point* points, int32_t count, float width, bool closed);
    // Anti-aliased non-zero fill over four sub-rows per pixel row within the clip, the paint
    // colour (a gradient from the shape's top to its bottom) composed source-over. More than 3997
    // edges, and columns beyond 4096, are cut (logged once).
    virtual void fillPolygon(const PX_Point* points, int32_t count, PathShader* shader = nullptr);
    // Two variants that take the points as one polygon, find the crossings of each sub-row as a
    // sorted list of spans, and ignore the clip.
    virtual void fillPolygonCoverage(const PX_Point* points, int32_t count, PathShader* shader = nullptr);
    virtual void fillPolygonCrossings(const PX_Point* points, int32_t count, PathShader* shader = nullptr);
    virtual void drawRect(const PX_Rect& rect, float width);
    // A closed stroke through 4k points of the circle, k = trunc(radius) limited to 1..64.
    virtual void drawCircle(const PX_Point& centre, float radius, float width);
    // Adds the covered fraction of each column of [start, end] to row (columns up to 4000).
    static void accumulateCoverage(float start, float end, float* row);
    // fillPolygon paints a polygon of up to 512 edges without a shader by runs of equal coverage
    // per pixel row, with the very pixels of its column-by-column scan. Off: every polygon takes
    // that scan (the tests compare the two).
    void setCoverageRuns(bool on) { coverageRuns = on; }
    // The bytes of rasterised coverage the context keeps to blend shapes it draws again (the
    // same points, scale, origin and clip) without rasterising them again: the same pixels, less
    // work. 0 keeps nothing (the tests compare the two).
    void setCoverageCacheBudget(size_t bytes);
    // The coverage cache, null until a drawing made it.
    const PX_CoverageCache* getCoverageCache() const { return coverage.get(); }

    //--- drawing (the base leaves these to the AGG context) ---------------------------------------
    virtual void drawLine(const PX_Point& /*from*/, const PX_Point& /*to*/, float /*width*/) {}
    virtual void fillRect(const PX_Rect& /*rect*/) {}
    virtual void drawArc(const PX_Point& /*centre*/, float /*innerRadius*/, float /*outerRadius*/,
                         float /*startAngle*/, float /*endAngle*/) {}

    //--- text -------------------------------------------------------------------------------------
    virtual void setFont(PX_Font* newFont) { font = newFont; }
    virtual void setFontSize(float size) { fontSize = size; }
    // floor(scale x font size).
    virtual float getScaledFontSize();
    virtual float getTextWidth(const char* /*text*/) { return 0.0f; }
    virtual void setTextOffset(float x, float y);
    // The text shortened with "..." in its middle until it fits the width (measured with
    // getTextWidth), in the context's text buffer: valid until the next call. At most 255 bytes
    // are kept (a longer text is cut, logged once per context).
    virtual const char* fitText(const char* text, float maxWidth);
    virtual void setTextAntialiasing(bool flag) { textAntialiasing = flag ? 1 : 0; }
    // drawText for a context without a pixel buffer (one that draws straight to a device).
    virtual void drawTextDirect(const char* text, const PX_Rect& rect, int32_t alignment, bool flag);
    virtual void drawText(const char* /*text*/, const PX_Rect& /*rect*/, int32_t /*alignment*/,
                          bool /*flag*/) {}
    // Wraps the text into the rectangle at blanks and line breaks, one drawText per line of the
    // line height, inside the rectangle's clip (restored after); lines of at most 127 bytes, at
    // most 2000 lines. Answers the height the lines took, drawn or not.
    virtual float drawTextBlock(const char* text, const PX_Rect& rect, int32_t alignment, float lineHeight);

    //--- clip, origin, scale ------------------------------------------------------------------------
    // Narrows the clip to its intersection with rect (edges touching count as overlapping); a rect
    // outside it leaves an empty clip at the clip's corner.
    virtual void clipRect(const PX_Rect& rect);
    // Saves the clip; the 8th nested push is refused (logged once per context) and its pop
    // restores nothing, so pushes and pops stay paired.
    virtual void pushClip();
    // Restores the last pushed clip and answers the new depth; without a push it restores record
    // 0 (zeros unless a subclass set it).
    virtual int32_t popClip();
    virtual void setOrigin(float x, float y);
    virtual void flush(const PX_Rect& /*rect*/, bool /*raw*/) {}
    // The base keeps the scale only.
    virtual void setScale(float newScale, float /*width*/, float /*height*/) { scale = newScale; }
    virtual float getScale() { return scale; }
    // Every byte of the buffer to 0.
    virtual void clear();

    //--- pixels -------------------------------------------------------------------------------------
    virtual PX_Pixel* getPixels() { return pixels; }
    virtual int32_t getWidth() { return width; }
    virtual int32_t getBufferWidth() { return bufferWidth; }
    virtual int32_t getHeight() { return height; }
    // Transparent black outside the buffer (or without one).
    virtual PX_Pixel getPixel(int32_t x, int32_t y);
    virtual PX_Pixel getPixelClamped(int32_t x, int32_t y);
    // Nothing outside the buffer.
    virtual void setPixel(int32_t x, int32_t y, const PX_Pixel& p);
    virtual void setBlendMode(float mode, float amount);

    //--- pixel filters ------------------------------------------------------------------------------
    // In-place operations on the width x height pixels of the buffer, width being the row stride;
    // nothing without a buffer. Results are truncated toward zero and limited to 0..255. The filters
    // that work on plain colour (brightness and contrast, colorize, hue and saturation) divide by
    // alpha, compute and multiply by alpha again: alpha stays, transparent pixels become zero bytes.
    // editor thread only.

    // Lays the colour's premultiplied pixel (its first colour) on every pixel whose centre lies in
    // rect, mapped to device pixels as the fills map it (coordinate x scale + origin) and cut to
    // the buffer, with PX_Pixel::blend in the mode (0: the composite mode). A rect that is no
    // number covers nothing.
    virtual void blendRect(const PX_Rect& rect, const PX_Colour& colour, int32_t mode);
    // Every byte, alpha included, (byte x k) >> 8 with k = trunc(amount x 255) limited to a 16-bit
    // value; k <= 0 clears the buffer, k > 254 leaves it.
    virtual void fade(float amount);
    // Over the area both contexts cover, each byte b becomes (b x (m x k + 255) + 255) >> 16: m the
    // other pixel's alpha (255 - alpha when inverted), k the byte of trunc(amount x 255). The other
    // context is read with its own width as row stride. Nothing when either has no buffer.
    virtual void maskWith(PX_Context* other, float amount, bool invert);
    // Over the area both cover, all four bytes of each pixel take the other pixel's alpha.
    virtual void alphaToGrey(PX_Context* other);
    // Red, green and blue of every visible pixel become trunc(sqrt(r^2 + g^2 + b^2)) (at most 255).
    virtual void desaturate();
    // The alpha of every visible pixel takes the value of its red byte.
    virtual void alphaFromRed();
    // One-pole blurs: along each line a state per byte starts at 0 and follows
    // s += (byte - s) x (1 - amount), the byte becoming trunc(s). The passes run in the order
    // left to right, right to left (along rows), top to bottom, bottom to top (along columns),
    // each only when its amount is above 0.
    virtual void blur(float leftToRight, float rightToLeft, float topToBottom, float bottomToTop);
    // The same passes with the coefficient 1 - amount moving linearly from the start amount's to
    // the end amount's along each line; a pass runs when its start or end amount is above 0.
    virtual void blur(float startLeftToRight, float startRightToLeft, float startTopToBottom,
                      float startBottomToTop, float endLeftToRight, float endRightToLeft,
                      float endTopToBottom, float endBottomToTop);
    // The selector 0..1 picks trunc(selector x 3): 0 all four passes, 1 the vertical ones, 2 (and 3,
    // the selector 1) the horizontal ones.
    virtual void blur(float amount, float directionSelector);
    // Each colour channel (v - 0.5) x (contrast + 1) + brightness + 0.5, limited to 0..1.
    virtual void adjustBrightnessContrast(float brightness, float contrast);
    // Colour bytes through the table trunc((i / 255)^(1 / gamma) x 255 + 0.5), on colour divided by
    // alpha (as bytes) and multiplied again; alpha unchanged.
    virtual void applyGamma(float gamma);
    // A separable Gaussian of 2 x trunc(radius + 0.5) + 1 taps (sigma radius / 3), rows then
    // columns; pixels outside count as transparent. The radius is at least 1 and at most 16384
    // (logged once per context).
    virtual void gaussianBlur(float radius);
    // y = (1 - amount) x v - amount x y_prev on the colour bytes (state 0 at each line's start):
    // rows left to right, then right to left, then columns down and up. Flat areas dim, edges ring.
    virtual void edgeFilter(float amount);
    // Grain of the noise words started from the seed: the same seed gives the same grain. Each
    // colour byte moves by (u - 1.5) x (0.6 x amount)^2 x alpha, u the generator's next value.
    virtual void addNoise(float amount, float seed);
    // Grain of the process-wide noise words, which continue from call to call: each colour byte
    // moves by a value uniform in [-amount, amount) times alpha.
    virtual void addNoise(float amount);
    // Every pixel takes the hue and saturation given at the value max(r, g, b) of its plain colour
    // (a hue of 360 or more counts as 0, a negative saturation as 0).
    virtual void colorize(float hue, float saturation);
    // Hue shifted (wrapped once), saturation and value scaled and limited to 0..1, in plain colour.
    virtual void adjustHueSaturation(float hueShift, float saturationFactor, float valueFactor);

    // The noise of addNoise: two 32-bit words; each step advances them and answers a float in
    // [1, 2) whose mantissa is the low 23 bits of the second word.
    struct NoiseWords {
        uint32_t d = 0;
        uint32_t c = 0;
        float next();
    };
    // The words the one-value addNoise continues from (both 0 when the process starts).
    static NoiseWords getSharedNoiseWords();

    //--- lights and shaded primitives ---------------------------------------------------------------
    virtual int32_t getNumLights() { return numLights; }
    // Appends and prepares the light; a 33rd (or null) is ignored.
    virtual void addLight(PX_ContextLight* light);
    // Null outside 0 .. count - 1.
    virtual PX_ContextLight* getLight(int32_t index);
    virtual void clearLights() { numLights = 0; }
    virtual int32_t getNumPrimitives() { return numPrimitives; }
    virtual void addPrimitive(PX_ContextPrimitive* primitive);
    virtual PX_ContextPrimitive* getPrimitive(int32_t index);
    virtual void clearPrimitives() { numPrimitives = 0; }

    //--- state the subclasses and tests read --------------------------------------------------------
    PX_Colour* getPaintColour() const { return paint; }
    PX_Colour* getTintColour() const { return tint; }
    const PX_Rect& getClip() const { return clip; }
    PX_Point getOrigin() const { return {originX, originY}; }
    const char* getName() const { return name; }
    float getFontSize() const { return fontSize; }
    PX_Font* getFont() const { return font; }
    int32_t getResampleFilter() const { return resampleFilter; }
    bool getTextAntialiasing() const { return textAntialiasing != 0; }

protected:
    PX_Font* font = nullptr;
    float fontSize = 9.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    float blendMode = 0.0f;
    float blendAmount = 0.0f;
    char name[kNameSize] = "Context";
    PX_Point pointBuffer[kPointBufferSize] = {};
    Crossing crossings[kCrossingListSize] = {};
    char textBuffer[kTextBufferSize] = {};
    PX_Colour* paint = nullptr;
    PX_Colour* tint = nullptr;
    PX_Colour plain;
    PX_Colour tinted;
    int32_t resampleFilter = 0;
    int32_t compositeMode = 1;
    PX_Pixel* pixels = nullptr;
    size_t bufferPixels = 0; // what the allocation holds
    int32_t width = 0;
    int32_t bufferWidth = 0;
    int32_t height = 0;
    PX_ContextLight* lights[kMaxLights] = {};
    int32_t numLights = 0;
    PX_ContextPrimitive* primitives[kMaxPrimitives] = {};
    int32_t numPrimitives = 0;
    PX_Rect clipStack[kClipRecords] = {};
    int32_t clipIndex = 0;
    int32_t refusedPushes = 0; // pushes beyond the stack still waiting for their pop
    bool pushRefusalLogged = false;
    PX_Rect clip;
    float scale = 1.0f;
    float textOffsetX = 0.0f;
    float textOffsetY = 0.0f;
    uint8_t textAntialiasing = 0;

    // The coverage cache (made on first use), or null when its budget is 0.
    PX_CoverageCache* coverageCache();

private:
    static constexpr int32_t kEdgeTableSize = 4000; // the used edges and three end markers
    static constexpr int32_t kMaxEdges = kEdgeTableSize - 3;
    static constexpr int32_t kMaxColumns = 4096;
    static constexpr int32_t kMaxRunEdges = 512;
    static constexpr int32_t kRunsPerSubRow = 2 * kMaxRunEdges + 1;

    // One edge of a polygon in device pixels, y0 < y1; direction +1 when the path runs down it.
    struct Edge {
        float x0, y0, x1, y1;
        float direction;
        bool finished;
    };
    // A sub-row's crossing inside the columns: its column, partial coverage and direction.
    struct RunHit {
        int32_t column;
        float partial, direction;
    };
    // Columns from .. to - 1 of one sub-row that take the same coverage.
    struct CoverageRun {
        int32_t from, to;
        float covered;
    };
    struct FillScratch {
        RunHit hits[kMaxRunEdges];
        RunHit hitSorting[kMaxRunEdges];
        CoverageRun runs[4][kRunsPerSubRow];
        int32_t breaks[4 * 2 * kRunsPerSubRow];
        CoverageRun segments[4 * 2 * kRunsPerSubRow];
        Edge edges[kEdgeTableSize];
        Edge sorting[kEdgeTableSize];
        float coverage[kMaxColumns + 1]; // one beyond: the end of a span may take off its last part there
        float partial[kMaxColumns];
        float full[kMaxColumns];
        PX_Point strokePath[kPointBufferSize + 1]; // room for the closing point
        PX_Point outline[kPointBufferSize];
        PX_Colour rowColour;
        PX_Colour shaded;
    };
    enum LoggedLimit : uint8_t {
        kEdgesCut = 1,
        kWidthCut = 2,
        kStrokeCut = 4,
        kRadiusCut = 8,
        kTextCut = 16
    };

    PX_Colour* paintForFill();
    void logLimitOnce(LoggedLimit limit, const char* text);
    int32_t buildEdges(const PX_Point* points, int32_t count, bool subPaths);
    int32_t removeBridge(int32_t count);
    bool accumulateSpans(int32_t numCrossings);
    bool beginFill(const PX_Point* points, int32_t count, float& top, float& bottom);
    void writeEndMarkers(int32_t count);
    // Paints the row's coverage of the columns from .. to - 1 (those left of `left` excepted) and
    // clears it.
    void paintRow(int32_t row, int32_t from, int32_t to, int32_t left, float top, float bottom,
                  PathShader* shader);
    void fillPolygonBySpans(const PX_Point* points, int32_t count, PathShader* shader, bool sortByY);
    // fillPolygon's rows first .. last - 1 of the sorted edge table (count at most kMaxRunEdges)
    // by runs of equal coverage, crossing by crossing as the column scan finds them.
    // With `record`, every painted row's segments are appended to it (rows alike in a row as one).
    void fillByRuns(int32_t count, int32_t first, int32_t last, int32_t left, int32_t right, float top,
                    float bottom, std::vector<uint8_t>* record);
    // The runs of coverage the sub-row's hits (and the winding left of column 0) add to the columns
    // from .. right - 1; their count.
    int32_t subRowRuns(int32_t numHits, float running, int32_t from, int32_t right, CoverageRun* runs);
    // The columns of one coverage of a pixel row, in column order, from its four sub-rows' runs
    // (columns of no coverage left out); their count.
    int32_t rowSegments(const int32_t* numRuns, CoverageRun* segments);
    // Paints a pixel row's segments.
    void paintSegments(int32_t row, const CoverageRun* segments, int32_t count, float top, float bottom);
    // Paints the rows of a fill that fillByRuns recorded.
    void replayRuns(const std::vector<uint8_t>& recorded, float top, float bottom);

    // Runs fn(first, count, step) over every line of the pass: rows (step +-1) or columns
    // (step +-width), from the end the direction names.
    enum class Pass { kLeftToRight, kRightToLeft, kTopToBottom, kBottomToTop };
    template <typename LineFunction>
    void forEachLine(Pass pass, LineFunction&& fn);
    // Runs kernel(pixel, state, c) over every pixel of the pass in line order, state being four
    // floats per line (0 at its start) and c starting at c0 on each line and growing by dc per
    // pixel along it. Columns are walked row by row with a state per column: each column takes the
    // same steps in the same order as when walked alone, and memory is read in order.
    template <typename Kernel>
    void recursivePass(Pass pass, float c0, float dc, Kernel&& kernel);
    // Every pixel through fn(PX_Colour&) in plain colour, written back premultiplied.
    template <typename ColourFunction>
    void forEachPlainColour(ColourFunction&& fn);

    // The fills' tables, made once with the context so that drawing allocates nothing.
    std::unique_ptr<FillScratch> scratch;
    // The filters' working memory, grown to the largest the context has needed.
    std::vector<PX_Pixel> filterLine;
    std::vector<float> filterTaps;
    std::vector<float> filterStates; // four per column of the recursive filters' column passes
    // blendContext's column weights, grown to the widest target span drawn so far.
    std::vector<float> columnWeights;
    std::vector<int32_t> columnStarts;
    std::unique_ptr<PX_CoverageCache> coverage;
    size_t coverageBudget = PX_CoverageCache::kDefaultBudget;
    uint8_t loggedLimits = 0;
    bool coverageRuns = true;
};
