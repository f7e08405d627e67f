/*
 * Implements the V2 keyboard, whose geometry comes from its skin pictures rather than a fixed key
 * count. computeGeometry scales key_wp to the control height, counts white keys from the
 * background width, and fills keyPos with the white keys and with the black keys placed by the
 * normalised positions. Mouse down, drag and up map points through noteAt and velocityAt and send
 * notes with the PX_View_Keyboard helpers. setParameterValue records a per-note velocity that draw
 * turns into the alpha of held keys. Geometry is recomputed after every property change and on
 * every draw in edit mode.
 */
#include "PX_View/controls/PX_View_KeyboardV2.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using K = PX_View_Keyboard;
// Property names aligned by index with blackPosNorm and kBlackNotes.
constexpr char kPositionNames[5][32] = {"cs_pos_norm", "ds_pos_norm", "fs_pos_norm", "gs_pos_norm",
                                        "as_pos_norm"};
constexpr int32_t kBlackNotes[5] = {1, 3, 6, 8, 10};
// Maximum length of one written property line.
constexpr int kPropertyLine = 512;

} // namespace

PX_View_KeyboardV2::PX_View_KeyboardV2(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "KeyboardV2 %d", serialNumber);
    init(0, K::kNumPorts, K::kPorts, 0, nullptr, K::kNumColours, K::kColourNames, K::kNumGraphics,
         K::kGraphicNames, true);
    visible = true;
    computeGeometry();
}

PX_ViewControl* PX_View_KeyboardV2::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_KeyboardV2(viewManager, rect);
}

const PX_ControlPrototype* PX_View_KeyboardV2::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("KeyboardV2");
}

//--- geometry ----------------------------------------------------------------------------------------

void PX_View_KeyboardV2::computeGeometry() {
    PX_Graphic* background = graphics[K::kKeyboardBackground];
    PX_Graphic* white = graphics[K::kKeyWp];
    const float whiteWidth = white ? white->getWidth() : 0.0f;
    const float whiteHeight = white ? white->getHeight() : 0.0f;
    // A key_wp of no size would divide by zero: no geometry.
    if (background && whiteWidth > 0.0f && whiteHeight > 0.0f) {
        // Example: a height of 120 with a 60-pixel-tall key_wp gives scale 2. A 720-wide
        // background with a 20-wide key_wp gives 36 white keys, 36 % 7 = 1, and so 61 keys.
        scale = bounds.h / whiteHeight;
        const float whites = background->getWidth() / whiteWidth;
        // The cap keeps the float-to-int conversion in range. A non-positive share gives 0.
        whiteKeyCount = whites > 0.0f ? static_cast<int32_t>(std::fmin(whites, 1.0e6f)) : 0;
        if (whiteKeyCount % 7 != 1)
            PX_STD::print("not good: numberOfWhiteKeysDefinedByBGGraphic %% 12 != 1: %d", whiteKeyCount % 7);
        if (whiteKeyCount / 7 > kMaxGroups) {
            PX_STD::print("%s: %d white keys reach above note 127; cut to %d keys", name, whiteKeyCount,
                          kMaxGroups * 12 + 1);
            // Whole octaves beyond kMaxGroups are dropped, keeping the top C.
            whiteKeyCount = kMaxGroups * 7 + 1;
        }
        // Whole octaves of 12 keys plus the top C, so the count is 12k + 1.
        keyCount = whiteKeyCount / 7 * 12 + 1;
        PX_STD::print("calculated: this is a %d key keyboard", keyCount);
        // Continuing the example: whiteKeyWidth 40 and octaveWidth 280.
        whiteKeyWidth = whiteWidth * scale;
        octaveWidth = 7.0f * whiteKeyWidth;
    } else {
        whiteKeyWidth = 0.0f;
        octaveWidth = 0.0f;
    }
    // The black key width comes from the C sharp picture (slot 5), scaled. Without that picture
    // the previous width stays.
    if (PX_Graphic* black = graphics[K::kFirstKeyPicture + 1]) blackKeyWidth = black->getWidth() * scale;
    // Example: with width 40, C starts at 0, D at 40, E at 80, F at 120.
    for (int32_t i = 0; i < 7; ++i) keyPos[K::kWhiteNotes[i]] = static_cast<float>(i) * whiteKeyWidth;
    for (int32_t i = 0; i < 5; ++i)
        keyPos[kBlackNotes[i]] = blackPosNorm[i] * octaveWidth - blackKeyWidth / 2.0f;
    blackKeyHeight = static_cast<int32_t>(bounds.h * K::kBlackShare);
}

