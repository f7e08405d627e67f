// PX_Colour: a named colour of the editor (red, green, blue, alpha as floats, nominally 0..1), with
// a hue-saturation-value triple for colour arithmetic and a location 0..1. A colour with children
// is a gradient: its elements are the colour itself (element 0) and its children, each standing at
// its own location. Colours made with a view manager are skin colours (type bit 0x2000) and write
// themselves back into the skin as COLOUR or COL_ELEMENT records; colours made without one are the
// drawing context's own and temporaries. editor thread only.
#pragma once

#include "PlexarFrame/runtime/PX_GuiObject.h"

#include <cstdint>

class PX_VirtualFile;

class PX_Colour : public PX_GuiObject {
public:
    // The skin-writing broadcast: its argument is the PX_VirtualFile* to write into.
    static constexpr int32_t kMessageWriteSkin = 32;

    // Black, alpha 1, no name, no type bit: the context's colours and temporaries.
    PX_Colour();
    // A skin colour. "GRADIENT" names it "Gradient %d", null "Colour %d" (from the process-wide
    // counter each skin colour counts up once), any other text is the name (31 characters kept).
    PX_Colour(PX_ViewMan* viewManager, const char* nameOrType);
    // A skin colour of the given name (or "Colour %d" for null) set from packed 0xRRGGBBAA.
    PX_Colour(PX_ViewMan* viewManager, const char* name, uint32_t packed);

    // On the skin-writing broadcast a mutable colour writes its record; then as PX_GuiObject.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;

    virtual bool isGradient() const { return firstChild != nullptr; }
    virtual int32_t getNumElements();
    // 0: this colour; k: the k-th child; null past the end.
    virtual PX_Colour* getElement(int32_t index);
    // Red, green, blue and alpha only.
    virtual void copyRGBA(const PX_Colour& other);
    // The channels of c at location x: c's own for a plain colour, else interpolated between the
    // nearest elements below and above x (the first of equal locations below, the last above).
    // Nothing for a null c.
    virtual void setFromGradient(const PX_Colour* c, float x);
    virtual void setLocation(float location);
    virtual float getLocation() const { return location; }
    // The gradient's colour at x as a premultiplied pixel in bytes 0 to 3 of buffer.
    virtual uint8_t* getPixelAt(uint8_t* buffer, float x);
    virtual void rgbToHsv();
    virtual void hsvToRgb();
    // Shifts the hue (degrees, wrapped once into 0..360) and scales saturation and value (each
    // then limited to 0..1). Works on the HSV fields only: bracket with rgbToHsv and hsvToRgb.
    virtual void adjustHsv(float hueShift, float saturationFactor, float valueFactor);
    // Moves the colour towards c's hue by c's alpha, keeping its brightness.
    virtual void tintTowards(const PX_Colour& c);
    // Each channel (v & 255) / 255.
    virtual void setRGBA(int32_t r, int32_t g, int32_t b, int32_t a);
    // Packed 0xRRGGBBAA, red in the most significant byte.
    virtual void setRGBA(uint32_t packed);
    // Divides the colour channels by alpha; alpha 0 gives zero channels.
    virtual void unpremultiply();
    // Writes this colour's skin record; nothing for a null file.
    virtual void writeScript(PX_VirtualFile* file);
    // The rgba attribute of the record: each channel's byte clamped to 0..255, red highest.
    uint32_t packedRGBA() const;

    virtual float getRed() const { return red; }
    virtual float getGreen() const { return green; }
    virtual float getBlue() const { return blue; }
    virtual float getAlpha() const { return alpha; }
    void setChannels(float r, float g, float b, float a);

    // The process-wide number the next unnamed skin colour would carry.
    static int32_t getNameCounter();

    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
    float hue = 0.0f;        // degrees, 0 <= hue < 360, after rgbToHsv
    float saturation = 0.0f; // 0..1
    float value = 0.0f;      // 0..1
    float location = 0.0f;
    uint8_t elementFlag = 0; // read from a COL_ELEMENT record: writes one back

private:
    void nameSkinColour(const char* nameOrType);
};
