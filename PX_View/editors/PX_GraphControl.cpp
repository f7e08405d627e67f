/*
 * Implements a graph control that renders into an off-screen graph image and carries an afterglow
 * mode ("eco", "fast", "glow", "fire", "wind") read from a preference and offered in a right-click
 * menu. The timer counts ticks to schedule renders and invalidations. draw composes the background
 * colour and graphic, the border, the scale and the graph image. The graph, background,
 * background-graphic and mask images are created lazily through the view manager, resized on
 * layout and owned by the control until it is destroyed.
 */
#include "PX_View/editors/PX_GraphControl.h"

#include "ObjectLibrary/PX_PreferenceDefinition.h"
#include "PX_VST/common/PX_ViewManBase.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/runtime/PX_Types.h"

#include <algorithm>
#include <cmath>

namespace {

using PX_EditorHelpers::checkable;
using PX_EditorHelpers::menuValue;
using PX_EditorHelpers::same;

// The mode is stored under this key and id in the "DataGraph" or "MultiDataGraph" group, whichever
// isMultiGraph picks.
constexpr const char* kModeKey = "Graph Mode";
constexpr int32_t kPreferenceId = 1;

// The afterglow of "glow" and "fire": every pixel keeps a share of its alpha and green, turned
// towards red; then the eight-value blur.
void glow(PX_Context* image, int32_t alphaShare, int32_t greenShare, const float (&blur)[8]) {
    // Each pixel is rewritten through glowPixel, then the whole image is blurred with the eight
    // given weights.
    const int32_t w = image->getWidth(), h = image->getHeight();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            image->setPixel(x, y, PX_GraphControl::glowPixel(image->getPixel(x, y), alphaShare, greenShare));
        }
    image->blur(blur[0], blur[1], blur[2], blur[3], blur[4], blur[5], blur[6], blur[7]);
}

// The afterglow of "wind": the frame drifts two pixels right and up, dimming, green less than red.
void wind(PX_Context* image) {
    const int32_t w = image->getWidth(), h = image->getHeight();
    // Columns run right to left, so column x - 2 is still unshifted when column x reads from it.
    for (int32_t x = w - 2; x >= 1; --x)
        for (int32_t y = 0; y <= h - 3; ++y) {
            image->setPixel(x, y, PX_GraphControl::windPixel(image->getPixel(x - 2, y + 2)));
        }
    // The bottom row and left column are cleared so nothing stale stays at the trailing edges.
    for (int32_t x = 0; x < w; ++x) image->setPixel(x, h - 1, {});
    for (int32_t y = 0; y < h; ++y) image->setPixel(0, y, {});
    image->blur(0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f);
}

} // namespace

// A mode's number indexes its name, which serves as menu label and preference value.
const char PX_GraphControl::kModeNames[kModeTableSize][32] = {"eco", "fast", "glow", "fire", "wind"};
const char PX_GraphControl::kGraphicNames[kNumGraphics][32] = {"DataGraphBackground", "DataGraphAlphaMask"};

PX_Pixel PX_GraphControl::glowPixel(PX_Pixel p, int32_t alphaShare, int32_t greenShare) {
    // With alpha 200 and share 225, a = 45000 / 256 = 175; red becomes 175 and blue 175 / 8 = 21,
    // so faded pixels turn red.
    const auto a = static_cast<uint8_t>(p.a * alphaShare / 256);
    return {a, static_cast<uint8_t>(p.g * greenShare / 256), static_cast<uint8_t>(a / 8), a};
}

PX_Pixel PX_GraphControl::windPixel(PX_Pixel p) {
    // Red and alpha keep 230/256, green only 200/256 and blue is dropped: green 255 becomes 199.
    return {static_cast<uint8_t>(p.r * 230 / 256), static_cast<uint8_t>(p.g * 200 / 256), 0,
            static_cast<uint8_t>(p.a * 230 / 256)};
}

