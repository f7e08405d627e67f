// PX_View_MultiDataGraph ("MultiDataGraph"): draws a set of curves a module publishes, each in its
// own style and colour, on axes that a second complex parameter configures as linear or
// logarithmic. It shares the data graph's pipeline (PX_GraphControl) with a graph mode and a
// "Graph Mode" preference of its own, and draws no text.
//
// The curve set is reached through a pointer in the "RenderData" block (PX_GraphRecords::CurveSet):
// the port binds only a parameter kept out of states and presets, at most 64 curves are drawn and
// at most 16384 points of a curve. editor thread only.
#pragma once

#include "PX_View/editors/PX_GraphControl.h"
#include "PX_View/editors/PX_GraphRecords.h"

#include <cstdint>
#include <vector>

// A value mapper of one axis: the lower bound maps to 0, the upper to 1, linearly or by decades.
class AxisScale {
public:
    static constexpr double kTiny = 1e-13;
    // offset = lower, span = upper - lower, factor = 1 / span (infinite for equal bounds).
    void setLinear(double lower, double upper);
    // A bound of 0 makes the lower bound 1e-13; offset and span are decades rounded to float, a
    // span of 0 becomes 1e-13.
    void setLogarithmic(double lower, double upper);
    // (v - offset) x factor, or (log10(v + 1e-13) - offset) x factor on a logarithmic axis, log10
    // taken as log2 x 0.30103.
    double map(double value) const;

    double offset = 0.0;
    double factor = 1.0;
    double span = 1.0;
    bool logarithmic = false;
};

class PX_View_MultiDataGraph : public PX_GraphControl {
public:
    enum Port : int32_t { kRenderData = 0, kRenderConfig = 1, kDoUpdate = 2, kBlur = 3, kNumPorts = 4 };
    // "Graph Colour 0" to "Graph Colour 9", then these.
    enum Colour : int32_t {
        kFirstCurveColour = 0,
        kBackground = 10,
        kBorder = 11,
        kMarks = 12,
        kGrid = 13,
        kNumColours = 14
    };

    PX_View_MultiDataGraph(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // "RenderData" binds only a parameter flagged "not in state" and "not in preset" (its block
    // holds a pointer, which means nothing in another process); a refusal is logged and the port
    // keeps its binding. The rest is the base's binding.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Logs "draw called at %fms" (milliseconds since the previous draw), then the shared draw.
    void draw(PX_Context* context) override;
    // The font control's, then "Line Width Normal" and "Line Width Thick".
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;

    //--- the graph's own operations ------------------------------------------------------------
    // Fills the points from one curve record through the axis configuration; answers the count
    // (0 for a null or held curve). Points of no finite position are left out.
    virtual int32_t mapCurve(const PX_GraphRecords::CurveRecord* curve, PX_Point* points);
    void renderGraph() override;
    // Draws every enabled curve of the set; false without a set or when a curve yields no point
    // (the curves after it are not drawn in this frame).
    virtual bool drawCurves(PX_Context* context);
    // The axis configuration: "RenderConfig"'s record, or the defaults.
    PX_GraphRecords::RenderConfig readConfig();

    int32_t getGraphMode() const override;
    void setGraphMode(int32_t mode) override;

protected:
    bool isMultiGraph() const override { return true; }
    bool offersAllModes() override { return isBound(kRenderData); }
    int32_t doUpdatePort() const override { return kDoUpdate; }
    int32_t blurPort() const override { return kBlur; }
    int32_t backgroundSlot() const override { return kBackground; }
    int32_t borderSlot() const override { return kBorder; }

private:
    uint64_t previousDraw = 0; // nanoseconds of the performance counter
    std::vector<PX_Point> pointBuffer;
    bool curvesCutLogged = false;
};
