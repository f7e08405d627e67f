// PX_View_GenericStep ("GenericStep"): edits a row of up to 128 step values in -1..1 held in a raw
// data parameter ("Steps", 32-bit floats, the declared size over 4 values), drawn as a staircase,
// a line or bars. The mouse draws the steps freehand (no modifier), as a straight line (control)
// or in the class-wide alternative mode (alt: erase, scale, shift, warp, fine); shift selects
// steps, and a selection limits every edit. The playing step comes back through "Meter"; with
// "WaveMode" at 0 the control shows a fading trail of "Meter" (x) and "WaveVal" (height) instead.
// The right button opens the step menu: clipboard, shapes, selection, transformations,
// quantisation and, when "NumSteps" is a list, the step count (PX_View_GenericStep_Menu.cpp).
//
// The workbench is a compact copy of the selected steps (of every shown step without a selection),
// so that reverse, straighten, shift and warp treat a scattered selection as one row. The shown
// count n stays in 1..128; a step index reaches the arrays only within 0..n - 1. The clipboard and
// the alternative-draw mode are shared by every step editor of the process. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_GenericStep : public PX_ViewControl {
public:
    static constexpr int32_t kMaxSteps = 128;
    enum Port : int32_t {
        kStepsPort = 0,
        kMeterPort = 1,
        kNumStepsPort = 2,
        kStepModePort = 3,
        kWaveModePort = 4,
        kWaveValPort = 5,
    };
    enum Slot : int32_t { kBackground = 0, kBorder, kDot, kLine, kText, kSelectDot, kMeter };
    enum StepMode : int32_t { kStaircase = 0, kLineMode = 1, kBars = 2 };
    enum DragKind : int32_t { kDraw = 0, kLineDrag = 1, kAltDraw = 2, kSelect = 3, kDeselect = 4 };
    // The alternative-draw modes (item kAltDrawFirst + mode).
    static constexpr int32_t kErase = 0;
    static constexpr int32_t kScaleMode = 1;
    static constexpr int32_t kShift = 2;
    static constexpr int32_t kWarp = 3;
    static constexpr int32_t kFine = 4;
    // Menu items (command kind 5, the item number in the high 16 bits).
    enum Item : int32_t {
        kCopy = 1,
        kPaste = 2,
        kRandomize = 10,
        kSoften = 11,
        kNormalize = 12,
        kStraighten = 13,
        kReset = 14,
        kReverse = 15,
        kInvert = 16,
        kUnipolar = 17,
        kQuantiseFirst = 20, // to 25
        kShapeFirst = 50,    // ramp, triangle, sine, cosine, root, quadric
        kAltDrawFirst = 60,  // erase to fine
        kDeselectAll = 70,
        kInvertSelection = 71,
        kSelectionLeft = 72,
        kSelectionRight = 73,
        kSelectEveryFirst = 74, // every 2nd, 3rd, 4th
        kCountFirst = 100,      // to 117
    };
    static constexpr int32_t kItemKind = 5;
    // The step counts of a "NumSteps" list, by its value 0 to 17.
    static constexpr int32_t kNumCounts = 18;
    static const int32_t kStepCounts[kNumCounts];
    // "Meter" changes below this do not redraw the trail.
    static constexpr float kMeterThreshold = 0.002f;
    static constexpr int32_t kTrailLength = 8;

    // The compact row the shape-moving operations work on: sources are the values before.
    struct Workbench {
        float values[kMaxSteps] = {};
        float sources[kMaxSteps] = {};
        int32_t count = 0;
    };

    // Starts with 128 values of the process's random generator; the alternative-draw mode of every
    // step editor returns to "erase".
    PX_View_GenericStep(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    static int32_t getAltDrawMode() { return altDrawMode; }
    static bool isClipboardFilled() { return clipboardFilled; }
    static const float* getClipboard() { return clipboard; }
    // Empties the clipboard (a new process starts so).
    static void clearClipboard();

    //--- own operations ----------------------------------------------------------------------------
    // Step i's corner on the screen; sets stepWidth to the whole pixels of a step.
    PX_Point stepToScreen(int32_t i);
    // The step under the point (not held to the steps; far outside the plot held to +-2^20) and
    // the value there (not clamped). False while a step is narrower than a pixel or the plot has no
    // height: such a plot takes no mouse.
    bool screenToStep(PX_Point point, int32_t* index, float* value);
    // The workbench from the shown steps (the selected ones while a selection is active), and back.
    void prepareWorkbench();
    void commitWorkbench();
    // While a selection is active, every unselected step of all 128 returns to its backup.
    void applySelection();
    void drawStaircase(PX_Context* context);
    void drawLine(PX_Context* context);
    void drawBars(PX_Context* context);
    // The right-button menu at the point.
    void openMenu(PX_Point point);

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // "NumSteps" decides list mode (a maximum strictly between 16 and 32); "Steps" outside list
    // mode decides the count (its declared size over 4).
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    void setParameterValue(int32_t port, const float* value) override;
    // "Steps": the parameter, then "Step Value" and the last edited step in status record 0.
    void setParameter(int32_t port, const float* value) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;

    //--- fields --------------------------------------------------------------------------------------
    float steps[kMaxSteps] = {};
    int32_t n = 16;
    bool listMode = false;
    int32_t stepMode = kBars;
    int32_t waveMode = 1;
    int32_t currentStep = 0;
    float meterValue = 0.0f;
    float waveValue = 0.0f;
    float trailX[kTrailLength] = {};
    float trailY[kTrailLength] = {};
    float backup[kMaxSteps] = {};
    int32_t selected[kMaxSteps] = {};
    bool selectionActive = false;
    bool pendingDeselect = false;
    int32_t dragKind = kDraw;
    int32_t downIndex = 0;
    float downValue = 0.0f;
    int32_t lastIndex = 0;
    float lastValue = 0.0f;
    int32_t grabbedIndex = -1;
    float stepWidth = 0.0f;
    PX_Rect plot;
    Workbench workbench;

private:
    // The commands of the step menu; false for an item that is none of them.
    bool performStepCommand(int32_t item);
    // The endings of a menu command: a "Change Parameter" step for the port's parameter (when
    // bound), and the steps to the parameter.
    void pushUndo(int32_t port);
    // The 128 values to "Steps" (its declared size; a bound port), else a redraw.
    void sendSteps();
    // Steps lo..hi (either order) on the line from (from, fromValue) to (to, toValue), only those
    // within 0..n - 1, each clamped to -1..1.
    void drawSegment(int32_t from, float fromValue, int32_t to, float toValue);
    void dragStep(PX_Point point);
    void alternativeDraw(int32_t index, float value);
    void shiftWorkbench(int32_t places, float amount);
    void warpWorkbench(int32_t index, float value);
    void drawDots(PX_Context* context);
    void drawTrail(PX_Context* context);
    // The colour of step i: the plain one, or the highlight of the playing or a selected step.
    PX_Colour* stepColour(int32_t i, PX_Colour* plain) const;
    // Takes the count when it is 1..128 (logged otherwise, once until a good one comes).
    void setCount(int64_t count);
    // Whether the value is a step of the shown row.
    bool shown(int64_t i) const { return i >= 0 && i < n; }

    PX_Point lastMouse;
    bool plotLogged = false;
    bool countLogged = false;
    bool rangeLogged = false;

    static int32_t altDrawMode;
    static float clipboard[kMaxSteps];
    static bool clipboardFilled;
};
