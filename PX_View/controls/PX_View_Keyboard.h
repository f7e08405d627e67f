// PX_View_Keyboard ("Keyboard"): the older piano keyboard, with a fixed geometry computed from its
// width (61 keys, notes 36 to 96) and drawn with lines. It shows the notes the audio side plays
// (the last note and its velocity on ports 0 and 1, the held notes as a 16-byte block on port 4,
// polled in the timer chain) and sends a clicked note as two integer parameters: the note on port
// 2, then the velocity on port 3 (0 ends the note). A click on a sounding note ends it; any other
// click ends the previous note first. It does not track the mouse.
//
// The key tables and the port layout are shared with PX_View_KeyboardV2. Notes outside 0..127
// are neither recorded nor sent (the held bits and the velocity table cover 0..127), and a
// keyboard of no width takes no clicks. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <cstdint>

class PX_View_Keyboard : public PX_ViewControl {
public:
    enum Port : int32_t { kKeyMeter = 0, kVelMeter = 1, kInternalKey = 2, kInternalVel = 3, kKeyPressed = 4 };
    enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kValue = 2 };
    enum GraphicSlot : int32_t {
        kKeyboardBackground = 0,
        kKeyboardValue = 1,
        kKeyboardHandle = 2,
        kKeyWp = 3
    };
    // The first held-key picture (C); slot kFirstKeyPicture + note % 12.
    static constexpr int32_t kFirstKeyPicture = 4;
    static constexpr int32_t kNumPorts = 5;
    static constexpr int32_t kNumColours = 3;
    static constexpr int32_t kNumGraphics = 16;
    static constexpr int32_t kHeldBytes = 16;
    static constexpr int32_t kNumNotes = 128;
    static constexpr int32_t kLowestNote = 36;
    // Edit-menu items of kind 5.
    static constexpr int32_t kItemKind = 5;
    enum EditItem : int32_t { kVerticalItem = 1, kNoteOffOnMouseUpItem = 2 };
    // Black keys reach down to this share of the height.
    static constexpr float kBlackShare = 0.65f;

    // White notes of an octave; black flags and position index (among the whites or the blacks) by
    // note of the octave.
    static const int32_t kWhiteNotes[7];
    static const bool kIsBlack[12];
    static const int32_t kPositionIndex[12];
    // The ports, colour and graphic slots both keyboards declare.
    static const PX_PortDefinition kPorts[kNumPorts];
    static const char kColourNames[kNumColours][32];
    static const char kGraphicNames[kNumGraphics][32];

    PX_View_Keyboard(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- shared with PX_View_KeyboardV2 ------------------------------------------------------------
    // Whether note n's bit is set in the 16-byte block; false outside 0..127.
    static bool isHeld(const uint8_t* held, int32_t note);
    // The timer's poll: the values of ports 0 and 1 and the block of port 4 into the fields; true
    // when any of them changed.
    static bool pollMeters(PX_ViewControl* control, float& keyMeter, float& velMeter, uint8_t* held);
    // Ends the sounding note (velocity 0 for internalKey), then sends note and velocity on ports 2
    // and 3; with endPrevious false only the note and velocity. Notes outside 0..127 send nothing.
    static void sendNote(PX_ViewControl* control, float& internalKey, float& internalVel, int32_t note,
                         int32_t velocity, bool endPrevious);
    // Ends the sounding note: internalVel := 0, port 2 internalKey, port 3 0.
    static void endNote(PX_ViewControl* control, float internalKey, float& internalVel);
    // The keyboards' edit menu: the base's, "-", "vertical" and with V2 "NoteOffOnMouseUp".
    static bool buildKeyboardMenu(PX_ViewControl* control, PX_Point point, bool show,
                                  const int32_t* controlMode);
    // The port 4 parameter needs a block of at least 16 bytes (logged otherwise).
    static bool acceptsHeldBlock(PX_ViewControl* control, PX_ControlPort* port, const ParameterInfo* info);

    //--- the older keyboard's own operations --------------------------------------------------------
    // The note at a point of the bounds, -1 when none (no geometry, above 127).
    int32_t noteAt(PX_Point point) const;
    // 128 - (int)((y - top) x 127 / h), h the black keys' height for a black note, else the height.
    int32_t velocityAt(PX_Point point, int32_t note) const;

    //--- PX_ViewControl ------------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    const float* getParameterValue(int32_t) override { return &internalKey; }
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override { mouseDown(point, modifiers); }
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseUp(PX_Point point) override { mouseDrag(point); }
    void mouseWheel(float, int32_t) override {}
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    void layout() override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;

    //--- fields --------------------------------------------------------------------------------------
    float keyMeter = 60.0f;
    float velMeter = 64.0f;
    float internalKey = 0.0f;
    float internalVel = 0.0f;
    int32_t layoutKeys = 61;
    float whiteKeyWidth = 0.0f;
    float blackKeyWidth = 0.0f;
    float octaveWidth = 0.0f;
    float boundaries[12] = {};
    int32_t whiteCount = 0;
    int32_t blackCount = 0;
    int32_t octaveCount = 0;
    int32_t blackKeyHeight = 0;
    uint8_t held[kHeldBytes] = {};
};
