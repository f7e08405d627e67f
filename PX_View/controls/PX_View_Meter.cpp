/*
 * Draws a meter with three ports: a single value shown as a frame graphic, a bar and a handle; a
 * multi-meter record of levels shown as marks; and a surround record shown as two cells per level.
 * The timer polls each bound port, compares the data with the cached value or levels, and
 * invalidates only on a change. The two record polls share one countdown, so with both bound each
 * tick counts it down twice. Connecting rejects a record port whose parameter's maximum is below
 * the record's size. Four design flags are toggled from the edit menu and are saved and read back
 * as PROPERTY lines.
 */
#include "PX_View/controls/PX_View_Meter.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kMeterKinds[] = {k_meter};
constexpr int32_t kDataKinds[] = {static_cast<int32_t>(PX_ComplexType::kData)};
// The value port accepts meter parameters; the two record ports accept data parameters, whose
// memory holds the record's bytes.
constexpr PX_PortDefinition kMeterPorts[] = {
    {0, "Meter Value", 1, kMeterKinds}, {1, "MultiMeter", 1, kDataKinds}, {2, "SurroundVU", 1, kDataKinds}};
enum Port : int32_t { kValuePort = 0, kMultiMeterPort = 1, kSurroundPort = 2 };
// Marks of multi-meter level i take colour slot kValueColour + i, so "Value" to "Value8" colour
// the levels in order.
constexpr char kMeterColours[][32] = {"Background", "Border", "Value",  "Value2", "Value3",
                                      "Value4",     "Value5", "Value6", "Value7", "Value8"};
constexpr char kMeterGraphics[][32] = {"MeterBackground", "MeterValue", "MeterHandle"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kValueColour = 2 };
enum GraphicSlot : int32_t { kMeterBackground = 0, kMeterValue = 1, kMeterHandle = 2 };
constexpr int kPropertyLine = 512;
// The low 16 bits of a menu value that mark this meter's own design items.
constexpr int32_t kOwnCommand = 5;

// Null-safe string equality: false when either side is null.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Packs an item index into the high 16 bits and a command into the low ones. For example, index 2
// with command 5 gives 131077; performMenuCommand splits it again with >> 16 and & 0xFFFF.
constexpr int32_t menuValue(int32_t index, int32_t command) {
    return index * 65536 + command;
}

// (int)((n - 1) x v + 0.5): the frame a value shows (as a whole double, so no value overflows).
double frameOf(int32_t frames, float v) {
    // For example, 10 frames at v 0.5 gives floor(4.5 + 0.5), which is frame 5.
    return std::floor(static_cast<double>(frames - 1) * v + 0.5);
}

} // namespace

PX_View_Meter::PX_View_Meter(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Meter %d", serialNumber);
    // Registers the three port definitions, ten colour slots and three graphic slots.
    init(0, 3, kMeterPorts, 0, nullptr, 10, kMeterColours, 3, kMeterGraphics, true);
    visible = true;
}

PX_ViewControl* PX_View_Meter::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Meter(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Meter::getPrototype() const {
    // The prototype is found by the built-in type name; writeControl writes no properties without
    // one.
    return PX_View_ControlsRegistrar::findBuiltInType("Meter");
}

//--- parameters ------------------------------------------------------------------------------------

void PX_View_Meter::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    if (port && info && portAccepts(port, info)) {
        // The value port needs no size (0). A record port needs its record's byte count as the
        // parameter's maximum. A NaN maximum also fails, because the comparison is negated.
        const int32_t need = port == getPort(kMultiMeterPort)
                                 ? static_cast<int32_t>(sizeof(PX_MultiMeterRecord))
                             : port == getPort(kSurroundPort) ? kSurroundRecordSize
                                                              : 0;
        if (need > 0 && !(info->maxValue >= static_cast<float>(need))) {
            PX_STD::print("%s: %s holds %.0f bytes, the %s record needs %d", name, info->longName,
                          static_cast<double>(info->maxValue), port->definition->name, need);
            // The base connect is not reached, so the record is never read through this parameter.
            return;
        }
        if (port == getPort(kValuePort)) {
            // Only the value port sets the range and default that draw clamps and normalises with.
            minValue = info->minValue;
            maxValue = info->maxValue;
            defaultValue = info->defaultValue;
        }
    }
    PX_ViewControl::connectParameterPort(port, info);
}

