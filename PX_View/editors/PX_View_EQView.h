// PX_View_EQView ("EQView"): the editor of a four-band equaliser module. It draws the EQ's
// response over a 200-pixel frequency axis twice (the settings the user edits in colour "Value",
// the settings the module reports back in colour "Meter"), puts a draggable handle on every band
// and a gain handle at the right edge, and offers copy, paste, clear and the band layouts in a
// menu. The curves are a drawing aid: each band adds a fixed smooth shape (PX_EQBandShapes) to 101
// points. Band b has its frequency on port b, its gain on port 4 + b, its Q or shelf slope on port
// 8 + b; port 13 + n reads back port n; port 26 is the layout ("EQ Mode").
// Editor thread only; the scrapbook is process-wide.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/editors/PX_EQBandShapes.h"

#include <array>
#include <cstdint>

class PX_View_EQView : public PX_ViewControl {
public:
    static constexpr int32_t kBands = 4;
    static constexpr int32_t kValuePorts = 13; // ports 0 to 12; 13 to 25 read them back
    static constexpr int32_t kModePort = 26;
    static constexpr int32_t kOutputGain = 12;
    static constexpr int32_t kGainHandle = 4;
    static constexpr int32_t kPoints = 101;
    static constexpr int32_t kItemKind = 5;
    static constexpr float kMargin = 10.0f;
    enum MenuItem : int32_t { kCopy = 1, kPaste = 2, kClear = 3, kFirstLayout = 4, kLastLayout = 11 };

    PX_View_EQView(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Ports 0 to 12: the local copies; none otherwise.
    const float* getParameterValue(int32_t port) override;
    void setParameterValue(int32_t port, const float* value) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    // Polls the bound read-back ports 13 to 25.
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    using PX_ViewControl::buildEditMenu;
    bool buildEditMenu(PX_Point point, bool show) override;
    void draw(PX_Context* context) override;

    //--- the band shapes (see PX_EQBandShapes), at the reference numbers -----------------------
    virtual void addPeak(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addLowShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addHighShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addLowPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addHighPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addBandPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);

    // The box of band b's handle for hit tests (an empty box without its graphic).
    PX_Rect eqHandleRect(int32_t band) const;
    // The gain handle where it is drawn (an empty box without its graphic).
    PX_Rect gainHandleRect() const;
    // The curve of the value copies (readBack false) or the read-back copies, in control pixels.
    void computeCurve(bool readBack, std::array<PX_EQPoint, kPoints>& points);
    // The process-wide scrapbook of ports 0 to 12.
    static std::array<float, kValuePorts>& scrapbook();

    //--- fields --------------------------------------------------------------------------------
    std::array<float, 26> copies{};
    int32_t eqMode = 0;
    int32_t selectedHandle = -1;
    bool qDrag = false;
    float margin = kMargin;
    float lastY = 0.0f;

private:
    PX_Graphic* handleGraphic(int32_t handle) const;
    bool missingLogged = false;
};
