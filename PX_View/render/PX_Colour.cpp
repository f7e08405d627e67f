/*
 * Implements named editor colours: naming of skin colours, gradient evaluation, conversion between
 * the RGB channels and the HSV fields, packing to and from 0xRRGGBBAA, and writing the colour's
 * skin record. A gradient is a colour whose PX_Colour children are its further elements.
 * setFromGradient scans those elements to find the pair around a location and interpolates between
 * them; getPixelAt turns the result into a premultiplied pixel. HSV work only touches the hue,
 * saturation and value fields, so callers run rgbToHsv, then adjustHsv, then hsvToRgb. receive
 * answers the skin-writing broadcast by calling writeScript.
 */
#include "PX_View/render/PX_Colour.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/render/PX_Pixel.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// About 1/255, so a byte 0..255 maps onto 0..1 and 255 gives almost exactly 1.
constexpr float kByteToFloat = 0.003921569f;
constexpr int kRecordSize = 256;

// Numbers the unnamed skin colours of the process; every skin colour counts it up once.
std::atomic<int32_t> nameCounter{0};

// Euclidean length of the RGB vector; tintTowards compares two of these to keep brightness.
float vectorLength(float r, float g, float b) {
    return std::sqrt(r * r + g * g + b * b);
}

// trunc(v x 255) limited to a byte, so a channel beyond 0..1 cannot spill into its neighbour.
uint32_t channelByte(float v) {
    const float scaled = v * 255.0f;
    // The negated test also sends NaN to 0, since every comparison with NaN is false.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint32_t>(scaled);
}

} // namespace

PX_Colour::PX_Colour() : PX_GuiObject(nullptr) {}

PX_Colour::PX_Colour(PX_ViewMan* viewManager, const char* nameOrType) : PX_GuiObject(viewManager) {
    typeMask |= kTypeColour;
    nameSkinColour(nameOrType);
}

PX_Colour::PX_Colour(PX_ViewMan* viewManager, const char* name, uint32_t packed) : PX_GuiObject(viewManager) {
    typeMask |= kTypeColour;
    nameSkinColour(name);
    setRGBA(packed);
}

void PX_Colour::nameSkinColour(const char* nameOrType) {
    // Counted up even when a name is given, so numbers skip: a named colour followed by an unnamed
    // one gives "Colour 1" when the counter started at 0.
    const int32_t number = nameCounter.fetch_add(1);
    // Only the exact, case-sensitive text GRADIENT is taken as a type rather than a name.
    if (nameOrType && std::strcmp(nameOrType, "GRADIENT") == 0) {
        PX_STD::Sprintf(name, "Gradient %d", number);
    } else if (nameOrType) {
        setName(nameOrType);
    } else {
        PX_STD::Sprintf(name, "Colour %d", number);
    }
}

int32_t PX_Colour::getNameCounter() {
    return nameCounter.load();
}

void PX_Colour::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The file arrives cast to an integer argument; an immutable colour writes nothing but still
    // passes the message on.
    if (message == kMessageWriteSkin && isMutable()) writeScript(reinterpret_cast<PX_VirtualFile*>(argument));
    PX_GuiObject::receive(sender, message, argument, pointer);
}

int32_t PX_Colour::getNumElements() {
    // Element 0 is the colour itself, so a plain colour has one element and a gradient with three
    // children has four.
    return getNumChildren() + 1;
}

PX_Colour* PX_Colour::getElement(int32_t index) {
    if (index == 0) return this;
    PX_Tree* node = firstChild;
    // Advances index - 1 times from the first child, so index 2 lands on the second child; a list
    // that runs out leaves node null.
    for (int32_t k = 1; node && k < index; ++k) node = node->next;
    // Negative indices give null, and so does a child that is not a PX_Colour, through
    // dynamic_cast.
    return index > 0 ? dynamic_cast<PX_Colour*>(node) : nullptr;
}

void PX_Colour::copyRGBA(const PX_Colour& other) {
    setChannels(other.red, other.green, other.blue, other.alpha);
}

void PX_Colour::setChannels(float r, float g, float b, float a) {
    red = r;
    green = g;
    blue = b;
    alpha = a;
}

