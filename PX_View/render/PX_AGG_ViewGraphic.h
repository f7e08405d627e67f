// The AGG drawing context and what it draws from. PX_AGG_Context is the PX_Context every editor
// draws into: its pixel buffer is a pixel map (rows top to bottom, bytes red, green, blue, alpha,
// plain colour), on which the Anti-Grain Geometry library draws anti-aliased lines and ring
// sectors, aliased rectangles and images with bilinear filtering and affine transforms, and the
// base's software operations run unchanged. A window context is bound to the editor's X11 window
// and copies rectangles to it (flush); offscreen contexts hold scaled images and the pictures of
// controls that draw offscreen. AGG operations work in device pixels: a point p in drawing units
// lands on (p - bounds position) x scale. Editor thread only; a context holds no lock.
#pragma once

#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct _XDisplay;
typedef struct _XDisplay Display;

class PX_WindowBlit;
class PX_AGG_Context;

// A 32-bit pixel map of width x height pixels, rows top to bottom one after another (stride
// width x 4 bytes), zeroed at creation; sides of 0 count as 1. Owns its bits. Large maps come as
// fresh, untouched pages, so a map that a failed decode leaves unwritten costs no memory.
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

// What a bitmap graphic asks of its editor's view manager (GUI toolkit), which installs the
// answers when it is constructed: the graphics gamma preference (index 0..4), edit mode, and a new
// offscreen context of the rectangle's size, owned by the caller (null when none can be made).
struct PX_AGG_GraphicHost {
    int32_t (*graphicsGamma)(PX_ViewMan* viewManager);
    bool (*editMode)(PX_ViewMan* viewManager);
    PX_Context* (*createContext)(PX_ViewMan* viewManager, const PX_Rect* rect);
};

// The PNG decoder behind PX_AGG_Graphic (Debian's libpng): any PNG (grey, palette, 16 bits per
// channel, interlaced, with or without transparency) becomes 8-bit pixels, bytes red, green, blue,
// alpha, rows top to bottom, not premultiplied; alpha 255 without transparency. Gamma is corrected
// from the file's gamma (0.45455 with an sRGB chunk or without a gAMA chunk) to the screen gamma.
// Sides above 16384 pixels are refused. Every failure is logged and answers null; nothing throws.
// any thread; holds no lock.
namespace PX_AGG_Png {
constexpr int32_t kMaxSide = 16384;
// The most libpng may allocate at once (a chunk it keeps whole, decompressed text or profiles); a
// chunk declaring more is dropped or refuses the file before its memory is taken.
constexpr size_t kMaxChunkBytes = 8u << 20;
constexpr double kDefaultFileGamma = 0.45455;
// The file at the path (backslash or slash separators): "Can't open '%s'" when it cannot be opened,
// "problem reading '%s'" when it is no readable PNG.
std::unique_ptr<PX_AGG_PixelMap> decodeFile(const char* path, double screenGamma);
// PNG bytes in memory; the label names them in the log lines.
std::unique_ptr<PX_AGG_PixelMap> decodeMemory(const void* data, size_t size, double screenGamma,
                                              const char* label);
} // namespace PX_AGG_Png

// The bitmap graphic editors use: a PNG file of the images folder, decoded on first use (a size
// query, a draw or the image loader's pass) into a pixel map that all graphics of the same path
// and file name share through the process-wide image cache, and drawn through the AGG context's
// image operations. Drawn at another width it keeps up to 16 pre-scaled copies, one per width; a
// 17th width is drawn scaled every time. Decode, release and the cache hold one process-wide
// mutex: the view manager's image loader thread and the editor thread both load graphics.
class PX_AGG_Graphic : public PX_PngGraphic {
public:
    static constexpr int32_t kMessageThemeLoaded = 63;
    static constexpr int32_t kScaledCopies = 16;

    // The graphic of the PNG file at the full path, named after its file name: without its last
    // four characters, or its first 30 characters for a file name longer than 30.
    PX_AGG_Graphic(PX_ViewMan* viewManager, const char* path, const char* fileName, int32_t theme);
    // A graphic whose file name is also its path.
    PX_AGG_Graphic(PX_ViewMan* viewManager, const char* fileName, int32_t theme);
    // Gives the pixels back to the cache and deletes the scaled copies.
    ~PX_AGG_Graphic() override;