int32_t PX_View_KeyboardV2::noteAt(PX_Point point) const {
    if (!hasGeometry()) return -1;
    float d = point.x - bounds.x;
    int32_t octave = 3;
    // Octave 11 already starts above note 127: the walk ends there.
    while (d >= octaveWidth && octave <= 10) {
        d -= octaveWidth;
        ++octave;
    }
    int32_t n = -1;
    // Only the first white key of the octave after the last full one counts there: the top C.
    // Example: 36 whites give octave 8, note 96.
    if (d < whiteKeyWidth && octave == whiteKeyCount / 7 + 3) {
        n = 0;
    } else if (point.y - bounds.y > static_cast<float>(blackKeyHeight)) {
        // (int)(d / whiteKeyWidth) can round to 7 at an octave's end: B.
        const int32_t white = static_cast<int32_t>(d / whiteKeyWidth);
        n = K::kWhiteNotes[white < 0 ? 0 : white > 6 ? 6 : white];
    } else {
        // The first key from C to A sharp whose span holds d wins. A white key ends where the next
        // key starts, so the part of C under C sharp falls through to C sharp.
        for (int32_t k = 0; k <= 10 && n < 0; ++k) {
            const bool hit = K::kIsBlack[k]
                                 ? keyPos[k] <= d && d <= keyPos[k] + blackKeyWidth
                                 : keyPos[k] <= d && d <= keyPos[k] + whiteKeyWidth && d < keyPos[k + 1];
            if (hit) n = k;
        }
        // Past the A sharp, the point is B.
        if (n < 0) n = 11;
    }
    const int32_t note = 12 * octave + n;
    // Only the upper bound needs checking: octave is at least 3 and n at least 0.
    return note < K::kNumNotes ? note : -1;
}

int32_t PX_View_KeyboardV2::velocityAt(PX_Point point, int32_t note) const {
    const float h = note >= 0 && K::kIsBlack[note % 12] ? static_cast<float>(blackKeyHeight) : bounds.h;
    if (!(h > 0.0f)) return 127;
    const float v = (point.y - bounds.y) * 127.0f / h;
    // Velocity rises from 0 at the top edge to 127 at the bottom of the key, clamped at both ends.
    return v <= 0.0f ? 0 : v >= 127.0f ? 127 : static_cast<int32_t>(v);
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_KeyboardV2::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    if (!K::acceptsHeldBlock(this, port, info)) return;
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_KeyboardV2::recordVelocity(float note, float v) {
    // Outside 0..127 the velocity table has no entry: nothing is recorded.
    if (!(note >= 0.0f && note < static_cast<float>(K::kNumNotes))) return;
    // The velocity table holds values scaled by kVelocityScale. draw uses them as alpha factors.
    velocity[static_cast<int32_t>(note)] = kVelocityScale * v;
}

void PX_View_KeyboardV2::setParameterValue(int32_t port, const float* value) {
    if (value) {
        switch (port) {
        case K::kKeyMeter:
            keyMeter = *value;
            break;
        case K::kVelMeter:
            velMeter = *value;
            // The velocity is recorded against the current keyMeter, so the key meter has to
            // arrive first to be paired with the right note.
            recordVelocity(keyMeter, *value);
            break;
        case K::kInternalKey:
            internalKey = *value;
            break;
        case K::kInternalVel:
            internalVel = *value;
            // sendNote sets internalKey before the velocity, so this pairs the velocity with the
            // newly sent note.
            recordVelocity(internalKey, *value);
            break;
        default:
            break;
        }
    }
    PX_ViewControl::setParameterValue(port, value);
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_KeyboardV2::mouseDown(PX_Point point, int32_t) {
    if (!hasGeometry()) return false;
    const int32_t note = noteAt(point);
    // A click that lands on no note is still taken.
    if (note < 0) return true;
    if (K::isHeld(held, note))
        K::sendNote(this, internalKey, internalVel, note, 0, false);
    else
        K::sendNote(this, internalKey, internalVel, note, velocityAt(point, note), true);
    return true;
}

void PX_View_KeyboardV2::mouseDrag(PX_Point point) {
    // Points outside the horizontal span are ignored, and so is staying on the sounding note.
    // Moving onto another note ends the previous one and starts the new one.
    if (!(point.x > bounds.x && point.x < bounds.x + bounds.w)) return;
    const int32_t note = noteAt(point);
    if (note < 0 || static_cast<float>(note) == internalKey) return;
    K::sendNote(this, internalKey, internalVel, note, velocityAt(point, note), true);
}

void PX_View_KeyboardV2::mouseUp(PX_Point point) {
    // In mode 1 the note ends on release. internalKey is unchanged, so the following mouseDrag
    // only starts a note when the release point is over a different key.
    if (controlMode == 1) K::endNote(this, internalKey, internalVel);
    mouseDrag(point);
}

void PX_View_KeyboardV2::timer() {
    if (!isVisible(false)) return;
    if (K::pollMeters(this, keyMeter, velMeter, held)) invalidate();
}

//--- menus -------------------------------------------------------------------------------------------

bool PX_View_KeyboardV2::buildEditMenu(PX_Point point, bool show) {
    return K::buildKeyboardMenu(this, point, show, &controlMode);
}

bool PX_View_KeyboardV2::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen > 0 && record && owner == PX_MenuFlag::kDesignOwner &&
        (record->value & 0xFFFF) == K::kItemKind) {
        if (((record->value >> 16) & 0xFFFF) == K::kNoteOffOnMouseUpItem) {
            // Toggles between 0 and 1; the change is saved by writeControl.
            controlMode = controlMode == 1 ? 0 : 1;
            PX_STD::print("controlMode = %d", controlMode);
        }
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

//--- drawing -----------------------------------------------------------------------------------------

void PX_View_KeyboardV2::draw(PX_Context* context) {
    if (!context) return;
    const bool design = (flags & PX_ControlFlag::kEditMode) != 0;
    // In edit mode geometry is recomputed on every draw, and the edit-time held block is shown
    // instead of the live one.
    if (design) computeGeometry();
    const uint8_t* shown = design ? editHeld : held;
    if (graphics[K::kKeyboardBackground])
        graphics[K::kKeyboardBackground]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (!hasGeometry()) return;
    const float e = velocityEffectOnAlpha;
    // top is the highest key. Example: 61 keys give 96, drawn separately below with key_wp.
    const int32_t top = K::kLowestNote + keyCount - 1;
    for (int32_t note = K::kLowestNote; note < top && note < K::kNumNotes; ++note) {
        PX_Graphic* picture = graphics[K::kFirstKeyPicture + note % 12];
        if (!picture || !K::isHeld(shown, note)) continue;
        const float x = static_cast<float>(note / 12 - 3) * octaveWidth + bounds.x + keyPos[note % 12];
        const float w = K::kIsBlack[note % 12] ? blackKeyWidth : whiteKeyWidth;
        // Alpha is 1 - e + e * velocity. With e 0 keys are fully opaque; with e 1 alpha equals the
        // recorded velocity.
        picture->draw(context, {x, bounds.y, w, picture->getHeight() * scale}, 1.0f, 0.0f,
                      1.0f - e + e * velocity[note], nullptr, nullptr);
    }
    PX_Graphic* white = graphics[K::kKeyWp];
    if (white && K::isHeld(shown, top)) {
        const float x = static_cast<float>(top / 12 - 3) * octaveWidth + bounds.x +
                        static_cast<float>(K::kPositionIndex[keyCount % 12]) * whiteKeyWidth;
        white->draw(context, {x, bounds.y, white->getWidth() * scale, white->getHeight() * scale}, 1.0f, 0.0f,
                    velocity[top] * e + (1.0f - e), nullptr, nullptr);
    }
}

//--- skin lines and properties ------------------------------------------------------------------------

void PX_View_KeyboardV2::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // The base's lines come first. The extra properties are appended only when a prototype is
    // found.
    if (!writer || !getPrototype()) return;
    for (int32_t i = 0; i < 5; ++i)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='%s' id='0' value='%f'", name,
                        kPositionNames[i], static_cast<double>(blackPosNorm[i]));
    writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='controlMode' id='0' value='%d'", name,
                    controlMode);
}

