// Fuzz target of the vector shapes as a skin makes them: the first line names the type (as the
// GRAPHIC record does), each further line "name id value" is a GR_PROPERTY the shape reads, and a
// line "draw x y w h v" (the first 3 of them) draws it at the value into an AGG context and the
// base context and asks for its outline. Properties: nothing throws, an outline stays within the
// capacity given, and the skin lines written back are bounded.
#include "tests/fuzz/FuzzContexts.h"
#include "tests/fuzz/FuzzCountingFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/shapes/PX_Shape.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {
constexpr const char* kName = "shapes";
// Drawing lines an input may ask for (a tick ring of 100 ticks and 10 divisions fills 1000
// polygons per context); later draw lines are skipped.
constexpr int kMaxDraws = 3;

// One view manager for the process: colours to name, and the registrar that makes the shapes.
PX_ViewMan& editor() {
    static PX_ViewMan* viewMan = [] {
        auto* made = new PX_ViewMan();
        made->registerBuiltIns();
        return made;
    }();
    return *viewMan;
}

void drawInto(PX_Shape& shape, const std::string& line) {
    float x = 0, y = 0, w = 0, h = 0, v = 0;
    if (PX_STD::SScanf(line.c_str(), "draw %f %f %f %f %f", &x, &y, &w, &h, &v) != 5) return;
    const PX_Rect rect{x, y, w, h};
    static PX_AGG_Context* agg = new PX_AGG_Context(48, 48);
    static PX_Context* plain = new PX_Context();
    FuzzSupport::resetContext(*agg, 48, 48);
    FuzzSupport::resetContext(*plain, 48, 48);
    shape.draw(agg, rect, v, 0.0f, 1.0f, nullptr, nullptr);
    shape.draw(plain, rect, v, 0.0f, 1.0f, editor().findColour("red"), editor().findColour("blue"));
    PX_Point points[64];
    for (const int32_t capacity : {0, 3, 7, 64}) {
        const int32_t n = shape.getOutline(points, rect, v, 0.0f, capacity);
        FuzzSupport::check(n >= 0 && n <= capacity, kName, "the outline stays within its capacity");
    }
}

} // namespace

PX_FUZZ_TARGET(shapes) {
    FuzzSupport::prepareProcess();
    const std::string text = FuzzSupport::textOf(data, size);
    try {
        size_t end = text.find('\n');
        const std::string type = text.substr(0, end);
        std::unique_ptr<PX_Graphic> graphic(
            editor().getRegistrar()->createGraphic(type.c_str(), &editor(), 0));
        auto* shape = dynamic_cast<PX_Shape*>(graphic.get());
        if (!shape) return 0;
        int draws = 0;
        while (end != std::string::npos) {
            const size_t start = end + 1;
            end = text.find('\n', start);
            const std::string line =
                text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.rfind("draw ", 0) == 0) {
                if (draws++ < kMaxDraws) drawInto(*shape, line);
                continue;
            }
            // "name id value": the value is the rest of the line.
            const size_t first = line.find(' ');
            const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
            if (second == std::string::npos) continue;
            const std::string name = line.substr(0, first);
            const long id = std::strtol(line.c_str() + first + 1, nullptr, 10);
            shape->setProperty(name.c_str(), static_cast<int32_t>(id), line.c_str() + second + 1);
        }
        for (int32_t i = -1; i <= shape->getNumParameters(); ++i) {
            shape->getParameterName(i);
            shape->adjustParameter(i, 1.0f);
        }
        FuzzSupport::CountingFile file;
        shape->writeScript(&file);
        FuzzSupport::check(file.written > 0 && file.written < 8192, kName,
                           "the skin lines are written, bounded");
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "making, reading, drawing or writing a shape threw");
    }
    return 0;
}