    // Installs how every bitmap graphic reaches its view manager (null: as without one). any thread.
    static void setGraphicHost(const PX_AGG_GraphicHost* host);

    // Adopts a map made in memory in place of the file's pixels (null: none); it is not shared
    // through the cache, and a gamma change keeps it.
    void setPixelMap(std::unique_ptr<PX_AGG_PixelMap> map);
    // The pixels held (null while not loaded); they stay valid until release or destruction.
    PX_AGG_PixelMap* getPixelMap() { return heldMap.load(std::memory_order_acquire); }
    const char* getPath() const { return path.c_str(); }
    // 0 after a successful load (and at construction), 1 after a failed one.
    int32_t getLoadResult() const { return loadResult.load(); }
    // The scaled copy in slot n (null when empty or n is outside 0..15).
    PX_AGG_Context* getScaledCopySlot(int32_t n);

    // Message 63 (a theme was loaded) deletes the scaled copies; then as PX_PngGraphic.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    bool hasAlpha() override;
    // Loads first when not loaded; the pixel map's size, else the width and height properties.
    float getWidth() override;
    float getHeight() override;
    // Not loaded: as PX_Graphic. Loaded: the pixels are decoded anew for the current screen gamma
    // (the cache answers while another graphic holds them), the change broadcast (mask 2048,
    // message 47) goes out, then as PX_Graphic; true when either reported true.
    bool reload() override;
    // Loads first when not loaded, then drawGraphicRotated of an AGG context with the angle and
    // alpha (nothing for another context); the value is not used.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;
    // Loads first when not loaded. At the graphic's own width (context scale x rectangle width)
    // the image is drawn scaled into the rectangle; at another width the scaled copy of that width
    // is drawn into it, or the image scaled when no copy can be had.
    void drawScaled(PX_Context* context, const PX_Rect& rect, float value) override;

    bool isLoaded() override { return getPixelMap() != nullptr; }
    // Both answer whether the graphic holds its pixels afterwards: a failed decode is tried again
    // on every later call.
    bool ensureLoaded() override;
    bool load() override;

    // Gives the pixels back to the cache and forgets them.
    virtual void release();
    // The screen gamma for the view manager's graphics gamma preference: 2.6, 2.4, 2.2, 2.05, 1.9
    // for index 0..4; 2.2 for any other index and without a view manager.
    virtual double getScreenGamma();
    // Loads the pixels from the cache, else from the file; 0 on success, 1 on failure.
    virtual int32_t decode(double screenGamma);
    // The copy of the image scaled to ceil(width) pixels wide: made in the first empty slot, found
    // in the slot of that width; null when all 16 slots hold other widths or the view manager makes
    // no offscreen AGG context of that size (then none is asked for again until message 63).
    virtual PX_AGG_Context* getScaledCopy(float width);

private:
    void deleteScaledCopies();

    std::string path;
    std::atomic<PX_AGG_PixelMap*> heldMap{nullptr};
    std::unique_ptr<PX_AGG_PixelMap> adoptedMap;
    std::atomic<int32_t> loadResult{0};
    std::unique_ptr<PX_AGG_Context> scaledCopies[kScaledCopies];
    bool copiesUnavailable = false;
};

// The process-wide image cache: decoded pixel maps shared by every graphic of the same path and
// file name (exact byte comparison), newest first, each with the number of graphics holding it.
// any thread: each call holds the mutex that decoding holds.
namespace PX_AGG_ImageCache {
// The map of the first entry of that path and file name, its use count raised; null when none.
PX_AGG_PixelMap* findCachedImage(const char* path, const char* fileName);
// A new entry at the front with use count 1; the cache owns the map from then on.
void addCachedImage(std::unique_ptr<PX_AGG_PixelMap> map, const char* path, const char* fileName);
// Lowers the use count of the first entry holding the map; at 0 the entry and its map are deleted.
void releaseImage(const PX_AGG_PixelMap* map);
// The use count of the entry holding the map, 0 when none holds it; entries in the cache.
int32_t useCount(const PX_AGG_PixelMap* map);
int32_t entries();
} // namespace PX_AGG_ImageCache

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
