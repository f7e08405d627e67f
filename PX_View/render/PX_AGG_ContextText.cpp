// The text operations of PX_AGG_Context: FreeType 2 through AGG's FreeType font engine (32-bit
// coordinates) and its glyph cache. Glyphs are outlines at four times the text size, shrunk by a
// transform of 0.25 and emboldened by a contour, when text anti-aliasing is on, and FreeType's own
// one-bit bitmaps at the text size otherwise. Measuring and drawing read the process-wide text
// size, which every setFontSize of any AGG context writes.
//
// The default font is resolved once per process (separately for measuring and for drawing): the
// system's "l_10646.ttf" when the system fonts hold one that loads, else "Vera.ttf" of the font
// folder; when that does not load either, the system's own Vera.ttf, then DejaVu Sans.
#include "PX_View/render/PX_AGG_ViewGraphic.h"

#include "PX_Files/PX_FileObject.h"
#include "PX_Files/PX_String.h"
#include "PX_View/render/PX_AGG_ContextPipeline.h"
#include "PX_View/render/PX_Font.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_Platform.h"

#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>
#include <agg_gamma_functions.h>
#include <agg_renderer_scanline.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using FontEngine = agg::font_engine_freetype_int32;
using FontCache = agg::font_cache_manager<FontEngine>;
using Curves = agg::conv_curve<FontCache::path_adaptor_type>;
using Contour = agg::conv_contour<Curves>;

constexpr int32_t kFolderSize = 260;
constexpr int32_t kDefaultPathSize = 324;
constexpr unsigned kMaxFaces = 32;
constexpr unsigned kMaxFonts = 32;
constexpr double kOutlineFactor = 4.0;
constexpr double kDrawGamma = 1.3;
constexpr double kDrawWeight = 0.9;
// Glyph sizes beyond this many device pixels (or not above 0) measure 0 and draw nothing.
constexpr double kLargestGlyph = 16384.0;

// The process-wide text state. Editors draw on the host's one user-interface thread; the mutex
// keeps the state whole should two of them ever draw at once.
struct TextState {
    std::mutex lock;
    char fontFolder[kFolderSize] = {};
    float textSize = 9.0f;
    std::string systemFolder;
    char defaultPath[2][kDefaultPathSize] = {};
    bool resolved[2] = {false, false};
};

TextState& textState() {
    static TextState state;
    return state;
}

std::string systemFontFolderOf(const TextState& state) {
    return state.systemFolder.empty() ? PX_Platform::systemFontFolder() : state.systemFolder;
}

// The first file of that name below the folder (depth first, in name order); empty when none.
std::string findFontFile(const std::string& folder, const char* fileName) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    std::string found;
    for (const std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        if (it->path().filename() == fileName && it->is_regular_file(error)) {
            const std::string path = it->path().string();
            if (found.empty() || path < found) found = path;
        }
    }
    return found;
}

// The system form of the font folder joined with the file name.
std::string folderFile(const char* folder, const char* fileName) {
    std::string joined(folder);
    joined += fileName;
    return PX_FileObject(PX_String(joined.c_str()), PX_FileObject::kFile).systemPath();
}

bool fits(const std::string& path) {
    return !path.empty() && path.size() < static_cast<size_t>(kDefaultPathSize);
}

} // namespace

namespace {

// The glyph cache with the converters over its path adaptor, made and replaced together.
struct GlyphCache {
    explicit GlyphCache(FontEngine& engine) : cache(engine, kMaxFonts) {}
    FontCache cache;
    Curves curves{cache.path_adaptor()};
    Contour contour{curves};
};

// Whether every point of the path lies within a million pixels: the contour follows the text
// size, not the scale, so a large size at a tiny scale makes an outline far beyond what the
// rasteriser's integer coordinates hold.
template <typename Path>
bool pathInRange(Path& path) {
    path.rewind(0);
    double x = 0.0, y = 0.0;
    for (unsigned command = path.vertex(&x, &y); !agg::is_stop(command); command = path.vertex(&x, &y)) {
        if (agg::is_vertex(command) && !(std::fabs(x) <= 1.0e6 && std::fabs(y) <= 1.0e6)) return false;
    }
    return true;
}

} // namespace