const float* PX_View_Meter::getParameterValue(int32_t port) {
    // The value port answers with the cached value, which the polls and draw keep, not with the
    // base's value.
    if (port == kValuePort) return &value;
    return PX_ViewControl::getParameterValue(port);
}

void PX_View_Meter::setParameterValue(int32_t port, const float* newValue) {
    if (port == kValuePort && newValue) value = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
}

const uint8_t* PX_View_Meter::readRecord(int32_t port) {
    // A record port's float pointer is read as the start of the record's bytes.
    return reinterpret_cast<const uint8_t*>(PX_ViewControl::getParameterValue(port));
}

//--- polling ---------------------------------------------------------------------------------------

bool PX_View_Meter::isLit(float v) const {
    // Lit while v lies in [runningStep, runningStep + runningRange). For example, step 10 and
    // range 5 light 12 but not 15; a range of 0 or less is never lit.
    const float offset = v - runningStep;
    return offset >= 0.0f && offset < runningRange;
}

void PX_View_Meter::timer() {
    // A hidden meter polls nothing, so its cached data ages until it is shown again.
    if (!isVisible(false)) return;
    pollMultiMeter();
    pollSurround();
    pollValue();
}

void PX_View_Meter::pollMultiMeter() {
    // Polls only when the decremented countdown drops below 0. An unchanged record waits kPollWait
    // more ticks. A change sets 0, so the next tick polls again.
    if (!ports[kMultiMeterPort].parameter || --pollCountdown >= 0) return;
    const uint8_t* data = readRecord(kMultiMeterPort);
    if (!data) {
        PX_STD::print("PX_MultiMeterRecord* mr = (PX_MultiMeterRecord*) is NULL");
        return;
    }
    PX_MultiMeterRecord record;
    // Copying into a local record reads the bytes without needing any alignment of the parameter
    // memory.
    std::memcpy(&record, data, sizeof record);
    if (record.divisor != divisor) {
        divisor = record.divisor;
        // A new divisor rescales every mark, so the meter redraws and polls again on the next
        // tick.
        pollCountdown = 0;
        invalidate();
    }
    if (std::memcmp(record.levels, levels, sizeof levels) == 0) {
        pollCountdown = kPollWait;
    } else {
        std::memcpy(levels, record.levels, sizeof levels);
        pollCountdown = 0;
        invalidate();
    }
}

void PX_View_Meter::pollSurround() {
    if (!ports[kSurroundPort].parameter || --pollCountdown >= 0) return;
    const uint8_t* data = readRecord(kSurroundPort);
    if (!data) return;
    // The surround record's first bytes are compared directly with the cached levels; it carries
    // no divisor.
    if (std::memcmp(data, levels, sizeof levels) == 0) {
        pollCountdown = kPollWait;
    } else {
        std::memcpy(levels, data, sizeof levels);
        pollCountdown = 0;
        invalidate();
    }
}

void PX_View_Meter::pollValue() {
    const ParameterInfo* info = ports[kValuePort].parameter;
    const float* current = PX_ViewControl::getParameterValue(kValuePort);
    if (!info || !current || !std::isfinite(*current)) return;
    const float a = *current;
    // Running light takes precedence. It redraws only when the light turns on, stays on while
    // dimming (the brightness follows the value), or turns off. Other changes just update the
    // value.
    if (runningLight && a != value) {
        const bool wasLit = isLit(value);
        const bool redraw = isLit(a) ? !wasLit || dimming : wasLit;
        value = a;
        if (redraw) setParameterValue(kValuePort, &a);
        return;
    }
    if (moduleUpdate) {
        // Module update does not redraw: any change re-sends the other parameters of the meter's
        // module.
        if (a == value) return;
        value = a;
        updateModule(info);
        return;
    }
    // A multi-frame graphic redraws only when the shown frame changes. With 2 frames, 0.4 and 0.6
    // give frames 0 and 1.
    const int32_t frames = graphics[kMeterValue] ? graphics[kMeterValue]->getNumFrames() : 0;
    // A single-frame graphic (a shape, one picture) changes with every value: the 0.01 steps.
    const bool changed =
        frames >= 2 ? frameOf(frames, a) != frameOf(frames, value) : std::fabs(a - value) > kRedrawStep;
    if (changed) {
        value = a;
        invalidate();
    }
}

