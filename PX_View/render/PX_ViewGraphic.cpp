/*
 * Implements a skin's tree of graphics. PX_Graphic nodes link through firstChild and next, name
 * themselves from a process-wide count, can be searched by name and theme, and write their
 * properties as GRAPHIC and GR_PROPERTY records. A table that each subclass may supply drives both
 * writing and reading of properties. PX_PngGraphic names itself after its image file and loads
 * when a load message comes once it is in use. PX_MultiFrameGraphic keeps its children sorted by
 * name as frames and draws one or two of them for a value.
 */
#include "PX_View/render/PX_ViewGraphic.h"

#include "PX_Files/PX_FileService.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// The size passed with each record to the file's fprintf.
constexpr int kRecordSize = 512;

// Counts every graphic constructed in the process.
std::atomic<int32_t> graphicsCounter{0};

// Used only for the log line in writeScript.
const char* propertyTypeName(int32_t type) {
    switch (type) {
    case PX_GraphicProperty::kFloat:
        return "float";
    case PX_GraphicProperty::kInteger:
        return "integer";
    case PX_GraphicProperty::kText:
        return "text";
    case PX_GraphicProperty::kFlag:
        return "flag";
    default:
        return "unknown";
    }
}

// The number of texts of a choice table (ended by an empty text).
int32_t countChoices(const char (*choices)[PX_GuiObject::kNameSize]) {
    int32_t n = 0;
    while (choices[n][0] != 0) ++n;
    return n;
}

} // namespace

//--- PX_Graphic ------------------------------------------------------------------------------------

int32_t PX_Graphic::countGraphic() {
    // fetch_add answers the count before the increment, so the first graphic gets 1 and is named
    // "Shape 1".
    return graphicsCounter.fetch_add(1) + 1;
}

PX_Graphic::PX_Graphic(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_GuiObject(viewManager), theme(themeIndex) {
    typeMask |= kTypeGraphic;
    PX_STD::Sprintf(name, "Shape %d", countGraphic());
}

void PX_Graphic::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // The graphic writes itself first and then passes the message on, so the base class sees every
    // message too.
    if (message == kMessageWriteSkin && isMutable()) writeScript(reinterpret_cast<PX_VirtualFile*>(argument));
    PX_GuiObject::receive(sender, message, argument, pointer);
}

void PX_Graphic::addChild(PX_Tree* node) {
    // Only graphics are attached; any other node, null included, is logged and dropped.
    if (!dynamic_cast<PX_Graphic*>(node)) {
        PX_STD::print("TROUBLE in PX_Graphic::add! you can only add PX_Graphics as children of PX_Graphic.. "
                      "right? call will be ignored");
        return;
    }
    PX_GuiObject::addChild(node);
}

void PX_Graphic::acquire(int32_t n) {
    // Only the first acquire, taking useCount from 0 to 1, reaches the child graphics; later calls
    // only raise the count.
    if (useCount++ != 0) return;
    for (PX_Tree* child = firstChild; child; child = child->next) {
        if (auto* graphic = dynamic_cast<PX_Graphic*>(child)) graphic->acquire(n);
    }
}

PX_Graphic* PX_Graphic::findGraphic(const char* key, int32_t themeIndex) {
    if (!key) return nullptr;
    // Iterative over the siblings, recursive only into children: long sibling lists stay flat.
    for (PX_Tree* node = this; node; node = node->next) {
        auto* graphic = dynamic_cast<PX_Graphic*>(node);
        if (!graphic) continue;
        // The first match in depth-first order wins: a graphic comes before its children, and its
        // children come before its later siblings.
        if (std::strcmp(graphic->name, key) == 0 && graphic->theme == themeIndex) return graphic;
        // The child list is searched only when its first node is a graphic.
        if (auto* child = dynamic_cast<PX_Graphic*>(graphic->firstChild)) {
            if (PX_Graphic* found = child->findGraphic(key, themeIndex)) return found;
        }
    }
    return nullptr;
}

