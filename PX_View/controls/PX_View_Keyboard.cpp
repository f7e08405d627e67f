/*
 * Implements the older keyboard and the static helpers that both keyboards share. layout turns the
 * width and the key count into white and black counts, key widths and the boundaries table. noteAt
 * and velocityAt use that geometry to map a click to a note and a velocity, which sendNote writes
 * to ports 2 and 3 through changeValue. The timer polls ports 0, 1 and 4 through pollMeters and
 * redraws on a change. draw strokes the key outlines, thickens the line under the metered note,
 * and paints a picture for each held note. setParameterValue mirrors the values of ports 0 to 3
 * into the fields.
 */
#include "PX_View/controls/PX_View_Keyboard.h"

#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstring>

namespace {

// Kind lists referenced by the port definitions in kPorts.
constexpr int32_t kMeterKinds[] = {k_meter};
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr int32_t kHeldKinds[] = {static_cast<int32_t>(PX_ComplexType::kData)};
// The black keys' left edges in hundredths of an octave, C sharp to A sharp.
constexpr float kBlackLeft[5] = {9.285714f, 25.0f, 51.42857f, 67.14286f, 82.14286f};
// The note within the octave of each black key, in the same order as kBlackLeft. layout uses it to
// index boundaries, and draw uses it to name each black key's note.
constexpr int32_t kBlackNotes[5] = {1, 3, 6, 8, 10};
// The black key's underline length as a share of the octave width, used only by draw.
constexpr float kBlackWidthShare = 0.0785714f;

// 0..127 is the range covered by the 16-byte held block.
bool validNote(int32_t note) {
    return note >= 0 && note < PX_View_Keyboard::kNumNotes;
}

} // namespace

const int32_t PX_View_Keyboard::kWhiteNotes[7] = {0, 2, 4, 5, 7, 9, 11};
const bool PX_View_Keyboard::kIsBlack[12] = {false, true,  false, true,  false, false,
                                             true,  false, true,  false, true,  false};
// For a white note this is its index among the whites (C 0 … B 6); for a black note it is its
// index among the blacks (C sharp 0 … A sharp 4).
const int32_t PX_View_Keyboard::kPositionIndex[12] = {0, 0, 1, 1, 2, 3, 2, 4, 3, 5, 4, 6};
const PX_PortDefinition PX_View_Keyboard::kPorts[kNumPorts] = {{0, "KeyMeter", 1, kMeterKinds},
                                                               {1, "VelMeter", 1, kMeterKinds},
                                                               {2, "InternalKey", 1, kIntegerKinds},
                                                               {3, "InternalVel", 1, kIntegerKinds},
                                                               {4, "KeyPressed", 1, kHeldKinds}};
const char PX_View_Keyboard::kColourNames[kNumColours][32] = {"Background", "Border", "Value"};
// Slot 3, key_wp, is kKeyWp. Slots 4 to 15 are the twelve held-key pictures from C to B, chosen as
// kFirstKeyPicture + note % 12.
const char PX_View_Keyboard::kGraphicNames[kNumGraphics][32] = {"KeyboardBackground",
                                                                "KeyboardValue",
                                                                "KeyboardHandle",
                                                                "key_wp",
                                                                "key_cp",
                                                                "key_csp",
                                                                "key_dp",
                                                                "key_dsp",
                                                                "key_ep",
                                                                "key_fp",
                                                                "key_fsp",
                                                                "key_gp",
                                                                "key_gsp",
                                                                "key_ap",
                                                                "key_asp",
                                                                "key_hp"};

PX_View_Keyboard::PX_View_Keyboard(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Keyboard %d", serialNumber);
    // layout runs after init because it reads the bounds the base set up.
    init(0, kNumPorts, kPorts, 0, nullptr, kNumColours, kColourNames, kNumGraphics, kGraphicNames, true);
    visible = true;
    layout();
}

PX_ViewControl* PX_View_Keyboard::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Keyboard(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Keyboard::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Keyboard");
}

//--- shared ------------------------------------------------------------------------------------------

bool PX_View_Keyboard::isHeld(const uint8_t* held, int32_t note) {
    // Example: note 61 is byte 7 (61 / 8), bit 5 (61 % 8). A null block reads as not held.
    return held && validNote(note) && (held[note / 8] & (1u << (note % 8))) != 0;
}

