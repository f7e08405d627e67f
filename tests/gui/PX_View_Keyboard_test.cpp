// The "KeyboardV2" and "Keyboard": geometry from the key graphics (61, 49 and cut key counts, no
// geometry without graphics of some size) and from the width, notes and velocities at points (the
// ends of an octave, notes above 127), the note output on ports 2 and 3 (held notes end, control
// mode, sliding), the velocity table, the timer's poll of the meters and the 16-byte held block,
// the edit menu, skin lines and pictures with held keys.
#include "PX_View/controls/PX_View_Keyboard.h"
#include "PX_View/controls/PX_View_KeyboardV2.h"
#include "tests/gui/StandardControlsKit.h"
#include "tests/gui/UtilityControlsKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace KeysTest {

using UtilityKit::Block;

// The knob kit's editor with note parameters: the meters, the note and velocity the mouse sends,
// the held-notes block (16 bytes) and a block too small for it.
struct Keys : UtilityKit::Desk {
    Keys() {
        keyMeter = add("KeyM", k_meter, 0, 127, 0);
        velMeter = add("VelM", k_meter, 0, 127, 0);
        key = add("Key", k_integer, 0, 127, 0);
        vel = add("Vel", k_integer, 0, 128, 0);
        heldBlock = add("Held", PX_ComplexType::kData, 0, 16, 0);
        shortBlock = add("Short", PX_ComplexType::kData, 0, 8, 0);
        start();
    }
    // A KeyboardV2 of 720 x 108 with a background of `whites` key_wp widths (key_wp 20 x 108,
    // key_csp 12 wide).
    PX_View_KeyboardV2* v2(float whites, PX_Rect rect = {0, 0, 720, 108}) {
        auto* keys = make<PX_View_KeyboardV2>("KeyboardV2", rect);
        keys->setGraphic(block("bg", whites * 20, 108, 0xF4F0E6FFu), PX_View_Keyboard::kKeyboardBackground);
        keys->setGraphic(block("wp", 20, 108, 0x4488CCFFu), PX_View_Keyboard::kKeyWp);
        keys->setGraphic(block("csp", 12, 70, 0xCC4422FFu), PX_View_Keyboard::kFirstKeyPicture + 1);
        keys->layout();
        return keys;
    }
    void bindNotes(PX_ViewControl* keys) {
        bind(keys, PX_View_Keyboard::kInternalKey, key);
        bind(keys, PX_View_Keyboard::kInternalVel, vel);
    }
    void hold(std::initializer_list<int> notes) {
        uint8_t bits[16] = {};
        for (int n : notes) bits[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
        host.setBlock(heldBlock, bits, sizeof bits);
    }
    int32_t keyMeter, velMeter, key, vel, heldBlock, shortBlock;
};

} // namespace KeysTest

BOOST_AUTO_TEST_SUITE(PX_View_Keyboard_suite)

using KeysTest::Keys;
using UtilityKit::Block;

// 36 key_wp widths give 61 keys, 29 give 49; 35 log "not good" with 0 and still give 61; 57 would
// reach note 132: cut to 85 keys (notes 36 to 120), logged. Widths 20, octave 140, black keys 12
// wide at 0.13 x 140 - 6, 70 high.
BOOST_AUTO_TEST_CASE(v2_geometry_from_the_key_graphics) {
    const struct {
        float whites;
        int32_t keys;
        bool notGood;
        bool cut;
    } cases[] = {
        {36, 61, false, false}, {29, 49, false, false}, {35, 61, true, false}, {57, 85, false, true}};
    for (const auto& c : cases) {
        Keys desk;
        PX_Test::LogCapture log;
        PX_View_KeyboardV2* keys = desk.v2(c.whites);
        BOOST_TEST(keys->keyCount == c.keys, c.whites);
        BOOST_TEST(log.contains("calculated: this is a " + std::to_string(c.keys) + " key keyboard"));
        BOOST_TEST(log.contains("not good: numberOfWhiteKeysDefinedByBGGraphic % 12 != 1: 0") == c.notGood);
        BOOST_TEST(log.contains("cut to 85 keys") == c.cut);
    }
    Keys desk;
    PX_View_KeyboardV2* keys = desk.v2(36);
    BOOST_TEST((keys->whiteKeyWidth == 20.0f && keys->octaveWidth == 140.0f && keys->blackKeyWidth == 12.0f));
    BOOST_TEST(keys->keyPos[1] == 0.13f * 140.0f - 6.0f);
    BOOST_TEST(keys->keyPos[5] == 60.0f);
    BOOST_TEST(keys->blackKeyHeight == 70);
    BOOST_TEST(keys->scale == 1.0f);
}

