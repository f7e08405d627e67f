// Graphics: named pictures of the skin that controls draw into a rectangle of a drawing context,
// steered by a value in 0..1. PX_Graphic is the base (size, scalable flag, theme, use count, the
// GRAPHIC and GR_PROPERTY records it writes into the skin and reads back through its property
// table); PX_PngGraphic a bitmap of the images folder, decoded by a subclass; PX_MultiFrameGraphic
// an animation whose frames, its children in name order, the value chooses. Created, drawn and
// written on the editor thread; the loader broadcast (message 99) reaches bitmaps on the view
// manager's loader thread.
#pragma once

#include "PX_View/render/PX_Rect.h"
#include "PlexarFrame/runtime/PX_GuiObject.h"

#include <cstddef>
#include <cstdint>

class PX_Colour;
class PX_Context;
class PX_VirtualFile;

// One extra property a graphic publishes to the skin and the inspector. member points to a float
// (kFloat), an int32_t (kInteger: with choices an index into them), a text of `capacity` bytes
// (kText) or a bool (kFlag).
struct PX_GraphicProperty {
    enum Type : int32_t { kFloat = 0, kInteger = 1, kText = 2, kFlag = 3 };

    int32_t type;
    char name[PX_GuiObject::kNameSize];
    const char (*choices)[PX_GuiObject::kNameSize]; // ended by an empty text, or null
    void* member;
    size_t capacity; // bytes of a text member, its terminator included
    float minimum;
    float maximum;
    float defaultValue;
    float step;
};

class PX_Graphic : public PX_GuiObject {
public:
    static constexpr int32_t kMessageWriteSkin = 32;
    static constexpr int32_t kMessageRedraw = 47;
    static constexpr int32_t kMessageLoad = 99;

    // Named "Shape %d" from the process-wide graphics counter (counted up first); the creator
    // renames it.
    PX_Graphic(PX_ViewMan* viewManager, int32_t theme);

    // A mutable graphic writes its records on the skin-writing broadcast; then as PX_GuiObject.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // Only graphics become children; anything else is logged and left with the caller.
    void addChild(PX_Tree* node) override;

    virtual bool hasAlpha() { return hasAlphaFlag != 0; }
    // Counts a user; the first one acquires the children too.
    virtual void acquire(int32_t n);
    virtual void setPath(int32_t newPath) { path = newPath; }
    virtual int32_t getPath() { return path; }
    // This graphic, or the first in its subtree and later siblings, of that name and theme.
    virtual PX_Graphic* findGraphic(const char* key, int32_t themeIndex);
    virtual const char* getTypeName() { return "no type"; }
    virtual int32_t getKind() { return kind; }
    virtual float getWidth() { return width; }
    virtual float getHeight() { return height; }
    virtual void setWidth(float w) { width = w; }
    virtual void setHeight(float h) { height = h; }
    virtual bool isScalable() { return scalable != 0; }
    // The frames a value can pick: 1 for a single picture or a vector shape; more for a
    // multi-frame graphic (and a bitmap strip that says so).
    virtual int32_t getNumFrames() { return 1; }
    virtual void setScalable(bool flag) { scalable = flag ? 1 : 0; }
    // Asks the first child and the next sibling; true when either reloaded.
    virtual bool reload();
    // Passes the phase on to the next sibling.
    virtual void setAnimationPhase(float phase);
    // Draws into the rectangle; angle in degrees, alpha 0..1, the colours override a shape's own
    // (null for none).
    virtual void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
                      PX_Colour* firstColour, PX_Colour* secondColour) = 0;
    virtual void drawScaled(PX_Context* context, const PX_Rect& rect, float value);
    // The GRAPHIC record, width, height, scalable and every property that differs from its default;
    // nothing for a null file.
    virtual void writeScript(PX_VirtualFile* file);
    // Reads one GR_PROPERTY value: width, height (above 0), scalable ("yes"), then the property of
    // that name. Texts are cut to their member's capacity; a choice outside the range takes the
    // default.
    virtual void setProperty(const char* propertyName, int32_t id, const char* value);
    // The number of entries; table receives the first (null for none).
    virtual int32_t getPropertyTable(const PX_GraphicProperty** table);

    int32_t getUseCount() const { return useCount; }
    int32_t getTheme() const { return theme; }

    uint8_t hasAlphaFlag = 0;

