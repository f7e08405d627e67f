// PX_EQViewBase: what the three EQ views ("EQView", "EQ6_View", "GenericEQ_View") share. An EQ of
// `bands` port groups has the frequency of band b on port b, its gain on port bands + b, its Q or
// shelf slope on port 2 bands + b, the output gain on port 3 bands; the next 3 bands + 1 ports read
// those back (" M"), and the port after them is "EQ Mode". The base keeps a local copy of every
// value and read-back port, the band shapes as virtual operations, the read-back polling, the
// handle drags, the alt-click, the scrapbook commands and the edit menu. Units: frequencies 0..100
// (two pixels each at the reference size), gains in dB (two pixels each), Q and S 0..100.
// Editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/editors/PX_EQBandShapes.h"

#include <cstdint>
#include <vector>

class PX_EQViewBase : public PX_ViewControl {
public:
    static constexpr int32_t kItemKind = 5;
    static constexpr float kMargin = 10.0f;
    enum MenuItem : int32_t { kCopy = 1, kPaste = 2, kClear = 3, kFirstLayout = 4, kLastLayout = 11 };

    //--- the port scheme -----------------------------------------------------------------------
    int32_t gainPort(int32_t band) const { return bands + band; }
    int32_t qPort(int32_t band) const { return 2 * bands + band; }
    int32_t outputPort() const { return 3 * bands; }
    int32_t valuePorts() const { return 3 * bands + 1; }
    int32_t modePort() const { return 2 * valuePorts(); }
    // The port table of an EQ of `bands` bands: "Freq <band>", "Gain <band>", the Q names (or
    // "Q <band>" when none are given), "Output Gain", each again with " M", then "EQ Mode".
    static std::vector<PX_PortDefinition> portTable(int32_t bands, const char* const* bandNames,
                                                    const char* const* qNames);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // The value ports: the local copies; none otherwise.
    const float* getParameterValue(int32_t port) override;
    void mouseWheel(float, int32_t) override {}
    // One last drag step at the release point, then no handle is selected.
    void mouseUp(PX_Point point) override;
    using PX_ViewControl::buildEditMenu;
    // Asked to open a menu of its own: a popup headed by the control's name with the base's
    // design-mode entries, run at once; otherwise only the base's entries.
    bool buildEditMenu(PX_Point point, bool show) override;

    //--- the band shapes (PX_EQBandShapes at this view's scale) --------------------------------
    virtual void addPeak(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addLowShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addHighShelf(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addLowPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addHighPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);
    virtual void addBandPass(PX_EQPoint* points, int32_t count, float frequency, float amount, float q);

    //--- fields --------------------------------------------------------------------------------
    // Ports 0 to 2 valuePorts() - 1: the value copies, then the read-back copies.
    std::vector<float> copies;
    int32_t selectedHandle = -1;
    bool qDrag = false;
    float margin = kMargin;
    float lastY = 0.0f;

protected:
    // `scrapbook` is the class's process-wide scrapbook of valuePorts() floats.
    PX_EQViewBase(PX_ViewMan* viewManager, const PX_Rect* rect, int32_t bands, float* scrapbook);

    // The band shape of the kind, through the virtual operations.
    void addShape(PX_EQShape shape, PX_EQPoint* points, int32_t count, float frequency, float amount,
                  float q);
    // Keeps the value of a value or read-back port in its copy.
    void storeCopy(int32_t port, const float* value);
    // Hands every bound read-back port whose value differs from its copy to setParameterValue.
    void pollReadBacks();
    // Writes every bound value port from source[port] (a value in the parameter's units).
    void enterValues(const float* source);
    // The handle the control holds for the gain handle (the one after the bands).
    virtual int32_t gainHandle() const = 0;
    // The drag of the selected handle at the view's scale; nothing while sx or sy is not above 0.
    void dragHandle(PX_Point point, float sx, float sy);
    // Opens the run-time menu at the point with "copy", "paste", "-", "clear".
    void beginValueMenu(PX_Point point);
    // The item number of one of this view's kind-5 menu records; 0 for any other command.
    static int32_t menuItemOf(int32_t owner, int32_t chosen, const void* item);
    // "copy", "paste" and "clear"; false for another item.
    bool valueCommand(int32_t item);

    int32_t bands;
    float* scrapbook;
    PX_EQShapeScale shapeScale = PX_EQShapeScale::reference();
};
