// Fuzz target of the skin reader (PX_ViewMan::parseSkin): the input is a skin text, parsed as
// editable into a fresh view manager with a root container and the test control and graphic
// types; then the tree is written back as a save writes it, and the written text is parsed into
// a second fresh view manager. INCLUDE and THEME name files of a Scripts folder that does not
// exist, so the reader's file paths are walked without reading any file. Properties: nothing
// throws, every text property stays terminated within its member, and what is written is bounded
// by what was read.
#include "tests/fuzz/FuzzSupport.h"

#include "PX_View/controls/PX_CompositeGraphic.h"
#include "PX_View/controls/PX_View_MultiKnob.h"
#include "PX_View/core/PX_SkinLine.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "tests/gui/SkinTestTypes.h"

#include <cstring>
#include <string>

namespace {
constexpr const char* kName = "skin";

// A view manager of no editor whose skin has a root container "root".
struct Editor {
    PX_ViewMan viewMan;
    PX_ViewControl* root = nullptr;
    Editor() {
        SkinTest::registerTypes(viewMan);
        // Every built-in type with a creator: the pane family, the label, the button, the radio
        // group, the meter, the graphic switch, the displays, the inspector's field and the colour
        // view read their own PROPERTY lines (layers, switches, surfaces, captions, commands,
        // masters and panes, meter modes, status types, the edited colour); the standard controls
        // read skin values that divide, count and end loops (and links that name controls); the
        // editors and panels their records, layers, rules and lists.
        if (PX_View_ControlsRegistrar* registrar = viewMan.getRegistrar())
            for (const char* typeName : {"CollPane",       "RoundedPane",   "Surface",
                                         "Label",          "Button On-Off", "Radio/Buttongroup",
                                         "Meter",          "GSwitch",       "ShapeEditView",
                                         "Display",        "InfoDisplay",   "MultiPoint",
                                         "EQView",         "EQ6_View",      "GenericEQ_View",
                                         "GraphicControl", "EditMenus",     "ColourView",
                                         "Knob",           "Rotary Switch", "Slider",
                                         "FaderBox16",     "Keyboard",      "KeyboardV2",
                                         "ControlLink",    "Dragable",      "Hotspot",
                                         "ViewLight",      "Rec_Knob",      "RadiusDial",
                                         "SnapshotDial",   "MetaXY",        "StandardFilter",
                                         "BumpFilter",     "Shadow",        "PNoise",
                                         "CompositeView",  "ViewPrimitive", "Scale4",
                                         "GenericStep",    "MultiOrder",    "XY",
                                         "MetaRange",      "MultiStage",    "PreferencesMenu",
                                         "MidiAssignMenu", "MidiLearnPane", "DataGraph",
                                         "MultiDataGraph", "PresetManager", "PresetSelector",
                                         "PresetSaver",    "PresetTagger",  "Wire Out",
                                         "Wire In"})
                if (const PX_ControlPrototype* type = PX_View_ControlsRegistrar::findBuiltInType(typeName))
                    if (!registrar->hasControlType(type)) registrar->registerControlType(type, type->size);
        // The composite view publishes its result as a GRAPHIC of type "comp".
        PX_CompositeGraphic::registerType(viewMan.getRegistrar());
        // The multi-knob has no row of the built-in table: registered as a product would.
        PX_View_MultiKnob::registerType(viewMan.getRegistrar());
        const PX_Rect area{0, 0, 400, 300};
        root = viewMan.createControl("Box", &area);
        root->setName("root");
        viewMan.registerControl(root, false);
        viewMan.setFolder(PX_ViewMan::kFolderScripts, "/nonexistent-px-fuzz-scripts/");
    }
};

bool captionsTerminated(const PX_Tree* node) {
    for (; node; node = node->next) {
        if (const auto* widget = dynamic_cast<const SkinTest::Widget*>(node))
            if (!std::memchr(widget->caption, 0, sizeof widget->caption)) return false;
        if (!captionsTerminated(node->firstChild)) return false;
    }
    return true;
}

std::string written(Editor& editor) {
    PX_SkinTextFile file;
    if (auto* top = dynamic_cast<PX_ViewControl*>(editor.root->firstChild)) {
        top->writeControlTree(&file);
        top->writePropertiesTree(&file);
    }
    return file.text;
}
} // namespace

PX_FUZZ_TARGET(skin) {
    FuzzSupport::prepareProcess();
    const std::string text = FuzzSupport::textOf(data, size);
    try {
        std::string once;
        {
            Editor editor;
            editor.viewMan.parseSkin(text.data(), static_cast<int32_t>(text.size()), true);
            FuzzSupport::check(captionsTerminated(editor.root), kName, "text properties stay terminated");
            once = written(editor);
        }
        // Each record written comes from a line read: a CONTROL line writes at most its slots,
        // ports and (a pane) its 32 layers beside it, so the text grows by a bounded factor only.
        FuzzSupport::check(once.size() <= 64 * 1024 + 256 * text.size(), kName,
                           "the written skin is bounded");
        Editor second;
        second.viewMan.parseSkin(once.data(), static_cast<int32_t>(once.size()), true);
        FuzzSupport::check(captionsTerminated(second.root), kName, "text properties stay terminated");
    } catch (...) {
        FuzzSupport::propertyFailed(kName, "reading or writing the skin threw");
    }
    return 0;
}
