// PX_View_Multipoint ("MultiPoint"): the editor of 16 periodic waves. Each wave is a curve through
// up to 32 points shaped by an incoming and an outgoing curvature per point, all 16 kept in the
// complex parameter "Curve" (PX_MultipointCurve); a second complex parameter "Wavetables" holds 16
// waves of 128 samples that the sample editor draws by hand. "Select" (a float) picks the wave
// shown and may fall between two, whose morph is then drawn too; "Mode" switches between the point
// editor (0, 1 with an open end) and the sample editor (2). A companion control that lists the
// waves (PX_WaveCompanion) hears of every change.
//
// Records from a preset or a host are untrusted: a curve record whose point count lies outside 1
// to 32, or either block holding a value that is not a number within +-kLargestValue, is refused
// with a log line and the editor keeps what it had. Every edit is sent at once on port 0 (curve) or 1
// (samples). The wave clipboard and the 256-sample render buffer are shared by every editor of the process.
// editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstddef>
#include <cstdint>

class PX_WaveCompanion;

// The data of "Curve" (8196 bytes, little-endian): wave w's point p is element w x 32 + p of each
// array. Levels run from -1 (drawn at the top) to +1 (at the bottom); x from 0 (point 0) to below 1.
struct PX_MultipointCurve {
    static constexpr int32_t kWaves = 16;
    static constexpr int32_t kPoints = 32;
    float x[kWaves * kPoints];
    float level[kWaves * kPoints];
    float inCurve[kWaves * kPoints];  // shapes the segment ending at the point
    float outCurve[kWaves * kPoints]; // shapes the segment starting at the point
    int32_t count;                    // points per wave, the same for all 16
};
static_assert(sizeof(PX_MultipointCurve) == 8196, "the curve record is 8196 bytes");
static_assert(offsetof(PX_MultipointCurve, level) == 2048 && offsetof(PX_MultipointCurve, inCurve) == 4096 &&
                  offsetof(PX_MultipointCurve, outCurve) == 6144 &&
                  offsetof(PX_MultipointCurve, count) == 8192,
              "the curve record's arrays follow each other");

class PX_View_Multipoint : public PX_ViewControl {
public:
    static constexpr int32_t kWaves = PX_MultipointCurve::kWaves;
    static constexpr int32_t kPoints = PX_MultipointCurve::kPoints;
    static constexpr int32_t kSamples = 128;
    static constexpr int32_t kSampleBytes = kWaves * kSamples * 4;
    static constexpr int32_t kRenderSize = 256;
    static constexpr float kInset = 5.0f;
    // The largest magnitude a record's x, level, curvature or sample may have. Edits keep them
    // within -1 to 1 (an inserted point's level may overshoot a little); far beyond, the segment
    // formula's squares overflow and the rendered wave would hold no number.
    static constexpr float kLargestValue = 1000.0f;
    // Points are inserted while fewer than 32 exist and removed while more than 4 do.
    static constexpr int32_t kMinEditedPoints = 4;
    // Popup items (kind 5).
    static constexpr int32_t kItemKind = 5;
    enum Item : int32_t {
        kCopyWaveset = 32,
        kPasteWaveset = 33,
        kInsertPoint = 35,
        kRemovePoint = 36,
        kSmooth = 40,
        kLinear = 41,
        kPeaks = 42,
        kDistribute = 45,
        kLineUp = 46,
        kBlur = 50,
        kSharpen = 51,
        kMaximize = 52,
    };
    enum Mode : uint8_t { kPointMode = 0, kOpenEndMode = 1, kSampleMode = 2 };