void PX_View_Meter::updateModule(const ParameterInfo* meter) {
    PX_View_Interface* provider = getProvider();
    if (!provider) return;
    const int32_t count = provider->getNumParameters(false);
    // Walks back from the meter's index to the first parameter of its module, then forward until
    // the module changes. This relies on a module's parameters being contiguous.
    int32_t first = meter->ParamID;
    while (first > 0) {
        const ParameterInfo* before = provider->getParameterInfo(first - 1, false);
        if (!before || before->moduleID != meter->moduleID) break;
        --first;
    }
    for (int32_t i = first; i < count; ++i) {
        const ParameterInfo* info = provider->getParameterInfo(i, false);
        if (!info || info->moduleID != meter->moduleID) break;
        // Meters and flagged parameters are skipped; each other parameter is set again to its
        // current value.
        if (info->getKind() == k_meter || (info->flags & kNoUpdateFlags) != 0) continue;
        if (const float* current = provider->getParameterValueAddress(i))
            provider->extern_setParameter(i, current, false);
    }
}

//--- drawing ---------------------------------------------------------------------------------------

void PX_View_Meter::draw(PX_Context* context) {
    if (!context) return;
    // The cached value itself is clamped, so later drawing never uses a value outside the range.
    value = std::max(minValue, std::min(value, maxValue));
    const float range = maxValue - minValue;
    // An empty range has no position: norm 0.
    const float norm =
        range != 0.0f && std::isfinite(range) ? std::min((value - minValue) / range, 1.0f) : 0.0f;
    // Layers from the back: the background graphic, the face, then each bound port's picture.
    if (graphics[kMeterBackground])
        graphics[kMeterBackground]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawFace(context, colours[kBackground], colours[kBorder]);
    if (ports[kValuePort].parameter) drawValue(context, norm);
    if (ports[kMultiMeterPort].parameter) drawMarks(context);
    if (ports[kSurroundPort].parameter) drawSurround(context);
}