struct PX_AGG_Context::TextEngine {
    FontEngine engine{kMaxFaces};
    std::unique_ptr<GlyphCache> glyphs = std::make_unique<GlyphCache>(engine);
    // The font signatures (file, size, mode, transform) the cache holds glyphs of.
    std::vector<std::string> signatures;
    bool kerning = true;
    bool hinting = true;
    // The engine's change stamp when current() last looked at its signature.
    int knownStamp = -1;
    // What select() last brought the engine to (valid while `selected`), and the gamma last given.
    bool selected = false;
    // Measured widths by font file, kind of glyphs, size, kerning, hinting and text (widthKey is
    // the key being written); forgotten whole when they pass kMaxWidths.
    static constexpr size_t kMaxWidths = 4096;
    std::unordered_map<std::string, float> widths;
    std::string widthKey;
    std::string selectedPath;
    bool selectedOutline = false;
    double selectedMatrix[6] = {};
    double selectedHeight = 0.0, selectedWidth = 0.0;
    double gammaGiven = -1.0;

    // The cache for the engine's current font. The cache's own pool drops its oldest font when a
    // 33rd arrives by copying its table over itself (overlapping memcpy), so a cache about to take
    // a 33rd font is replaced by a fresh one instead. The engine's signature only changes with its
    // change stamp.
    GlyphCache& current() {
        if (engine.change_stamp() == knownStamp) return *glyphs;
        knownStamp = engine.change_stamp();
        const char* signature = engine.font_signature();
        const std::string key = signature ? signature : "";
        if (std::find(signatures.begin(), signatures.end(), key) == signatures.end()) {
            if (signatures.size() >= kMaxFonts) {
                glyphs = std::make_unique<GlyphCache>(engine);
                signatures.clear();
            }
            signatures.push_back(key);
        }
        return *glyphs;
    }

    // Brings the engine to the font file, kind of glyphs, transform and size (y flipped, hinting
    // on), in this order; false when the font does not load. Every setter of the engine rewrites
    // its signature (a formatted text), so the setters are left out when the engine already
    // stands there: text is drawn again and again in the same few fonts.
    bool select(const char* path, bool outline, const agg::trans_affine& transform, double height,
                double width) {
        double matrix[6];
        transform.store_to(matrix);
        if (selected && outline == selectedOutline && height == selectedHeight && width == selectedWidth &&
            std::memcmp(matrix, selectedMatrix, sizeof matrix) == 0 && selectedPath == path)
            return true;
        selected = false;
        engine.flip_y(true);
        engine.transform(transform);
        if (!engine.load_font(path, 0, outline ? agg::glyph_ren_outline : agg::glyph_ren_native_mono))
            return false;
        engine.hinting(hinting);
        engine.height(height);
        engine.width(width);
        selected = true;
        selectedPath = path;
        selectedOutline = outline;
        std::memcpy(selectedMatrix, matrix, sizeof matrix);
        selectedHeight = height;
        selectedWidth = width;
        return true;
    }

    // The engine's gamma (a table of 256 powers), made again only for another value.
    void gamma(double value) {
        if (value == gammaGiven) return;
        engine.gamma(agg::gamma_power(value));
        gammaGiven = value;
    }
};

void PX_AGG_Context::TextEngineDeleter::operator()(TextEngine* engine) const {
    delete engine;
}

PX_AGG_Context::TextEngine& PX_AGG_Context::textEngine() {
    if (!text) text.reset(new TextEngine);
    return *text;
}

bool PX_AGG_Context::loadTextFont(const char* path, bool outline) {
    if (!path || !*path) return false;
    TextEngine& t = textEngine();
    t.selected = false; // the engine leaves what select() brought it to
    return t.engine.load_font(path, 0, outline ? agg::glyph_ren_outline : agg::glyph_ren_native_mono);
}

