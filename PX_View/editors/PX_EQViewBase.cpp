/*
 * Implements the shared EQ base: it builds the port table of value, read-back and mode ports,
 * keeps the local copies those ports answer from, routes band shapes to PX_EQBandShapes at this
 * view's scale, turns handle drags into frequency, gain, Q and output-gain changes, and runs the
 * copy, paste and clear commands through the class scrapbook. Subclasses drive it: they store
 * copies from setParameterValue, call pollReadBacks from their timer, dragHandle from their mouse
 * handling, and beginValueMenu, menuItemOf and valueCommand from their menus.
 */
#include "PX_View/editors/PX_EQViewBase.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/editors/PX_EditorHelpers.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kValueKinds[] = {k_float};
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr int32_t kModeKinds[] = {k_integer};

using PX_EditorHelpers::menuValue;

} // namespace

// copies holds both halves, all starting at 0: with 4 bands that is 2 × 13 = 26 floats, value
// copies 0..12 then read-back copies 13..25.
PX_EQViewBase::PX_EQViewBase(PX_ViewMan* viewManager, const PX_Rect* rect, int32_t bands, float* scrapbook)
    : PX_ViewControl(viewManager, rect), copies(static_cast<std::size_t>(2 * (3 * bands + 1)), 0.0f),
      bands(bands), scrapbook(scrapbook) {}

// Each port's number is the table size when it is added, so it equals its index: with 4 bands,
// 0..12 are values, 13..25 read-backs and 26 is "EQ Mode".
std::vector<PX_PortDefinition> PX_EQViewBase::portTable(int32_t bands, const char* const* bandNames,
                                                        const char* const* qNames) {
    std::vector<PX_PortDefinition> table;
    const auto add = [&](const char* name, const char* suffix, const int32_t* kinds) {
        // snprintf truncates a name that overruns the port's name field.
        PX_PortDefinition port{static_cast<int32_t>(table.size()), {}, 1, kinds};
        std::snprintf(port.name, sizeof port.name, "%s%s", name, suffix);
        table.push_back(port);
    };
    for (const char* suffix : {"", " M"}) {
        // Only the " M" pass has a non-empty suffix, so only read-back ports get the meter kind.
        const int32_t* kinds = *suffix ? kMeterKinds : kValueKinds;
        char name[32];
        for (const char* word : {"Freq", "Gain"})
            for (int32_t b = 0; b < bands; ++b) {
                std::snprintf(name, sizeof name, "%s %s", word, bandNames[b]);
                add(name, suffix, kinds);
            }
        for (int32_t b = 0; b < bands; ++b) {
            // Given Q names replace "Q <band>" whole; the " M" suffix is still added on the second
            // pass.
            if (qNames)
                std::snprintf(name, sizeof name, "%s", qNames[b]);
            else
                std::snprintf(name, sizeof name, "Q %s", bandNames[b]);
            add(name, suffix, kinds);
        }
        add("Output Gain", suffix, kinds);
    }
    add("EQ Mode", "", kModeKinds);
    return table;
}

//--- values ------------------------------------------------------------------------------------------

const float* PX_EQViewBase::getParameterValue(int32_t port) {
    // Read-back ports answer nullptr here even though their copies exist; e.g. port 13 with 4
    // bands.
    return port >= 0 && port < valuePorts() ? &copies[static_cast<std::size_t>(port)] : nullptr;
}

// Covers value and read-back ports alike; a null value or a port outside the copies is ignored.
void PX_EQViewBase::storeCopy(int32_t port, const float* value) {
    if (value && port >= 0 && port < static_cast<int32_t>(copies.size()))
        copies[static_cast<std::size_t>(port)] = *value;
}

// Reads the host value through the base class, not the override, and calls setParameterValue only
// on a change, so a read-back that is stored in its copy is not handed over again.
void PX_EQViewBase::pollReadBacks() {
    for (int32_t port = valuePorts(); port < 2 * valuePorts(); ++port)
        if (getParamInfo(port))
            if (const float* current = PX_ViewControl::getParameterValue(port))
                if (*current != copies[static_cast<std::size_t>(port)]) setParameterValue(port, current);
}

// source must hold valuePorts() floats; unbound ports are skipped.
void PX_EQViewBase::enterValues(const float* source) {
    for (int32_t port = 0; port < valuePorts(); ++port)
        if (getParamInfo(port)) enterValue(port, source[port]);
}

//--- band shapes -------------------------------------------------------------------------------------

void PX_EQViewBase::addPeak(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    // Each band shape forwards with shapeScale; they are virtual so subclasses may redraw a shape
    // differently.
    PX_EQBandShapes::addPeak(points, count, frequency, amount, q, shapeScale);
}
void PX_EQViewBase::addLowShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addLowShelf(points, count, frequency, amount, q, shapeScale);
}
void PX_EQViewBase::addHighShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addHighShelf(points, count, frequency, amount, q, shapeScale);
}
void PX_EQViewBase::addLowPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addLowPass(points, count, frequency, amount, q, shapeScale);
}
void PX_EQViewBase::addHighPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addHighPass(points, count, frequency, amount, q, shapeScale);
}
void PX_EQViewBase::addBandPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q) {
    PX_EQBandShapes::addBandPass(points, count, frequency, amount, q, shapeScale);
}

