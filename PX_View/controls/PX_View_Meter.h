// PX_View_Meter ("Meter"): shows what the audio side produces. A meter parameter (port 0) as a bar
// from the zero line, a graphic frame, a moving handle or a running-light segment; up to eight
// level marks from a multi-meter record (port 1); eight two-row surround cells (port 2). It polls
// its parameters on the view manager's ticks and redraws only when something visible changed:
// unchanged records are read every fifth tick. A meter with ModuleUpdate instead makes every
// control of its module read its parameter again whenever the meter's value changes.
//
// Running-light meters copied from one another (copyFontSettings) light the next window of values
// each. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

// The multi-meter record the audio side writes: a level per mark (255: no mark), then the level
// that means full scale.
struct PX_MultiMeterRecord {
    uint8_t levels[8];
    int32_t divisor;
};
static_assert(sizeof(PX_MultiMeterRecord) == 12, "eight levels and a 32-bit divisor");

class PX_View_Meter : public PX_ViewControl {
public:
    static constexpr int32_t kNumLevels = 8;
    static constexpr uint8_t kNoMark = 255;
    // The surround record: one byte per cell, upper half's level high, lower half's low.
    static constexpr int32_t kSurroundRecordSize = 8;
    // Ticks an unchanged record waits before it is read again.
    static constexpr int32_t kPollWait = 4;
    // The scale of a multi-meter whose divisor is not set (1/254).
    static constexpr float kUnsetScale = 0.003937008f;
    // Without a frame graphic, a change below this is not redrawn.
    static constexpr float kRedrawStep = 0.01f;
    // Parameters a module update never sends again.
    static constexpr uint32_t kNoUpdateFlags = 0x10000500u;
    // Items of the edit menu (command 5).
    enum MenuIndex : int32_t { kVertical = 1, kModuleUpdate = 2, kDimming = 3, kRunningLight = 4 };

    PX_View_Meter(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0 copies the range; the record ports refuse a parameter whose block is too small for
    // their record (12 bytes multi-meter, 8 surround), logged. Then the base.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0: the displayed value.
    const float* getParameterValue(int32_t port) override;
    void setParameterValue(int32_t port, const float* value) override;
    // The polls of a visible meter: the records, then the meter value (running light, module
    // update, frame or 0.01 steps).
    void timer() override;
    void draw(PX_Context* context) override;
    void buildEditMenu(PX_Point point) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    // Into another meter: vertical and dimming; a running light also binds the copy to the same
    // parameter and gives it the next window.
    void copyFontSettings(PX_ViewControl* target) override;
    // The base lines, then direction, ModuleUpdate, Dimming and the running light.
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    uint8_t levels[kNumLevels] = {};
    int32_t divisor = 0;
    int32_t pollCountdown = 0;
    bool vertical = false;
    bool moduleUpdate = false;
    bool dimming = false;
    bool runningLight = false;
    float runningStep = 0.0f;
    float runningRange = 1.0f;

private:
    // Whether the value lies in the lit window [runningStep, runningStep + runningRange).
    bool isLit(float v) const;
    // The record of the port as last written (none unbound or without data).
    const uint8_t* readRecord(int32_t port);
    void pollMultiMeter();
    void pollSurround();
    void pollValue();
    // Every other control of the meter's module reads its parameter again.
    void updateModule(const ParameterInfo* meter);
    void drawValue(PX_Context* context, float norm);
    void drawMarks(PX_Context* context);
    void drawSurround(PX_Context* context);
};