bool PX_Graphic::reload() {
    bool reloaded = false;
    if (auto* child = dynamic_cast<PX_Graphic*>(firstChild)) reloaded = child->reload();
    // The sibling is reloaded before the || is tested, so every graphic in the chain is visited,
    // and the answer is true when any of them reloaded.
    if (auto* sibling = dynamic_cast<PX_Graphic*>(next)) reloaded = sibling->reload() || reloaded;
    return reloaded;
}

void PX_Graphic::setAnimationPhase(float phase) {
    // The base only forwards the phase along the sibling chain.
    if (auto* sibling = dynamic_cast<PX_Graphic*>(next)) sibling->setAnimationPhase(phase);
}

void PX_Graphic::drawScaled(PX_Context* context, const PX_Rect& rect, float value) {
    // Passes 0 and 1 for the two extra floats and no colours.
    draw(context, rect, value, 0.0f, 1.0f, nullptr, nullptr);
}

void PX_Graphic::writeScript(PX_VirtualFile* file) {
    if (!file) return;
    // Width, height and scalable are written every time. Table entries follow only when they
    // differ from their defaults, except text, which is always written.
    file->fprintf(kRecordSize, "\n\nGRAPHIC name='%s' path='%d' type='%s'", name, path, getTypeName());
    file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='width' id='0' value='%.2f'", name,
                  getWidth());
    file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='height' id='0' value='%.2f'", name,
                  getHeight());
    file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='scalable' id='0' value='%s'", name,
                  isScalable() ? "yes" : "no");
    const PX_GraphicProperty* table = nullptr;
    const int32_t entries = getPropertyTable(&table);
    for (int32_t i = 0; table && i < entries; ++i) {
        const PX_GraphicProperty& p = table[i];
        // Logs every table entry, including those without a member.
        PX_STD::print("%d %s Property %s", i, propertyTypeName(p.type), p.name);
        if (!p.member) continue;
        switch (p.type) {
        case PX_GraphicProperty::kFloat: {
            const float v = *static_cast<const float*>(p.member);
            if (v == p.defaultValue) break;
            // A step of at least 0.01 gives two decimals and a finer one gives five, so with a
            // step of 0.001 the value 0.12345 is kept whole.
            const char* format = p.step >= 0.01f ? "\nGR_PROPERTY graphic='%s' name='%s' id='0' value='%.2f'"
                                                 : "\nGR_PROPERTY graphic='%s' name='%s' id='0' value='%.5f'";
            file->fprintf(kRecordSize, format, name, p.name, v);
            break;
        }
        case PX_GraphicProperty::kInteger: {
            const int32_t v = *static_cast<const int32_t*>(p.member);
            // The default is truncated before the comparison, so a default of 2.7 treats 2 as
            // unchanged.
            if (v == static_cast<int32_t>(p.defaultValue)) break;
            // A value outside the choices (a skin can set any) is written as the number.
            if (p.choices && v >= 0 && v < countChoices(p.choices)) {
                file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='%s' id='0' value='%s'", name,
                              p.name, p.choices[v]);
            } else {
                file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='%s' id='0' value='%d'", name,
                              p.name, v);
            }
            break;
        }
        case PX_GraphicProperty::kText:
            file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='%s' id='0' value='%s'", name, p.name,
                          static_cast<const char*>(p.member));
            break;
        case PX_GraphicProperty::kFlag: {
            const bool v = *static_cast<const bool*>(p.member);
            // The default counts as on only when defaultValue is exactly 1.0.
            if ((p.defaultValue == 1.0f) == v) break;
            file->fprintf(kRecordSize, "\nGR_PROPERTY graphic='%s' name='%s' id='0' value='%s'", name, p.name,
                          v ? "YES" : "NO");
            break;
        }
        default:
            break;
        }
    }
}

