// The step editor's right-button menu: clipboard, shapes, the alternative-draw mode, selection
// commands, transformations, quantisation and list step counts; and the workbench the
// shape-moving commands work on.
#include "PX_View/controls/PX_View_GenericStep.h"

#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewControl_Undo.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/runtime/PX_Random.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* kShapeNames[] = {"ramp", "triangle", "sine", "cosine", "root", "quadric"};
constexpr const char* kAltDrawNames[] = {"erase", "scale", "shift", "warp", "fine"};
constexpr const char* kQuantiseNames[] = {"Quantise 4",  "Quantise 6",  "Quantise 8",
                                          "Quantise 12", "Quantise 16", "Quantise 24"};
// Quantise item q rounds every step to kQuantiseLevels[q] equal parts of -1..1, so level r gives a
// grid spacing of 2/r.
constexpr int32_t kQuantiseLevels[] = {4, 6, 8, 12, 16, 24};
// Item kCountFirst + c sends the list value c to "NumSteps", not the count shown in this name.
constexpr const char* kCountNames[] = {"2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                       "11", "12", "16", "24", "32", "48", "64", "96", "128"};
enum Shape : int32_t { kRamp = 0, kTriangle, kSine, kCosine, kRoot, kQuadric };

// Packs an item number with kind 5; performMenuCommand splits it again into the low 16 bits (kind)
// and the high 16 bits (number).
constexpr int32_t value(int32_t item) {
    return PX_View_Knob::itemValue(item, PX_View_GenericStep::kItemKind);
}

} // namespace

//--- the menu --------------------------------------------------------------------------------------

void PX_View_GenericStep::openMenu(PX_Point point) {
    if (!viewMan) return;
    PX_ViewMan& vm = *viewMan;
    const auto separator = [&vm](int32_t parent) {
        vm.addMenuItem(parent, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    };
    const auto item = [&vm](int32_t parent, int32_t number, const char* text, uint32_t flags = 0) {
        vm.addMenuItem(parent, value(number), text, 0, flags, nullptr);
    };
    vm.beginMenu(this, point, 0);
    item(0, kCopy, "copy");
    // The clipboard is shared by the whole process, so paste appears after a copy in any step
    // editor.
    if (clipboardFilled) item(0, kPaste, "paste");
    separator(0);
    const int32_t shapes = vm.addSubMenu(0, "shapes", 0);
    for (int32_t s = 0; s < 6; ++s) item(shapes, kShapeFirst + s, kShapeNames[s]);
    separator(0);
    const int32_t modes = vm.addSubMenu(0, "alt-draw", 0);
    // Ticks the alternative-draw mode that is current for every step editor.
    for (int32_t m = 0; m < 5; ++m)
        item(modes, kAltDrawFirst + m, kAltDrawNames[m], PX_View_Knob::checkFlags(m == altDrawMode));
    const int32_t selection = vm.addSubMenu(0, "selection", 0);
    // Clearing, inverting and moving a selection are offered only while one exists; the "select
    // every" items always appear.
    if (selectionActive) {
        item(selection, kDeselectAll, "deselect");
        item(selection, kInvertSelection, "invert");
        item(selection, kSelectionLeft, "shift left");
        item(selection, kSelectionRight, "shift right");
    }
    item(selection, kSelectEveryFirst, "select every 2nd");
    item(selection, kSelectEveryFirst + 1, "select every 3rd");
    item(selection, kSelectEveryFirst + 2, "select every 4th");
    item(0, kReverse, "reverse");
    item(0, kInvert, "invert");
    item(0, kRandomize, "randomize");
    item(0, kSoften, "soften");
    item(0, kNormalize, "normalize");
    item(0, kUnipolar, "make unipolar");
    item(0, kStraighten, "straighten");
    item(0, kReset, "reset");
    separator(0);
    for (int32_t q = 0; q < 6; ++q) item(0, kQuantiseFirst + q, kQuantiseNames[q]);
    // The count items need both a bound "NumSteps" and list mode; performStepCommand checks both
    // again.
    if (ports[kNumStepsPort].parameter && listMode) {
        separator(0);
        for (int32_t c = 0; c < kNumCounts; ++c) item(0, kCountFirst + c, kCountNames[c]);
    }
    separator(0);
    buildContextMenu(0);
    vm.showMenu(0);
}

bool PX_View_GenericStep::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen == 0 || !record) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    const int32_t kind = record->value & 0xFFFF;
    const int32_t number = (record->value >> 16) & 0xFFFF;
    // Item 1 of the design owner's menu only redraws the control.
    if (kind == kItemKind && owner == PX_MenuFlag::kDesignOwner && number == 1) {
        invalidate();
        return true;
    }
    // Only owner 0 runs step commands; a number they do not know falls through to the base class.
    if (kind == kItemKind && owner == 0 && performStepCommand(number)) return true;
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_GenericStep::pushUndo(int32_t port) {
    const ParameterInfo* info = ports[static_cast<std::size_t>(port)].parameter;
    if (info && viewMan)
        viewMan->addUndo(new PX_ViewControl_ParameterUndo(viewMan, info, this, "Change Parameter"));
}