// Without a background and a key_wp of some size a KeyboardV2 has no geometry: it takes no click
// (the octave walk would never end), sends nothing and draws only its background.
BOOST_AUTO_TEST_CASE(v2_without_geometry_takes_no_clicks) {
    for (PX_Point wp : {PX_Point{0, 108}, PX_Point{20, 0}, PX_Point{-1, -1}}) {
        Keys desk;
        auto* keys = desk.make<PX_View_KeyboardV2>("KeyboardV2", {0, 0, 720, 108});
        desk.bindNotes(keys);
        Block* background = desk.block("bg", 720, 108, 0xF4F0E6FFu);
        keys->setGraphic(background, PX_View_Keyboard::kKeyboardBackground);
        Block* key = desk.block("c", 20, 108, 0x000000FFu);
        keys->setGraphic(key, PX_View_Keyboard::kFirstKeyPicture);
        if (wp.x >= 0) keys->setGraphic(desk.block("wp", wp.x, wp.y, 0x000000FFu), PX_View_Keyboard::kKeyWp);
        keys->layout();
        BOOST_TEST(keys->octaveWidth == 0.0f);
        BOOST_TEST(!keys->mouseDown({30, 100}, 0));
        BOOST_TEST(desk.host.events.empty());
        desk.hold({36});
        keys->timer();
        PX_AGG_Context context(720, 108);
        keys->draw(&context);
        BOOST_TEST((background->draws == 1 && key->draws == 0));
    }
}

// Notes at points of the 61-key KeyboardV2: whites below the black keys (an octave's end stays on
// B), blacks and whites above them, the single top key, and nothing above note 127 on a control
// wider than its keys.
BOOST_AUTO_TEST_CASE(v2_notes_and_velocities_at_points) {
    Keys desk;
    PX_View_KeyboardV2* keys = desk.v2(36, {0, 0, 2000, 108});
    const struct {
        float x, y;
        int32_t note, velocity;
    } cases[] = {{5, 100, 36, 117}, {139.9f, 100, 47, 117}, {140, 100, 48, 117}, {15, 10, 37, 18},
                 {5, 10, 36, 11},   {30, 35, 38, 41},       {75, 35, 42, 63},    {45, 60, 39, 108},
                 {45, 80, 40, 94},  {700, 100, 96, 117},    {719, 54, 96, 63},   {1500, 100, -1, 0}};
    for (const auto& c : cases) {
        const int32_t note = keys->noteAt({c.x, c.y});
        BOOST_TEST(note == c.note, c.x << "," << c.y);
        if (note >= 0) BOOST_TEST(keys->velocityAt({c.x, c.y}, note) == c.velocity, c.x << "," << c.y);
    }
}

// A click ends the previous note (velocity 0 for internalKey) and sends the note and its velocity;
// a click on a held note sends velocity 0 for it alone. With controlMode 1 the release ends the
// note; with 0 it keeps sounding. Sliding plays one note after the other; a point above 127 sends
// nothing.
BOOST_AUTO_TEST_CASE(v2_note_output) {
    Keys desk;
    PX_View_KeyboardV2* keys = desk.v2(36);
    desk.bindNotes(keys);
    desk.bind(keys, PX_View_Keyboard::kKeyPressed, desk.heldBlock);
    using Events = std::vector<std::string>;
    desk.gesture({5, 100}, {});
    BOOST_TEST(desk.host.events == (Events{"perform Key 0", "perform Vel 0", "perform Key 36",
                                           "perform Vel 117", "perform Key 36", "perform Vel 0"}),
               boost::test_tools::per_element());
    desk.host.events.clear();
    keys->controlMode = 0;
    desk.gesture({30, 35}, {{45, 80}, {46, 81}, {750, 60}});
    BOOST_TEST(desk.host.events ==
                   (Events{"perform Key 36", "perform Vel 0", "perform Key 38", "perform Vel 41",
                           "perform Key 38", "perform Vel 0", "perform Key 40", "perform Vel 94"}),
               boost::test_tools::per_element());
    desk.host.events.clear();
    desk.hold({40});
    keys->timer();
    desk.gesture({45, 80}, {});
    BOOST_TEST(desk.host.events == (Events{"perform Key 40", "perform Vel 0"}),
               boost::test_tools::per_element());
    BOOST_TEST(keys->velocity[40] == 0.0f);
}