void PX_Graphic::setProperty(const char* propertyName, int32_t, const char* value) {
    if (!propertyName || !value) {
        PX_STD::print("PX_Graphic::setProperty: %s without %s", name, propertyName ? "a value" : "a name");
        return;
    }
    float number = 0.0f;
    // Width and height take only positive numbers, and scalable is set only by an exact "yes". The
    // name is still looked up in the table below.
    if (std::strcmp(propertyName, "width") == 0) {
        if (PX_STD::SScanf(value, "%f", &number) == 1 && number > 0.0f) setWidth(number);
    } else if (std::strcmp(propertyName, "height") == 0) {
        if (PX_STD::SScanf(value, "%f", &number) == 1 && number > 0.0f) setHeight(number);
    } else if (std::strcmp(propertyName, "scalable") == 0) {
        setScalable(std::strcmp(value, "yes") == 0);
    }
    const PX_GraphicProperty* table = nullptr;
    const int32_t entries = getPropertyTable(&table);
    for (int32_t i = 0; table && i < entries; ++i) {
        const PX_GraphicProperty& p = table[i];
        // The first entry of that name with a member takes the value, and the return below ends
        // the search.
        if (std::strcmp(p.name, propertyName) != 0 || !p.member) continue;
        switch (p.type) {
        case PX_GraphicProperty::kFloat:
            PX_STD::SScanf(value, "%f", static_cast<float*>(p.member));
            break;
        case PX_GraphicProperty::kInteger: {
            auto* member = static_cast<int32_t*>(p.member);
            if (p.choices) {
                // An index outside minimum to maximum falls back to the default.
                const int32_t index = findNameIndex(p.choices, value);
                const bool inRange =
                    static_cast<float>(index) >= p.minimum && static_cast<float>(index) <= p.maximum;
                *member = inRange ? index : static_cast<int32_t>(p.defaultValue);
            } else {
                PX_STD::SScanf(value, "%d", member);
            }
            break;
        }
        case PX_GraphicProperty::kText: {
            // Skin text into a fixed member: cut to its capacity.
            if (p.capacity == 0) break;
            char* member = static_cast<char*>(p.member);
            // At most capacity - 1 characters are kept, plus the ending zero, so a capacity of 8
            // stores 7.
            const size_t length = std::min(std::strlen(value), p.capacity - 1);
            if (length < std::strlen(value))
                PX_STD::print("PX_Graphic::setProperty: %s %s cut to %d characters", name, p.name,
                              static_cast<int>(length));
            std::memcpy(member, value, length);
            member[length] = 0;
            break;
        }
        case PX_GraphicProperty::kFlag:
            *static_cast<bool*>(p.member) = std::strcmp(value, "YES") == 0;
            break;
        default:
            break;
        }
        return;
    }
}

int32_t PX_Graphic::getPropertyTable(const PX_GraphicProperty** table) {
    // The base has no table, so the loops in writeScript and setProperty do nothing for it.
    if (table) *table = nullptr;
    return 0;
}

//--- PX_PngGraphic ---------------------------------------------------------------------------------

bool PX_PngGraphic::fileNameFits(const char* pngFileName) {
    // Accepts names of at most kFileNameSize - 2 characters, the limit the log reports.
    if (pngFileName && std::strlen(pngFileName) < kFileNameSize - 1) return true;
    PX_STD::print("PX_PngGraphic: skipped an image whose file name has %d characters (at most %d)",
                  pngFileName ? static_cast<int>(std::strlen(pngFileName)) : -1,
                  static_cast<int>(kFileNameSize - 2));
    return false;
}