PX_Font* PX_AGG_Context::liveFont() {
    if (font && fontDestroyedCount != PX_Font::getDestroyedCount()) {
        // A font went since setFont: this one may be among them, so it is never touched again.
        PX_STD::print("PX_AGG_Context %s: fonts were released since setFont, using the default font", name);
        font = nullptr;
    }
    return font;
}

void PX_AGG_Context::setFont(PX_Font* newFont) {
    font = newFont;
    fontDestroyedCount = PX_Font::getDestroyedCount();
    if (font) font->cachePathText();
}

void PX_AGG_Context::setFontSize(float size) {
    fontSize = size;
    TextState& state = textState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.textSize = size;
}

float PX_AGG_Context::getProcessTextSize() {
    TextState& state = textState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.textSize;
}

void PX_AGG_Context::setFontFolder(const char* path) {
    if (!path) return;
    if (std::strlen(path) >= static_cast<size_t>(kFolderSize)) {
        PX_STD::print("PX_AGG_Context::setFontFolder: a path of %d bytes refused",
                      static_cast<int32_t>(std::strlen(path)));
        return;
    }
    TextState& state = textState();
    std::lock_guard<std::mutex> hold(state.lock);
    std::strcpy(state.fontFolder, path);
}

void PX_AGG_Context::setFontParameters(float gamma, float weight, float, int32_t) {
    fontGamma = gamma;
    fontWeight = weight;
}

void PX_AGG_Context::setSystemFontFolder(const char* path) {
    TextState& state = textState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.systemFolder = path ? path : "";
    state.resolved[0] = state.resolved[1] = false;
    state.defaultPath[0][0] = state.defaultPath[1][0] = '\0';
}

void PX_AGG_Context::forgetDefaultFonts() {
    setSystemFontFolder(textState().systemFolder.c_str());
}

std::string PX_AGG_Context::getDefaultFontPath(bool drawing) {
    TextState& state = textState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.defaultPath[drawing ? 1 : 0];
}

PX_Point PX_AGG_Context::textOrigin(const PX_Rect& rect, float boundsX, float boundsY, float textWidth,
                                    float textSize, int32_t alignment, bool centred) {
    const float d = rect.x - boundsX, f = rect.y - boundsY;
    const float y = centred ? (textSize + rect.h) * 0.5f + f : textSize + f;
    const float width = std::trunc(textWidth);
    float x = d;
    if (alignment == 1)
        x = (rect.w - width) * 0.5f + d;
    else if (alignment == 2)
        x = d + rect.w - width;
    return {x, y};
}

namespace {

// What one text operation takes from the process-wide state: the text size and the file to load.
struct TextCall {
    float textSize = 9.0f;
    char path[PX_Font::kPathTextSize] = {};
};

// Resolves the default path of the kind (0 measuring, 1 drawing) once per process, trying each
// candidate with `loads`. A path that does not load stays "Vera.ttf" of the font folder.
template <typename Loads>
void resolveDefaultFont(TextState& state, int32_t kind, Loads&& loads) {
    if (state.resolved[kind]) return;
    state.resolved[kind] = true;
    char* path = state.defaultPath[kind];
    const std::string system = systemFontFolderOf(state);
    const std::string own = findFontFile(system, "l_10646.ttf");
    if (fits(own) && loads(own.c_str())) {
        std::strcpy(path, own.c_str());
        return;
    }
    if (kind == 1) PX_STD::print("using VERA!");
    const std::string vera = folderFile(state.fontFolder, "Vera.ttf");
    if (fits(vera)) {
        std::strcpy(path, vera.c_str());
        if (loads(path)) return;
    }
    for (const char* fallback : {"Vera.ttf", "DejaVuSans.ttf"}) {
        const std::string candidate = findFontFile(system, fallback);
        if (fits(candidate) && loads(candidate.c_str())) {
            PX_STD::print("no Vera.ttf in the font folder '%s', using %s", state.fontFolder,
                          candidate.c_str());
            std::strcpy(path, candidate.c_str());
            return;
        }
    }
}

// The text size and the file of one call: the font's own path when it has one, else the default
// path of the kind (resolved first when needed).
template <typename Loads>
TextCall takeTextCall(const PX_Font* font, int32_t kind, Loads&& loads) {
    TextState& state = textState();
    std::lock_guard<std::mutex> hold(state.lock);
    TextCall call;
    call.textSize = state.textSize;
    resolveDefaultFont(state, kind, loads);
    const char* own = font ? font->getPathText() : nullptr;
    PX_STD::Strncpy(call.path, own && *own ? own : state.defaultPath[kind],
                    static_cast<int>(sizeof call.path));
    return call;
}

} // namespace

