// PX_View_GenericEQ_View ("GenericEQ_View"): the general member of the EQ view family. Up to eight
// bands whose filter types come from a named band layout (`FilterConfiguration`) chosen by the
// value of the module's "EQ Mode"; the layouts are learnt at the first draw from the display texts
// of that parameter's values ("4 Peaks", "LS-P-P-P-P-HS", ...). The geometry scales with the size
// (sx = width / 221, sy = height / 117, 101 trunc(sx) points), each band's contribution is filled
// under the value curve in the band's colour, and the handles are shaded discs and a triangle.
// Ports: band b's frequency b, gain 8 + b, Q 16 + b, output gain 24; 25 + n reads back port n;
// 50 is "EQ Mode". Editor thread only; `EQ6_ViewScrapbook` (ports 0 to 24) and the menu's layout
// entries are process-wide.
#pragma once

#include "PX_View/editors/PX_EQViewBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One band layout: the "EQ Mode" value it answers to and the filter type of each band (0 peak,
// 1 band pass, 2 low shelf, 3 low pass, 4 high shelf, 5 high pass).
class FilterConfiguration {
public:
    virtual ~FilterConfiguration() = default;
    int32_t id = 0;
    std::vector<int32_t> filterTypes;
    int32_t length() const { return static_cast<int32_t>(filterTypes.size()); }
};

// The process-wide scrapbook of the generic view's ports 0 to 24.
extern std::array<float, 25> EQ6_ViewScrapbook;

class PX_View_GenericEQ_View : public PX_EQViewBase {
public:
    static constexpr int32_t kBands = 8;
    static constexpr int32_t kValuePorts = 25;
    static constexpr int32_t kModePort = 50;
    static constexpr float kReferenceWidth = 221.0f;
    static constexpr float kReferenceHeight = 117.0f;
    // The point count follows trunc(sx) up to this, so no buffer is wider than the context's
    // largest side (16384 / 221).
    static constexpr int32_t kMaxWholeScale = 74;
    // At most this many "EQ Mode" values are read as layouts, and the menu lists at most 10.
    static constexpr int32_t kMaxLayoutValues = 256;
    static constexpr int32_t kMaxMenuLayouts = 10;
    static constexpr float kHandleSize = 10.0f;
    static constexpr float kGainBox = 20.0f;
    enum FilterType : int32_t {
        kPeak = 0,
        kBandPass = 1,
        kLowShelf = 2,
        kLowPass = 3,
        kHighShelf = 4,
        kHighPass = 5
    };

    // One layout entry of the menu: the value's text and its position among the values.
    struct MenuLayout {
        char text[32] = {};
        int32_t position = 0;
    };
    static std::array<MenuLayout, kMaxMenuLayouts>& menuLayouts();

    PX_View_GenericEQ_View(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_GenericEQ_View() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // The base's first; then the copy of ports 0 to 49, or switchEqMode(floor(value + 0.5)).
    void setParameterValue(int32_t port, const float* value) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    // Polls the bound read-back ports and, once the layouts are read, "EQ Mode".
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void draw(PX_Context* context) override;
    void inset(float left, float top, float right, float bottom, bool withSelection) override;
    void scale(float sx, float sy, bool withSiblings, bool withSelection) override;
    // "MeterLineWidth" and "FillEQAlpha" only.
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;

    //--- the generic view's own operations ------------------------------------------------------
    // The shape of the filter type (codes outside 0 to 5 add nothing).
    virtual void addBand(PX_EQPoint* points, int32_t count, float frequency, float amount, float q,
                         int32_t filterType);
    // Takes the layout of the id (the last configuration of that id), or the six-band fallback.
    virtual void switchEqMode(int32_t id);

    // Appends the configuration of the layout name; a name not in the table adds nothing.
    void addFilterConfigurationForName(int32_t id, const char* layoutName);
    // Reads the layouts from the value texts of "EQ Mode" (once it is bound).
    void initializeFilterConfigurations();

    // The point count for the size: 101 trunc(sx), trunc(sx) held within 0..74.
    int32_t pointCount() const;
    // The value curve (readBack false) or the read-back curve in control pixels, pointCount() long.
    const std::vector<PX_EQPoint>& computeCurve(bool readBack);
    // The hit box of band b's handle, and of the gain handle.
    PX_Rect bandHitRect(int32_t band) const;
    PX_Rect gainHitRect() const;
    // The centre of band b's handle as drawn (the last band kept off the right edge).
    PX_Point handleCentre(int32_t band) const;

    //--- fields --------------------------------------------------------------------------------
    int32_t bandCount = 6;
    std::array<int32_t, kBands> filterTypes{};
    int32_t eqModeId = -1;
    bool filterConfigurationsInitialized = false;
    std::vector<std::unique_ptr<FilterConfiguration>> configurations;
    std::array<float, kBands> handleSizes{};
    float sx = 1.0f;
    float sy = 1.0f;
    float meterLineWidth = 1.0f;
    float fillEQAlpha = 0.25f;

protected:
    int32_t gainHandle() const override { return bandCount; }

private:
    void takeFallbackLayout();
    void updateScale();
    float baseline(bool readBack) const;
    const std::vector<PX_EQPoint>& buildCurve(bool readBack, PX_Context* fills);
    // The skin's properties held within their ranges (a number that is not finite: the initial).
    float lineWidth() const;
    float fillAlpha() const;
    void drawHandles(PX_Context* context);
    std::vector<PX_EQPoint> curve;
    std::vector<PX_EQPoint> fill;
};
