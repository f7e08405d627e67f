// Fuzz target of the skin's GR_PROPERTY values as a graphic reads them (PX_Graphic::setProperty)
// and writes them back (writeScript). The input is lines "name=value". Properties: nothing throws,
// text members stay terminated within their capacity, and what is written back is bounded.
#include "tests/fuzz/FuzzCountingFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/render/PX_ViewGraphic.h"
#include "tests/rendering/PropertyGraphic.h"

#include <cstring>
#include <string>

namespace {
constexpr const char* kName = "graphic_property";
} // namespace

PX_FUZZ_TARGET(graphic_property) {
    FuzzSupport::prepareProcess();
    const std::string text = FuzzSupport::textOf(data, size);
    RenderingTest::PropertyGraphic graphic;
    try {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t equals = line.find('=');
            if (equals != std::string::npos) {
                const std::string name = line.substr(0, equals);
                graphic.setProperty(name.c_str(), 0, line.c_str() + equals + 1);
            }
            start = end + 1;
        }
        FuzzSupport::check(std::memchr(graphic.label, 0, sizeof graphic.label) != nullptr, kName,
                           "the text member stays terminated");
        FuzzSupport::CountingFile file;
        graphic.writeScript(&file);
        FuzzSupport::check(file.written > 0 && file.written < 4096, kName,
                           "the records are written, bounded");
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "reading or writing the properties threw");
    }
    return 0;
}
