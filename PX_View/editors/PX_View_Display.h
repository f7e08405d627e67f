// PX_View_Display ("Display"): the value of an integer or list parameter as text. The user changes
// it through a menu of the values, by stepping (`iterate`), by a vertical drag or with the wheel;
// a client pane with several layers shows the layer of the value, so a Display can be a page
// selector. On a list parameter (the number of another parameter) it is a modulation target
// selector: it shows "<group>: <parameter>", offers every eligible parameter grouped by module,
// and a beam dragged from it onto another control picks that control's parameter. A meter on port
// 1 can drive a multi-frame "DisplayValue" graphic in place of the text.
//
// One beam exists at a time: its region and target are process-wide. The beam's area joins the
// Display's paint bounds while it is dragged; the stored rectangle (getBounds) stays the control's.
// The client pane and the beam target are not owned and are let go when they go (message 31).
// editor thread only.
#pragma once

#include "PX_View/core/PX_FontControl.h"
#include "PX_View/core/PX_ValueTextTable.h"

#include <cstdint>
#include <deque>
#include <string>

class PX_View_Display : public PX_FontControl {
public:
    static constexpr int32_t kItemKind = 5;
    static constexpr int32_t kValueKind = 23;
    static constexpr int32_t kNoneItem = 65535; // the target menu's "none" (-1)
    static constexpr int32_t kIterateItem = 1;
    static constexpr int32_t kInvisibleDefaultItem = 2;
    static constexpr int32_t kLearnItem = 200;
    static constexpr int32_t kUnlearnItem = 201;
    // A right click lists the values below this range; a left click drags above kDragRange.
    static constexpr float kMenuRange = 40.0f;
    static constexpr float kDragRange = 49.0f;
    // Parameter flag: the value is written even when unchanged, and never marked in the menu.
    static constexpr uint32_t kAlwaysWrite = 0x80000000u;
    static constexpr uint32_t kBeamColour = 0x00CCFFDDu;
    static constexpr uint32_t kBeamHighlight = 0xFFFFFFBBu;
    static constexpr int32_t kTargetTextSize = 64;

    PX_View_Display(PX_ViewMan* viewManager, const PX_Rect* rect);
    ~PX_View_Display() override;
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // Message 31 lets go of the client pane and of the beam target.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    const PX_NamedValue* getValueStringList(int32_t) override { return nullptr; }
    void setParameterValue(int32_t port, const float* value) override;
    // The base's, then status record 0 with the Display's own text of the value.
    void changeValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float amount, int32_t modifiers) override;
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    using PX_FontControl::buildEditMenu;
    bool buildEditMenu(PX_Point point, bool show) override;
    void draw(PX_Context* context) override;
    // The beam, while this Display drags one.
    void paintInRect(PX_Context* context, const PX_Rect* rect) override;
    // The rectangle, joined with the beam region while this Display's beam is active.
    PX_Rect getPaintBounds() const override;
    void copyFontSettings(PX_ViewControl* target) override;
    void writeProperties(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;
    bool isMidiLearnable() override { return true; }

    //--- the Display's own operations ----------------------------------------------------------
    // Adds the value items to the open popup; answers the marked item (0 none).
    virtual int32_t buildValueMenu();
    virtual void buildTargetMenu(PX_Point point);
    // The beam's rectangle (see the source); with reset it becomes the region, else joins it.
    virtual void updateBeamRegion(bool reset);
    virtual void drawBeam(PX_Context* context, PX_Point from, PX_Point to);
    virtual void drawBeamEnd(PX_Context* context, PX_Point point);

    // The text the Display shows for its value (empty when there is none).
    void getDisplayText(char (&out)[kTargetTextSize]) const;
    PX_ViewControl* getClientPane() const { return clientpane; }
    void setClientPane(PX_ViewControl* pane) { clientpane = pane; }
    static PX_Rect getBeamRegion();
    static PX_ViewControl* getBeamTarget();
    const PX_ValueTextTable& getValueTexts() const { return texts; }

    //--- fields --------------------------------------------------------------------------------
    bool dragMode = false;
    bool iterate = false;
    bool invisibleDefault = false;
    bool beamActive = false;
    bool upsideDown = false;
    bool sort = false;
    float minimum = 0.0f;
    float maximum = 16.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    float meterValue = 0.0f;
    float meterMinimum = 0.0f;
    float meterMaximum = 0.0f;
    PX_ViewControl* clientpane = nullptr;
    PX_Point mousePoint;
    PX_Point beamStart;
    int32_t normedMouseTravel = 0;
    bool overlayHidden = false;

private:
    bool isListParameter() const;
    const ParameterInfo* portParameter(int32_t port) const;
    // Steps the value by one, back to the minimum after the maximum.
    void stepValue();
    // Shows layer c of the client pane when it is one of its layers other than the current one.
    bool showLayer(int32_t c);
    // A control of the tree by name; none.
    PX_ViewControl* findNamed(const char* controlName);
    // The parameter a beam target offers (port 2 of a Display, port 0 otherwise) when it carries
    // flag 0x8; none.
    static const ParameterInfo* targetParameter(PX_ViewControl* control);

    PX_ValueTextTable texts;
    // The module names of the target menu's submenus while it is open (a deque: they never move).
    std::deque<std::string> submenuNames;
};
