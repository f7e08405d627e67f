// PX_View_InfoDisplay ("InfoDisplay"): the editor's status line. A font control of the view
// manager's display chain (type bit 0x800000) with timer ticks: it shows the status record a
// control filled (record 0: the parameter being changed, record 1: the object being edited) for
// 100 ticks when its bit of `infodisplaytype` is set, and otherwise the current preset name in a
// large font with the first word of the current mode (its port-0 parameter) faintly behind it.
// A click lists the presets of the current list for loading; a right click offers the modes, the
// MIDI-learn settings and, with `channel`, the channel layout.
//
// Ports 1 to 3 are bound by the skin, or to "PCore"/"MidiL", "MidiT" and "PagesOn" when the
// control is first shown. Every status message (53) and preset name (54) goes on unchanged along
// the display chain. The preset name is copied (the bridge's buffer changes with the next load).
// editor thread only.
#pragma once

#include "PX_View/core/PX_FontControl.h"
#include "PX_View/core/PX_ValueTextTable.h"

#include <cstdint>

class PX_View_InfoDisplay : public PX_FontControl {
public:
    // Ticks of 25 ms.
    static constexpr int32_t kStatusTicks = 100;
    static constexpr int32_t kPollTicks = 50;
    static constexpr int32_t kPollAfterChoice = 10;
    static constexpr int32_t kLockTicks = 10;
    static constexpr int32_t kPresetNameSize = 128; // at most 127 bytes kept
    // Menu items (kind 5 and 23; kind 25 is the control base's "set value").
    static constexpr int32_t kItemKind = 5;
    static constexpr int32_t kModeKind = 23;
    static constexpr int32_t kSetValueKind = 25;
    static constexpr int32_t kPresetItem = 2;
    static constexpr int32_t kChannelInfoItem = 100;
    static constexpr int32_t kChannelLayoutItem = 200;
    static constexpr int32_t kSurroundItem = 300;
    // The status-line hit area reaches this far below the bounds when `channel` is set.
    static constexpr float kChannelHitExtra = 12.0f;

    PX_View_InfoDisplay(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ------------------------------------------------------------------------
    // 53 and 54 (then along the display chain, not to the base), 61 (the lock, then the base).
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0's integer parameter rebuilds the mode texts ("%s mode", the last "%s mode (native)"),
    // ports 1 and 2 their value texts; then the base binding.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    using PX_FontControl::buildEditMenu;
    bool buildEditMenu(PX_Point point, bool show) override;
    void draw(PX_Context* context) override;
    // The base's first; a control becoming visible binds its unbound ports to "PCore".
    void setVisible(bool on, int32_t mask, bool withSiblings) override;
    // With `channel` outside edit mode the hit area reaches kChannelHitExtra below the bounds.
    PX_ViewControl* getControlInPoint(PX_Point point, bool logRelative, PX_ViewControl* candidate) override;
    void writeProperties(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) override;

    //--- the info display's own operations -------------------------------------------------------
    // Re-reads the mode value (port 0 bound and the control visible, strict).
    void readMode();
    // The kept preset name; empty before the first.
    const char* getPresetName() const { return presetName; }
    bool isShowingStatus() const { return displayCountdown >= 1; }
    // The text array of port 0, 1 or 2 (none for another port).
    const PX_ValueTextTable* getTexts(int32_t port) const;

    //--- fields --------------------------------------------------------------------------------
    uint32_t infodisplaytype = 0xFFFF;
    int32_t shownRecord = 1;
    bool channel = false;
    int32_t modeMaximum = 0;
    int32_t modeValue = 0;
    int32_t pollCountdown = 0;
    int32_t displayCountdown = 10;
    int32_t lockCountdown = 10;
    bool hasPresetName = false;
    char presetName[kPresetNameSize] = {};
    PX_ValueTextTable modeTexts, learnModeTexts, learnTypeTexts;
    float bigFontScale = 2.4f;
    float topOffset = 0.05f;
    float bottomOffset = 0.5f;
    float bigOffset = -0.1f;

private:
    void drawIdle(PX_Context* context, const PX_Rect& textRect);
    void drawStatus(PX_Context* context);
    // Binds the port to the "PCore" parameter when it exists.
    void bindCore(int32_t port, const char* parameter);
    // The value texts of the port-1 or port-2 parameter as kind-25 items of the submenu.
    void addLearnItems(int32_t menu, int32_t port);
    // The channel layout items of "ChLay" and "SurrO".
    void addChannelItems();
    // The current value of a bound port, truncated; 0 when unbound.
    int32_t currentValue(int32_t port);
};
