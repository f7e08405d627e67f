// The AGG drawing context and what it draws from. PX_AGG_Context is the PX_Context every editor
// draws into: its pixel buffer is a pixel map (rows top to bottom, bytes red, green, blue, alpha,
// plain colour), on which the Anti-Grain Geometry library draws anti-aliased lines and ring
// sectors, aliased rectangles and images with bilinear filtering and affine transforms, and the
// base's software operations run unchanged. A window context is bound to the editor's X11 window
// and copies rectangles to it (flush); offscreen contexts hold scaled images and the pictures of
// controls that draw offscreen. AGG operations work in device pixels: a point p in drawing units
// lands on (p - bounds position) x scale. Editor thread only; a context holds no lock.
#pragma once

#include "PX_Context.h"
#include "PX_ViewGraphic.h"

#include <cstdint>
#include <memory>
#include <string>

struct _XDisplay;
typedef struct _XDisplay Display;

class PX_WindowBlit;

// A 32-bit pixel map of width x height pixels, rows top to bottom one after another (stride
// width x 4 bytes), zeroed at creation; sides of 0 count as 1. Owns its bits.
class PX_AGG_PixelMap {
public:
    PX_AGG_PixelMap(int32_t width, int32_t height);
    ~PX_AGG_PixelMap();
    PX_AGG_PixelMap(const PX_AGG_PixelMap&) = delete;
    PX_AGG_PixelMap& operator=(const PX_AGG_PixelMap&) = delete;

    uint8_t* buf() { return bits; }
    const uint8_t* buf() const { return bits; }
    int32_t width() const { return w; }
    int32_t height() const { return h; }
    int32_t stride() const { return w * 4; }

private:
    uint8_t* bits = nullptr;
    int32_t w = 1;
    int32_t h = 1;
};

// A bitmap graphic drawn through the AGG context's image operations. It holds its pixel map
// (bytes red, green, blue, alpha, not premultiplied); until the PNG decoding arrives the map is
// handed over by its maker (setPixelMap).
class PX_AGG_Graphic : public PX_PngGraphic {
public:
    PX_AGG_Graphic(PX_ViewMan* viewManager, const char* fileName, int32_t theme);

    // Adopts the map (null: none).
    void setPixelMap(std::unique_ptr<PX_AGG_PixelMap> map);
    PX_AGG_PixelMap* getPixelMap() { return pixelMap.get(); }

    bool isLoaded() override { return pixelMap != nullptr; }
    bool ensureLoaded() override { return isLoaded(); }
    bool load() override { return isLoaded(); }
    float getWidth() override;
    float getHeight() override;
    // drawGraphicRotated of an AGG context with the angle and alpha; nothing for another context.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;

private:
    std::unique_ptr<PX_AGG_PixelMap> pixelMap;
};

class PX_AGG_Context : public PX_Context {
public:
    // The window context: no pixels until the first setBounds.
    PX_AGG_Context();
    // An offscreen context of width x height device pixels.
    PX_AGG_Context(int32_t width, int32_t height);
    ~PX_AGG_Context() override;

    //--- PX_Context operations ------------------------------------------------------------------
    // Takes the window's staging image when there is a window and none is held; the clip and
    // clip record 0 become the whole pixel map.
    void beginPaint() override;
    // setBounds at the current bounds position.
    void setSize(int32_t width, int32_t height) override;
    // The rectangle relative to this context's bounds position, in the target's scale.
    void drawContext(PX_Context* target, const PX_Rect& rect, int32_t mode) override;
    using PX_Context::setPaintColour;
    PX_Colour* setPaintColour(float r, float g, float b, float a) override;
    void fillPolygonWith(const PX_Point*, int32_t, PX_Colour*) override {}
    void strokePolylineWith(const PX_Point*, int32_t, float, bool, PX_Colour*) override {}
    // Anti-aliased, butt ends.
    void drawLine(const PX_Point& from, const PX_Point& to, float width) override;
    // Aliased, both corners inclusive: (0, 0, 10, 10) at scale 1 covers pixels 0..9.
    void fillRect(const PX_Rect& rect) override;
    // The ring sector between the radii, degrees clockwise from straight up, one step per 2
    // degrees (a span of at most 360 degrees); an aliased disc for inner 0 and a full turn.
    void drawArc(const PX_Point& centre, float innerRadius, float outerRadius, float startAngle,
                 float endAngle) override;
    // Copies the rectangle (drawing units) to the window, converted to the window's format
    // (raw: the bytes as they are); cut to the pixel map first. Nothing without a window.
    void flush(const PX_Rect& rect, bool raw) override;
    // Also resizes to ceil(width) x ceil(height) when both are non-zero.
    void setScale(float newScale, float width, float height) override;