    PX_View_Multipoint(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_Multipoint() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Message 31 lets go of the companion.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    void setParameterValue(int32_t port, const float* value) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;

    //--- what the companion calls --------------------------------------------------------------
    virtual int32_t getCurrentWave() const { return currentWave; }
    // Waves outside 0 to 15 are held at the ends.
    virtual void selectWave(int32_t wave);
    // Waves outside 0 to 15 are refused (logged).
    virtual void moveWave(int32_t from, int32_t to);
    virtual void copyWave(int32_t from, int32_t to);
    virtual void distributeWaves(int32_t a, int32_t b);
    // None lets go; a companion is told the current wave.
    virtual void setWaveCompanion(PX_WaveCompanion* companion);
    // The wave reduced to count values (1 to 256) of the largest magnitude per bin; the shared
    // render buffer, whose first count entries hold them.
    virtual const float* getWavePreview(int32_t wave, int32_t count);
    // The wave as 256 samples (up is positive) in the shared render buffer.
    virtual const float* renderWave(int32_t wave);

    //--- the editor's own operations -----------------------------------------------------------
    // Inserts a point at x (held within 0.001 to 0.999) and level into every wave; the other waves
    // keep their shape. Nothing at 32 points.
    void insertPoint(float x, float level);
    // Removes the point (not point 0) from every wave while more than 4 exist.
    void removePoint(int32_t index);
    // The point whose 5 x 5 box holds the mouse (the end point answers 0); -1 none.
    int32_t hitTestPoint(PX_Point mouse) const;
    // The level of the wave's curve at x (0 to 1), levels as stored (-1 at the top).
    float curveLevel(int32_t wave, float x) const;
    // Reads a curve or sample block of `size` bytes as the parameter delivers it: false, logged
    // and nothing changed, for a malformed one.
    bool readCurve(const void* data, int32_t size);
    bool readSamples(const void* data, int32_t size);
    const PX_MultipointCurve& getCurve() const { return curve; }
    const float* getSamples() const { return samples; }
    PX_WaveCompanion* getWaveCompanion() const { return companion; }
    bool isSelected(int32_t point) const { return point >= 0 && point < kPoints && selection[point] != 0; }
    // The wave clipboard is full (a waveset was copied).
    static bool isClipboardFull();
    static void clearClipboard();

    //--- fields --------------------------------------------------------------------------------
    PX_MultipointCurve curve = {};
    float samples[kWaves * kSamples] = {};
    PX_Rect plot;
    int32_t currentWave = 0;
    float selectOffset = 0.0f;
    uint8_t mode = kPointMode;
    int32_t selection[kPoints] = {};
    int32_t selectedCount = 0;
    int32_t dragMode = 0;
    bool rubberBand = false;
    PX_Rect band;
    PX_Rect dragBox;
    PX_Point lastMouse;
    PX_Point pressPoint;
    int32_t lastSample = -1;
    PX_Point insertPosition;
    int32_t removeIndex = 0;

private:
    // One wave's arrays (of the record, or of a morph).
    struct WaveView {
        const float* x;
        const float* level;
        const float* in;
        const float* out;
    };
    struct Segment {
        float x0, x1, y0, y1, yp, yn, a, b;
        float at(float t) const;
    };
    WaveView waveView(int32_t wave) const;
    // Segment i (0 to count - 1) of a wave of count points; the last one runs to the end point.
    Segment segment(const WaveView& wave, int32_t i, int32_t count) const;
    float levelAt(const WaveView& wave, int32_t count, float x) const;
    // The point count, held within 1 to 32 for loops.
    int32_t points() const;
    // Bounds inset by 5; false when too small to edit in.
    bool updatePlot();
    PX_Point screenOf(float x, float level) const;
    // Sends the record of port 0 or the samples of port 1 (a block of the parameter's size when it
    // is larger).
    void sendCurve();
    void sendSamples();
    void sendRecord(int32_t port, const void* data, int32_t size);
    void markAllStale();
    void clearSelection();
    void swapPoints(int32_t wave, int32_t i, int32_t j);
    bool samplePress(PX_Point point, int32_t modifiers);
    bool pointPress(PX_Point point, int32_t modifiers);
    void openPointMenu(PX_Point point, int32_t hit);
    void sampleDrag(PX_Point point);
    void movePoints(PX_Point point);
    void filterSamples(float self, float neighbours);
    void maximizeSamples();
    void lineUp();
    void drawPointEditor(PX_Context* context, int32_t h, float f);
    void drawSampleEditor(PX_Context* context, int32_t h, float f);
    void strokeSegment(PX_Context* context, const Segment& s, int32_t pieces);

    PX_WaveCompanion* companion = nullptr;
    PX_Object* companionObject = nullptr; // the companion as the object that announces its going
};
