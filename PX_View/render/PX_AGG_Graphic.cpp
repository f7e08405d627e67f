// PX_AGG_Graphic, the PNG decoder behind it (Debian's libpng 1.6) and the process-wide image cache.
//
// libpng reports an error by a longjmp to the last setjmp. The two functions that arm it
// (readHeader, readPixels) hold plain values only; everything with a destructor lives in their
// caller, which cleans up once they have returned, whichever way.
#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"
#include "platform/PX_Platform.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Decode, release and the image cache: the view manager's image loader thread and the editor
// thread both enter them. Recursive, since decode enters the cache functions.
std::recursive_mutex& graphicsMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::atomic<const PX_AGG_GraphicHost*> graphicHost{nullptr};

//--- PNG decoding ---------------------------------------------------------------------------------

// Where libpng reads from: an open file, else bytes in memory.
struct PngSource {
    FILE* file;
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Serves libpng's reads from whichever source is set. A short read or a request past the end calls
// png_error, which does not return: it ends in pngError's longjmp back to the armed setjmp.
void readSource(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->file) {
        if (std::fread(out, 1, count, source->file) != count) png_error(png, "unexpected end of file");
        return;
    }
    // Position never passes size, so size - position cannot wrap. For example, size 100, position
    // 90 and count 16 give 16 > 10, which is an error.
    if (count > source->size - source->position) png_error(png, "unexpected end of data");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// libpng's own memory (chunks it keeps whole, text, profiles, zlib's window): libpng asks for
// what a chunk declares before it has read it, so a request beyond kMaxChunkBytes is refused
// here and a few bytes cannot ask for gigabytes. libpng drops such a chunk or refuses the file.
png_voidp pngMalloc(png_structp, png_alloc_size_t size) {
    // Returning null makes libpng treat the allocation as failed. Every other request goes to the
    // C heap and is returned through pngFree.
    if (size > PX_AGG_Png::kMaxChunkBytes) {
        PX_STD::print("libpng asked for %.0f bytes: refused", static_cast<double>(size));
        return nullptr;
    }
    return std::malloc(size);
}

void pngFree(png_structp, png_voidp memory) {
    std::free(memory);
}

// png_longjmp returns to the setjmp in readHeader or readPixels, whichever armed the jump last.
// libpng expects an error handler never to return.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    PX_STD::print("libpng error: %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message) {
    PX_STD::print("libpng warning: %s", message);
}

struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
};

// Reads the header and sets the transformations that make every image 8-bit RGBA with the
// screen's gamma; 0 on success. Arms libpng's error jump: nothing with a destructor in this frame.
int readHeader(png_structp png, png_infop info, double screenGamma, PngHeader* header) {
    // setjmp returns nonzero only when pngError jumps back. The function then reports failure, and
    // decodePng destroys the read struct.
    if (setjmp(png_jmpbuf(png))) return 1;
    // Declared sides above kMaxSide are rejected while the header is read, before any pixel memory
    // is asked for.
    png_set_user_limits(png, PX_AGG_Png::kMaxSide, PX_AGG_Png::kMaxSide);
    png_set_chunk_malloc_max(png, PX_AGG_Png::kMaxChunkBytes);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    // Each colour type is brought to four bytes per pixel. A palette becomes RGB. Grey of 1, 2 or
    // 4 bits goes to 8 bits and then to RGB. Sixteen-bit channels drop to eight.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    png_set_strip_16(png);
    // A tRNS chunk supplies real alpha. An image with no alpha channel and no tRNS gets an opaque
    // 0xFF filler after each RGB triple.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    } else if ((colourType & PNG_COLOR_MASK_ALPHA) == 0) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    double fileGamma = PX_AGG_Png::kDefaultFileGamma;
    double stored = 0.0;
    // An sRGB chunk overrides any gAMA value, so such a file uses the default file gamma. A
    // missing or non-positive gAMA does the same.
    if (!png_get_valid(png, info, PNG_INFO_sRGB) && png_get_gAMA(png, info, &stored) && stored > 0.0)
        fileGamma = stored;
    png_set_gamma(png, screenGamma, fileGamma);
    // This lets png_read_image run every pass of an interlaced image into the same rows.
    png_set_interlace_handling(png);
    // This applies the transformations, so the row bytes and sizes read next describe the output,
    // not the file.
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    // For example, a width of 100 must give 400 bytes per row. Any other value would overrun the
    // rows that decodePng allocates from the map.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(header->width) * 4)
        png_error(png, "rows of other than 4 bytes a pixel");
    return 0;
}