// Dispatches through the virtual operations so overrides take effect; a shape outside the listed
// cases adds nothing.
void PX_EQViewBase::addShape(PX_EQShape shape, PX_EQPoint* points, int32_t count, float frequency,
                             float amount, float q) {
    switch (shape) {
    case PX_EQShape::kPeak:
        return addPeak(points, count, frequency, amount, q);
    case PX_EQShape::kLowShelf:
        return addLowShelf(points, count, frequency, amount, q);
    case PX_EQShape::kHighShelf:
        return addHighShelf(points, count, frequency, amount, q);
    case PX_EQShape::kLowPass:
        return addLowPass(points, count, frequency, amount, q);
    case PX_EQShape::kHighPass:
        return addHighPass(points, count, frequency, amount, q);
    case PX_EQShape::kBandPass:
        return addBandPass(points, count, frequency, amount, q);
    }
}

//--- mouse -------------------------------------------------------------------------------------------

void PX_EQViewBase::dragHandle(PX_Point point, float sx, float sy) {
    // The negated comparisons also reject NaN scales.
    if (selectedHandle < 0 || selectedHandle > gainHandle() || !(sx > 0.0f) || !(sy > 0.0f)) return;
    // The gain handle and Q drags move by vertical distance from lastY, not by absolute position.
    if (selectedHandle == gainHandle() || qDrag) {
        const float dy = point.y - lastY;
        if (dy == 0.0f) return;
        if (selectedHandle == gainHandle()) {
            // Half a dB per pixel at sy 1: dragging up 10 pixels gives dy -10 and adds 5 dB, held
            // within ±36.
            const float gain =
                std::clamp(copies[static_cast<std::size_t>(outputPort())] - dy / (2.0f * sy), -36.0f, 36.0f);
            changeValue(outputPort(), &gain);
        } else {
            const int32_t port = qPort(selectedHandle);
            // Q moves one unit per pixel whatever the scale; dragging down lowers it, held within
            // 0..100.
            const float q = std::clamp(copies[static_cast<std::size_t>(port)] - dy, 0.0f, 100.0f);
            changeValue(port, &q);
        }
        // lastY moves only after a step that changed something.
        lastY = point.y;
        return;
    }
    // Band handles are absolute: with sx = sy = 1, bounds at 0 and margin 10, x 110 gives
    // frequency 50 and y 58 gives gain 0.
    const float frequency = std::clamp((point.x - (bounds.x + margin * sx)) / (2.0f * sx), 0.0f, 100.0f);
    const float gain = std::clamp(24.0f - (point.y - (bounds.y + margin * sy)) / (2.0f * sy), -24.0f, 24.0f);
    // A band handle's number is also its frequency port.
    changeValue(selectedHandle, &frequency);
    changeValue(gainPort(selectedHandle), &gain);
}

void PX_EQViewBase::mouseUp(PX_Point point) {
    mouseDrag(point);
    selectedHandle = -1;
}

//--- menus -------------------------------------------------------------------------------------------

void PX_EQViewBase::beginValueMenu(PX_Point point) {
    viewMan->beginMenu(this, point, 0);
    viewMan->addMenuItem(0, menuValue(kCopy, kItemKind), "copy", 0, 0, nullptr);
    viewMan->addMenuItem(0, menuValue(kPaste, kItemKind), "paste", 0, 0, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    viewMan->addMenuItem(0, menuValue(kClear, kItemKind), "clear", 0, 0, nullptr);
}

// The base's entries are added unshown; the popup runs only when show is asked.
bool PX_EQViewBase::buildEditMenu(PX_Point point, bool show) {
    if (!beginEditMenu(point, show)) return false;
    PX_ViewControl::buildEditMenu(point, false);
    return show ? viewMan->showMenu(0) : true;
}

int32_t PX_EQViewBase::menuItemOf(int32_t owner, int32_t chosen, const void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Decodes menuValue: paste is 2 × 65536 + 5 = 131077, low half 5 (the kind), high half 2 (the
    // item). Separators carry 0 and so answer 0.
    if (owner == PX_MenuFlag::kDesignOwner || chosen <= 0 || !record || (record->value & 0xFFFF) != kItemKind)
        return 0;
    return (record->value >> 16) & 0xFFFF;
}

bool PX_EQViewBase::valueCommand(int32_t item) {
    const int32_t count = valuePorts();
    if (item == kCopy) {
        // Copies every value copy, bound or not.
        std::copy_n(copies.begin(), count, scrapbook);
    } else if (item == kPaste) {
        // Paste works from a snapshot of the scrapbook taken before any port is written.
        const std::vector<float> book(scrapbook, scrapbook + count);
        enterValues(book.data());
    } else if (item == kClear) {
        for (int32_t port = 0; port < count; ++port)
            if (const ParameterInfo* info = getParamInfo(port); info && info->getKind() < k_meter)
                enterValue(port, info->defaultValue);
    } else {
        return false;
    }
    return true;
}