PX_GraphControl::PX_GraphControl(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {}

// The control owns all four images; any that were never made are null.
PX_GraphControl::~PX_GraphControl() {
    delete graphImage;
    delete maskImage;
    delete backgroundImage;
    delete backgroundGraphicImage;
}

//--- ports -----------------------------------------------------------------------------------------

bool PX_GraphControl::isBound(int32_t port) {
    // Bound means the port exists and carries a parameter.
    const PX_ControlPort* p = getPort(port);
    return p && p->parameter;
}

float PX_GraphControl::portValue(int32_t port, float fallback) {
    if (!isBound(port)) return fallback;
    const float* value = getParameterValue(port);
    return value ? *value : fallback;
}

const void* PX_GraphControl::portBlock(int32_t port, int64_t* size) {
    *size = 0;
    const ParameterInfo* info = isBound(port) ? getPort(port)->parameter : nullptr;
    if (!info) return nullptr;
    const void* block = getParameterValue(port);
    const double bytes = info->maxValue;
    *size = block && bytes >= 1.0 ? static_cast<int64_t>(std::min(bytes, 2147483647.0)) : 0;
    return *size > 0 ? block : nullptr;
}

//--- images --------------------------------------------------------------------------------------

PX_Rect PX_GraphControl::imageArea() const {
    // Device pixels: a 200 × 100 control at scale 2 gives 400 × 200; without a manager scale is 1.
    const float scale = viewMan ? viewMan->getScale() : 1.0f;
    return {0.0f, 0.0f, bounds.w * scale, bounds.h * scale};
}

PX_Context* PX_GraphControl::makeImage(const PX_Rect& area) {
    PX_Context* image = viewMan ? viewMan->createContext(&area) : nullptr;
    // Only the first refused image is logged.
    if (!image && !imageRefusalLogged) {
        PX_STD::print("%s: no image of %f x %f, nothing rendered", name, static_cast<double>(area.w),
                      static_cast<double>(area.h));
        imageRefusalLogged = true;
    }
    // Setting the scale lets callers draw in control units.
    if (image) image->setScale(viewMan->getScale(), area.w, area.h);
    return image;
}

PX_Context* PX_GraphControl::ensureGraphImage() {
    if (!graphImage) {
        graphImage = makeImage(imageArea());
        if (graphImage) graphImage->clear();
    }
    return graphImage;
}

void PX_GraphControl::layout() {
    // Maps level i to a height from the bottom: with h 100, level 0 gives 100 and 255 gives 0.
    for (int32_t i = 0; i < kLevelTableSize; ++i)
        levelTable[i] = bounds.h - static_cast<float>(i) * bounds.h / 255.0f;
    const PX_Rect area = imageArea();
    const float scale = viewMan ? viewMan->getScale() : 1.0f;
    const auto resize = [scale](PX_Context* image, float w, float h) {
        image->setSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
        image->setScale(scale, w, h);
    };
    // A resized graph image is re-rendered at once; the other images are redrawn on their next
    // use.
    if (graphImage) {
        resize(graphImage, area.w, area.h);
        renderGraph();
    }
    if (backgroundImage) resize(backgroundImage, area.w, area.h);
    if (backgroundGraphicImage)
        if (PX_Graphic* picture = graphics.empty() ? nullptr : graphics[kBackgroundGraphic])
            resize(backgroundGraphicImage, picture->getWidth() * scale, picture->getHeight() * scale);
    invalidate();
}

//--- rendering steps -----------------------------------------------------------------------------

void PX_GraphControl::readGraphMode() {
    // A value naming no mode, or none at all, leaves the mode as it is.
    if (!viewMan) return;
    const char* value =
        viewMan->getPreference(isMultiGraph() ? "MultiDataGraph" : "DataGraph", kModeKey, kPreferenceId);
    for (int32_t i = 0; i < kNumModes; ++i)
        if (same(value, kModeNames[i])) setGraphMode(i);
}

void PX_GraphControl::treatPreviousFrame(PX_Context* image, bool traced) {
    const int32_t mode = getGraphMode();
    // Modes before kGlow start each frame empty.
    if (mode < kGlow) {
        image->clear();
        return;
    }
    // Untraced frames fade to 0.75 and blur in every afterglow mode.
    if (!traced) {
        image->fade(0.75f);
        image->blur(0.5f, 0.5f, 0.5f, 0.5f);
        return;
    }
    // Any mode past kFire gets the wind afterglow.
    if (mode == kGlow)
        glow(image, 225, 160, {0.2f, 0.2f, 0.8f, 0.8f, 0.2f, 0.2f, 0.1f, 0.1f});
    else if (mode == kFire)
        glow(image, 230, 180, {0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.8f, 0.8f});
    else
        wind(image);
}

void PX_GraphControl::applyMask(PX_Context* image) {
    PX_Graphic* mask = graphics.size() > kAlphaMask ? graphics[kAlphaMask] : nullptr;
    if (!mask || !image) return;
    const int32_t w = image->getWidth(), h = image->getHeight();
    // The mask image is rebuilt only when the mask graphic or the image's pixel size changes; a
    // failed creation leaves it null, so the next call retries.
    if (!maskImage || maskGraphic != mask || maskImage->getWidth() != w || maskImage->getHeight() != h) {
        delete maskImage;
        maskImage = makeImage({0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)});
        maskGraphic = mask;
        if (!maskImage) return;
        // The mask is drawn at scale 1, filling the image's pixels exactly.
        maskImage->setScale(1.0f, static_cast<float>(w), static_cast<float>(h));
        maskImage->clear();
        mask->draw(maskImage, {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)}, 1.0f, 0.0f, 1.0f,
                   nullptr, nullptr);
    }
    image->maskWith(maskImage, 1.0f, false);
}