// Reads every row (all passes of an interlaced image) and the end of the file; 0 on success.
// Arms libpng's error jump: nothing with a destructor in this frame.
int readPixels(png_structp png, png_bytep* rows) {
    // The jump is armed again because readHeader's frame, which the previous setjmp belonged to,
    // has already returned.
    if (setjmp(png_jmpbuf(png))) return 1;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return 0;
}

std::unique_ptr<PX_AGG_PixelMap> decodePng(PngSource& source, double screenGamma, const char* label) {
    // The read struct uses this file's handlers. Errors log and jump, warnings only log, and
    // allocations go through the size limit in pngMalloc.
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning, nullptr,
                                               pngMalloc, pngFree);
    if (!png) {
        PX_Platform::notify("PNG loading", "png_ptr == NULL");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        PX_Platform::notify("PNG loading", "info_ptr == NULL");
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &source, readSource);
    std::unique_ptr<PX_AGG_PixelMap> map;
    std::vector<png_bytep> rows;
    PngHeader header{};
    bool ok = readHeader(png, info, screenGamma, &header) == 0;
    if (ok) {
        try {
            // Allocation may throw. The catch turns that into a failed decode. The casts hold
            // because the user limits keep both sides within kMaxSide.
            map = std::make_unique<PX_AGG_PixelMap>(static_cast<int32_t>(header.width),
                                                    static_cast<int32_t>(header.height));
            rows.resize(header.height);
        } catch (...) {
            PX_STD::print("no memory for %u x %u pixels", header.width, header.height);
            ok = false;
        }
    }
    if (ok) {
        // Each row pointer addresses the start of its row in the map's buffer, so libpng writes
        // the pixels straight into the map.
        for (size_t y = 0; y < rows.size(); ++y)
            rows[y] = map->buf() + y * static_cast<size_t>(map->stride());
        ok = readPixels(png, rows.data()) == 0;
    }
    // This runs on every path after the read struct exists, whether the header or the pixels
    // failed or succeeded.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        PX_STD::print("problem reading '%s'", label);
        return nullptr;
    }
    return map;
}

//--- the image cache ------------------------------------------------------------------------------

struct CacheEntry {
    std::string path;
    std::string fileName;
    std::unique_ptr<PX_AGG_PixelMap> map;
    int32_t useCount;
    CacheEntry* next;
};

CacheEntry* cacheHead = nullptr;

} // namespace

//--- PX_AGG_Png -----------------------------------------------------------------------------------

std::unique_ptr<PX_AGG_PixelMap> PX_AGG_Png::decodeFile(const char* path, double screenGamma) {
    // A null path becomes empty. The open then fails and the usual message is logged.
    if (!path) path = "";
    FILE* file = nullptr;
    PX_Platform::FileHandle handle = PX_Platform::kInvalidFileHandle;
    if (PX_Platform::openFile(path, PX_Platform::kAccessRead, handle) == PX_Platform::kFileOk) {
        // On success the FILE owns the handle, and fclose closes both. If fdopen fails, the handle
        // is closed here instead.
        file = fdopen(handle, "rb");
        if (!file) PX_Platform::closeFile(handle);
    }
    if (!file) {
        PX_STD::print("Can't open '%s'", path);
        return nullptr;
    }
    PngSource source{file, nullptr, 0, 0};
    std::unique_ptr<PX_AGG_PixelMap> map = decodePng(source, screenGamma, path);
    std::fclose(file);
    return map;
}

std::unique_ptr<PX_AGG_PixelMap> PX_AGG_Png::decodeMemory(const void* data, size_t size, double screenGamma,
                                                          const char* label) {
    // Null data counts as zero bytes, so the first read fails with "unexpected end of data".
    PngSource source{nullptr, static_cast<const uint8_t*>(data), data ? size : 0, 0};
    return decodePng(source, screenGamma, label ? label : "");
}

//--- PX_AGG_ImageCache ----------------------------------------------------------------------------

