// The GUI core's test kit: a fake bridge with a parameter table of its own (no plug-in core), a
// view manager whose off-screen contexts are plain drawing contexts, an editor of the two, log
// capture, and golden files for bytes and pictures.
//
// Goldens live in tests/gui/golden/ of the source tree; a picture is kept as its raw pixels
// (<name>.rgba, compared exactly) with a PNG beside it (<name>.png) for a person to look at, and
// every picture a test checks is also written to gui-pictures/ of the test build folder. Running
// the program with PX_REGENERATE_GOLDENS=1 writes the goldens anew instead of comparing.
#pragma once

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Context.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "tests/support/PX_TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GuiKit {

// A bridge over a table of its own: modules and parameters are added before initialize; values
// live in the table, and every editor write is recorded.
class FakeBridge : public PX_View_Interface {
public:
    struct Write {
        int32_t index;
        float value;
    };

    // Adds a module (short name at most 7 characters); answers its index.
    int32_t addModule(const char* shortName, const char* longName);
    // Adds the parameter to the module; answers its number. The value starts at the default.
    int32_t addParameter(int32_t module, ParameterInfo info);

    ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    using PX_View_Interface::getNumParameters;
    int32_t getNumParameterGroups() override { return static_cast<int32_t>(rows.size()); }
    void initialize(PX_ViewManBase* viewManager) override;
    // A complex parameter (kind 4) answers its data block of maxValue bytes.
    const float* getParameterValueAddress(int32_t index) override;
    // A complex parameter copies maxValue bytes from the pointer, as the host bridges do.
    void view_setParameter(int32_t index, const float* value) override;
    // An integer parameter with value texts answers the text of its value (from its minimum).
    void getParameterText(int32_t index, const float* value, char* text, int32_t capacity) override;

    // The texts of an integer parameter's values, from its minimum up.
    void setValueTexts(int32_t index, std::vector<std::string> texts);
    // Fills a complex parameter's data block from its start, as the audio side writes it.
    void setBlock(int32_t index, const void* data, std::size_t size);
    const std::vector<uint8_t>& block(int32_t index) const {
        return blocks.at(static_cast<std::size_t>(index));
    }
    // The text held in a text parameter's block (up to its first zero byte).
    std::string blockText(int32_t index) const;

    // The audio side (a preset, the host's state) sets a value: every control showing it hears.
    void arrive(int32_t index, float value);
    // The audio side sets a text parameter's block (its whole declared size, zero-filled).
    void arriveText(int32_t index, const std::string& text);
    const ParameterInfo* info(int32_t index) { return getParameterInfo(index, false); }

    // The parameter's number by short names; -1 when missing.
    int32_t number(const char* module, const char* parameter);
    float value(int32_t index) const { return values.at(static_cast<std::size_t>(index)); }

    std::vector<Write> writes;

private:
    std::vector<ParameterInfo> parameters;
    std::vector<float> values;
    // Complex parameters' data, float-aligned (empty for the others).
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::vector<float>> blockStore;
    std::vector<std::vector<std::string>> valueTexts;
    std::vector<PX_ModuleNameRow> rows;
};

// A view manager whose off-screen contexts are plain drawing contexts of the rectangle's size
// (the window system's context is not needed headless).
class TestViewMan : public PX_ViewMan {
public:
    using PX_ViewMan::PX_ViewMan;
    PX_Context* createContext(const PX_Rect* rect) override;
};

// A view manager whose off-screen contexts are AGG contexts, as the product's (they fill
// rectangles and draw text): for controls whose own images are pictured. Sides below 1 or above
// 16384 are refused, as the product's view manager refuses them.
class AggViewMan : public TestViewMan {
public:
    using TestViewMan::TestViewMan;
    PX_Context* createContext(const PX_Rect* rect) override;
};
// The AggViewMan's contexts, for kits whose view managers derive from others.
PX_Context* makeAggContext(const PX_Rect* rect);

// An editor as the host integration builds one: the bridge, the view manager over it (an
// AggViewMan when asked), the built-ins registered and the designer flag as asked. The view
// manager goes first.
struct Editor {
    explicit Editor(bool designer = false, bool builtIns = true, bool aggContexts = false);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Registers the control as a top-level control of the view manager, which then owns it.
    template <typename Control>
    Control* add(Control* control) {
        viewMan->registerControl(control, false);
        return control;
    }

    std::unique_ptr<FakeBridge> bridge;
    std::unique_ptr<TestViewMan> viewMan;
};

// How many captured log pieces contain the text.
int32_t countLines(const PX_Test::LogCapture& log, const std::string& needle);

// Compares the bytes with the golden file of that name (or writes it when regenerating).
void checkGoldenBytes(const std::string& fileName, const std::vector<uint8_t>& bytes);
// Writes the picture to gui-pictures/<name>.png and compares its pixels exactly with the golden
// <name>.rgba (or writes it and <name>.png beside it when regenerating).
void checkGoldenPicture(const std::string& name, PX_Context& context);
// Whether PX_REGENERATE_GOLDENS=1 is set.
bool regenerating();

} // namespace GuiKit