bool PX_View_Keyboard::acceptsHeldBlock(PX_ViewControl* control, PX_ControlPort* port,
                                        const ParameterInfo* info) {
    // Only a port 4 parameter that fits the port can be refused. Every other case is accepted and
    // left to the base.
    if (!control || !port || !info || port != control->getPort(kKeyPressed) || !portAccepts(port, info))
        return true;
    // maxValue is compared against the number of bytes the block must hold.
    if (info->maxValue >= static_cast<float>(kHeldBytes)) return true;
    PX_STD::print("%s: %s holds %.0f bytes, the held notes need %d", control->getName(), info->longName,
                  static_cast<double>(info->maxValue), kHeldBytes);
    return false;
}

bool PX_View_Keyboard::pollMeters(PX_ViewControl* control, float& keyMeter, float& velMeter, uint8_t* held) {
    bool changed = false;
    // The qualified call skips the keyboards' override, which returns &internalKey for every port,
    // and reads the base's own value for the port.
    const float* key = control->PX_ViewControl::getParameterValue(kKeyMeter);
    if (key && *key != keyMeter) {
        keyMeter = *key;
        changed = true;
    }
    const float* vel = control->PX_ViewControl::getParameterValue(kVelMeter);
    if (vel && *vel != velMeter) {
        velMeter = *vel;
        changed = true;
    }
    const auto* block =
        reinterpret_cast<const uint8_t*>(control->PX_ViewControl::getParameterValue(kKeyPressed));
    // The comparison and the copy read 16 bytes. For port 4 this size is checked by
    // acceptsHeldBlock when the port is connected.
    if (block && std::memcmp(block, held, kHeldBytes) != 0) {
        std::memcpy(held, block, kHeldBytes);
        changed = true;
    }
    return changed;
}

// internalKey stays as it is, so port 2 repeats the sounding note before port 3 carries velocity 0
// for it.
void PX_View_Keyboard::endNote(PX_ViewControl* control, float internalKey, float& internalVel) {
    internalVel = 0.0f;
    const float key = internalKey;
    const float off = 0.0f;
    control->changeValue(kInternalKey, &key);
    control->changeValue(kInternalVel, &off);
}

void PX_View_Keyboard::sendNote(PX_ViewControl* control, float& internalKey, float& internalVel, int32_t note,
                                int32_t velocity, bool endPrevious) {
    // An invalid note sends nothing, not even the end of the previous note.
    if (!validNote(note)) return;
    if (endPrevious) endNote(control, internalKey, internalVel);
    const float key = static_cast<float>(note);
    const float vel = static_cast<float>(velocity);
    // Without a parameter the ports' setParameterValue does not run: the fields follow here too.
    internalKey = key;
    control->changeValue(kInternalKey, &key);
    internalVel = vel;
    control->changeValue(kInternalVel, &vel);
}

bool PX_View_Keyboard::buildKeyboardMenu(PX_ViewControl* control, PX_Point point, bool show,
                                         const int32_t* controlMode) {
    if (!PX_View_Knob::beginEditMenu(control, point, show)) return false;
    PX_ViewMan* viewMan = control->getViewMan();
    // The item value packs the item id in the upper 16 bits and the kind in the lower 16. Example:
    // vertical is 1 * 65536 + 5 = 65541, and performMenuCommand tests the lower half.
    viewMan->addMenuItem(0, kVerticalItem * 65536 + kItemKind, "vertical", 0, PX_MenuFlag::kCheckable,
                         nullptr);
    if (controlMode)
        viewMan->addMenuItem(0, kNoteOffOnMouseUpItem * 65536 + kItemKind, "NoteOffOnMouseUp", 0,
                             PX_MenuFlag::kCheckable | (*controlMode == 1 ? PX_MenuFlag::kChecked : 0u),
                             nullptr);
    if (show) viewMan->showMenu(0);
    return false;
}

//--- the older keyboard --------------------------------------------------------------------------------