PX_AGG_PixelMap* PX_AGG_ImageCache::findCachedImage(const char* path, const char* fileName) {
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    if (!path || !fileName) return nullptr;
    for (CacheEntry* e = cacheHead; e; e = e->next) {
        // Both names must match. Each hit adds one use, which a later releaseImage must give back.
        if (e->fileName == fileName && e->path == path) {
            ++e->useCount;
            return e->map.get();
        }
    }
    return nullptr;
}

void PX_AGG_ImageCache::addCachedImage(std::unique_ptr<PX_AGG_PixelMap> map, const char* path,
                                       const char* fileName) {
    if (!map) return;
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    // The new entry goes at the head with one use. Duplicates are not checked, and a second add of
    // the same names is found first.
    cacheHead = new CacheEntry{path ? path : "", fileName ? fileName : "", std::move(map), 1, cacheHead};
}

void PX_AGG_ImageCache::releaseImage(const PX_AGG_PixelMap* map) {
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    // Walking the link pointers lets an entry be unlinked without a separate previous pointer.
    for (CacheEntry** link = &cacheHead; *link; link = &(*link)->next) {
        CacheEntry* e = *link;
        if (e->map.get() != map) continue;
        // When the last use goes, the entry and its map are freed. Any pointer to that map
        // obtained earlier must not be used after that.
        if (--e->useCount <= 0) {
            *link = e->next;
            delete e;
        }
        return;
    }
}

// Returns 0 for a map the cache does not hold, for example an adopted one.
int32_t PX_AGG_ImageCache::useCount(const PX_AGG_PixelMap* map) {
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    for (CacheEntry* e = cacheHead; e; e = e->next)
        if (e->map.get() == map) return e->useCount;
    return 0;
}

int32_t PX_AGG_ImageCache::entries() {
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    int32_t n = 0;
    for (CacheEntry* e = cacheHead; e; e = e->next) ++n;
    return n;
}

//--- PX_AGG_Graphic -------------------------------------------------------------------------------

PX_AGG_Graphic::PX_AGG_Graphic(PX_ViewMan* viewManager, const char* fullPath, const char* pngFileName,
                               int32_t themeIndex)
    : PX_PngGraphic(viewManager, pngFileName, themeIndex), path(fullPath ? fullPath : "") {
    // The base names a long file name by number; a bitmap keeps its first 30 characters.
    constexpr size_t kLongestName = 30;
    // The first 30 characters are copied into a zero-filled buffer, so the shortened name ends
    // after them.
    if (std::strlen(fileName) > kLongestName) {
        char shortened[kNameSize] = {};
        std::memcpy(shortened, fileName, kLongestName);
        setName(shortened);
    }
}

// The file name doubles as the full path used to open and cache the image.
PX_AGG_Graphic::PX_AGG_Graphic(PX_ViewMan* viewManager, const char* pngFileName, int32_t themeIndex)
    : PX_AGG_Graphic(viewManager, pngFileName, pngFileName, themeIndex) {}

PX_AGG_Graphic::~PX_AGG_Graphic() {
    // release gives back the cache reference or frees an adopted map. It runs before the scaled
    // copies, which were drawn from those pixels, are deleted.
    release();
    deleteScaledCopies();
}

void PX_AGG_Graphic::setGraphicHost(const PX_AGG_GraphicHost* host) {
    // One host is shared by every graphic in the process. Until it is set, the gamma falls back to
    // 2.2 and no scaled copies or edit-mode override are made.
    graphicHost.store(host);
}

void PX_AGG_Graphic::setPixelMap(std::unique_ptr<PX_AGG_PixelMap> map) {
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    // The old pixels and their scaled copies go first. An adopted map never enters the cache.
    release();
    deleteScaledCopies();
    adoptedMap = std::move(map);
    if (!adoptedMap) return;
    width = static_cast<float>(adoptedMap->width());
    height = static_cast<float>(adoptedMap->height());
    // The map is published last, with release ordering, after the map and both sizes are set.
    heldMap.store(adoptedMap.get(), std::memory_order_release);
}

PX_AGG_Context* PX_AGG_Graphic::getScaledCopySlot(int32_t n) {
    return n >= 0 && n < kScaledCopies ? scaledCopies[n].get() : nullptr;
}

