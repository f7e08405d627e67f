// The draggable between two editors under the X server: a press on editor A's "Dragable" drags its
// text block out through A's view manager and window (XDND), the pointer moves over editor B and
// is released over B's draggable, which writes the block into its own parameter; A's own block
// stays, and the process-wide drag source is cleared by the drop.
#include "PX_VST/common/PX_DragDropFormats.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Draggable.h"
#include "PX_View/x11/PX_AGG_ViewMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "tests/support/PX_TestSupport.h"
#include "tests/window/WindowTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace WindowTest;
namespace utf = boost::unit_test;

namespace DraggableX11 {

// A bridge of one module with one text parameter "Note" of 16 bytes.
class NoteBridge : public PX_View_Interface {
public:
    NoteBridge() {
        std::memcpy(row.shortName, "Tape", 4);
        std::memcpy(row.longName, "Tape", 4);
        note = ParameterInfo("Note", "Note", PX_ComplexType::kText, 0, kSize, 0, "");
        note.ParamID = 0;
        note.moduleID = 0;
    }
    ParameterInfo* getParameterInfo(int32_t index, bool) override { return index == 0 ? &note : nullptr; }
    int32_t getNumParameters(bool) override { return 1; }
    using PX_View_Interface::getNumParameters;
    int32_t getNumParameterGroups() override { return 1; }
    void initialize(PX_ViewManBase* viewManager) override {
        copyModuleTable(std::vector<PX_ModuleNameRow>{row});
        PX_View_Interface::initialize(viewManager);
    }
    const float* getParameterValueAddress(int32_t index) override { return index == 0 ? store : nullptr; }
    void view_setParameter(int32_t index, const float* value) override {
        if (index == 0 && value) {
            std::memcpy(store, value, kSize);
            ++writes;
        }
        PX_View_Interface::view_setParameter(index, value);
    }
    std::string text() const { return std::string(reinterpret_cast<const char*>(store), kSize); }
    static constexpr int32_t kSize = 16;
    float store[kSize / 4] = {};
    int32_t writes = 0;
    ParameterInfo note;
    PX_ModuleNameRow row{};
};

// An editor window of 200 x 150 in a host window at (x, 0), its root pane with a text draggable at
// (40, 50, 60, 40).
struct Editor {
    explicit Editor(int x) : host(x, 0, 300, 200) {
        viewMan.registerBuiltIns();
        const PX_Rect area{0, 0, 200, 150};
        root = viewMan.createControl("Pane", &area);
        root->setName("root");
        root->setEditMode(false, false);
        viewMan.registerControl(root, false);
        bridge.initialize(&viewMan);
        const PX_Rect place{40, 50, 60, 40};
        handle = dynamic_cast<PX_View_Draggable*>(viewMan.createControl("Dragable", &place));
        BOOST_TEST_REQUIRE(handle);
        handle->setEditMode(false, false);
        root->addControl(handle, -1, false);
        handle->dragType = PX_DragDropType_Text;
        handle->connectParameterPort(handle->getPort(PX_View_Draggable::kDragData),
                                     bridge.getParameterInfo(0, false));
        window = std::make_unique<PX_WindowsWindow>(200, 150, host.window(), &viewMan);
    }
    ~Editor() { window.reset(); }
    NoteBridge bridge;
    PX_AGG_ViewMan viewMan{&bridge, 0, nullptr, nullptr};
    HostWindow host;
    PX_ViewControl* root = nullptr;
    PX_View_Draggable* handle = nullptr;
    std::unique_ptr<PX_WindowsWindow> window;
};

} // namespace DraggableX11

BOOST_AUTO_TEST_SUITE(PX_View_Draggable_x11_suite)

BOOST_AUTO_TEST_CASE(drags_a_block_between_two_editors, *utf::precondition(needsDisplay)) {
    DraggableX11::Editor a(0), b(400);
    std::memcpy(a.bridge.store, "tape echo 1", 11);
    std::vector<PX_WindowsWindow*> windows{a.window.get(), b.window.get()};
    pumpFor(windows, 100);
    xdotool("mousemove 50 60");
    pumpFor(windows, 50);
    {
        Background input(
            "sleep 0.3; xdotool mousemove 450 60; sleep 0.3; xdotool mousemove 460 70; sleep 0.3; "
            "xdotool mouseup 1");
        xdotool("mousedown 1");
        pumpUntil(
            windows, [&] { return b.bridge.writes > 0; }, 5000);
    }
    pumpFor(windows, 100);
    BOOST_TEST(b.bridge.writes == 1);
    BOOST_TEST(b.bridge.text() == a.bridge.text());
    BOOST_TEST(std::string(b.bridge.text().c_str()) == "tape echo 1");
    BOOST_TEST(a.bridge.writes == 0);
    BOOST_TEST(PX_View_Draggable::getDragSource() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