void PX_View_Keyboard::layout() {
    // A negative key count is treated as 0, which leaves a keyboard with no geometry.
    const int32_t keys = layoutKeys > 0 ? layoutKeys : 0;
    octaveCount = keys / 12;
    whiteCount = octaveCount * 7;
    blackCount = octaveCount * 5;
    // Keys left over beyond the full octaves are counted by colour. Example: 61 keys give 5
    // octaves (35 white, 25 black), plus the remaining C, for 36 white keys.
    for (int32_t n = 0; n < keys % 12; ++n) (kIsBlack[n] ? blackCount : whiteCount) += 1;
    // Example: a width of 360 gives whiteKeyWidth 10, octaveWidth 70, and blackKeyWidth 70 *
    // 0.0785714 + 2 = 7.5.
    whiteKeyWidth = whiteCount > 0 ? bounds.w / static_cast<float>(whiteCount) : 0.0f;
    octaveWidth = 7.0f * whiteKeyWidth;
    blackKeyWidth = octaveWidth * 7.85714f * 0.01f + 2.0f;
    // C, then each black key's left and right edge, with F between D sharp and F sharp.
    boundaries[0] = 0.0f;
    // The black keys' left and right edges fill indices 1–4 and 6–11. Together with 0 and F at 5,
    // the table rises across the octave.
    boundaries[5] = 3.0f * whiteKeyWidth;
    for (int32_t j = 0; j < 5; ++j) {
        const int32_t left = kBlackNotes[j];
        boundaries[left] = kBlackLeft[j] * 0.01f * octaveWidth;
        boundaries[left + 1] = boundaries[left] + blackKeyWidth;
    }
    // Example: a height of 100 gives black keys 65 pixels tall.
    blackKeyHeight = static_cast<int32_t>(bounds.h * kBlackShare);
}

int32_t PX_View_Keyboard::noteAt(PX_Point point) const {
    // A keyboard of no width has no octaves: the octave walk would never end.
    if (!(octaveWidth > 0.0f) || !(whiteKeyWidth > 0.0f)) return -1;
    float d = point.x - bounds.x;
    // Octave 3 at the left edge makes the first key note 36, kLowestNote. The walk stops after
    // octave 11.
    int32_t octave = 3;
    while (d > octaveWidth && octave <= 10) {
        d -= octaveWidth;
        ++octave;
    }
    int32_t n = 0;
    if (point.y - bounds.y > static_cast<float>(blackKeyHeight)) {
        // A point on an octave's end gives white index 7: it stays on B.
        int32_t white = static_cast<int32_t>(d / whiteKeyWidth);
        n = kWhiteNotes[white < 0 ? 0 : white > 6 ? 6 : white];
    } else {
        // The note is the count of boundaries at or left of d. Example with the widths above (C
        // sharp 6.5–14, D sharp 17.5–25): d 20 passes 1, 2 and 3, giving D sharp; d 27 passes 1–4,
        // giving E.
        for (int32_t b = 1; b < 12; ++b)
            if (boundaries[b] <= d) ++n;
    }
    // Example: x 100 pixels in with octaveWidth 70 leaves d 30 in octave 4. In the white area,
    // index 3 is F (5), so the note is 53.
    const int32_t note = 12 * octave + n;
    return validNote(note) ? note : -1;
}

int32_t PX_View_Keyboard::velocityAt(PX_Point point, int32_t note) const {
    // Example: a black note clicked at y 32.5 of a 65-pixel black height gives 128 - 63 = 65. The
    // top edge gives 128.
    const float h = validNote(note) && kIsBlack[note % 12] ? static_cast<float>(blackKeyHeight) : bounds.h;
    // A zero height gives 128 rather than dividing by zero.
    if (!(h > 0.0f)) return 128;
    return 128 - static_cast<int32_t>((point.y - bounds.y) * 127.0f / h);
}

void PX_View_Keyboard::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    if (!acceptsHeldBlock(this, port, info)) return;
    PX_ViewControl::connectParameterPort(port, info);
}

void PX_View_Keyboard::setParameterValue(int32_t port, const float* value) {
    if (value) {
        float* fields[] = {&keyMeter, &velMeter, &internalKey, &internalVel};
        // Ports 0 to 3 map to the fields in enum order. Port 4, the held block, goes only to the
        // base.
        if (port >= 0 && port < 4) *fields[port] = *value;
    }
    PX_ViewControl::setParameterValue(port, value);
}

bool PX_View_Keyboard::mouseDown(PX_Point point, int32_t) {
    const int32_t note = noteAt(point);
    if (note < 0) return false;
    // A click on a held note sends velocity 0 for that note and leaves the previous note alone.
    // Any other click ends the previous note and starts the new one.
    if (isHeld(held, note))
        sendNote(this, internalKey, internalVel, note, 0, false);
    else
        sendNote(this, internalKey, internalVel, note, velocityAt(point, note), true);
    return false;
}

void PX_View_Keyboard::timer() {
    // Hidden keyboards skip polling, so they do not redraw.
    if (!isVisible(false)) return;
    if (pollMeters(this, keyMeter, velMeter, held)) invalidate();
}

