// PX_View_KeyboardV2 ("KeyboardV2"): the piano keyboard whose geometry comes from its key graphics:
// the background's width in white keys (key_wp, the single white key at the top end, is the white
// key's measure) gives the key count, key_csp the black keys' width, and five position properties
// place the black keys within an octave. Held keys are drawn as pictures whose opacity follows the
// note's velocity by velocityEffectOnAlpha; in design mode every key shows held. It shows and
// sends notes as PX_View_Keyboard does, tracks the mouse (sliding over the keys plays one note
// after the other) and, with controlMode 1 ("NoteOffOnMouseUp"), ends the note at the release.
//
// Graphics from a skin are untrusted: without a background and a key_wp of some size the keyboard
// has no geometry, takes no clicks and draws only its background; more than seven groups of white
// keys are cut to seven (notes 36 to 120, logged), and notes outside 0..127 are neither recorded
// nor sent. editor thread only.
#pragma once

#include "PX_View/controls/PX_View_Keyboard.h"

#include <cstdint>

class PX_View_KeyboardV2 : public PX_ViewControl {
public:
    // Groups of seven whites a background may define: the keys then end at note 120.
    static constexpr int32_t kMaxGroups = 7;
    static constexpr float kVelocityScale = 0.007874016f;

    PX_View_KeyboardV2(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- the keyboard's own operations --------------------------------------------------------------
    // The geometry from the key graphics and the positions (none: widths 0).
    void computeGeometry();
    bool hasGeometry() const { return octaveWidth > 0.0f && whiteKeyWidth > 0.0f; }
    // The note at a point, -1 for none (no geometry, above 127).
    int32_t noteAt(PX_Point point) const;
    // (int)((y - top) x 127 / h), h the black keys' height for a black note, else the height; 0..127.
    int32_t velocityAt(PX_Point point, int32_t note) const;

    //--- PX_ViewControl ------------------------------------------------------------------------------
    const PX_ControlPrototype* getPrototype() const override;
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    const float* getParameterValue(int32_t) override { return &internalKey; }
    // Ports 0 to 3 into their fields; port 1 records velMeter / 127 for keyMeter's note, port 3 for
    // internalKey's (notes outside 0..127 record nothing).
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override { mouseDown(point, modifiers); }
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    void mouseDrag(PX_Point point) override;
    void mouseUp(PX_Point point) override;
    void mouseWheel(float, int32_t) override {}
    void timer() override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    bool buildEditMenu(PX_Point point, bool show) override;
    using PX_ViewControl::buildEditMenu;
    void draw(PX_Context* context) override;
    void layout() override { computeGeometry(); }
    void writeControl(PX_VirtualFile* writer) override;
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    //--- fields --------------------------------------------------------------------------------------
    float keyMeter = 60.0f;
    float velMeter = 64.0f;
    float internalKey = 0.0f;
    float internalVel = 0.0f;
    int32_t layoutKeys = 61;
    float whiteKeyWidth = 0.0f;
    float blackKeyWidth = 0.0f;
    float keyPos[12] = {};
    int32_t blackKeyHeight = 0;
    uint8_t held[PX_View_Keyboard::kHeldBytes] = {};
    uint8_t editHeld[PX_View_Keyboard::kHeldBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    float scale = 1.0f;
    int32_t whiteKeyCount = 0;
    int32_t keyCount = 61;
    float octaveWidth = 0.0f;
    float blackPosNorm[5] = {0.13f, 0.3f, 0.55f, 0.71f, 0.87f};
    int32_t controlMode = 1;
    float velocity[PX_View_Keyboard::kNumNotes] = {};
    float velocityEffectOnAlpha = 0.0f;

private:
    // velocity[note] := v / 127 for a note in 0..127.
    void recordVelocity(float note, float v);
};