// Port 1 records velMeter / 127 for keyMeter's note, port 3 for internalKey's; notes outside
// 0..127 record nothing (the table has 128 entries).
BOOST_AUTO_TEST_CASE(v2_velocity_table) {
    Keys desk;
    PX_View_KeyboardV2* keys = desk.v2(36);
    const auto set = [&](int32_t port, float v) { keys->setParameterValue(port, &v); };
    set(PX_View_Keyboard::kKeyMeter, 60);
    set(PX_View_Keyboard::kVelMeter, 127);
    BOOST_TEST(keys->velocity[60] == 0.007874016f * 127.0f);
    set(PX_View_Keyboard::kInternalKey, 64);
    set(PX_View_Keyboard::kInternalVel, 64);
    BOOST_TEST(keys->velocity[64] == 0.007874016f * 64.0f);
    for (float outside : {-1.0f, 128.0f, 1.0e9f}) {
        set(PX_View_Keyboard::kKeyMeter, outside);
        set(PX_View_Keyboard::kVelMeter, 100);
        set(PX_View_Keyboard::kInternalKey, outside);
        set(PX_View_Keyboard::kInternalVel, 100);
    }
    BOOST_TEST(keys->keyMeter == 1.0e9f);
    float sum = 0;
    for (float v : keys->velocity) sum += v;
    BOOST_TEST(sum == keys->velocity[60] + keys->velocity[64]);
}

// The timer reads KeyMeter, VelMeter and the 16 held bytes and redraws on a change only; a block
// of fewer than 16 bytes is refused at binding (logged).
BOOST_AUTO_TEST_CASE(timer_polls_meters_and_held_notes) {
    Keys desk;
    PX_View_KeyboardV2* v2 = desk.v2(36);
    auto* old = desk.make<PX_View_Keyboard>("Keyboard", {0, 120, 720, 108});
    for (PX_ViewControl* keys : {static_cast<PX_ViewControl*>(v2), static_cast<PX_ViewControl*>(old)}) {
        desk.bind(keys, PX_View_Keyboard::kKeyMeter, desk.keyMeter);
        desk.bind(keys, PX_View_Keyboard::kVelMeter, desk.velMeter);
        PX_Test::LogCapture log;
        desk.bind(keys, PX_View_Keyboard::kKeyPressed, desk.shortBlock);
        BOOST_TEST(keys->getPort(PX_View_Keyboard::kKeyPressed)->parameter == nullptr);
        BOOST_TEST(log.contains("the held notes need 16"));
        desk.bind(keys, PX_View_Keyboard::kKeyPressed, desk.heldBlock);
    }
    desk.hold({36, 127});
    const float key = 72, velocity = 90;
    desk.host.view_setParameter(desk.keyMeter, &key);
    desk.host.view_setParameter(desk.velMeter, &velocity);
    desk.viewMan->dirty.clear();
    v2->timer();
    old->timer();
    BOOST_TEST((v2->keyMeter == 72.0f && v2->velMeter == 90.0f && old->keyMeter == 72.0f));
    BOOST_TEST((v2->held[4] == 0x10 && v2->held[15] == 0x80 && old->held[4] == 0x10));
    BOOST_TEST(!desk.viewMan->dirty.empty());
    desk.viewMan->dirty.clear();
    v2->timer();
    old->timer();
    BOOST_TEST(desk.viewMan->dirty.empty());
}