bool PX_View_Keyboard::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // The keyboard's own menu items (kind 5) are consumed here with no action. Everything else
    // goes to the base.
    if (chosen > 0 && record && owner == PX_MenuFlag::kDesignOwner && (record->value & 0xFFFF) == kItemKind)
        return true;
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

bool PX_View_Keyboard::buildEditMenu(PX_Point point, bool show) {
    return buildKeyboardMenu(this, point, show, nullptr);
}

void PX_View_Keyboard::setProperty(const char* propertyName, int32_t id, const char* value) {
    // "direction" is recognised and has no effect.
    PX_ViewControl::setProperty(propertyName, id, value);
}

void PX_View_Keyboard::draw(PX_Context* context) {
    if (!context) return;
    if (graphics[kKeyboardBackground])
        graphics[kKeyboardBackground]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawFace(context, colours[kBackground], nullptr);
    // Outlines need at least one white key and a border colour.
    if (whiteCount > 0 && colours[kBorder]) {
        context->setPaintColour(colours[kBorder]);
        const float w = bounds.w / static_cast<float>(whiteCount);
        const int32_t meter = static_cast<int32_t>(keyMeter);
        const float bottom = bounds.y + bounds.h - 1.5f;
        for (int32_t k = 0; k < whiteCount; ++k) {
            const int32_t white = kWhiteNotes[k % 7];
            // The lines of C and F run the full height. The other white separators start below the
            // black keys.
            const float f = white == 0 || white == 5 ? 0.0f : kBlackShare;
            const float x = bounds.x + static_cast<float>(k) * w + 0.5f;
            const float top = bounds.y + static_cast<float>(static_cast<int32_t>(f * bounds.h)) + 0.5f;
            context->drawLine({x, top}, {x, bottom}, 1.0f);
            // Example: k 8 is white index 1 (D, 2) in octave 1, so the note is 2 + 12 + 36 = 50.
            // Its underline is 4 pixels wide when keyMeter is 50.
            const int32_t note = white + 12 * (k / 7) + kLowestNote;
            context->drawLine({x, bottom}, {bounds.x + static_cast<float>(k) * w + w - 1.5f, bottom},
                              note == meter ? 4.0f : 1.0f);
        }
        const float octave = 7.0f * w;
        const float blackBottom =
            bounds.y + static_cast<float>(static_cast<int32_t>(bounds.h * kBlackShare)) - 0.5f;
        for (int32_t j = 0; j < blackCount; ++j) {
            // Example: j 6 is D sharp of the second octave, at 25 % of an octave plus one octave
            // from the left edge.
            const float x =
                kBlackLeft[j % 5] * octave * 0.01f + static_cast<float>(j / 5) * octave + bounds.x - 0.5f;
            context->drawLine({x, bounds.y + 0.5f}, {x, blackBottom}, 1.0f);
            const int32_t note = kBlackNotes[j % 5] + 12 * (j / 5) + kLowestNote;
            context->drawLine({x, blackBottom}, {x + octave * kBlackWidthShare - 2.0f, blackBottom},
                              note == meter ? 4.0f : 1.0f);
        }
    }
    // Held pictures cover notes 36 to 95, each placed by its octave relative to note 36 (note / 12
    // - 3).
    for (int32_t note = kLowestNote; note <= 95; ++note) {
        PX_Graphic* picture = graphics[kFirstKeyPicture + note % 12];
        if (!picture || !isHeld(held, note)) continue;
        const float octaveLeft = static_cast<float>(note / 12 - 3) * octaveWidth + bounds.x;
        // A black key starts 1 pixel left of its boundary. A white key starts at its white index
        // times the white key width.
        const float x = kIsBlack[note % 12]
                            ? octaveLeft + boundaries[note % 12] - 1.0f
                            : static_cast<float>(kPositionIndex[note % 12]) * whiteKeyWidth + octaveLeft;
        picture->draw(context, {x, bounds.y, picture->getWidth(), picture->getHeight()}, 1.0f, 0.0f, 1.0f,
                      nullptr, nullptr);
    }
    // Note 96 is the top C, five octaves up, and is drawn with the key_wp picture.
    if (PX_Graphic* top = graphics[kKeyWp]; top && isHeld(held, 96))
        top->draw(context, {5.0f * octaveWidth + bounds.x, bounds.y, top->getWidth(), top->getHeight()}, 1.0f,
                  0.0f, 1.0f, nullptr, nullptr);
    // The value graphic is painted last, over the keys.
    if (graphics[kKeyboardValue])
        graphics[kKeyboardValue]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
}