void PX_AGG_Graphic::deleteScaledCopies() {
    for (auto& copy : scaledCopies) copy.reset();
    // Clearing the flag lets getScaledCopy ask the host's factory again, for instance after a
    // theme loads.
    copiesUnavailable = false;
}

void PX_AGG_Graphic::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == kMessageThemeLoaded) deleteScaledCopies();
    PX_PngGraphic::receive(sender, message, argument, pointer);
}

bool PX_AGG_Graphic::hasAlpha() {
    // The flag is written before the pixels are published; until then the decode's lock guards it.
    if (isLoaded()) return hasAlphaFlag != 0;
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    return hasAlphaFlag != 0;
}

float PX_AGG_Graphic::getWidth() {
    if (!isLoaded()) load();
    if (const PX_AGG_PixelMap* map = getPixelMap()) return static_cast<float>(map->width());
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    return PX_PngGraphic::getWidth();
}

float PX_AGG_Graphic::getHeight() {
    if (!isLoaded()) load();
    if (const PX_AGG_PixelMap* map = getPixelMap()) return static_cast<float>(map->height());
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    return PX_PngGraphic::getHeight();
}

bool PX_AGG_Graphic::ensureLoaded() {
    // Unlike load, this decodes again whenever the last result was a failure, even if isLoaded is
    // true.
    if (loadResult == 0 && isLoaded()) return true;
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    loadResult = decode(getScreenGamma());
    return loadResult == 0;
}

bool PX_AGG_Graphic::load() {
    if (isLoaded()) return true;
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    loadResult = decode(getScreenGamma());
    return loadResult == 0;
}

void PX_AGG_Graphic::release() {
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    // The exchange takes the pointer and leaves null in a single step, so a second release finds
    // null and returns.
    PX_AGG_PixelMap* map = heldMap.exchange(nullptr, std::memory_order_acq_rel);
    if (!map) return;
    if (map == adoptedMap.get()) {
        adoptedMap.reset();
    } else {
        PX_AGG_ImageCache::releaseImage(map);
    }
}

double PX_AGG_Graphic::getScreenGamma() {
    const PX_AGG_GraphicHost* host = graphicHost.load();
    // Without a view manager, host or callback the gamma is 2.2. Setting values 0, 1, 3 and 4
    // select 2.6, 2.4, 2.05 and 1.9, and any other value selects 2.2.
    if (!viewMan || !host || !host->graphicsGamma) return 2.2;
    switch (host->graphicsGamma(viewMan)) {
    case 0:
        return 2.6;
    case 1:
        return 2.4;
    case 3:
        return 2.05;
    case 4:
        return 1.9;
    default:
        return 2.2;
    }
}

int32_t PX_AGG_Graphic::decode(double screenGamma) {
    std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
    if (getPixelMap()) return 0;
    // A hit adds a use and a miss decodes and adds the map with one use. Either way the graphic
    // holds one reference, which release gives back. The cache key holds no gamma, so a hit
    // returns the pixels as they were first decoded.
    PX_AGG_PixelMap* map = PX_AGG_ImageCache::findCachedImage(path.c_str(), fileName);
    if (!map) {
        std::unique_ptr<PX_AGG_PixelMap> decoded = PX_AGG_Png::decodeFile(path.c_str(), screenGamma);
        if (!decoded) return 1;
        // The cache takes ownership, but the map itself does not move, so the raw pointer stays
        // valid.
        map = decoded.get();
        PX_AGG_ImageCache::addCachedImage(std::move(decoded), path.c_str(), fileName);
    }
    width = static_cast<float>(map->width());
    height = static_cast<float>(map->height());
    const uint8_t* p = map->buf();
    const size_t bytes = static_cast<size_t>(map->stride()) * static_cast<size_t>(map->height());
    bool transparent = false;
    // Checks the alpha byte at offset 3 of every 4 bytes and stops at the first value below 255.
    // For a 2 by 1 map that means bytes 3 and 7.
    for (size_t i = 3; i < bytes && !transparent; i += 4) transparent = p[i] != 255;
    hasAlphaFlag = transparent ? 1 : 0;
    const PX_AGG_GraphicHost* host = graphicHost.load();
    // In edit mode an opaque image is still flagged as having alpha.
    if (!transparent && viewMan && host && host->editMode && host->editMode(viewMan)) {
        hasAlphaFlag = 1;
        PX_STD::print("overriding Alpha - %s\n", fileName);
    }
    heldMap.store(map, std::memory_order_release);
    return 0;
}

