// PX_GraphControl: what the data graph and the multi-data graph share. A font control of the
// timer chain that renders its data into an off-screen graph image of its own on the timer,
// treats the previous image with the afterglow of the view preference "Graph Mode" ("eco",
// "fast", "glow", "fire", "wind"), masks it with the alpha of a graphic and composes it over a
// cached background at every draw. A right click offers the graph modes.
//
// The control owns its four images (graph, mask, background, background graphic), made through
// the view manager's createContext on first use; a size createContext refuses renders nothing
// (logged once). Each subclass keeps its own process-wide graph mode and preference section.
// editor thread only.
#pragma once

#include "PX_View/core/PX_FontControl.h"
#include "PX_View/render/PX_Pixel.h"

#include <cstdint>

class PX_Graphic;

class PX_GraphControl : public PX_FontControl {
public:
    // The graph modes, in index order; the table has room for ten names, the rest empty.
    enum Mode : int32_t { kEco = 0, kFast = 1, kGlow = 2, kFire = 3, kWind = 4 };
    static constexpr int32_t kNumModes = 5;
    static constexpr int32_t kModeTableSize = 10;
    static const char kModeNames[kModeTableSize][32];
    // The graph-mode menu: command kind 5, item 50 + mode.
    static constexpr int32_t kModeKind = 5;
    static constexpr int32_t kFirstModeItem = 50;
    static constexpr int32_t kLastModeItem = 59;
    // Graphic slots of both graphs.
    enum GraphicSlot : int32_t { kBackgroundGraphic = 0, kAlphaMask = 1 };
    static constexpr int32_t kNumGraphics = 2;
    static const char kGraphicNames[kNumGraphics][32];
    static constexpr int32_t kLevelTableSize = 256;
    // The packed colour of a single point: opaque green in the context's byte order.
    static constexpr uint8_t kPointColour[4] = {0x64, 0xFF, 0x64, 0xFF};

    // One pixel of the "glow" (shares 225 and 160) and "fire" (230 and 180) afterglow: bytes
    // (a, G x greenShare / 256, a / 8, a) with a = A x alphaShare / 256.
    static PX_Pixel glowPixel(PX_Pixel p, int32_t alphaShare, int32_t greenShare);
    // One pixel of the "wind" afterglow, from the pixel it takes over.
    static PX_Pixel windPixel(PX_Pixel p);

    PX_GraphControl(PX_ViewMan* viewManager, const PX_Rect* rect);
    // Deletes the four images.
    ~PX_GraphControl() override;

    //--- PX_ViewControl ------------------------------------------------------------------------
    // A left press only redraws; a right press opens the graph-mode menu. Never tracks the mouse.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    // The wheel does nothing here (and is not passed to the parent).
    void mouseWheel(float, int32_t) override {}
    // Redraws every third tick; renders every second tick (every third in "eco"), or whenever a
    // bound "DoUpdate" is not 0.
    void timer() override;
    // The graph-mode command (kind 5, items 50 to 54); every other one goes to the font control.
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    using PX_FontControl::buildEditMenu;
    // With show: a menu headed by the control's name with the font control's entries, shown.
    bool buildEditMenu(PX_Point point, bool show) override;
    // Background, border and scale, then the graph image at the control's bounds.
    void draw(PX_Context* context) override;
    // Recomputes the level table; resizes existing images to the control's size times the GUI
    // scale (the graph is rendered again) and the background-graphic image to its graphic.
    void layout() override;

    //--- PX_View_IPreferenceListener -----------------------------------------------------------
    // The constant definition of this class's "Graph Mode" (five choices when the data port that
    // allows "fire" and "wind" is bound, else three).
    void getPreferences(std::vector<const PX_PreferenceDefinition*>& definitions) override;
    // Logs "notifyPreferenceChanged %s, %s"; changes nothing.
    void notifyPreferenceChanged(const char* property, const char* value) override;

    //--- the graph's own operations ------------------------------------------------------------
    // Renders the data into the graph image.
    virtual void renderGraph() = 0;
    // Composes the background image (colour and blurred graphic) into the destination.
    virtual void drawBackground(PX_Context* destination);
    // The scale over the graph; nothing here.
    virtual void drawScale(PX_Context*) {}

    // This class's process-wide graph mode (0 to 4).
    virtual int32_t getGraphMode() const = 0;
    virtual void setGraphMode(int32_t mode) = 0;
    PX_Context* getGraphImage() const { return graphImage; }
    PX_Context* getBackgroundImage() const { return backgroundImage; }
    const float* getLevelTable() const { return levelTable; }

    //--- fields --------------------------------------------------------------------------------
    int32_t redrawCountdown = 0;
    int32_t renderCountdown = 0;
    float lineWidthNormal = 1.0f;
    float lineWidthThick = 1.0f; // stored, shown and written; no drawing uses it

protected:
    //--- what a subclass tells -----------------------------------------------------------------
    // The preference section: "DataGraph" or "MultiDataGraph".
    virtual bool isMultiGraph() const = 0;
    // Whether "fire" and "wind" are offered and treated as such (the trace's port is bound).
    virtual bool offersAllModes() = 0;
    virtual int32_t doUpdatePort() const = 0;
    virtual int32_t blurPort() const = 0;
    virtual int32_t backgroundSlot() const = 0;
    virtual int32_t borderSlot() const = 0;
    // A timer step before the render decision (the data graph's meter); true when a redraw is due.
    virtual bool timerStep() { return false; }

    //--- rendering steps -----------------------------------------------------------------------
    // The graph image, made (cleared, at the GUI scale) when missing; none when the size is refused.
    PX_Context* ensureGraphImage();
    // Reads "Graph Mode" from the preferences: a mode name becomes this class's mode.
    void readGraphMode();
    // Treats the previous frame by the graph mode; `traced`: the data port of "fire" and "wind".
    void treatPreviousFrame(PX_Context* image, bool traced);
    // Multiplies the image by the alpha of the mask graphic's image, when the slot holds one.
    void applyMask(PX_Context* image);
    // The graph image's size: the control's times the GUI scale.
    PX_Rect imageArea() const;
    // A context of that size from the view manager; none (logged once per control) when refused.
    PX_Context* makeImage(const PX_Rect& area);
    // A float of a bound port (its parameter's value); the fallback when unbound.
    float portValue(int32_t port, float fallback);
    bool isBound(int32_t port);
    // The data block of a bound complex port and its size in bytes (the parameter's maxValue).
    const void* portBlock(int32_t port, int64_t* size);

    PX_Context* graphImage = nullptr;
    PX_Context* maskImage = nullptr;
    const PX_Graphic* maskGraphic = nullptr; // compared only, never used
    PX_Context* backgroundImage = nullptr;
    PX_Context* backgroundGraphicImage = nullptr;
    float levelTable[kLevelTableSize] = {};

private:
    void renderAndRedraw();
    bool imageRefusalLogged = false;
};