// The older keyboard at 720: white key 20, octave 140, black key 13, boundaries C sharp 13, D
// sharp 35, F 60, F sharp 72, G sharp 94, A sharp 115; notes by boundaries above the black keys,
// by whites below (an octave's end stays in the lower octave, on B), velocity 128 - (int)(dy x 127
// / h). A click sends and does not track; a keyboard of no width takes none.
BOOST_AUTO_TEST_CASE(older_keyboard_geometry_and_clicks) {
    const auto tol = boost::test_tools::tolerance(1e-4f);
    Keys desk;
    auto* keys = desk.make<PX_View_Keyboard>("Keyboard", {0, 0, 720, 108});
    BOOST_TEST((keys->whiteCount == 36 && keys->blackCount == 25 && keys->octaveCount == 5));
    BOOST_TEST((keys->whiteKeyWidth == 20.0f && keys->octaveWidth == 140.0f));
    BOOST_TEST(keys->blackKeyWidth == 13.0f, tol);
    const float edges[12] = {0, 13, 26, 35, 48, 60, 72, 85, 94, 107, 115, 128};
    for (int i = 0; i < 12; ++i) BOOST_TEST(keys->boundaries[i] == edges[i], tol);
    BOOST_TEST(keys->blackKeyHeight == 70);
    const struct {
        float x, y;
        int32_t note, velocity;
    } cases[] = {{140, 100, 47, 11}, {141, 100, 48, 11}, {0, 0, 36, 128}, {14, 0, 37, 128},
                 {36, 35, 39, 65},   {61, 10, 41, 117},  {95, 69, 44, 3}, {719, 107, 96, 3}};
    for (const auto& c : cases) {
        BOOST_TEST(keys->noteAt({c.x, c.y}) == c.note, c.x << "," << c.y);
        BOOST_TEST(keys->velocityAt({c.x, c.y}, c.note) == c.velocity, c.x << "," << c.y);
    }
    desk.bindNotes(keys);
    BOOST_TEST(!keys->mouseDown({61, 10}, 0));
    BOOST_TEST(desk.host.events == (std::vector<std::string>{"perform Key 0", "perform Vel 0",
                                                             "perform Key 41", "perform Vel 117"}),
               boost::test_tools::per_element());
    keys->getBoundsRef().w = 0;
    keys->layout();
    desk.host.events.clear();
    BOOST_TEST(!keys->mouseDown({0, 10}, 0));
    BOOST_TEST(desk.host.events.empty());
}

// The edit menus: the base's, "-", "vertical" (no effect), and KeyboardV2's "NoteOffOnMouseUp",
// checked for controlMode 1; choosing it toggles the mode and logs it.
BOOST_AUTO_TEST_CASE(edit_menu_toggles_the_control_mode) {
    Keys desk;
    PX_View_KeyboardV2* keys = desk.v2(36);
    PX_Test::LogCapture log;
    desk.presenter.choice = "NoteOffOnMouseUp";
    keys->buildEditMenu({5, 5}, true);
    const auto* item = [&]() -> const ControlKit::RecordingViewMan::Item* {
        for (const auto& i : desk.viewMan->items)
            if (i.text == "NoteOffOnMouseUp") return &i;
        return nullptr;
    }();
    BOOST_TEST_REQUIRE(item != nullptr);
    BOOST_TEST((item->flags & PX_MenuFlag::kChecked) != 0u);
    BOOST_TEST(keys->controlMode == 0);
    BOOST_TEST(log.contains("controlMode = 0"));
    desk.presenter.choice = "vertical";
    keys->buildEditMenu({5, 5}, true);
    BOOST_TEST(keys->controlMode == 0);
    desk.viewMan->items.clear();
    auto* old = desk.make<PX_View_Keyboard>("Keyboard", {0, 120, 720, 108});
    old->buildEditMenu({5, 125}, true);
    bool hasVertical = false, hasMode = false;
    for (const auto& i : desk.viewMan->items) {
        hasVertical = hasVertical || i.text == "vertical";
        hasMode = hasMode || i.text == "NoteOffOnMouseUp";
    }
    BOOST_TEST((hasVertical && !hasMode));
}

