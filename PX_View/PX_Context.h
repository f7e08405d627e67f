// PX_Context: the drawing context every control, graphic and shape of the editor draws through,
// and a complete software renderer over its own buffer of 32-bit pixels (bytes red, green, blue,
// alpha; rows top to bottom). Its own drawing writes premultiplied colour and composes
// source-over. It keeps the paint and tint colours, the clip rectangle with a stack of 7 pushed
// clips, origin and scale, the font settings and the lights and shaded primitives registered by
// the 3-D controls; drawing allocates nothing. The AGG context derives from it. Contexts are made,
// drawn into and destroyed on the editor thread only.
#pragma once

#include "PX_Colour.h"
#include "PX_Pixel.h"
#include "PX_Rect.h"

#include <cstddef>
#include <cstdint>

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
    // Sets the clip to the whole area. Keeps the buffer when it holds width x height pixels
    // (without clearing it), else allocates a zeroed one. Negative sides count as 0; a side above
    // 16384 is refused with a log line and changes nothing.
    virtual void setSize(int32_t width, int32_t height);
    // The blend mode another context is drawn in with mode 0; 0 itself is not stored.
    virtual void setCompositeMode(int32_t mode);
    virtual int32_t getCompositeMode() { return compositeMode; }
    virtual void setResampleFilter(int32_t kind) { resampleFilter = kind; }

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
    virtual void setTextAntialiasing(bool flag) { textAntialiasing = flag ? 1 : 0; }
    // drawText for a context without a pixel buffer (one that draws straight to a device).
    virtual void drawTextDirect(const char* text, const PX_Rect& rect, int32_t alignment, bool flag);
    virtual void drawText(const char* /*text*/, const PX_Rect& /*rect*/, int32_t /*alignment*/,
                          bool /*flag*/) {}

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
};