PX_PngGraphic::PX_PngGraphic(PX_ViewMan* viewManager, const char* pngFileName, int32_t themeIndex)
    : PX_Graphic(viewManager, themeIndex) {
    if (!pngFileName) pngFileName = "";
    // Callers check fileNameFits first. The copy below takes length + 1 bytes with no other bound.
    PX_ASSERT(strlen(pngFileName) < sizeof(fileName) - 1);
    const size_t length = std::strlen(pngFileName);
    std::memcpy(fileName, pngFileName, length + 1);
    // A name over 30 characters is replaced by "png" and the current graphic count. One of 5 to 30
    // characters loses its last four, so knob.png gives knob. A shorter name is kept whole.
    if (length > 30) {
        PX_STD::Sprintf(name, "png %d", graphicsCounter.load());
    } else if (length > 4) {
        char shortened[kNameSize] = {};
        std::memcpy(shortened, pngFileName, length - 4);
        setName(shortened);
    } else {
        setName(pngFileName);
    }
    kind = 1;
}

void PX_PngGraphic::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (useCount == 0) return;
    if (message == kMessageLoad) {
        auto* loaded = reinterpret_cast<int32_t*>(argument);
        // The int behind argument counts loads in one pass. Each unloaded image raises it and
        // loads, and from 10 on the rest wait for a later load message.
        if (loaded && *loaded < 10 && !isLoaded()) {
            ++*loaded;
            load();
        }
    }
    PX_Graphic::receive(sender, message, argument, pointer);
}

PX_PngGraphic* PX_PngGraphic::findByFileName(const char* key) {
    if (!key) return nullptr;
    // Searches this graphic and its following siblings only, never children.
    for (PX_Tree* node = this; node; node = node->next) {
        auto* png = dynamic_cast<PX_PngGraphic*>(node);
        if (png && std::strcmp(png->fileName, key) == 0) return png;
    }
    return nullptr;
}

//--- PX_MultiFrameGraphic --------------------------------------------------------------------------

PX_MultiFrameGraphic::PX_MultiFrameGraphic(PX_ViewMan* viewManager, int32_t themeIndex)
    : PX_Graphic(viewManager, themeIndex) {}

void PX_MultiFrameGraphic::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (useCount == 0) return;
    PX_Graphic::receive(sender, message, argument, pointer);
}

void PX_MultiFrameGraphic::addChild(PX_Tree* node) {
    auto* frame = dynamic_cast<PX_Graphic*>(node);
    if (!frame) {
        PX_Graphic::addChild(node); // logs and ignores it
        return;
    }
    insertFrame(frame);
}

void PX_MultiFrameGraphic::insertFrame(PX_Graphic* frame) {
    if (!frame) return;
    PX_Tree* walked = firstChild;
    // Stops at the first frame that does not sort before the new one, or at the last frame.
    while (walked && walked->next && std::strcmp(walked->getName(), frame->getName()) < 0)
        walked = walked->next;
    // The frame is appended last and then moved. With frames a and c, adding b stops walked at c,
    // which sorts after b, so b goes before c. With frames a and b, adding c stops walked at b,
    // and c already follows b.
    PX_Graphic::addChild(frame); // appended, with this graphic's host
    ++frameCount;
    // With no earlier frames the appended frame is the only one.
    if (!walked) return;
    if (std::strcmp(walked->getName(), frame->getName()) > 0) {
        frame->insertBefore(walked);
    } else if (walked->next != frame) {
        frame->insertAfter(walked);
    }
}

void PX_MultiFrameGraphic::setName(const char* text) {
    PX_Graphic::setName(text);
    // "_rot" followed by a non-zero number sets rotationSpan, so knob_rot270 gives 270. "_LED"
    // after "_rot", or anywhere when there is none, turns on LED mode.
    const char* from = std::strstr(name, "_rot");
    if (from) {
        int span = 0;
        if (PX_STD::SScanf(from, "_rot%d", &span) == 1 && span != 0) rotationSpan = static_cast<float>(span);
    }
    if (std::strstr(from ? from : name, "_LED")) ledFlag = 1;
}

void PX_MultiFrameGraphic::acquire(int32_t n) {
    PX_Graphic::acquire(n);
    // The strip takes its size from its first frame.
    if (auto* first = dynamic_cast<PX_Graphic*>(firstChild)) {
        width = first->getWidth();
        height = first->getHeight();
    }
}

