/*
 * Draws one picture, redrawn into its own canvas and filtered on every draw, over a background
 * colour and graphic in a second canvas of the control's size, then copies that canvas into the
 * given context. The filter settings live in fields that a table of member pointers exposes to the
 * wheel. The right-button menu packs an item's index and command 5 into one value, and
 * performMenuCommand unpacks it to pick the wheel setting, blend mode or kernel. Only the blend
 * mode goes through writeControl and setProperty.
 */
#include "PX_View/controls/PX_ViewGraphicControl.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_NoiseRenderers.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// This is the single colour slot passed to init. It is read as colours[0] for the background fill.
constexpr char kColourNames[][32] = {"Background"};
// The slot order matches GraphicSlot: index 0 is the backdrop and index 1 is the picture to
// process.
constexpr char kGraphicNames[][32] = {"GraphicControlBackground", "EditImage"};
constexpr int kPropertyLine = 512;
// Where the canvases stop growing: the context refuses larger sides.
constexpr float kLargestSide = 16384.0f;

// A null on either side counts as no match, so a missing property name or value never reaches
// strcmp.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// A whole number for what may be no number or out of range (0 then).
int32_t wholeOf(float v) {
    if (!std::isfinite(v)) return 0;
    // 2147483520 is the largest float below 2^31, so every clamped value fits int32_t and the cast
    // stays defined.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0f, 2147483520.0f));
}

} // namespace

// Row i is menu item kFirstWheelItem + i and the value of wheelParameter. mouseWheel moves the
// member through the pointer, one step per event, inside minimum..maximum. The whole-number steps
// for perlinN and worleyZoom keep those values whole.
const PX_ViewGraphicControl::WheelParameter PX_ViewGraphicControl::kWheelParameters[kNumWheelParameters] = {
    {"scale", &PX_ViewGraphicControl::scale, 0.1f, 5.0f, 0.1f},
    {"blur", &PX_ViewGraphicControl::blur, 1.0f, 5.0f, 0.01f},
    {"contrast", &PX_ViewGraphicControl::contrast, -1.0f, 1.0f, 0.01f},
    {"brightness", &PX_ViewGraphicControl::brightness, -1.0f, 1.0f, 0.01f},
    {"gamma", &PX_ViewGraphicControl::gamma, 0.0f, 3.0f, 0.01f},
    {"perlinAlpha", &PX_ViewGraphicControl::perlinAlpha, 0.0f, 3.0f, 0.01f},
    {"perlinBeta", &PX_ViewGraphicControl::perlinBeta, 0.0f, 3.0f, 0.01f},
    {"perlinN", &PX_ViewGraphicControl::perlinN, 0.0f, 8.0f, 1.0f},
    {"WorleySeed", &PX_ViewGraphicControl::worleySeed, 1.0f, 2.0f, 0.01f},
    {"WorleyZoom", &PX_ViewGraphicControl::worleyZoom, 1.0f, 20.0f, 1.0f},
};

// These are indexed by scaleAlgorithm. draw maps the three "2pass" entries (5..7) onto the kernels
// of entries 2..4.
const char PX_ViewGraphicControl::kScaleAlgorithmNames[kNumScaleAlgorithms][32] = {
    "Nearest Neighbour", "Bilinear",    "Cubic",        "Catrom",
    "Mitchell",          "Cubic 2pass", "Catrom 2pass", "Mitchell 2pass",
};

// The name carries the serial number. init takes the single colour slot and the two graphic slots
// named above.
PX_ViewGraphicControl::PX_ViewGraphicControl(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "GraphicControl %d", serialNumber);
    init(0, 0, nullptr, 0, nullptr, 1, kColourNames, 2, kGraphicNames, false);
    wheelFlag = true;
    visible = true;
}

// Both canvases belong to this control. Either may still be null if draw never ran.
PX_ViewGraphicControl::~PX_ViewGraphicControl() {
    delete canvas;
    delete imageCanvas;
}

PX_ViewControl* PX_ViewGraphicControl::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_ViewGraphicControl(viewManager, rect);
}

const PX_ControlPrototype* PX_ViewGraphicControl::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("GraphicControl");
}

//--- drawing -----------------------------------------------------------------------------------------

PX_Context* PX_ViewGraphicControl::ensureCanvas(PX_Context*& which, float width, float height) {
    // Written as negated comparisons, so a NaN side is refused along with sides below 1 and above
    // kLargestSide.
    if (!(width >= 1.0f) || !(height >= 1.0f) || width > kLargestSide || height > kLargestSide)
        return nullptr;
    // Sides are whole pixels, e.g. 100.7 x 40.2 gives 100 x 40.
    const PX_Rect area{0.0f, 0.0f, std::floor(width), std::floor(height)};
    // The canvas is made only once, through the view manager, and it stays null without one.
    if (!which && viewMan) which = viewMan->createContext(&area);
    // A resize happens only when the whole-pixel size changed, so repeated calls at one size leave
    // the canvas alone.
    if (which && (which->getWidth() != wholeOf(area.w) || which->getHeight() != wholeOf(area.h)))
        which->setSize(wholeOf(area.w), wholeOf(area.h));
    return which;
}

