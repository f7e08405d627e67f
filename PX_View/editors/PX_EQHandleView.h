// PX_EQHandleView: the fixed-size EQ views with graphic handles, the four-band "EQView" and the
// six-band "EQ6_View". Both draw the value curve (colour "Value") and the read-back curve (colour
// "Meter") over 101 points, 2 pixels apart from `margin` on, in the layout `eqMode` names; a
// graphic handle on every band (slot b + 1) and the gain handle (the slot after them) at the right
// edge; the menu offers copy, paste, clear and the subclass's layouts. Graphic slot 0 is the
// background. A handle whose graphic is missing is neither drawn nor hit (logged once).
// Editor thread only.
#pragma once

#include "PX_View/editors/PX_EQViewBase.h"

#include <array>
#include <cstdint>

class PX_EQHandleView : public PX_EQViewBase {
public:
    static constexpr int32_t kPoints = 101;
    static constexpr int32_t kMaxBands = 6;

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Value and read-back ports: the copy; "EQ Mode": `eqMode` = floor(value + 0.5).
    void setParameterValue(int32_t port, const float* value) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    // Polls the bound read-back ports.
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;

    // The box of band b's handle for hit tests (an empty box without its graphic).
    PX_Rect eqHandleRect(int32_t band) const;
    // The gain handle where it is drawn (an empty box without its graphic).
    PX_Rect gainHandleRect() const;
    // The curve of the value copies (readBack false) or the read-back copies, in control pixels.
    void computeCurve(bool readBack, std::array<PX_EQPoint, kPoints>& points);

    int32_t eqMode = 0;

protected:
    PX_EQHandleView(PX_ViewMan* viewManager, const PX_Rect* rect, int32_t bands, float* scrapbook);
    int32_t gainHandle() const override { return bands; }
    // The shapes of the first bands the layout draws; answers how many.
    virtual int32_t layoutShapes(int32_t mode, PX_EQShape* shapes) const = 0;
    // The layout entries of the run-time menu, with "EQ Mode" bound to `mode`.
    virtual void addLayoutItems(const ParameterInfo& mode) = 0;

private:
    PX_Graphic* handleGraphic(int32_t handle) const;
    // Band b's graphic box centred at its frequency and at `centre` lowered by twice its gain.
    PX_Rect handleBox(int32_t band, float centre) const;
    mutable bool missingLogged = false;
};
