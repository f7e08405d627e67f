// PX_ViewGraphicControl ("GraphicControl"): one picture (graphic slot "EditImage") processed through
// a small image pipeline — Gaussian blur, brightness and contrast, gamma, Perlin and cellular noise
// — scaled with a chosen resampling kernel and laid over a background with a chosen blend mode.
// The settings are tuned live: the right button's menu picks the setting the wheel moves, the
// blend mode and the kernel. Only the blend mode is kept in the skin. No ports.
//
// The control draws into an offscreen canvas of its own size (the picture into a second one of the
// picture's size), both made through the view manager on first draw and owned by the control.
// editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_ViewGraphicControl : public PX_ViewControl {
public:
    static constexpr int32_t kNumWheelParameters = 10;
    static constexpr int32_t kNumBlendModes = 11;
    static constexpr int32_t kNumScaleAlgorithms = 8;
    // Run-time menu (command 5): the wheel parameters, blend modes and scale algorithms start here.
    static constexpr int32_t kMenuCommand = 5;
    static constexpr int32_t kFirstWheelItem = 50;
    static constexpr int32_t kFirstBlendItem = 100;
    static constexpr int32_t kFirstScaleItem = 200;
    enum GraphicSlot : int32_t { kBackgroundGraphic = 0, kEditImage = 1 };

    // One row of the wheel table: what the wheel moves, its range and step.
    struct WheelParameter {
        char name[32];
        float PX_ViewGraphicControl::*field;
        float minimum;
        float maximum;
        float step;
    };
    static const WheelParameter kWheelParameters[kNumWheelParameters];
    static const char kScaleAlgorithmNames[kNumScaleAlgorithms][32];

    PX_ViewGraphicControl(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_ViewGraphicControl() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Sizes the canvas to the control and the picture's canvas to the picture, then redraws.
    void layout() override;
    void draw(PX_Context* context) override;
    // Left button: a redraw. Right button: the run-time menu of wheel parameters, "Blendmode" and
    // "Scale Algorithm".
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    // The selected wheel parameter one step down (negative amount) or up, held in its range.
    void mouseWheel(float amount, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // The base's lines, then "blendMode" by name unless it is 0 ("selected").
    void writeControl(PX_VirtualFile* writer) override;
    // "blendMode" by name; a name that is none of the blend modes is logged and gives "normal".
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    // The rectangle the processed picture of that size takes in the control at the scale: rounded
    // to whole pixels, placed by alignment code 21 in (0, 0, width, height), origin rounded down.
    PX_Rect targetRect(float pictureWidth, float pictureHeight) const;

    float blur = 1.0f;
    float contrast = 0.0f;
    float brightness = 0.0f;
    float gamma = 1.0f;
    int32_t scaleAlgorithm = 2;
    float scale = 1.0f;
    float perlinAlpha = 2.0f;
    float perlinBeta = 2.0f;
    float perlinN = 0.0f;
    float worleySeed = 1.0f;
    float worleyZoom = 1.0f;
    int32_t blendMode = 1;
    int32_t wheelParameter = 0;
    PX_Context* canvas = nullptr;
    PX_Context* imageCanvas = nullptr;

private:
    // The canvas of that size (whole pixels), made on first use and resized when the size changed;
    // none when the view manager makes none or a side is below 1 or above 16384.
    PX_Context* ensureCanvas(PX_Context*& which, float width, float height);
    // The picture drawn into imageCanvas and run through the filters; none without a picture.
    PX_Context* processPicture();
};