void PX_View_Meter::drawValue(PX_Context* context, float norm) {
    // Outside running light, the frame graphic is drawn and drawing continues, so the bar and
    // handle paint over it. In running light only the frame graphic is drawn, fully on or off.
    if (PX_Graphic* frames = graphics[kMeterValue]) {
        if (runningLight) {
            frames->draw(context, bounds, isLit(value) ? 1.0f : 0.0f, 0.0f, 1.0f, nullptr, nullptr);
            return;
        }
        frames->draw(context, bounds, norm, 0.0f, 1.0f, nullptr, nullptr);
    }
    float brightness = 1.0f;
    if (runningLight) {
        if (!isLit(value)) return;
        // Brightness falls linearly across the window. For example, step 10, range 5 and value 12
        // give 0.6.
        if (dimming) brightness = 1.0f - (value - runningStep) / runningRange;
    }
    // One pixel in from each side, leaving the border visible.
    const PX_Rect inner{bounds.x + 1.0f, bounds.y + 1.0f, bounds.w - 2.0f, bounds.h - 2.0f};
    const float range = maxValue - minValue;
    if (PX_Colour* colour = colours[kValueColour]) {
        if (runningLight) {
            context->setPaintColour(colour->getRed(), colour->getGreen(), colour->getBlue(),
                                    colour->getAlpha() * brightness);
            context->fillRect(inner);
        } else if (range != 0.0f && std::isfinite(range)) {
            context->setPaintColour(colour);
            if (vertical) {
                // The bar starts from where 0 lies and grows toward the value. With min -50, max
                // 50 and h 100, zero sits 50 down, and 25 fills the 25 pixels above it. With min
                // 0, zero is the bottom edge.
                const float zero = inner.y + inner.h * (1.0f + minValue / range);
                const float length = std::fabs(value) * inner.h / range;
                context->fillRect({inner.x, value >= 0.0f ? zero - length : zero, inner.w, length});
            } else {
                const float zero = inner.x - minValue * inner.w / range;
                const float length = std::fabs(value) * inner.w / range;
                context->fillRect({value >= 0.0f ? zero : zero - length, inner.y, length, inner.h});
            }
        }
    }
    if (PX_Graphic* handle = graphics[kMeterHandle]) {
        const float gw = handle->getWidth();
        const float gh = handle->getHeight();
        // A handle without a positive size would give a division by zero or a flipped rectangle,
        // so it is skipped.
        if (!(gw > 0.0f) || !(gh > 0.0f)) return;
        const float shown = runningLight ? brightness : norm;
        if (vertical) {
            // The handle keeps its aspect ratio at the meter's width and slides from the bottom
            // (norm 0) to the top (norm 1). Horizontally it slides from left to right.
            const float height = bounds.w * (gh / gw);
            const PX_Rect at{bounds.x, bounds.y + (bounds.h - height) * (1.0f - norm), bounds.w, height};
            handle->draw(context, at, shown, 0.0f, 1.0f, nullptr, nullptr);
        } else {
            const float width = bounds.h * (gw / gh);
            const PX_Rect at{bounds.x + (bounds.w - width) * norm, bounds.y, width, bounds.h};
            handle->draw(context, at, shown, 0.0f, 1.0f, nullptr, nullptr);
        }
    }
}

void PX_View_Meter::drawMarks(PX_Context* context) {
    float scale = 0.0f;
    // A divisor below 1 falls back to kUnsetScale. Otherwise level 50 with divisor 100 puts a
    // one-pixel mark at the middle.
    if (divisor < 1) {
        PX_STD::print("div not set - %d", divisor);
        scale = kUnsetScale;
    } else {
        scale = 1.0f / static_cast<float>(divisor);
    }
    for (int32_t i = 0; i < kNumLevels; ++i) {
        if (levels[i] == kNoMark) continue;
        // A level whose colour slot is empty keeps the previous paint colour.
        if (PX_Colour* colour = colours[static_cast<std::size_t>(kValueColour + i)])
            context->setPaintColour(colour);
        const float level = static_cast<float>(levels[i]) * scale;
        if (vertical)
            context->fillRect({bounds.x, bounds.y + (1.0f - level) * (bounds.h - 1.0f), bounds.w, 1.0f});
        else
            context->fillRect({bounds.x + level * (bounds.w - 1.0f), bounds.y, 1.0f, bounds.h});
    }
}

void PX_View_Meter::drawSurround(PX_Context* context) {
    PX_Graphic* cellGraphic = graphics[kMeterValue];
    if (!cellGraphic) return;
    // (int)((w + 7) x 0.125) and (int)(h x 0.5), without a conversion a skin's size could break.
    const float cellWidth = std::trunc((bounds.w + 7.0f) * 0.125f);
    const float half = std::trunc(bounds.h * 0.5f);
    if (!std::isfinite(cellWidth) || !std::isfinite(half)) return;
    for (int32_t i = 0; i < kNumLevels; ++i) {
        const float x = bounds.x + static_cast<float>(i) * cellWidth;
        // Each level byte drives two cells: its high nibble the upper one, its low nibble the
        // lower one, each scaled to 0..1 over 15. For example, 0xF3 gives 1 and 0.2.
        const float upper = static_cast<float>(levels[i] >> 4) / 15.0f;
        const float lower = static_cast<float>(levels[i] & 0x0F) / 15.0f;
        cellGraphic->draw(context, {x, bounds.y, cellWidth, half}, upper, 0.0f, 1.0f, nullptr, nullptr);
        cellGraphic->draw(context, {x, bounds.y + half, cellWidth, bounds.h - half}, lower, 0.0f, 1.0f,
                          nullptr, nullptr);
    }
}