//--- drawing -------------------------------------------------------------------------------------

void PX_GraphControl::drawBackground(PX_Context* destination) {
    // Rebuilt on every call: clear, fill colour, then the background graphic through its own
    // image, stretched over the whole background image before it is drawn at bounds.
    if (!backgroundImage) backgroundImage = makeImage(imageArea());
    if (!backgroundImage || !destination) return;
    const float scale = viewMan ? viewMan->getScale() : 1.0f;
    const PX_Rect whole{0.0f, 0.0f, bounds.w, bounds.h};
    backgroundImage->clear();
    if (PX_Colour* fill = colours[backgroundSlot()]) {
        backgroundImage->setPaintColour(fill);
        backgroundImage->fillRect(whole);
    }
    if (PX_Graphic* picture = graphics[kBackgroundGraphic]) {
        // An unbound blur port means no blur; a value of 25 blurs by 2.5.
        const float blur = isBound(blurPort()) ? portValue(blurPort(), 0.0f) * 0.1f : 0.0f;
        const PX_Rect pictureArea{0.0f, 0.0f, picture->getWidth() * scale, picture->getHeight() * scale};
        if (!backgroundGraphicImage) backgroundGraphicImage = makeImage(pictureArea);
        if (backgroundGraphicImage) {
            backgroundGraphicImage->clear();
            picture->draw(backgroundGraphicImage, {0.0f, 0.0f, picture->getWidth(), picture->getHeight()},
                          1.0f, 0.0f, 1.0f, nullptr, nullptr);
            if (blur > 0.0f) backgroundGraphicImage->gaussianBlur(blur);
            backgroundGraphicImage->drawContext(backgroundImage,
                                                {0.0f, 0.0f, static_cast<float>(backgroundImage->getWidth()),
                                                 static_cast<float>(backgroundImage->getHeight())},
                                                0);
        }
    }
    backgroundImage->drawContext(destination, bounds, 0);
}

void PX_GraphControl::draw(PX_Context* context) {
    if (!context) return;
    context->setFont(font);
    context->setFontSize(FontSize);
    // A graph is rendered on the first draw; if no image comes of it, the background goes straight
    // onto the context.
    if (!graphImage) renderGraph();
    PX_Colour* fill = colours[backgroundSlot()];
    PX_Graphic* picture = graphics[kBackgroundGraphic];
    if (fill || picture) {
        if (graphImage) {
            drawBackground(context);
        } else {
            if (fill) {
                context->setPaintColour(fill);
                context->fillRect(bounds);
            }
            if (picture) picture->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
        }
    }
    if (PX_Colour* border = colours[borderSlot()]) {
        // On the graph image the border lies at the image's own corner.
        PX_Context* target = graphImage ? graphImage : context;
        // The half-pixel offset and one pixel less keep a one-pixel line inside the bounds.
        const PX_Rect frame =
            graphImage ? PX_Rect{0.5f, 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}
                       : PX_Rect{bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f};
        target->setPaintColour(border);
        target->drawRect(frame, 1.0f);
    }
    drawScale(context);
    // The graph image is composited last, over the background and the scale.
    if (graphImage) graphImage->drawContext(context, bounds, 0);
}

