// Fuzz target of the polygon fill and stroke with the points, scale and origin a skin's shapes
// can give (any floats: NaN, infinities, huge values, separators). Properties: nothing throws and
// no fill writes outside its tables or the buffer (the sanitizers watch), and the buffer keeps
// its size.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/render/PX_Context.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr const char* kName = "polygon";
// Points an input may give (a skin's shapes make far fewer); the rest of the input is not read.
constexpr size_t kMaxPoints = 128;
} // namespace

PX_FUZZ_TARGET(polygon) {
    FuzzSupport::prepareProcess();
    static std::unique_ptr<PX_Context> context = [] {
        auto c = std::make_unique<PX_Context>();
        c->setSize(48, 40);
        c->setPaintColour(0.2f, 0.4f, 0.9f, 0.8f);
        return c;
    }();
    context->setScale(FuzzSupport::floatAt(data, size, 0), 48, 40);
    context->setOrigin(FuzzSupport::floatAt(data, size, 1), FuzzSupport::floatAt(data, size, 2));
    const float width = FuzzSupport::floatAt(data, size, 3);
    std::vector<PX_Point> points;
    for (size_t i = 4; (i + 2) * 4 <= size && points.size() < kMaxPoints; i += 2)
        points.push_back({FuzzSupport::floatAt(data, size, i), FuzzSupport::floatAt(data, size, i + 1)});
    const int32_t n = static_cast<int32_t>(points.size());
    try {
        context->clear();
        context->fillPolygon(points.data(), n);
        context->fillPolygonCoverage(points.data(), n);
        context->fillPolygonCrossings(points.data(), n);
        context->strokePolyline(points.data(), n, width, false);
        context->strokePolyline(points.data(), n, width, true);
        if (n > 0) context->drawCircle(points[0], width, 1.0f);
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "a fill or stroke threw");
    }
    FuzzSupport::check(context->getWidth() == 48 && context->getHeight() == 40, kName,
                       "the buffer keeps its size");
    return 0;
}