//--- design mode -----------------------------------------------------------------------------------

void PX_View_Meter::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    // The menu starts with the name header, adds the base items without showing them, then a
    // separator and the four checkable flags, and only then shows.
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    const struct {
        int32_t index;
        const char* text;
        bool on;
    } items[] = {{kVertical, "vertical", vertical},
                 {kModuleUpdate, "ModuleUpdate", moduleUpdate},
                 {kDimming, "Dimming", dimming},
                 {kRunningLight, "RunningLight", runningLight}};
    // Each item's value packs its flag index with kOwnCommand, which performMenuCommand matches.
    for (const auto& item : items)
        viewMan->addMenuItem(0, menuValue(item.index, kOwnCommand), item.text, 0,
                             PX_MenuFlag::kCheckable | (item.on ? PX_MenuFlag::kChecked : 0u), nullptr);
    viewMan->showMenu(0);
}

bool PX_View_Meter::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen > 0 && record && owner == PX_MenuFlag::kDesignOwner &&
        (record->value & 0xFFFF) == kOwnCommand) {
        // Slot 0 is empty so a flag index selects its flag directly. The order must match the
        // index constants. An out-of-range index still counts as handled.
        bool* flags_[] = {nullptr, &vertical, &moduleUpdate, &dimming, &runningLight};
        const int32_t index = record->value >> 16;
        if (index >= kVertical && index <= kRunningLight) {
            *flags_[index] = !*flags_[index];
            invalidate();
        }
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_Meter::copyFontSettings(PX_ViewControl* target) {
    auto* other = dynamic_cast<PX_View_Meter*>(target);
    if (!other || other == this) return;
    // Orientation and dimming are copied. A running light also binds the other meter to the same
    // value parameter, with its window right after this one: step 10 and range 5 give the other
    // meter step 15, range 5.
    other->vertical = vertical;
    other->dimming = dimming;
    if (!runningLight) return;
    other->connectParameterPort(other->getPort(kValuePort), ports[kValuePort].parameter);
    other->runningLight = true;
    other->runningStep = runningStep + runningRange;
    other->runningRange = runningRange;
}

//--- skin lines ------------------------------------------------------------------------------------

void PX_View_Meter::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // The base lines come first. Direction is always written; the flags only when on, and the
    // window bounds with two decimals.
    if (!writer || !getPrototype()) return;
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='direction' id='0' value='%s'", name,
                    vertical ? "vertical" : "horizontal");
    if (moduleUpdate)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='ModuleUpdate' id='0' value='Yes'",
                        name);
    if (dimming)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='Dimming' id='0' value='Yes'", name);
    if (runningLight) {
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='RunningLight' id='0' value='Yes'",
                        name);
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='runningStep' id='0' value='%.2f'", name,
                        static_cast<double>(runningStep));
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='runningRange' id='0' value='%.2f'",
                        name, static_cast<double>(runningRange));
    }
}

void PX_View_Meter::setProperty(const char* propertyName, int32_t id, const char* value_) {
    if (propertyName && value_) {
        if (is(propertyName, "direction")) {
            // Any direction other than "vertical" gives horizontal. The three flags turn on
            // whatever their value, and are off only when their lines are absent.
            vertical = is(value_, "vertical");
        } else if (is(propertyName, "ModuleUpdate")) {
            moduleUpdate = true;
        } else if (is(propertyName, "Dimming")) {
            dimming = true;
        } else if (is(propertyName, "RunningLight")) {
            runningLight = true;
        } else if (is(propertyName, "runningStep") || is(propertyName, "runningRange")) {
            float read = 0.0f;
            // A value that does not parse leaves the field unchanged.
            if (std::sscanf(value_, "%f", &read) == 1)
                (is(propertyName, "runningStep") ? runningStep : runningRange) = read;
            else
                PX_STD::print("%s: %s '%s' is no number", name, propertyName, value_);
        }
    }
    // The base sees every property, including the ones handled here.
    PX_ViewControl::setProperty(propertyName, id, value_);
}