float PX_AGG_Context::getTextWidth(const char* textToMeasure) {
    if (!textToMeasure) return 0.0f;
    TextEngine& t = textEngine();
    const bool outline = textAntialiasing != 0;
    auto loads = [this, outline](const char* path) { return loadTextFont(path, outline); };
    const TextCall call = takeTextCall(liveFont(), 0, loads);
    const double size = call.textSize * (outline ? kOutlineFactor : 1.0);
    if (!(size * scale > 0.0 && size * scale <= kLargestGlyph)) return 0.0f;
    // A text's width is the same every time it is measured in the same font: the glyphs are
    // walked once.
    const double height = size * scale;
    std::string& key = t.widthKey;
    key.assign(call.path);
    key.push_back('\0');
    const bool flags[3] = {outline, t.kerning, t.hinting};
    key.append(reinterpret_cast<const char*>(flags), sizeof flags);
    key.append(reinterpret_cast<const char*>(&height), sizeof height);
    key.append(textToMeasure);
    if (const auto known = t.widths.find(key); known != t.widths.end()) return known->second;
    agg::trans_affine glyphTransform;
    if (outline) glyphTransform *= agg::trans_affine_scaling(1.0 / kOutlineFactor);
    if (!*call.path || !t.select(call.path, outline, glyphTransform, height, height)) return 0.0f;
    GlyphCache& g = t.current();
    g.curves.approximation_scale(0.1);
    g.contour.width(fontWeight * size * 0.01);
    g.cache.reset_last_glyph();
    double x = 0.0, y = 0.0;
    for (const char* c = textToMeasure; *c; ++c) {
        const agg::glyph_cache* glyph = g.cache.glyph(static_cast<unsigned char>(*c));
        if (!glyph) continue;
        if (t.kerning) g.cache.add_kerning(&x, &y);
        x += glyph->advance_x;
    }
    if (t.widths.size() >= TextEngine::kMaxWidths) t.widths.clear();
    t.widths.emplace(key, static_cast<float>(x));
    return static_cast<float>(x);
}