bool PX_View_GenericStep::performStepCommand(int32_t number) {
    // The backup is taken before every command. applySelection restores unselected steps from it,
    // and soften reads its neighbours from it, so each softened step uses pre-soften values.
    std::copy(std::begin(steps), std::end(steps), std::begin(backup));
    // The endings of the commands that change the steps.
    const auto finish = [this](bool withSelection) {
        if (withSelection) applySelection();
        pushUndo(kStepsPort);
        sendSteps();
    };
    // The minimum and maximum of the shown (selected) steps; false when none counts.
    const auto range = [this](float* low, float* high) {
        bool any = false;
        for (int32_t i = 0; i < n; ++i) {
            if (selectionActive && !selected[i]) continue;
            *low = any ? std::min(*low, steps[i]) : steps[i];
            *high = any ? std::max(*high, steps[i]) : steps[i];
            any = true;
        }
        return any;
    };
    const auto redrawSelection = [this] { invalidate(); };

    // Ramp, root and quadric reach their end value on the last step (phase step 1/(n-1)), while
    // the periodic shapes stop one step short of a full cycle (1/n). For n = 4, ramp gives -1,
    // -1/3, 1/3, 1 and sine gives 0, 1, 0, -1.
    if (number >= kShapeFirst && number < kShapeFirst + 6) {
        const int32_t shape = number - kShapeFirst;
        const bool toEnd = shape == kRamp || shape == kRoot || shape == kQuadric;
        // A single step has no phase to spread: it takes the shape's start.
        const double d = toEnd ? (n > 1 ? 1.0 / (n - 1) : 0.0) : 1.0 / n;
        constexpr double kTwoPi = 2.0 * std::numbers::pi;
        for (int32_t k = 0; k < n; ++k) {
            const double ph = k * d;
            double v = 0.0;
            switch (shape) {
            case kRamp:
                v = 2.0 * ph - 1.0;
                break;
            case kTriangle:
                v = 1.0 - 2.0 * std::fabs(1.0 - 2.0 * ph);
                break;
            case kSine:
                v = std::sin(kTwoPi * ph);
                break;
            case kCosine:
                v = -std::cos(kTwoPi * ph);
                break;
            case kRoot:
                v = 2.0 * std::sqrt(ph) - 1.0;
                break;
            default:
                v = 2.0 * ph * ph - 1.0;
                break;
            }
            steps[k] = static_cast<float>(v);
        }
        // The steps beyond the shown row repeat the pattern: with n = 3, step 3 copies step 0 and
        // step 4 copies step 1.
        for (int32_t i = n; i < kMaxSteps; ++i) steps[i] = steps[i % n];
        finish(true);
        return true;
    }
    if (number >= kAltDrawFirst && number < kAltDrawFirst + 5) {
        // The mode is class-wide; nothing is sent or undone.
        altDrawMode = number - kAltDrawFirst;
        return true;
    }
    if (number >= kSelectEveryFirst && number < kSelectEveryFirst + 3) {
        const int32_t every = number - kSelectEveryFirst + 2;
        // Selects step 0 and every every-th step after it; with n = 8 and every 3, steps 0, 3 and
        // 6.
        for (int32_t i = 0; i < n; ++i) selected[i] = i % every == 0 ? 1 : 0;
        selectionActive = true;
        redrawSelection();
        return true;
    }
    if (number >= kQuantiseFirst && number < kQuantiseFirst + 6) {
        const double r = kQuantiseLevels[number - kQuantiseFirst];
        // Adding 0.5 and truncating rounds (step + 1) * r to the nearest whole level. With r = 4
        // and step 0.3, 5.7 truncates to 5, and 5 / 4 - 1 = 0.25. All 128 steps are quantised and
        // the selection is not applied.
        for (float& step : steps) step = static_cast<float>(std::trunc((step + 1.0) * r + 0.5) / r - 1.0);
        finish(false);
        return true;
    }
    if (number >= kCountFirst && number < kCountFirst + kNumCounts) {
        // An ignored count item still returns true, so the base class never sees it.
        if (!ports[kNumStepsPort].parameter || !listMode) return true;
        pushUndo(kNumStepsPort);
        enterValue(kNumStepsPort, static_cast<float>(number - kCountFirst));
        return true;
    }
    switch (number) {
    case kCopy:
        // Only the shown steps are copied; the rest of the clipboard is zeroed. Paste then writes
        // all 128 values, so the steps beyond the copied row become 0.
        for (int32_t i = 0; i < kMaxSteps; ++i) clipboard[i] = i < n ? steps[i] : 0.0f;
        clipboardFilled = true;
        return true;
    case kPaste:
        std::copy(std::begin(clipboard), std::end(clipboard), std::begin(steps));
        finish(false);
        return true;
    case kDeselectAll:
        // Clears only the shown steps' marks.
        std::fill(selected, selected + n, 0);
        selectionActive = false;
        redrawSelection();
        return true;
    case kInvertSelection:
        for (int32_t i = 0; i < n; ++i) selected[i] = 1 - selected[i];
        redrawSelection();
        return true;
    case kSelectionLeft:
        // Rotates the marks of the shown steps one place: with n = 4, {1,0,0,1} becomes {0,0,1,1}.
        std::rotate(selected, selected + 1, selected + n);
        redrawSelection();
        return true;
    case kSelectionRight:
        std::rotate(selected, selected + n - 1, selected + n);
        redrawSelection();
        return true;
    case kReverse:
        prepareWorkbench();
        // Reads from sources so that writing values never overwrites a step still to be read; with
        // a selection, the selected values swap among the selected places only.
        for (int32_t k = 0; k < workbench.count; ++k)
            workbench.values[k] = workbench.sources[workbench.count - 1 - k];
        commitWorkbench();
        finish(false);
        return true;
    case kInvert:
        for (float& step : steps) step = -step;
        finish(true);
        return true;
    case kRandomize:
        for (float& step : steps) step = std::clamp(step + randomFloat(-0.5f, 0.5f), -1.0f, 1.0f);
        finish(true);
        return true;
    case kSoften:
        // The weights 0.2 + 0.6 + 0.2 sum to 1: neighbours 0 and 0 around a 1 give 0.6. This runs
        // over all 128 steps, so steps 0 and 127 keep their values.
        for (int32_t i = 1; i < kMaxSteps - 1; ++i)
            steps[i] = 0.2f * (backup[i - 1] + backup[i + 1]) + 0.6f * backup[i];
        finish(true);
        return true;
    case kNormalize:
    case kUnipolar: {
        float low = 0.0f, high = 0.0f;
        // A flat range (high == low) changes nothing but still records an undo. Normalize maps
        // low..high to -1..1 and unipolar maps it to 0..1: with low -0.5 and high 0.5, 0.5 becomes
        // 1 in both and -0.5 becomes -1 or 0. Unselected steps are rescaled too, then restored by
        // finish(true).
        if (range(&low, &high) && high != low) {
            const float mid = (high + low) / 2.0f, span = high - low;
            for (int32_t i = 0; i < n; ++i)
                steps[i] =
                    number == kNormalize ? (steps[i] - mid) * 2.0f / span : (steps[i] - mid) / span + 0.5f;
        }
        finish(true);
        return true;
    }
    case kStraighten:
        // Fewer than two shown steps leaves without an undo or a send.
        if (n < 2) return true;
        prepareWorkbench();
        // One selected step has no line to lie on.
        if (workbench.count >= 2) {
            const int32_t last = workbench.count - 1;
            // Lays the workbench on the line between its first and last values. With count 5, 0
            // and 1 give 0, 0.25, 0.5, 0.75, 1.
            const float first = workbench.values[0], span = workbench.values[last] - first;
            for (int32_t k = 0; k <= last; ++k)
                workbench.values[k] = first + static_cast<float>(k) * span / static_cast<float>(last);
            commitWorkbench();
        }
        finish(false);
        return true;
    case kReset:
        std::fill(std::begin(steps), std::end(steps), 0.0f);
        finish(true);
        return true;
    default:
        return false;
    }
}

//--- selection and workbench -----------------------------------------------------------------------

void PX_View_GenericStep::applySelection() {
    // Covers all 128 steps, not just the shown ones.
    if (!selectionActive) return;
    for (int32_t i = 0; i < kMaxSteps; ++i)
        if (!selected[i]) steps[i] = backup[i];
}

void PX_View_GenericStep::prepareWorkbench() {
    workbench.count = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (selectionActive && !selected[i]) continue;
        // Sources start equal to values, so an operation can read the row as it was while it
        // writes.
        workbench.values[workbench.count] = workbench.sources[workbench.count] = steps[i];
        ++workbench.count;
    }
    PX_STD::print("prepareWorkbench - %d samples", workbench.count);
}

void PX_View_GenericStep::commitWorkbench() {
    int32_t written = 0;
    // Writes back in the same order prepareWorkbench read, so the selection must not change
    // between the two calls. It stops at the shown row or at the workbench count, whichever comes
    // first.
    for (int32_t i = 0; i < n && written < workbench.count; ++i) {
        if (selectionActive && !selected[i]) continue;
        steps[i] = workbench.values[written++];
    }
    PX_STD::print("commitWorkbench - %d samples", written);
}