bool PX_AGG_Graphic::reload() {
    int32_t result = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(graphicsMutex());
        // An image handed over in memory has no file to decode anew.
        const PX_AGG_PixelMap* held = getPixelMap();
        if (!held || held == adoptedMap.get()) return PX_Graphic::reload();
        // Dropping the cache reference deletes the entry only if this graphic was its last user.
        // Only then does decode read the file again with the new gamma; otherwise it finds the
        // cached map.
        release();
        result = decode(getScreenGamma());
        loadResult = result;
    }
    // The copies show the pixels of the old gamma.
    deleteScaledCopies();
    broadcast(2048, kMessageRedraw, 0, this);
    const bool reloaded = PX_Graphic::reload() || result != 0;
    loadResult = reloaded ? 1 : 0;
    return reloaded;
}

void PX_AGG_Graphic::draw(PX_Context* context, const PX_Rect& rect, float, float angle, float alpha,
                          PX_Colour*, PX_Colour*) {
    // The graphic is loaded on first use. A context that is not AGG draws nothing here.
    if (!isLoaded()) load();
    if (auto* agg = dynamic_cast<PX_AGG_Context*>(context)) agg->drawGraphicRotated(this, rect, angle, alpha);
}

void PX_AGG_Graphic::drawScaled(PX_Context* context, const PX_Rect& rect, float) {
    if (!context) return;
    if (!isLoaded()) load();
    auto* agg = dynamic_cast<PX_AGG_Context*>(context);
    // The width is in device pixels. A scale of 2 and a rect 50 wide give 100, and a graphic 100
    // wide is then drawn directly, without a copy.
    const float targetWidth = context->getScale() * rect.w;
    // Copies are made only of pixels held: a graphic that failed to load draws (and logs) as it is.
    PX_AGG_Context* copy = nullptr;
    if (isLoaded() && targetWidth != getWidth()) copy = getScaledCopy(targetWidth);
    if (copy) {
        copy->drawContext(context, rect, 0);
    } else if (agg) {
        agg->drawGraphic(this, rect);
    }
}

PX_AGG_Context* PX_AGG_Graphic::getScaledCopy(float targetWidth) {
    const PX_AGG_PixelMap* map = getPixelMap();
    // The negated comparisons also reject NaN. A width of zero or less, or one above kMaxSide,
    // gets no copy.
    if (!map || !(targetWidth > 0.0f) || !(targetWidth <= static_cast<float>(PX_AGG_Png::kMaxSide)))
        return nullptr;
    // The width is rounded up, so 99.3 asks for a copy 100 wide.
    const float w = std::ceil(targetWidth);
    // A slot already holding this width is reused, and the first empty slot gets a new copy. When
    // every slot holds another width, the result is null and the caller draws unscaled.
    for (auto& slot : scaledCopies) {
        if (slot) {
            if (static_cast<float>(slot->getWidth()) == w) return slot.get();
            continue;
        }
        // The height keeps the aspect ratio. For example, a 200 by 100 map at a width of 50 gives
        // a height of 25.
        const float h = std::ceil(static_cast<float>(map->height()) * w / static_cast<float>(map->width()));
        const PX_AGG_GraphicHost* host = graphicHost.load();
        if (!(h >= 1.0f && h <= static_cast<float>(PX_AGG_Png::kMaxSide)) || !viewMan || !host ||
            !host->createContext)
            return nullptr;
        if (copiesUnavailable) return nullptr;
        const PX_Rect area{0.0f, 0.0f, w, h};
        PX_Context* made = host->createContext(viewMan, &area);
        auto* copy = dynamic_cast<PX_AGG_Context*>(made);
        if (!copy || copy->getWidth() != static_cast<int32_t>(w)) {
            // A factory that makes no AGG context of the size asked will not make one next frame.
            delete made;
            copiesUnavailable = true;
            return nullptr;
        }
        // The slot owns the copy. The graphic is drawn into it once here, and later frames reuse
        // it until deleteScaledCopies runs.
        slot.reset(copy);
        copy->drawGraphic(this, area);
        return copy;
    }
    return nullptr;
}