void PX_MultiFrameGraphic::setAnimationPhase(float phase) {
    if (ledFlag) {
        // In LED mode the phase picks the frames drawn, so view controls are told to redraw.
        broadcast(kTypeViewControl, kMessageRedraw, 0, this);
        animationPhase = phase;
    }
    PX_Graphic::setAnimationPhase(phase);
}

PX_Graphic* PX_MultiFrameGraphic::frameAt(int32_t index) {
    PX_Tree* node = firstChild;
    // An index past the last frame answers null.
    for (int32_t k = 0; node && k < index; ++k) node = node->next;
    return dynamic_cast<PX_Graphic*>(node);
}

void PX_MultiFrameGraphic::draw(PX_Context* context, const PX_Rect& rect, float value, float, float,
                                PX_Colour*, PX_Colour*) {
    const int32_t n = frameCount > 1 ? frameCount : 1;
    // A frame index from a value outside 0..1: past the end draws nothing, below it the first.
    auto frame = [this](float index) -> PX_Graphic* {
        // NaN and values of 2^31 and above fail this test and draw nothing.
        if (!(index < 2147483647.0f)) return nullptr;
        return frameAt(index < 0.0f ? 0 : static_cast<int32_t>(index));
    };
    const float span = static_cast<float>(n - 1);
    if (ledFlag) {
        // With 5 frames and phase 0.25, p = 1: frame 1 gets value as its last argument and frame 2
        // gets (p - i) x value, here 0.
        const float p = span * animationPhase;
        const float i = std::floor(p);
        if (PX_Graphic* f = frame(i)) f->draw(context, rect, 1.0f, 0.0f, value, nullptr, nullptr);
        if (PX_Graphic* f = frame(i + 1.0f))
            f->draw(context, rect, 1.0f, 0.0f, (p - i) * value, nullptr, nullptr);
        return;
    }
    if (n < 2 || rotationSpan == 0.0f || value == 0.0f || value == 1.0f) {
        // Without rotation, or at either end, the nearest frame is drawn. With 5 frames and value
        // 0.6, trunc(2.4 + 0.5) = 2.
        if (PX_Graphic* f = frame(std::trunc(span * value + 0.5f))) f->drawScaled(context, rect, value);
        return;
    }
    const float p = span * value;
    const float i = std::floor(p);
    const float f = p - i;
    // Between two frames both are drawn, each turned so they meet. With 5 frames, rotationSpan 90
    // and value 0.6: p = 2.4, f = 0.4, k = -22.5. Frame 2 gets -9 with last argument 1, and frame
    // 3 gets 13.5 with last argument 0.4.
    const float k = -(rotationSpan / span);
    if (PX_Graphic* g = frame(i)) g->draw(context, rect, value, k * f, 1.0f, nullptr, nullptr);
    if (PX_Graphic* g = frame(i + 1.0f)) g->draw(context, rect, value, k * f - k, f, nullptr, nullptr);
}

int32_t PX_MultiFrameGraphic::findFrame(const char* key) {
    if (!key) return -1;
    int32_t index = 0;
    // Answers the position of the first child with that name, or -1.
    for (PX_Tree* node = firstChild; node; node = node->next, ++index) {
        if (std::strcmp(node->getName(), key) == 0) return index;
    }
    return -1;
}

void PX_MultiFrameGraphic::getFrameName(int32_t index, char* buffer) {
    if (!buffer) return;
    buffer[0] = 0;
    PX_Tree* node = firstChild;
    // An index past the end gives the last frame's name and a negative one the first. The buffer
    // must hold kNameSize characters.
    for (int32_t k = 0; node && node->next && k < index; ++k) node = node->next;
    if (node) PX_STD::Sprintf(buffer, kNameSize, "%s", node->getName());
}