void PX_View_KeyboardV2::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (!propertyName || !value) return PX_ViewControl::setProperty(propertyName, id, value);
    bool own = false;
    for (int32_t i = 0; i < 5; ++i)
        if (std::strcmp(propertyName, kPositionNames[i]) == 0)
            own = PX_View_Knob::readNumber(this, propertyName, value, &blackPosNorm[i]) || true;
    if (std::strcmp(propertyName, "velocityEffectOnAlpha") == 0)
        own = PX_View_Knob::readNumber(this, propertyName, value, &velocityEffectOnAlpha) || true;
    if (std::strcmp(propertyName, "controlMode") == 0) {
        int32_t mode = 0;
        // An unreadable controlMode keeps the old mode but still counts as handled.
        if (std::sscanf(value, "%d", &mode) == 1) controlMode = mode;
        own = true;
    }
    // "direction" is recognised and has no effect.
    PX_ViewControl::setProperty(propertyName, id, value);
    // Recomputed after any property, since black positions or bounds may have changed.
    computeGeometry();
    if (own) invalidate();
}

int32_t PX_View_KeyboardV2::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    const float defaults[5] = {0.13f, 0.3f, 0.55f, 0.71f, 0.87f};
    for (int32_t i = 0; i < 5; ++i)
        n = D::append(list, n, room,
                      PX_View_Knob::describe(D::kFloat, kPositionNames[i], nullptr, &blackPosNorm[i], 0, 1,
                                             defaults[i], 0.001f));
    n = D::append(list, n, room,
                  PX_View_Knob::describe(D::kFloat, "velocityEffectOnAlpha", nullptr, &velocityEffectOnAlpha,
                                         0, 1, 0, 0.01f));
    return n;
}