// Only canvases that already exist are resized here. Creating them is left to draw, through
// ensureCanvas.
void PX_ViewGraphicControl::layout() {
    if (canvas) ensureCanvas(canvas, bounds.w, bounds.h);
    if (imageCanvas)
        if (PX_Graphic* picture = graphics[kEditImage])
            ensureCanvas(imageCanvas, picture->getWidth(), picture->getHeight());
    invalidate();
}

PX_Rect PX_ViewGraphicControl::targetRect(float pictureWidth, float pictureHeight) const {
    // The size is scaled and rounded half up, e.g. scale 1.5 on 101 x 40 gives 152 x 60.
    PX_Rect target{0.0f, 0.0f, std::floor(scale * pictureWidth + 0.5f),
                   std::floor(scale * pictureHeight + 0.5f)};
    target.alignTo({0.0f, 0.0f, bounds.w, bounds.h}, 21);
    target.x = std::floor(target.x);
    target.y = std::floor(target.y);
    return target;
}

// The picture is redrawn from the graphic on every call, so filters never pile up across draws.
// Each filter runs only away from its neutral value: blur above 1, brightness or contrast not 0,
// gamma not 1, perlinN at least 1, worleySeed above 1.
PX_Context* PX_ViewGraphicControl::processPicture() {
    PX_Graphic* picture = graphics[kEditImage];
    if (!picture) return nullptr;
    const float width = picture->getWidth();
    const float height = picture->getHeight();
    PX_Context* image = ensureCanvas(imageCanvas, width, height);
    if (!image) return nullptr;
    image->clear();
    picture->draw(image, {0.0f, 0.0f, std::floor(width), std::floor(height)}, 1.0f, 0.0f, 1.0f, nullptr,
                  nullptr);
    if (blur > 1.0f) image->gaussianBlur(blur);
    if (brightness != 0.0f || contrast != 0.0f) image->adjustBrightnessContrast(brightness, contrast);
    if (gamma != 1.0f) image->applyGamma(gamma);
    // Perlin noise gets zoom 1 on both axes and the whole part of perlinN as its octave count,
    // e.g. 3.0 gives 3.
    if (perlinN >= 1.0f) renderPerlinNoise(image, 1.0, 1.0, perlinAlpha, perlinBeta, wholeOf(perlinN));
    if (worleySeed > 1.0f)
        renderCellularNoise(image, wholeOf(worleySeed), static_cast<float>(wholeOf(worleyZoom)));
    return image;
}