//--- timer, mouse, menus -------------------------------------------------------------------------

void PX_GraphControl::renderAndRedraw() {
    renderGraph();
    invalidate();
}

void PX_GraphControl::timer() {
    bool redrawDue = false;
    // Invalidation falls due every third tick: -1 resets to 1, then 0, then -1 again. This count
    // runs even while hidden.
    if (redrawCountdown < 0) {
        redrawCountdown = 1;
        redrawDue = true;
    } else {
        --redrawCountdown;
    }
    if (!isVisible(false)) return;
    if (timerStep()) redrawDue = true;
    // A bound do-update port decides rendering alone: nonzero renders, zero only redraws when due.
    if (isBound(doUpdatePort())) {
        if (portValue(doUpdatePort(), 0.0f) != 0.0f)
            renderAndRedraw();
        else if (redrawDue)
            invalidate();
        return;
    }
    if (--renderCountdown < 0) {
        // Eco renders every third tick (2, 1, 0, then below 0), the others every second tick.
        renderCountdown = getGraphMode() == kEco ? 2 : 1;
        renderAndRedraw();
        return;
    }
    if (redrawDue) invalidate();
}

bool PX_GraphControl::mouseDown(PX_Point point, int32_t modifiers) {
    // A plain click only redraws; neither path claims the click.
    if ((modifiers & PX_Modifier::kRightButton) == 0 || !viewMan) {
        invalidate();
        return false;
    }
    viewMan->beginMenu(this, point, 0);
    // Without offersAllModes, modes stop at glow.
    const int32_t offered = offersAllModes() ? kNumModes : kGlow + 1;
    for (int32_t i = 0; i < offered; ++i)
        viewMan->addMenuItem(0, menuValue(kFirstModeItem + i, kModeKind), kModeNames[i], 0,
                             checkable(i == getGraphMode()), nullptr);
    viewMan->showMenu(0);
    return false;
}

bool PX_GraphControl::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    if (owner == 0 && chosen > 0 && item) {
        const int32_t value = static_cast<const PX_MenuItem*>(item)->value;
        const int32_t kind = value & 0xFFFF;
        const int32_t index = (value >> 16) & 0xFFFF;
        // Decodes menuValue as high half item, low half kind; a mode item is handled even if its
        // index names no mode.
        if (kind == kModeKind && index >= kFirstModeItem && index <= kLastModeItem) {
            const int32_t mode = index - kFirstModeItem;
            if (mode < kNumModes) {
                setGraphMode(mode);
                if (viewMan)
                    viewMan->setPreference(isMultiGraph() ? "MultiDataGraph" : "DataGraph", kModeKey,
                                           kModeNames[mode], kPreferenceId,
                                           PX_PreferenceDefinition::kTypeEditor, true);
            }
            return true;
        }
    }
    return PX_FontControl::performMenuCommand(point, owner, chosen, item);
}

bool PX_GraphControl::buildEditMenu(PX_Point point, bool show) {
    if (!viewMan) return false;
    if (!show) return PX_FontControl::buildEditMenu(point, false);
    // The design-owner popup is headed by the control's name.
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_FontControl::buildEditMenu(point, false);
    return viewMan->showMenu(0);
}

void PX_GraphControl::getPreferences(std::vector<const PX_PreferenceDefinition*>& definitions) {
    definitions.push_back(PX_PreferenceDefinition::graphMode(isMultiGraph(), offersAllModes()));
}

// A preference change is only printed.
void PX_GraphControl::notifyPreferenceChanged(const char* property, const char* value) {
    PX_STD::print("notifyPreferenceChanged %s, %s", property ? property : "", value ? value : "");
}