    //--- AGG operations ----------------------------------------------------------------------------
    // (Re)creates the pixel map when its integer size changes and clears it in any case; the
    // clip becomes (x, y, width / scale, height / scale). A side above 16384, or one no float
    // holds, is refused with a log line.
    virtual void setBounds(const PX_Rect& rect);
    virtual PX_Rect getBounds() const { return bounds; }
    // One-pixel aliased outline through (x, y) and (x + w, y + h): (0, 0, 10, 10) reaches pixel 10.
    virtual void frameRect(const PX_Rect& rect);
    // Images are scaled into the rectangle with bilinear filtering; a graphic without pixels
    // logs "Graphic is NULL". Rotated: about the rectangle's centre, counter-clockwise for a
    // positive angle (degrees), with an overall opacity alpha (0..1).
    virtual void drawGraphicRotated(PX_AGG_Graphic* graphic, const PX_Rect& rect, float angle, float alpha);
    virtual void drawGraphic(PX_AGG_Graphic* graphic, const PX_Rect& rect);
    // One image pixel per device pixel from the rectangle's top-left corner, cut to the rectangle.
    virtual void drawGraphicUnscaled(PX_AGG_Graphic* graphic, const PX_Rect& rect);
    // Plain copies of image pixels without blending, the rectangle in device pixels (no scale, no
    // bounds position), cut to the clip, the buffer and the image: one to one, each pixel doubled,
    // and each 2 x 2 block enlarged to 5 x 5.
    virtual void copyGraphic(PX_AGG_Graphic* graphic, const PX_Rect& rect);
    virtual void copyGraphicDoubled(PX_AGG_Graphic* graphic, const PX_Rect& rect);
    virtual void copyGraphicEnlarged(PX_AGG_Graphic* graphic, const PX_Rect& rect);
    virtual void drawPixelMap(PX_AGG_PixelMap* map, const PX_Rect& rect);
    // The renderer's clip box from a rectangle in drawing units; every AGG operation first
    // applies the current clip.
    virtual void applyClip(const PX_Rect& rect);
    // Binds the context to the editor's window on that display (the caller's connection).
    virtual void setWindow(Display* display, unsigned long window);

