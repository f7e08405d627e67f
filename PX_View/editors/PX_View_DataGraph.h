// PX_View_DataGraph ("DataGraph"): shows data a module publishes through complex parameters: an
// oscilloscope trace of 512 samples, a magnitude spectrum with its frequency and dB scale, value
// curves with a level marker, or a cloud of points. It reads whichever data port is connected
// into a list of points, renders the list on the timer into its graph image (the pipeline of
// PX_GraphControl) and composes it at every draw.
//
// The data source moves forward only: oscilloscope, spectrum, graph values, points; the first
// update settles on the first bound port from the current source on. The records' layouts are
// PX_GraphRecords' and PX_SpectrumDisplay's; every block is read within its parameter's size.
// editor thread only.
#pragma once

#include "PX_View/editors/PX_GraphControl.h"
#include "PX_View/editors/PX_GraphRecords.h"
#include "PX_View/editors/PX_SpectrumDisplay.h"

#include <cstdint>

class PX_View_DataGraph : public PX_GraphControl {
public:
    enum Port : int32_t {
        kValuePort = 0,    // "DataGraph Value": graph-value record (0x104)
        kOscilloscope = 1, // 512-sample trace (0x104)
        kDoUpdate = 2,     // render trigger (read-back value)
        kSpectrum = 3,     // "Plain Spectrum": spectrum record (plain complex, 8200 bytes)
        kBlur = 4,         // blur of the background graphic (float)
        kMeter = 5,        // "Meter Value": level of the curve marker in dB (read-back value)
        kPoints = 6,       // point pairs (0x704)
        kNumPorts = 7
    };
    enum Colour : int32_t {
        kBackground = 0,
        kBorder = 1,
        kValue = 2,
        kValue2 = 3,
        kMarks = 4,
        kGrid = 5,
        kNumColours = 6
    };
    enum Source : int32_t {
        kSourceOscilloscope = 0,
        kSourceSpectrum = 1,
        kSourceValues = 2,
        kSourcePoints = 3
    };
    static constexpr float kMeterLowest = -140.0f;
    static constexpr float kMeterHighest = 40.0f;

    PX_View_DataGraph(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // A parameter on "Plain Spectrum" whose size is not the spectrum record's is refused (logged,
    // the point list emptied, the port left unbound); the rest is the base's binding.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // The font control's, then "min dB", "range dB", "Line Width Normal", "Line Width Thick".
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;

    //--- the graph's own operations ------------------------------------------------------------
    // Rebuilds the point list from the connected data port (see the class comment).
    virtual void updateData();
    // updateData, then the point list into the graph image over the treated previous frame.
    void renderGraph() override;
    // The spectrum's labels and dB scale, when "Marks" holds a colour and the spectrum is bound.
    void drawScale(PX_Context* context) override;

    int32_t getGraphMode() const override;
    void setGraphMode(int32_t mode) override;
    // The dB properties held within their inspector ranges (a skin's value is taken as read).
    float usedMinDb() const;
    float usedRangeDb() const;

    //--- fields --------------------------------------------------------------------------------
    float minDb = -12.0f;
    float rangeDb = 24.0f;
    int32_t dataSource = kSourceOscilloscope;
    float meterDb = -12.0f;
    int32_t lineMode = 1; // 1 the points are a polyline, 0 single pixels
    int32_t markerIndex = 0;
    int32_t pointCount = 0;
    PX_Point points[PX_GraphRecords::kMaxPoints] = {};
    PX_SpectrumDisplay spectrum;

protected:
    bool isMultiGraph() const override { return false; }
    bool offersAllModes() override { return isBound(kOscilloscope); }
    int32_t doUpdatePort() const override { return kDoUpdate; }
    int32_t blurPort() const override { return kBlur; }
    int32_t backgroundSlot() const override { return kBackground; }
    int32_t borderSlot() const override { return kBorder; }
    // The meter: a "Meter Value" that moved by more than 0.00001 is taken (held within -140 to 40).
    bool timerStep() override;

private:
    void readValues();
    void readPoints();
    void readSpectrum();
    void drawPoints(PX_Context* image);
    // Logs the text once per control.
    void logOnce(bool& logged, const char* what);
    bool valuesCutLogged = false;
    bool pointsCutLogged = false;
    bool shortTraceLogged = false;
};