// Order: clear the control's canvas, fill the background colour, draw the backdrop, lay the
// processed picture with the chosen blend mode, then copy the canvas into the context at bounds.
void PX_ViewGraphicControl::draw(PX_Context* context) {
    if (!context) return;
    PX_Context* target = ensureCanvas(canvas, bounds.w, bounds.h);
    if (!target) return;
    const PX_Rect whole{0.0f, 0.0f, static_cast<float>(target->getWidth()),
                        static_cast<float>(target->getHeight())};
    // Mode 1 is set for the background and restored after the picture, so only the picture uses
    // blendMode.
    target->setCompositeMode(1);
    target->clear();
    if (PX_Colour* background = colours[0]) {
        target->setPaintColour(background);
        target->fillRect(whole);
    }
    if (PX_Graphic* backdrop = graphics[kBackgroundGraphic])
        backdrop->draw(target, whole, 1.0f, 0.0f, 1.0f, nullptr, nullptr);

    if (PX_Context* image = processPicture()) {
        const PX_Rect place =
            targetRect(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
        // Values 0..4 stay as they are and 5..7 become 2..4, e.g. "Catrom 2pass" (6) uses kernel
        // 3, like "Catrom".
        const int32_t kernel = scaleAlgorithm >= 5 ? scaleAlgorithm - 3 : scaleAlgorithm;
        image->setResampleFilter(kernel);
        target->setCompositeMode(blendMode);
        const bool sameSize = place.w == static_cast<float>(image->getWidth()) &&
                              place.h == static_cast<float>(image->getHeight());
        // Bilinear and equal sizes go through the plain copy; the other kernels resample.
        if (sameSize || kernel == 1)
            image->drawContext(target, place, 0);
        else
            image->blendContext(target, place, 0);
        target->setCompositeMode(1);
    }
    // The finished canvas, not the picture, goes to the caller's context.
    target->drawContext(context, bounds, 0);
}

//--- mouse, wheel, menu ------------------------------------------------------------------------------

bool PX_ViewGraphicControl::mouseDown(PX_Point point, int32_t modifiers) {
    // Any press without the right button, or without a view manager, only asks for a redraw and
    // reports the event as unhandled.
    if ((modifiers & PX_Modifier::kRightButton) == 0 || !viewMan) {
        invalidate();
        return false;
    }
    viewMan->beginMenu(this, point, 0);
    // Each item's value is index * 65536 + kMenuCommand. Wheel row 3 ("brightness"), for example,
    // gives 53 * 65536 + 5. The current choice in each list is checked.
    for (int32_t i = 0; i < kNumWheelParameters; ++i)
        viewMan->addMenuItem(0, (kFirstWheelItem + i) * 65536 + kMenuCommand, kWheelParameters[i].name, 0,
                             PX_MenuFlag::kCheckable | (i == wheelParameter ? PX_MenuFlag::kChecked : 0u),
                             nullptr);
    const int32_t blendMenu = viewMan->addSubMenu(0, "Blendmode", 0);
    for (int32_t i = 0; i < kNumBlendModes; ++i)
        viewMan->addMenuItem(blendMenu, (kFirstBlendItem + i) * 65536 + kMenuCommand, kBlendModeNames[i], 0,
                             PX_MenuFlag::kCheckable | (i == blendMode ? PX_MenuFlag::kChecked : 0u),
                             nullptr);
    const int32_t scaleMenu = viewMan->addSubMenu(0, "Scale Algorithm", 0);
    for (int32_t i = 0; i < kNumScaleAlgorithms; ++i)
        viewMan->addMenuItem(scaleMenu, (kFirstScaleItem + i) * 65536 + kMenuCommand, kScaleAlgorithmNames[i],
                             0, PX_MenuFlag::kCheckable | (i == scaleAlgorithm ? PX_MenuFlag::kChecked : 0u),
                             nullptr);
    // The result of the menu decides what mouseDown reports.
    return viewMan->showMenu(0);
}

bool PX_ViewGraphicControl::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // The low 16 bits hold the command and the high bits hold the index placed there by mouseDown.
    const int32_t command = record ? record->value & 0xFFFF : 0;
    const int32_t index = record ? record->value >> 16 : 0;
    // The item must be chosen, present and carry command 5. Anything else goes to the base class.
    if (chosen > 0 && record && command == kMenuCommand) {
        if (owner != 0) return false; // the edit menu's command 5 is not this control's
        // The three index ranges (50..59, 100..110, 200..207) do not overlap. A command-5 index
        // outside all of them is refused without the base seeing it.
        if (index >= kFirstScaleItem && index < kFirstScaleItem + kNumScaleAlgorithms)
            scaleAlgorithm = index - kFirstScaleItem;
        else if (index >= kFirstBlendItem && index < kFirstBlendItem + kNumBlendModes)
            blendMode = index - kFirstBlendItem;
        else if (index >= kFirstWheelItem && index < kFirstWheelItem + kNumWheelParameters)
            wheelParameter = index - kFirstWheelItem;
        else
            return false;
        invalidate();
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_ViewGraphicControl::mouseWheel(float amount, int32_t) {
    // A selection outside the table falls back to the first row, "scale".
    if (wheelParameter < 0 || wheelParameter >= kNumWheelParameters) wheelParameter = 0;
    const WheelParameter& row = kWheelParameters[wheelParameter];
    float& field = this->*row.field;
    // Only the sign of amount counts, so each event moves the value exactly one step.
    const float moved = amount < 0.0f ? field - row.step : field + row.step;
    // A non-finite result becomes the minimum, and every result is held in range, e.g. gamma 2.995
    // + 0.01 gives 3.
    field = std::clamp(std::isfinite(moved) ? moved : row.minimum, row.minimum, row.maximum);
    PX_STD::print("%s: %f", row.name, static_cast<double>(field));
    invalidate();
}

//--- skin --------------------------------------------------------------------------------------------

void PX_ViewGraphicControl::writeControl(PX_VirtualFile* writer) {
    // The base writes its lines first. Nothing more is added without a writer or prototype, or
    // when blendMode is 0.
    PX_ViewControl::writeControl(writer);
    if (!writer || !getPrototype() || blendMode == 0) return;
    // An index above the list is written as the name of mode 1.
    const int32_t mode = blendMode > 0 && blendMode < kNumBlendModes ? blendMode : 1;
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='blendMode' id='0' value='%s'", name,
                    kBlendModeNames[mode]);
}

void PX_ViewGraphicControl::setProperty(const char* propertyName, int32_t id, const char* value) {
    // The base handles every property first. Only "blendMode" is looked at here, by exact name.
    PX_ViewControl::setProperty(propertyName, id, value);
    if (!is(propertyName, "blendMode") || !value) return;
    for (int32_t i = 0; i < kNumBlendModes; ++i) {
        if (is(kBlendModeNames[i], value)) {
            blendMode = i;
            return;
        }
    }
    PX_STD::print("%s: blendMode '%s' is no blend mode, 'normal' taken", name, value);
    // An unknown name is logged and blendMode becomes 1.
    blendMode = 1;
}