// KeyboardV2 writes the five positions and controlMode after its CONTROL line; they, the opacity
// effect and "direction" (no effect) read back into the same lines.
BOOST_AUTO_TEST_CASE(v2_skin_lines_round_trip) {
    StandardKit::Desk desk;
    auto* keys = desk.make<PX_View_KeyboardV2>("KeyboardV2", {0, 0, 720, 108});
    keys->setName("keys");
    keys->setProperty("cs_pos_norm", 0, "0.150000");
    keys->setProperty("controlMode", 0, "0");
    keys->setProperty("velocityEffectOnAlpha", 0, "0.5");
    keys->setProperty("direction", 0, "vertical");
    const std::string lines = StandardKit::writtenTwice(keys, "keys");
    BOOST_TEST(ContainerKit::has(lines, "\nPROPERTY control='keys' name='cs_pos_norm' id='0' value='0.15'"));
    BOOST_TEST(ContainerKit::has(lines, "\nPROPERTY control='keys' name='as_pos_norm' id='0' value='0.87'"));
    BOOST_TEST(ContainerKit::has(lines, "\nPROPERTY control='keys' name='controlMode' id='0' value='0'"));
    BOOST_TEST(ContainerKit::has(lines, "velocityEffectOnAlpha"));
    auto* old = desk.make<PX_View_Keyboard>("Keyboard", {0, 120, 720, 108});
    old->setName("old");
    StandardKit::writtenTwice(old, "old");
}

// In design mode every key of a KeyboardV2 shows held: 60 pictures and the top key.
BOOST_AUTO_TEST_CASE(v2_design_mode_shows_every_key_held) {
    Keys desk;
    PX_View_KeyboardV2* keys = desk.v2(36);
    std::vector<Block*> pictures;
    for (int32_t slot = PX_View_Keyboard::kFirstKeyPicture; slot < PX_View_Keyboard::kNumGraphics; ++slot) {
        pictures.push_back(desk.block(("k" + std::to_string(slot)).c_str(), 20, 108, 0x000000FFu));
        keys->setGraphic(pictures.back(), slot);
    }
    auto* top = static_cast<Block*>(keys->getGraphic(PX_View_Keyboard::kKeyWp));
    keys->setEditMode(true, false);
    PX_AGG_Context context(720, 108);
    keys->draw(&context);
    int32_t drawn = 0;
    for (Block* b : pictures) drawn += b->draws;
    BOOST_TEST(drawn == 60);
    BOOST_TEST(top->draws == 1);
}

// Pictures: the KeyboardV2 with C, C sharp, E and the top C held, velocities 127, 64, 16 and 0
// at an opacity effect of 0.75; the older keyboard with lines, key 60 marked, and C and D sharp held.
BOOST_AUTO_TEST_CASE(pictures_with_held_keys) {
    Keys desk;
    PX_View_KeyboardV2* keys = desk.v2(15, {0, 0, 300, 108});
    keys->setGraphic(desk.block("cp", 20, 108, 0x3070D0FFu), PX_View_Keyboard::kFirstKeyPicture);
    keys->setGraphic(desk.block("ep", 20, 108, 0x30A050FFu), PX_View_Keyboard::kFirstKeyPicture + 4);
    keys->layout();
    keys->velocityEffectOnAlpha = 0.75f;
    desk.bind(keys, PX_View_Keyboard::kKeyPressed, desk.heldBlock);
    desk.hold({36, 37, 40, 60});
    keys->timer();
    const float velocities[] = {127, 64, 16, 0};
    const int notes[] = {36, 37, 40, 60};
    for (int i = 0; i < 4; ++i) keys->velocity[notes[i]] = velocities[i] * PX_View_KeyboardV2::kVelocityScale;
    BOOST_TEST(keys->keyCount == 25);
    StandardKit::picture("keyboard_v2_held", 300, 108, {keys});

    auto* old = desk.make<PX_View_Keyboard>("Keyboard", {0, 0, 360, 60});
    old->setColour(desk.colour("ivory", 0xFFFDF4FFu), PX_View_Keyboard::kBackground);
    old->setColour(desk.colour("ink", 0x202020FFu), PX_View_Keyboard::kBorder);
    old->setGraphic(desk.block("oc", 10, 60, 0x3070D0A0u), PX_View_Keyboard::kFirstKeyPicture);
    old->setGraphic(desk.block("ods", 7, 39, 0xC04020FFu), PX_View_Keyboard::kFirstKeyPicture + 3);
    desk.bind(old, PX_View_Keyboard::kKeyPressed, desk.heldBlock);
    desk.hold({48, 51});
    old->keyMeter = 60;
    old->timer();
    old->keyMeter = 60;
    StandardKit::picture("keyboard_lines_held", 360, 60, {old});
}

BOOST_AUTO_TEST_SUITE_END()