protected:
    // Counts the graphic and answers the count after it.
    static int32_t countGraphic();

    int32_t path = 0;
    int32_t kind = 0; // 0 plain, 1 bitmap, 2 vector shape
    float height = 256.0f;
    float width = 256.0f;
    uint8_t scalable = 1;
    int32_t theme = 0;
    int32_t useCount = 0;
};

class PX_PngGraphic : public PX_Graphic {
public:
    static constexpr size_t kFileNameSize = 256;

    // Whether a file name fits a bitmap graphic (at most 254 characters); the image scan skips
    // one that does not, with a log line.
    static bool fileNameFits(const char* fileName);

    // A longer file name fails the assertion "strlen(pngFileName) < sizeof(fileName) - 1". The
    // name is the file name without its last 4 characters, or "png %d" for a file name longer
    // than 30 characters.
    PX_PngGraphic(PX_ViewMan* viewManager, const char* pngFileName, int32_t theme);

    // Ignores every message while unused. The loader broadcast (argument: the int32_t counter its
    // receivers share) loads an unloaded bitmap while fewer than 10 have been loaded by it.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const char* getTypeName() override { return "png"; }
    // Bitmaps come from the images folder, not from the skin.
    void writeScript(PX_VirtualFile*) override {}

    virtual const char* getFileName() { return fileName; }
    // This graphic or a later sibling with that file name.
    virtual PX_PngGraphic* findByFileName(const char* key);
    virtual bool isLoaded() = 0;
    virtual bool ensureLoaded() = 0;
    virtual bool load() = 0;

protected:
    char fileName[kFileNameSize] = {};
};

class PX_MultiFrameGraphic : public PX_Graphic {
public:
    PX_MultiFrameGraphic(PX_ViewMan* viewManager, int32_t theme);

    // Ignores every message while unused.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    // A graphic child becomes a frame in name order.
    void addChild(PX_Tree* node) override;
    // "_rot<n>" in the name sets the rotation span n (when not 0); "_LED" after it (or anywhere
    // without "_rot") sets the LED flag.
    void setName(const char* text) override;
    // Then takes its size from the first frame.
    void acquire(int32_t n) override;
    const char* getTypeName() override { return "multi"; }
    // An LED graphic stores the phase and asks the controls showing it to redraw.
    void setAnimationPhase(float phase) override;
    // The value chooses the frame; with a rotation span two neighbouring frames turn towards each
    // other and cross-fade; an LED graphic cross-fades by its phase, the value as alpha.
    void draw(PX_Context* context, const PX_Rect& rect, float value, float angle, float alpha,
              PX_Colour* firstColour, PX_Colour* secondColour) override;

    // Inserts the frame among the children in ascending name order (after equal names).
    virtual void insertFrame(PX_Graphic* frame);
    int32_t getNumFrames() override { return frameCount; }
    // The index of the first frame of that name, -1 for none.
    virtual int32_t findFrame(const char* key);
    // The frame's name into buffer (32 bytes): the last frame's beyond the end, "" without frames.
    virtual void getFrameName(int32_t index, char* buffer);

    float getRotationSpan() const { return rotationSpan; }
    float getAnimationPhase() const { return animationPhase; }
    bool isLed() const { return ledFlag != 0; }

protected:
    PX_Graphic* frameAt(int32_t index);

    int32_t frameCount = 0;
    float rotationSpan = 0.0f;
    float animationPhase = 0.0f;
    uint8_t ledFlag = 0;
};