void PX_Colour::setFromGradient(const PX_Colour* c, float x) {
    if (!c) return;
    if (!c->isGradient()) {
        copyRGBA(*c);
        return;
    }
    // The search starts from the ends of 0..1. The strict test below keeps the first of equal
    // locations below x, and the non-strict one keeps the last above.
    float lo = 0.0f, hi = 1.0f;
    const PX_Colour* loElement = c;
    const PX_Colour* hiElement = c;
    // Element 0 is the gradient colour itself, then its children in order.
    auto consider = [&](const PX_Colour* e) {
        const float l = e->location;
        if (l <= x && lo < l) {
            lo = l;
            loElement = e;
        }
        if (x <= l && l <= hi) {
            hi = l;
            hiElement = e;
        }
    };
    consider(c);
    for (const PX_Tree* node = c->firstChild; node; node = node->next) {
        if (const auto* e = dynamic_cast<const PX_Colour*>(node)) consider(e);
    }
    // When the element kept for a bound does not stand at that bound, the other side's element is
    // used instead. Example: elements at 0.2 and 0.6 with x 0.8 give lo 0.6 and hi 1; both sides
    // then use the 0.6 element, so the colour is flat beyond it.
    if (hiElement->location != hi) hiElement = loElement;
    if (loElement->location != lo) loElement = hiElement;
    const float span = hi - lo;
    // Equal bounds (x exactly on an element) take t 1. Example: lo 0.2, hi 0.6 and x 0.5 give t
    // 0.75.
    const float t = span == 0.0f ? 1.0f : (x - lo) / span;
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    setChannels(mix(loElement->red, hiElement->red), mix(loElement->green, hiElement->green),
                mix(loElement->blue, hiElement->blue), mix(loElement->alpha, hiElement->alpha));
}

void PX_Colour::setLocation(float l) {
    location = l;
}

uint8_t* PX_Colour::getPixelAt(uint8_t* buffer, float x) {
    if (!buffer) return buffer;
    // A default-built temporary: it has no view manager and does not count up the name counter.
    PX_Colour at;
    at.setFromGradient(this, x);
    // A is alpha in byte scale, and multiplying each channel by it premultiplies. Example: red 1
    // at alpha 0.5 gives 127.5 before the byte conversion.
    const float A = at.alpha * 255.0f;
    buffer[0] = PX_Pixel::truncToByte(at.red * A);
    buffer[1] = PX_Pixel::truncToByte(at.green * A);
    buffer[2] = PX_Pixel::truncToByte(at.blue * A);
    buffer[3] = PX_Pixel::truncToByte(A);
    return buffer;
}

void PX_Colour::rgbToHsv() {
    // value is the largest channel and delta the spread; saturation is the spread relative to
    // value, and 0 for black.
    value = std::max({red, green, blue});
    const float delta = value - std::min({red, green, blue});
    saturation = value > 0.0f ? delta / value : 0.0f;
    if (delta == 0.0f) {
        hue = 0.0f;
        return;
    }
    float h;
    // The branch is chosen by the maximum channel, red first on ties. Example: (1, 0.5, 0) gives
    // delta 1, h 0.5 and a hue of 30.
    if (red >= value) {
        h = (green - blue) / delta;
    } else if (green >= value) {
        h = (blue - red) / delta + 2.0f;
    } else {
        h = (red - green) / delta + 4.0f;
    }
    h *= 60.0f;
    // Only the red branch can go negative (blue above green); adding 360 brings the hue into
    // 0..360.
    if (h < 0.0f) h += 360.0f;
    hue = h;
}

void PX_Colour::hsvToRgb() {
    const float s = saturation < 0.0f ? 0.0f : saturation;
    const float v = value;
    // Multiplying by 1/60 gives the sector number, with f its fraction. Example: hue 150 gives h
    // 2.5, sector 2 and f 0.5.
    const float h = (hue >= 360.0f ? 0.0f : hue) * 0.016666668f;
    // A NaN hue, or a negative one beyond what an int holds (a filter's shift), takes sector 0
    // rather than an undefined conversion.
    const int i = h > -2147483648.0f ? static_cast<int>(h) : 0;
    const float f = h - static_cast<float>(i);
    // With s 1, v 1 and f 0.5, this gives p 0, q 0.5 and t 0.5; sector 2 then yields (0, 1, 0.5).
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    switch (i) {
    case 0:
        red = v, green = t, blue = p;
        break;
    case 1:
        red = q, green = v, blue = p;
        break;
    case 2:
        red = p, green = v, blue = t;
        break;
    case 3:
        red = p, green = q, blue = v;
        break;
    case 4:
        red = t, green = p, blue = v;
        break;
    // Sector 5 lands here, as does any other sector number, such as -1 from a hue between -120 and
    // -60.
    default:
        red = v, green = p, blue = q;
        break;
    }
}

