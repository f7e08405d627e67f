// PX_View_Rec_Knob ("Rec_Knob"): a knob that records. A plain drag turns the float parameter of
// "Value" as a knob does; a press with alt arms recording instead, and from the next timer tick on
// the drag's value is written, once per change of value or step, into the parameter numbered
// RecParam + step x recParamOffset, the step being the one after the value the audio side shows on
// "RecStep" (wrapping to its minimum after its maximum). Turning the knob during playback so fills
// a row of step parameters. The "Menu" port carries a list parameter as the knob's does (its text
// on the caption, "..." for "none"); a right click acts as a left click.
//
// The step parameter is found by number from skin values: it is computed in 64 bits and written
// only when it names an integer or float parameter (anything else is logged), since the bridge
// reads a complex parameter's whole data block from the pointer it is handed. editor thread only.
#pragma once

#include "PX_View/core/PX_ValueTextTable.h"
#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_Rec_Knob : public PX_ViewControl {
public:
    enum Port : int32_t { kValuePort = 0, kMenuPort = 1, kRecParamPort = 2, kRecStepPort = 3 };
    enum RecState : int32_t { kIdle = 0, kArmed = 1, kRecording = 2 };
    // The edit menu's item for an entry of the offset table.
    static constexpr int32_t kOffsetItem = 1;
    static constexpr int32_t kItemKind = 5;

    // One entry of the "Rec Param Offset" menu; the table ends with offset -1.
    struct OffsetEntry {
        int32_t offset;
        char name[16];
    };
    static const OffsetEntry kOffsetTable[17];

    PX_View_Rec_Knob(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    // The travel factor of a range: 4 above 190, 2 above 130; below that the finer factors of small
    // ranges only with smallRanges (else 1).
    static float travelFactorOf(float range, bool smallRanges);
    // Writes recValue into the step's parameter when the value or the step changed since the last
    // write; nothing unless recording with a RecParam parameter.
    void sendRecValue();
    // The parameter number of the step's parameter (RecParam + recStep x recParamOffset), in 64
    // bits; -1 without a RecParam parameter.
    int64_t recTarget() const;

    //--- PX_ViewControl ----------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // "Value" takes the value as it comes, "Menu" the list value and the caption; RecParam and
    // RecStep are read when needed and ignored here.
    void setParameterValue(int32_t port, const float* value) override;
    // Each tick while armed or recording: the step after the one RecStep shows, then sendRecValue.
    void timer() override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    void addControl(PX_ViewControl* child, int32_t childLayerMask, bool offsetByParent) override;
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------------
    float minimum = 0.0f;
    float maximum = 100.0f;
    float defaultValue = 50.0f;
    float value = 50.0f;
    float menuMinimum = 0.0f;
    float menuMaximum = 16.0f;
    float menuDefault = 0.0f;
    float menuValue = 0.0f;
    PX_ValueTextTable menuTexts;
    float dragStartValue = 0.0f;
    PX_Point pressPoint;
    float travelFactor = 1.0f;
    int32_t fineMode = 0;
    bool menuActive = true;
    float recValue = 0.0f;
    int32_t recParamOffset = 0;
    int32_t recStep = 0;
    int32_t recState = kIdle;
    float lastRecValue = 0.0f;
    int32_t lastRecStep = 0;

private:
    const char* captionText() const;
    void send(float v);
};
