// Helpers of the vector shape tests: a view manager with the built-in colours and the circ
// shape's defaults, a context that records the drawing calls a shape makes (with the paint colour
// of each), and an object that counts the redraw requests reaching the controls.
#pragma once

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/rendering/RenderingTestKit.h"

#include <memory>
#include <string>
#include <vector>

namespace ShapeTest {

struct Editor {
    Editor() {
        viewMan = std::make_unique<PX_ViewMan>();
        viewMan->registerBuiltIns();
        // The circ shape's defaults: a ramp of three colours and a pointer colour.
        const uint32_t circ[] = {0x2060C0FF, 0x40C080FF, 0xE0C020FF, 0xFFFFFFFF};
        for (int i = 0; i < 4; ++i) {
            char name[32];
            PX_STD::Sprintf(name, "defaultCirc%d", i + 1);
            viewMan->addColour(new PX_Colour(viewMan.get(), name, circ[i]));
        }
    }
    PX_Colour* colour(const char* name) { return viewMan->findColour(name); }

    std::unique_ptr<PX_ViewMan> viewMan;
};

// The skin lines the graphic writes.
inline std::string skinOf(PX_Graphic& graphic) {
    RenderingTest::MemoryFile file;
    graphic.writeScript(&file);
    return file.text;
}

// Records fills, strokes, rectangles, arcs and lines instead of drawing them.
class RecordingContext : public PX_Context {
public:
    struct Call {
        std::string op;
        std::vector<PX_Point> points;
        PX_Rect rect;
        float width = 0.0f;
        bool closed = false;
        float inner = 0.0f, outer = 0.0f, start = 0.0f, end = 0.0f;
        float rgba[4] = {};
    };

    void fillPolygon(const PX_Point* p, int32_t n, PathShader*) override { add("fillPolygon", p, n); }
    void strokePolyline(const PX_Point* p, int32_t n, float w, bool c) override {
        Call& call = add("strokePolyline", p, n);
        call.width = w;
        call.closed = c;
    }
    void fillRect(const PX_Rect& r) override { add("fillRect", nullptr, 0).rect = r; }
    void drawRect(const PX_Rect& r, float w) override {
        Call& call = add("drawRect", nullptr, 0);
        call.rect = r;
        call.width = w;
    }
    void drawArc(const PX_Point& c, float inner, float outer, float start, float end) override {
        Call& call = add("drawArc", &c, 1);
        call.inner = inner;
        call.outer = outer;
        call.start = start;
        call.end = end;
    }
    void drawLine(const PX_Point& from, const PX_Point& to, float w) override {
        const PX_Point p[] = {from, to};
        add("drawLine", p, 2).width = w;
    }

    int count(const std::string& op) const {
        int n = 0;
        for (const Call& call : calls) n += call.op == op ? 1 : 0;
        return n;
    }
    std::string ops() const {
        std::string text;
        for (const Call& call : calls) text += (text.empty() ? "" : " ") + call.op;
        return text;
    }

    std::vector<Call> calls;

private:
    Call& add(const char* op, const PX_Point* p, int32_t n) {
        Call call;
        call.op = op;
        if (p && n > 0) call.points.assign(p, p + n);
        if (const PX_Colour* c = getPaintColour()) {
            call.rgba[0] = c->red;
            call.rgba[1] = c->green;
            call.rgba[2] = c->blue;
            call.rgba[3] = c->alpha;
        }
        calls.push_back(call);
        return calls.back();
    }
};

// A stand-in control: counts the redraw requests (message 47) naming a graphic.
struct RedrawCounter : PX_GuiObject {
    explicit RedrawCounter(PX_ViewMan* viewManager) : PX_GuiObject(viewManager) {
        typeMask |= kTypeViewControl;
        setHost(viewManager->getObjectHost());
    }
    ~RedrawCounter() override { setHost(nullptr); }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == 47) {
            ++redraws;
            last = pointer;
        }
        PX_GuiObject::receive(sender, message, argument, pointer);
    }
    int redraws = 0;
    void* last = nullptr;
};

} // namespace ShapeTest