void PX_Colour::adjustHsv(float hueShift, float saturationFactor, float valueFactor) {
    // The hue wraps only once. 350 shifted by 20 gives 10, but 0 shifted by 800 leaves 440.
    hue += hueShift;
    if (hue < 0.0f) {
        hue += 360.0f;
    } else if (hue >= 360.0f) {
        hue -= 360.0f;
    }
    auto limit = [](float v) { return v < 0.0f ? 0.0f : (v >= 1.0f ? 1.0f : v); };
    saturation = limit(saturation * saturationFactor);
    value = limit(value * valueFactor);
}

void PX_Colour::tintTowards(const PX_Colour& c) {
    // k scales c to this colour's vector length, so the part blended in keeps this colour's
    // brightness; a black c (length 0) is used unscaled.
    const float length = vectorLength(c.red, c.green, c.blue);
    const float k = length == 0.0f ? 1.0f : vectorLength(red, green, blue) / length;
    const float a = c.alpha;
    // Example: (0.5, 0.5, 0.5) tinted by red at alpha 0.5 gives k about 0.866 and red about 0.683.
    // Channels are capped at 1 only.
    red = std::min(1.0f, red * (1.0f - a) + c.red * a * k);
    green = std::min(1.0f, green * (1.0f - a) + c.green * a * k);
    blue = std::min(1.0f, blue * (1.0f - a) + c.blue * a * k);
}

void PX_Colour::setRGBA(int32_t r, int32_t g, int32_t b, int32_t a) {
    // Only the low byte of each argument counts, so 256 gives 0 and -1 gives 255.
    setChannels(static_cast<float>(r & 255) * kByteToFloat, static_cast<float>(g & 255) * kByteToFloat,
                static_cast<float>(b & 255) * kByteToFloat, static_cast<float>(a & 255) * kByteToFloat);
}

void PX_Colour::setRGBA(uint32_t v) {
    setChannels(
        static_cast<float>(v >> 24) * kByteToFloat, static_cast<float>((v >> 16) & 255) * kByteToFloat,
        static_cast<float>((v >> 8) & 255) * kByteToFloat, static_cast<float>(v & 255) * kByteToFloat);
}

void PX_Colour::unpremultiply() {
    // A fully transparent colour keeps no colour, and this branch avoids the division by zero.
    if (alpha == 0.0f) {
        red = green = blue = 0.0f;
        return;
    }
    const float k = 1.0f / alpha;
    red *= k;
    green *= k;
    blue *= k;
}

uint32_t PX_Colour::packedRGBA() const {
    // Example: (1, 0.5, 0, 1) packs as 0xFF7F00FF, because 0.5 x 255 = 127.5 truncates to 127.
    return (channelByte(red) << 24) | (channelByte(green) << 16) | (channelByte(blue) << 8) |
           channelByte(alpha);
}

void PX_Colour::writeScript(PX_VirtualFile* file) {
    if (!file) return;
    const uint32_t rgba = packedRGBA();
    // The framework's %f shortens; the skin keeps six decimals as the C library writes them.
    if (elementFlag) {
        const char* parentName = parent ? parent->getName() : "";
        file->fprintf(kRecordSize, "\n\nCOL_ELEMENT name='%s' parent='%s' rgba='%x' location='%.6f'", name,
                      parentName, rgba, location);
    } else if (location == 0.0f) {
        file->fprintf(kRecordSize, "\n\nCOLOUR name='%s' rgba='%x'", name, rgba);
    } else {
        file->fprintf(kRecordSize, "\n\nCOLOUR name='%s' rgba='%x' location='%.6f'", name, rgba, location);
    }
}
