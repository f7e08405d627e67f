/*
 * Exercises PX_Colour as a plain colour and as a gradient whose stops are child colours, with the
 * parent itself as element 0. Interpolation is checked both as float channels and as pixel bytes.
 * Colours built with a view manager take names from one static counter and write script records,
 * while those built without one stay unnamed and uncounted. HSV conversion and adjustment,
 * tinting, unpremultiplying and the byte setters are checked with worked values, using a shared
 * float tolerance.
 */
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/rendering/RenderingTestKit.h"

#include <boost/test/unit_test.hpp>

#include <string>

using RenderingTest::MemoryFile;

namespace {

// Needed because byte-derived channels are not exact floats; for example 128 / 255 is 0.501960...,
// which the tests write as 0.50196.
const auto tol = boost::test_tools::tolerance(1e-5f);

// Adds one opaque stop at the given location to the gradient and returns it.
PX_Colour* element(PX_Colour& gradient, float r, float g, float b, float location) {
    auto* e = new PX_Colour();
    e->setChannels(r, g, b, 1.0f);
    e->setLocation(location);
    gradient.addChild(e);
    return e;
}

void checkRGBA(const PX_Colour& c, float r, float g, float b, float a) {
    BOOST_TEST(c.red == r, tol);
    BOOST_TEST(c.green == g, tol);
    BOOST_TEST(c.blue == b, tol);
    BOOST_TEST(c.alpha == a, tol);
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_Colour_suite)

BOOST_AUTO_TEST_CASE(gradient_elements_and_interpolation) {
    PX_Colour gradient; // element 0: black at 0
    BOOST_TEST(!gradient.isGradient());
    BOOST_TEST(gradient.getNumElements() == 1);
    element(gradient, 1, 1, 1, 1.0f);
    BOOST_TEST(gradient.isGradient());
    BOOST_TEST(gradient.getNumElements() == 2);
    BOOST_TEST(gradient.getElement(0) == &gradient);
    // Valid indices run from 0 to getNumElements() - 1; anything outside that range gives null.
    BOOST_TEST(gradient.getElement(2) == nullptr);
    BOOST_TEST(gradient.getElement(-1) == nullptr);

    PX_Colour c;
    // Black at 0 to white at 1, read at 0.25, gives 0.25 in each channel.
    c.setFromGradient(&gradient, 0.25f);
    checkRGBA(c, 0.25f, 0.25f, 0.25f, 1);
    uint8_t bytes[4];
    gradient.getPixelAt(bytes, 0.25f);
    // 0.25 x 255 = 63.75 comes out as 63, so the bytes are truncated, not rounded.
    BOOST_TEST((bytes[0] == 63 && bytes[1] == 63 && bytes[2] == 63 && bytes[3] == 255));

    // A plain colour gives its own channels; null changes nothing.
    PX_Colour plain;
    plain.setChannels(0.1f, 0.2f, 0.3f, 0.4f);
    c.setFromGradient(&plain, 0.9f);
    checkRGBA(c, 0.1f, 0.2f, 0.3f, 0.4f);
    c.setFromGradient(nullptr, 0.5f);
    checkRGBA(c, 0.1f, 0.2f, 0.3f, 0.4f);
}

BOOST_AUTO_TEST_CASE(gradient_ends_follow_the_equal_and_outside_location_rules) {
    PX_Colour gradient;
    element(gradient, 1, 0, 0, 0.5f); // red
    element(gradient, 0, 0, 1, 0.5f); // blue, at the same place
    PX_Colour c;
    c.setFromGradient(&gradient, 0.5f); // lower end red, upper end blue, t 1
    checkRGBA(c, 0, 0, 1, 1);
    // Above every element the upper end falls back to the lower one: the first of those at 0.5.
    c.setFromGradient(&gradient, 0.8f);
    checkRGBA(c, 1, 0, 0, 1);
    c.setFromGradient(&gradient, 0.25f); // black at 0 to the last element at 0.5
    // t = (0.25 - 0) / (0.5 - 0) = 0.5 from black to blue, giving blue 0.5.
    checkRGBA(c, 0, 0, 0.5f, 1);

    PX_Colour shifted; // the gradient colour itself stands at 0.3: below it, its own channels
    shifted.setChannels(0, 1, 0, 1);
    shifted.setLocation(0.3f);
    element(shifted, 1, 1, 1, 0.6f);
    c.setFromGradient(&shifted, 0.1f);
    checkRGBA(c, 0, 1, 0, 1);
    c.setFromGradient(&shifted, 0.45f);
    // 0.45 lies halfway between 0.3 and 0.6, so green (0, 1, 0) and white (1, 1, 1) mix to (0.5,
    // 1, 0.5).
    checkRGBA(c, 0.5f, 1, 0.5f, 1);
}

BOOST_AUTO_TEST_CASE(skin_colours_are_named_from_one_counter) {
    PX_ViewMan viewMan;
    const int32_t n = PX_Colour::getNameCounter();
    // Every colour built with a view manager takes the next counter value, even one that keeps its
    // own name, so named uses n + 2 and packed gets n + 3.
    PX_Colour gradient(&viewMan, "GRADIENT");
    PX_Colour unnamed(&viewMan, nullptr);
    PX_Colour named(&viewMan, "Background of the whole editor window, long");
    PX_Colour packed(&viewMan, nullptr, 0x80ff00ffu);
    BOOST_TEST(std::string(gradient.getName()) == "Gradient " + std::to_string(n));
    BOOST_TEST(std::string(unnamed.getName()) == "Colour " + std::to_string(n + 1));
    // Long names keep only their first 31 characters.
    BOOST_TEST(std::string(named.getName()) == "Background of the whole editor ");
    BOOST_TEST(std::string(packed.getName()) == "Colour " + std::to_string(n + 3));
    BOOST_TEST(PX_Colour::getNameCounter() == n + 4);
    BOOST_TEST((gradient.getTypeMask() & PX_Object::kTypeColour) != 0u);
    checkRGBA(gradient, 0, 0, 0, 1);
    // The packed value runs red, green, blue, alpha from the high byte down, so 0x80 gives 128 /
    // 255.
    checkRGBA(packed, 0.50196f, 1, 0, 1);

    PX_Colour temporary; // no view manager: no name, no colour bit, no count
    BOOST_TEST(std::string(temporary.getName()).empty());
    BOOST_TEST((temporary.getTypeMask() & PX_Object::kTypeColour) == 0u);
    BOOST_TEST(PX_Colour::getNameCounter() == n + 4);
}

BOOST_AUTO_TEST_CASE(writeScript_writes_the_colour_record) {
    PX_ViewMan viewMan;
    PX_Colour colour(&viewMan, "Knob");
    colour.setRGBA(128, 255, 0, 255);
    checkRGBA(colour, 0.50196f, 1, 0, 1);
    MemoryFile file;
    colour.writeScript(&file);
    // Each record starts with two newlines, and rgba is lowercase hex of the packed value.
    BOOST_TEST(file.text == "\n\nCOLOUR name='Knob' rgba='80ff00ff'");

    file.text.clear();
    colour.setRGBA(0x0000ff10u); // no leading zeros
    colour.setLocation(0.25f);
    colour.writeScript(&file);
    // At location 0 the record carried no location; once set, it appears with six decimals.
    BOOST_TEST(file.text == "\n\nCOLOUR name='Knob' rgba='ff10' location='0.250000'");

    PX_Colour gradient(&viewMan, "Sky");
    auto* stop = new PX_Colour(&viewMan, "Sky top", 0x102030ffu);
    // With elementFlag set, the colour writes a COL_ELEMENT record, naming its parent and always
    // including the location.
    stop->elementFlag = 1;
    gradient.addChild(stop);
    file.text.clear();
    stop->writeScript(&file);
    BOOST_TEST(file.text ==
               "\n\nCOL_ELEMENT name='Sky top' parent='Sky' rgba='102030ff' location='0.000000'");

    colour.writeScript(nullptr); // nothing, no crash
}

// Channels beyond 0..1 (a tint has no lower limit) are clamped byte by byte instead of carrying
// into the neighbouring byte of the packed value.
BOOST_AUTO_TEST_CASE(writeScript_clamps_each_channel_to_a_byte) {
    PX_ViewMan viewMan;
    PX_Colour colour(&viewMan, "Hot");
    colour.setChannels(1.5f, -0.2f, 0.5f, 1.0f);
    // 1.5 becomes ff, -0.2 becomes 00, and 0.5 x 255 = 127.5 truncates to 7f.
    BOOST_TEST(colour.packedRGBA() == 0xff007fffu);
    MemoryFile file;
    colour.writeScript(&file);
    BOOST_TEST(file.text == "\n\nCOLOUR name='Hot' rgba='ff007fff'");
}

// The skin-writing broadcast (message 32, the file as argument) reaches mutable colours only.
BOOST_AUTO_TEST_CASE(skin_writing_message_writes_mutable_colours) {
    PX_ViewMan viewMan;
    PX_Colour colour(&viewMan, "Panel", 0x11223344u);
    MemoryFile file;
    // The message argument carries the file pointer cast to intptr_t.
    colour.receive(nullptr, PX_Colour::kMessageWriteSkin, reinterpret_cast<intptr_t>(&file), nullptr);
    BOOST_TEST(file.text == "\n\nCOLOUR name='Panel' rgba='11223344'");
    file.text.clear();
    // With the second state flag set, the same message writes nothing.
    colour.setStateFlags(false, true, false);
    colour.receive(nullptr, PX_Colour::kMessageWriteSkin, reinterpret_cast<intptr_t>(&file), nullptr);
    BOOST_TEST(file.text.empty());
}

BOOST_AUTO_TEST_CASE(hsv_conversions_and_adjustments) {
    PX_Colour c;
    c.setChannels(0.5f, 0.5f, 0.5f, 1);
    // A grey has saturation 0 and hue 0, and its value is the largest channel.
    c.rgbToHsv();
    BOOST_TEST(c.hue == 0.0f);
    BOOST_TEST(c.saturation == 0.0f);
    BOOST_TEST(c.value == 0.5f);
    // The channels are cleared so that hsvToRgb must rebuild them from the HSV fields alone.
    c.red = c.green = c.blue = 0;
    c.hsvToRgb();
    checkRGBA(c, 0.5f, 0.5f, 0.5f, 1);

    c.setChannels(0, 0, 0, 1);
    c.rgbToHsv();
    BOOST_TEST((c.hue == 0.0f && c.saturation == 0.0f && c.value == 0.0f));

    const struct {
        float r, g, b, hue;
    } hues[] = {{1, 0, 0, 0},   {1, 1, 0, 60},  {0, 1, 0, 120},   {0, 1, 1, 180},
                {0, 0, 1, 240}, {1, 0, 1, 300}, {1, 0, 0.5f, 330}};
    for (const auto& h : hues) {
        c.setChannels(h.r, h.g, h.b, 0.7f);
        c.rgbToHsv();
        BOOST_TEST(c.hue == h.hue, tol);
        BOOST_TEST(c.saturation == 1.0f);
        c.setChannels(0, 0, 0, 0.7f);
        c.hsvToRgb();
        checkRGBA(c, h.r, h.g, h.b, 0.7f);
    }
    c.hue = 360;       // counts as 0
    c.saturation = -1; // counts as 0
    c.value = 0.25f;
    c.hsvToRgb();
    checkRGBA(c, 0.25f, 0.25f, 0.25f, 0.7f);

    c.hue = 0;
    c.saturation = 0.5f;
    c.value = 0.5f;
    // 0 + 370 wraps to 10, and factors of 1 leave saturation and value unchanged.
    c.adjustHsv(370, 1, 1);
    BOOST_TEST(c.hue == 10.0f, tol);
    c.saturation = 0.6f;
    c.value = 1;
    // 10 - 30 = -20 wraps to 340, saturation 0.6 x 2 = 1.2 is limited to 1, and value becomes 1 x
    // 0.5.
    c.adjustHsv(-30, 2, 0.5f);
    BOOST_TEST(c.hue == 340.0f, tol);
    BOOST_TEST(c.saturation == 1.0f);
    BOOST_TEST(c.value == 0.5f);
    // Negative factors take saturation and value down to 0, not below.
    c.adjustHsv(0, -1, -1);
    BOOST_TEST((c.saturation == 0.0f && c.value == 0.0f));
}

BOOST_AUTO_TEST_CASE(tint_unpremultiply_and_byte_setters) {
    PX_Colour red;
    red.setChannels(1, 0, 0, 1);
    PX_Colour c;
    c.setChannels(0.5f, 0.5f, 0.5f, 0.3f);
    c.tintTowards(red); // the hue of red, the brightness kept; alpha untouched
    // The brightness kept is the length of the RGB vector, sqrt(3 x 0.25) = 0.8660254, carried on
    // red's hue.
    checkRGBA(c, 0.8660254f, 0, 0, 0.3f);
    red.alpha = 0.5f;
    c.setChannels(0.5f, 0.5f, 0.5f, 1);
    c.tintTowards(red);
    // At tint alpha 0.5 each channel is 0.5 x original + 0.5 x tinted: 0.25 + 0.4330127 for red
    // and 0.25 for the others.
    checkRGBA(c, 0.25f + 0.4330127f, 0.25f, 0.25f, 1);
    red.alpha = 1;
    c.setChannels(1, 1, 1, 1);
    c.tintTowards(red); // limited to 1
    checkRGBA(c, 1, 0, 0, 1);
    PX_Colour black;
    c.setChannels(0.2f, 0.4f, 0.6f, 1);
    c.tintTowards(black); // a black tint of alpha 1 takes the colour to black
    checkRGBA(c, 0, 0, 0, 1);

    c.setChannels(0.25f, 0.5f, 0, 0.5f);
    c.unpremultiply();
    // Each colour channel is divided by alpha 0.5.
    checkRGBA(c, 0.5f, 1, 0, 0.5f);
    c.setChannels(0.25f, 0.5f, 0, 0); // transparent pixels come out as zero channels
    c.unpremultiply();
    checkRGBA(c, 0, 0, 0, 0);

    c.setRGBA(256 + 255, -1, 0, 51);
    // 511 and -1 both read as 255, their low byte, while 51 / 255 gives alpha 0.2.
    checkRGBA(c, 1, 1, 0, 0.2f);
    c.setRGBA(0xFF000080u);
    // Here alpha is the low byte, 0x80, so it comes out as 0.50196.
    checkRGBA(c, 1, 0, 0, 0.50196f);
}

BOOST_AUTO_TEST_SUITE_END()