void PX_AGG_Context::drawText(const char* textToDraw, const PX_Rect& rect, int32_t alignment, bool centred) {
    if (!textToDraw || !pixelMap) return;
    const float d = rect.x - bounds.x, f = rect.y - bounds.y;
    if (!(d + rect.w >= clip.x && d <= clip.x + clip.w && f + rect.h >= clip.y && f <= clip.y + clip.h))
        return;
    TextEngine& t = textEngine();
    const char* fitted = fitText(textToDraw, rect.w * scale);
    const float textWidth = getTextWidth(fitted) / scale;

    applyClip(clip);
    const agg::rgba8 colour = colourOf(packedColour());
    const bool outline = textAntialiasing != 0;
    auto loads = [this, outline](const char* path) { return loadTextFont(path, outline); };
    const TextCall call = takeTextCall(liveFont(), 1, loads);
    const double size = call.textSize * (outline ? kOutlineFactor : 1.0);
    if (!(size * scale > 0.0 && size * scale <= kLargestGlyph)) return;
    agg::trans_affine glyphTransform;
    if (outline) glyphTransform *= agg::trans_affine_scaling(1.0 / kOutlineFactor);
    fontWeight = static_cast<float>(kDrawWeight);
    fontGamma = static_cast<float>(kDrawGamma);
    const double glyphSize = std::trunc(size * scale);
    const PX_Point origin =
        textOrigin(rect, bounds.x, bounds.y, textWidth, call.textSize, alignment, centred);
    const double penX0 = std::trunc(scale * static_cast<double>(origin.x));
    const double penY0 = std::trunc(scale * static_cast<double>(origin.y));
    // A pen beyond a million pixels would take AGG's integer coordinates out of range.
    if (!(std::fabs(penX0) <= 1.0e6 && std::fabs(penY0) <= 1.0e6)) return;
    Pipeline& p = *pipeline;
    // Outlined glyphs are rasterised: a text drawn before in the same font, size and weight from
    // the same pen under the same clip is blended from what that rasterised.
    PX_CoverageCache* cache = outline ? coverageCache() : nullptr;
    if (cache) {
        cache->beginKey('T');
        cache->addText(call.path);
        const bool flags[2] = {t.kerning, t.hinting};
        cache->add(flags);
        for (const double v : {glyphSize, static_cast<double>(fontWeight) * size * 0.01, penX0, penY0})
            cache->add(v);
        cache->addText(fitted);
    }
    if (replayKept(cache, p.renderer, colour)) return;
    if (!*call.path || !t.select(call.path, outline, glyphTransform, glyphSize, glyphSize)) {
        PX_STD::print("No load font, arrrgh!");
        return;
    }
    t.gamma(fontGamma);
    GlyphCache& g = t.current();
    g.curves.approximation_scale(0.1);
    g.contour.width(fontWeight * size * 0.01);

    double penX = penX0, penY = penY0;
    // What the glyphs rasterise, kept when every glyph was an outline.
    std::vector<uint8_t> record;
    bool recordable = cache != nullptr;
    agg::renderer_scanline_bin_solid<RendererBase> binary(p.renderer);
    agg::renderer_scanline_aa_solid<RendererBase> solid(p.renderer);
    binary.color(colour);
    solid.color(colour);
    g.cache.reset_last_glyph();
    for (const char* c = fitted; *c; ++c) {
        const agg::glyph_cache* glyph = g.cache.glyph(static_cast<unsigned char>(*c));
        if (!glyph) {
            PX_STD::print("no glyph...");
            recordable = false;
            continue;
        }
        if (t.kerning) g.cache.add_kerning(&penX, &penY);
        g.cache.init_embedded_adaptors(glyph, penX, penY);
        // A bitmap without pixels (a blank) keeps its box at the integer limits, which the
        // scanline adaptors would move by the pen: it only advances.
        const bool blank = glyph->bounds.x1 > glyph->bounds.x2 || glyph->bounds.y1 > glyph->bounds.y2;
        switch (blank && glyph->data_type != agg::glyph_data_outline ? agg::glyph_data_invalid
                                                                     : glyph->data_type) {
        case agg::glyph_data_mono:
            agg::render_scanlines(g.cache.mono_adaptor(), g.cache.mono_scanline(), binary);
            recordable = false;
            break;
        case agg::glyph_data_gray8:
            agg::render_scanlines(g.cache.gray8_adaptor(), g.cache.gray8_scanline(), solid);
            recordable = false;
            break;
        case agg::glyph_data_outline:
            p.rasteriser.reset();
            if (std::fabs(fontWeight) > 0.01) {
                if (!pathInRange(g.contour)) break;
                p.rasteriser.add_path(g.contour);
            } else {
                if (!pathInRange(g.curves)) break;
                p.rasteriser.add_path(g.curves);
            }
            renderSolidSpans(p.rasteriser, p.packed, p.renderer, colour, recordable ? &record : nullptr);
            break;
        default:
            break;
        }
        penX += glyph->advance_x;
        penY += glyph->advance_y;
    }
    p.rasteriser.gamma(agg::gamma_none());
    if (recordable) cache->store(std::move(record));
}