    //--- text (PX_AGG_ContextText.cpp) ------------------------------------------------------------
    // Text goes through FreeType and AGG's font engine: outlines at four times the size shrunk by
    // 0.25 when text anti-aliasing is on, FreeType's one-bit bitmaps at the size otherwise. The
    // font folder, the text size and the two default font paths (one for measuring, one for
    // drawing, each resolved once per process) are process-wide and guarded by one mutex; each
    // context has its own font engine (32 faces) and glyph cache (32 fonts).
    // Keeps the font and makes its path text. A font destroyed after this call is never touched:
    // the text operations then use the default font.
    void setFont(PX_Font* newFont) override;
    // Also the process-wide text size, which every AGG context measures and draws with.
    void setFontSize(float size) override;
    // Device pixels at the process-wide text size; 0 when no font loads.
    float getTextWidth(const char* text) override;
    // The text (shortened to the rectangle with fitText) in the paint colour: alignment 0 left,
    // 1 centred, 2 right; the baseline text size below the top, or centred in the rectangle.
    // Nothing when the rectangle lies outside the clip; "No load font, arrrgh!" on the standard
    // output when no font loads.
    void drawText(const char* text, const PX_Rect& rect, int32_t alignment, bool centred) override;
    // The process-wide folder of the default font "Vera.ttf" (framework or system form; a path of
    // 260 bytes or more is refused with a log line).
    virtual void setFontFolder(const char* path);
    // Gamma and weight (the weight emboldens outlines); drawText sets 1.3 and 0.9 on every call.
    virtual void setFontParameters(float gamma, float weight, float unused, int32_t unusedSetting);
    // Where drawText puts the start of the baseline, in drawing units relative to the bounds
    // position, for a text measured textWidth drawing units wide.
    static PX_Point textOrigin(const PX_Rect& rect, float boundsX, float boundsY, float textWidth,
                               float textSize, int32_t alignment, bool centred);
    // The process-wide text size.
    static float getProcessTextSize();
    // The folder searched (recursively) for the system's font "l_10646.ttf" and the fallback
    // fonts; /usr/share/fonts unless set. Forgets the resolved default fonts, as does
    // forgetDefaultFonts (tests start over with them).
    static void setSystemFontFolder(const char* path);
    static void forgetDefaultFonts();
    // The resolved default font path for measuring (false) or drawing (true); empty until resolved.
    static std::string getDefaultFontPath(bool drawing);

    //--- state the editor and tests read -----------------------------------------------------------
    PX_AGG_PixelMap* getPixelMap() { return pixelMap.get(); }
    bool holdsWindowImage() const { return blit != nullptr; }
    bool windowUsesSharedMemory() const;
    // Whether window copies may use shared memory (on by default).
    void setSharedMemoryAllowed(bool allowed) { sharedMemoryAllowed = allowed; }
    // The steps of drawArc's polygon for a span: trunc(|end - start| / 2), at most 180.
    static int32_t arcSteps(float startAngle, float endAngle);

private:
    struct Pipeline;
    struct Image;

    void construct();
    void releaseWindowImage();
    // Applies the current clip; false when nothing can be drawn.
    bool prepare();
    uint32_t packedColour() const;
    bool imageOf(PX_AGG_Graphic* graphic, Image& image);
    void renderImage(const Image& image, const double* matrix, const PX_Rect& polygon, int32_t alpha);
    PX_Rect clippedImageRect(float dx, float dy, float w, float h) const;
    // The rectangle of a copy cut to the clip, the buffer and the image: position in the buffer,
    // offset in the image, size; false when nothing remains.
    bool cutCopy(const PX_Rect& rect, const Image& image, int32_t& x, int32_t& y, int32_t& offsetX,
                 int32_t& offsetY, int32_t& w, int32_t& h);

    PX_Rect bounds;
    Display* display = nullptr;
    unsigned long window = 0;
    std::unique_ptr<PX_WindowBlit> blit;
    bool sharedMemoryAllowed = true;
    double paintRed = 0.0, paintGreen = 0.0, paintBlue = 0.0, paintAlpha = 1.0;
    std::unique_ptr<PX_AGG_PixelMap> pixelMap;
    std::unique_ptr<Pipeline> pipeline;
    // Text: the font engine and glyph cache, made on first use.
    struct TextEngine;
    struct TextEngineDeleter {
        void operator()(TextEngine* engine) const;
    };
    TextEngine& textEngine();
    // The current font when it cannot have been destroyed since setFont; else drops it.
    PX_Font* liveFont();
    bool loadTextFont(const char* path, bool outline);
    std::unique_ptr<TextEngine, TextEngineDeleter> text;
    uint32_t fontDestroyedCount = 0;
    float fontGamma = 1.0f;
    float fontWeight = 0.0f;
};
