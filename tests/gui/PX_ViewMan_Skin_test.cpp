// The skin text format: attribute reading, every record, the loaders with their bounds on
// outside input (file names, nesting, size), the writer's exact bytes, the atomic save and the
// round trip of write(read(skin)).
#include "PX_Files/PX_VirtualTextFile.h"
#include "PX_View/core/PX_SkinLine.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PX_View/shapes/PX_Shape.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/SkinTestTypes.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using SkinTest::Widget;

namespace {

// A view manager that records what the skin hands to the parts built elsewhere (preferences, the
// message pane, script records, the undo history).
class SkinViewMan : public GuiKit::TestViewMan {
public:
    using TestViewMan::TestViewMan;
    // Walks the script-record list from its head, saving each `next` pointer before deleting the
    // record that holds it, since that record cannot be read after the delete; every record
    // `addScript` created is freed this way.
    ~SkinViewMan() override {
        while (scripts) {
            PX_ScriptRecord* next = scripts->next;
            delete scripts;
            scripts = next;
        }
    }
    // A null message is stored as an empty string, because building a std::string from a null
    // pointer is undefined; the tests then compare the pane texts as plain strings.
    void loadMessagePane(const char* message) override { messagePanes.push_back(message ? message : ""); }
    // Flattens each call into one "section:key:value:id:kind" string so a test checks a whole call
    // at once; for example, a DEFAULT line with property KeyControl, id 2 and value 1 is expected
    // as "AllViews:KeyControl:1:2:2". The trailing bool is not recorded.
    void setPreference(const char* section, const char* key, const char* value, int32_t id, int32_t kind,
                       bool) override {
        preferences.push_back(std::string(section) + ":" + key + ":" + value + ":" + std::to_string(id) +
                              ":" + std::to_string(kind));
    }
    // Appends a new record at the tail, so records keep the order of the calls. strncpy copies at
    // most one byte less than each field's size.
    void addScript(const char* path, const char* scriptName, int32_t theme) override {
        auto* record = new PX_ScriptRecord;
        std::strncpy(record->name, scriptName, sizeof record->name - 1);
        std::strncpy(record->path, path, sizeof record->path - 1);
        record->theme = theme;
        // The pointer-to-pointer walk ends on the null link to replace, so an empty list (the head
        // itself) and a non-empty one take the same path.
        PX_ScriptRecord** end = &scripts;
        while (*end) end = &(*end)->next;
        *end = record;
    }
    // Tests expect one flush per successful save and none after a failed one.
    void flushUndoHistory() override { ++undoFlushes; }
    void setSkinEditable(bool on) { skinEditable = on; }

    // One entry per `loadMessagePane` call, in call order.
    std::vector<std::string> messagePanes;
    // One flattened entry per `setPreference` call, in call order.
    std::vector<std::string> preferences;
    int32_t undoFlushes = 0;
};

// A fresh folder below the temporary home.
std::string makeFolder(const std::string& name) {
    // The process id, the caller's name and a random number together keep fixtures of parallel
    // test processes, and repeated fixtures within one process, in separate folders under the
    // system temporary directory.
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("px-skin-" + std::to_string(::getpid()) + "-" + name + "-" + std::to_string(std::rand()));
    // create_directories also creates missing parents and does not fail when the folder already
    // exists.
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Binary mode writes the bytes without newline translation and trunc replaces earlier content; the
// temporary stream is closed at the end of the statement, so a read that follows sees the whole
// text.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Reads the file byte for byte into one string; a file that cannot be opened yields an empty
// string, which the golden round trip rejects explicitly.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An editor with a root pane "root" (400 x 300), the test types, a module "Marlo" with "Drive"
// and "Mix", and a Scripts folder of its own.
struct Skin {
    // `bridge` is declared before `viewMan`, so it exists when the view manager is built with its
    // pointer.
    std::unique_ptr<GuiKit::FakeBridge> bridge = std::make_unique<GuiKit::FakeBridge>();
    std::unique_ptr<SkinViewMan> viewMan;
    PX_ViewControl* root = nullptr;
    // Default member initializers run in declaration order, so `base` is ready before `scripts` is
    // built from it; swapping the two declarations would build `scripts` from an empty string.
    std::string base = makeFolder("editor");
    std::string scripts = base + "/Scripts";

    // Order matters: the module and its parameters go into the bridge before the view manager
    // exists, and the test types and the "generic" value-to-string object are registered before
    // `bridge->initialize`. The root pane is registered last, before the Scripts folder is created
    // and set.
    Skin() {
        // Both parameters are floats from 0 to 1, with defaults 0.5 and 1.
        const int32_t marlo = bridge->addModule("Marlo", "Marlo Tape");
        bridge->addParameter(marlo, ParameterInfo("Drive", "Drive", k_float, 0, 1, 0.5f, ""));
        bridge->addParameter(marlo, ParameterInfo("Mix", "Mix", k_float, 0, 1, 1.0f, ""));
        viewMan = std::make_unique<SkinViewMan>(bridge.get());
        SkinTest::registerTypes(*viewMan);
        // "generic" is the valuestring that the PARAMETER lines in these tests name.
        viewMan->addValueToStringObject(new PX_ValueToStringObject("generic"));
        bridge->initialize(viewMan.get());
        const PX_Rect area{0, 0, 400, 300};
        // The root is named "root" so that skin lines can write parent='root'.
        root = viewMan->createControl("Pane", &area);
        root->setName("root");
        viewMan->registerControl(root, false);
        std::filesystem::create_directories(scripts);
        // The folder is given with a trailing slash.
        viewMan->setFolder(PX_ViewMan::kFolderScripts, (scripts + "/").c_str());
    }
    // The view manager goes first, while the bridge it was built with still exists; then the whole
    // temporary tree, including the Scripts folder and any file written beside it, is removed.
    ~Skin() {
        viewMan.reset();
        bridge.reset();
        std::filesystem::remove_all(base);
    }

    // The length is passed explicitly, so text holding a NUL byte, as in the binary case, is
    // handed over in full rather than up to the first NUL.
    bool parse(const std::string& text, bool editable = true) {
        return viewMan->parseSkin(text.data(), static_cast<int32_t>(text.size()), editable);
    }
    // Files go into the Scripts folder; missing subfolders are created first, so names such as
    // "Sub/Panel.txt" or "Themes/Dark/Dark.txt" work. Returns the full path.
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = scripts + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeText(path, text);
        return path;
    }
    // Searches from the root by name; dynamic_cast yields null both when no control has that name
    // and when it has another type, so `!skin.find(...)` covers both.
    template <typename T = PX_ViewControl>
    T* find(const char* controlName) {
        return dynamic_cast<T*>(root->findByName32(controlName));
    }
    int32_t countControls() const { return countTree(root); }
    // Counts each node on the sibling chain plus, recursively, everything under its first child. A
    // root with two children, the first of which has one child, gives 1 + (1 + 1) + 1 = 4.
    static int32_t countTree(const PX_Tree* node) {
        int32_t n = 0;
        for (; node; node = node->next) n += 1 + countTree(node->firstChild);
        return n;
    }
    // Colours and graphics are trees as well, so colour elements count under their parent colour:
    // accent, ramp and its element ramp0 give 3.
    int32_t countColours() const { return countTree(viewMan->getFirstColour()); }
    int32_t countGraphics() const { return countTree(viewMan->getFirstGraphic()); }
    // What a save writes.
    std::string saved() {
        // Every save goes to the same saved.txt, overwriting the previous one; a failed save is
        // recorded by BOOST_TEST and the file is still read back.
        const std::string path = scripts + "/saved.txt";
        BOOST_TEST(viewMan->saveScript(path.c_str()));
        return readText(path);
    }
};

// `count` may be null, as in the calls that read only the converted numbers.
const char* attribute(PX_SkinLine& line, int32_t index, int32_t* count) {
    return PX_Skin::getSkinAttribute(line, index, count);
}

// The start position begins at 0 and is not read afterwards, so each call tokenizes one line of
// the given text into a fresh record.
PX_SkinLine tokenize(const std::string& text) {
    PX_SkinLine line;
    int32_t position = 0;
    tokenizeLine(position, text.data(), static_cast<int32_t>(text.size()), line);
    return line;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewMan_Skin_suite)

// Values as the line grammar hands them to the attribute reader.
BOOST_AUTO_TEST_CASE(attributes_read_as_the_grammar_gives_them) {
    // `index` selects the attribute slot; `count` is the number of values the reader is expected
    // to report.
    struct Case {
        const char* line;
        int32_t index;
        const char* value; // null: absent
        int32_t count;
    };
    // The table pins the grammar's corner cases: double-quoted text keeps its quotes, '=' inside a
    // value comes back as a space, a value is cut at ':', a lookup of the attribute name itself
    // finds nothing more, and an absent attribute gives null with count 0.
    const Case cases[] = {
        {"CONTROL type='Knob' bounds='1 2 3 4'", PX_Skin::kControlBounds, "1 2 3 4", 4},
        {"CONTROL type='Knob' bounds='1.00 2.00 30.00 7'", PX_Skin::kControlBounds, "1.00 2.00 30.00 7", 4},
        {"PROPERTY control='a' name='x' value=\"quoted\"", PX_Skin::kPropertyValue, "\"quoted\"", 1},
        {"PROPERTY control='a' name='x' value='a=b'", PX_Skin::kPropertyValue, "a b", 1},
        {"PROPERTY control='a' name='x' value='http://x' id='3'", PX_Skin::kPropertyValue, "http:", 1},
        {"PROPERTY control='name' name='x'", PX_Skin::kPropertyName, "name", 1},
        {"CONTROL type='Knob'", PX_Skin::kControlBounds, nullptr, 0},
        {"COLOUR name='c' rgba='ff00ff80'", PX_Skin::kColourRgba, "ff00ff80", 1},
    };
    for (const Case& c : cases) {
        PX_SkinLine line = tokenize(c.line);
        // Starting at -1 makes the check fail if the reader never writes the count, since every
        // case expects 0 or more.
        int32_t count = -1;
        const char* value = attribute(line, c.index, &count);
        BOOST_TEST_CONTEXT(c.line) {
            // Null-ness is compared first, and the strings are compared only when both are
            // present, so neither a null value nor a null expectation is dereferenced.
            BOOST_TEST((value == nullptr) == (c.value == nullptr));
            if (value && c.value) BOOST_TEST(std::string(value) == c.value);
            BOOST_TEST(count == c.count);
        }
    }
    // The reader also converts the numbers into the record: "10.5 20 30 4" fills floats[0] with
    // 10.5 and floats[3] with 4.
    PX_SkinLine bounds = tokenize("CONTROL bounds='10.5 20 30 4'");
    attribute(bounds, PX_Skin::kControlBounds, nullptr);
    BOOST_TEST(bounds.floats[0] == 10.5f);
    BOOST_TEST(bounds.floats[3] == 4.0f);
    // An rgba attribute is converted as hexadecimal into hex[0].
    PX_SkinLine hex = tokenize("COLOUR rgba='ff00ff80'");
    attribute(hex, PX_Skin::kColourRgba, nullptr);
    BOOST_TEST(hex.hex[0] == 0xff00ff80u);
}

// More numbers than the line record holds, or a value longer than its copy, touch nothing beyond
// the record: the surplus is ignored, the long value not converted, both logged.
BOOST_AUTO_TEST_CASE(numbers_beyond_the_record_are_ignored_and_logged) {
    PX_Test::LogCapture log;
    // Twenty numbers, "1 2 ... 20 ", four more than the record's 16 slots.
    std::string many = "CONTROL bounds='";
    for (int i = 1; i <= 20; ++i) many += std::to_string(i) + " ";
    many += "'";
    PX_SkinLine line = tokenize(many);
    int32_t count = 0;
    BOOST_TEST(attribute(line, PX_Skin::kControlBounds, &count) != nullptr);
    // The count stops at 16, and the last slot holds the sixteenth number, 16.
    BOOST_TEST(count == 16);
    BOOST_TEST(line.floats[15] == 16.0f);
    BOOST_TEST(log.contains("more than 16 numbers"));

    // 130 digits exceed the 127-character copy, so nothing is converted: null, count 0 and
    // floats[0] still 0.
    PX_SkinLine longValue = tokenize("CONTROL bounds='" + std::string(130, '1') + "'");
    BOOST_TEST(attribute(longValue, PX_Skin::kControlBounds, &count) == nullptr);
    BOOST_TEST(count == 0);
    BOOST_TEST(longValue.floats[0] == 0.0f);
    BOOST_TEST(log.contains("more than 127"));
}

BOOST_AUTO_TEST_CASE(control_records_make_controls_in_their_parent) {
    Skin skin;
    PX_Test::LogCapture log;
    BOOST_TEST(
        skin.parse("CONTROL type='Box' name='panel' bounds='10 20 200 100' parent='root'\n"
                   "CONTROL type='Widget' name='whole' bounds='5 6 40 20' parent='panel'\n"
                   "CONTROL type='Widget' name='decimal' bounds='5.00 6.00 40.00 20.00' parent='panel' "
                   "layerMask='3'\n"
                   "CONTROL type='Widget' name='orphan'\n"
                   "CONTROL type='Widget' name='crazy' bounds='1.5 2 40 20' parent='panel'\n"
                   "CONTROL type='NoSuchType' name='ghost' parent='panel'\n"
                   "CONTROL name='typeless' parent='panel'\n"));
    // panel sits at 10,20 in the root, so whole's bounds 5,6 become 15,26.
    auto* panel = skin.find("panel");
    auto* whole = skin.find<Widget>("whole");
    auto* decimal = skin.find<Widget>("decimal");
    BOOST_REQUIRE(panel && whole && decimal);
    BOOST_TEST(whole->parent == panel);
    // Bounds are relative to the parent; whole numbers and two decimals make the same control.
    BOOST_TEST(whole->bounds.x == 15.0f);
    BOOST_TEST(whole->bounds.y == 26.0f);
    BOOST_TEST(decimal->bounds.x == whole->bounds.x);
    BOOST_TEST(decimal->bounds.w == whole->bounds.w);
    // The cast makes the comparison hold whatever the signedness of the mask type; a control
    // without layerMask gets every bit set.
    BOOST_TEST(static_cast<uint32_t>(whole->getLayerMask()) == 0xFFFFFFFFu);
    BOOST_TEST(decimal->getLayerMask() == 3);
    // An editable parse puts the controls it makes into edit mode.
    BOOST_TEST((whole->getFlags() & PX_ControlFlag::kEditMode) != 0);
    // Without parent: the root, after the message.
    BOOST_TEST(skin.find("orphan")->parent == skin.root);
    // The name after "parent" is empty because the orphan line gives no parent attribute.
    BOOST_TEST(log.contains("CONSISTENCY ERROR: Control orphan wants parent , but couldn't find it"));
    BOOST_TEST(log.contains("Crazy Bounds - crazy"));
    // Logged once, because 5.00 is a whole number and only crazy's 1.5 counts; its x becomes 1.5 +
    // 10 = 11.5.
    BOOST_TEST(GuiKit::countLines(log, "Crazy Bounds") == 1);
    BOOST_TEST(skin.find("crazy")->bounds.x == 11.5f);
    // An unknown type and a missing type both make no control.
    BOOST_TEST(!skin.find("ghost"));
    BOOST_TEST(!skin.find("typeless"));

    // Not editable: immutable, out of edit mode.
    BOOST_TEST(skin.parse("CONTROL type='Widget' name='fixed' parent='panel'", false));
    auto* fixed = skin.find("fixed");
    // A non-editable parse makes immutable controls that are also out of edit mode.
    BOOST_TEST(!fixed->isMutable());
    BOOST_TEST((fixed->getFlags() & PX_ControlFlag::kEditMode) == 0);
}

// A PROPERTY line looks its control up from the last control, then the current parent, then
// the root; descriptors read their values by type.
BOOST_AUTO_TEST_CASE(property_records_set_descriptors_by_type) {
    Skin skin;
    PX_Test::LogCapture log;
    skin.parse("CONTROL type='Widget' name='w' parent='root'\n"
               "PROPERTY control='w' name='gain' id='0' value='2.5'\n"
               "PROPERTY control='w' name='shape' id='0' value='star'\n"
               "PROPERTY control='w' name='count' id='0' value='-7'\n"
               "PROPERTY control='w' name='caption' id='0' value='a caption too long'\n"
               "PROPERTY control='w' name='shown' id='0' value='NO'\n"
               "PROPERTY control='w' name='inverted' id='0' value='YES'\n"
               "PROPERTY control='w' name='nonsense' id='0' value='1'\n"
               "PROPERTY control='w' name='colours' id='1' value='none'\n");
    // Expected: 'star' reads as shape 2, the caption is cut to 7 characters, NO and YES read as
    // false and true, and the unknown property name is ignored.
    auto* w = skin.find<Widget>("w");
    BOOST_REQUIRE(w);
    BOOST_TEST(w->gain == 2.5f);
    BOOST_TEST(w->shape == 2);
    BOOST_TEST(w->count == -7);
    BOOST_TEST(std::string(w->caption) == "a capti");
    BOOST_TEST(log.contains("property caption cut to 7 characters"));
    BOOST_TEST(!w->shown);
    BOOST_TEST(w->inverted);

    // An unknown value name takes the default; a float that is no number changes nothing.
    skin.parse("PROPERTY control='w' name='shape' id='0' value='hexagon'\n"
               "PROPERTY control='w' name='gain' id='0' value='nan'\n");
    // 'hexagon' is an unknown value name, so the shape falls back to 1; 'nan' leaves gain at 2.5.
    BOOST_TEST(w->shape == 1);
    BOOST_TEST(w->gain == 2.5f);
}

BOOST_AUTO_TEST_CASE(parameter_and_listener_records_bind_ports) {
    Skin skin;
    skin.parse("CONTROL type='Widget' name='knob' parent='root'\n"
               "PARAMETER control='knob' port='Value' module='CM1' parameter='Drive' valuestring='generic'\n"
               "CONTROL type='Widget' name='watcher' parent='root'\n"
               "LISTENER control='watcher' port='Watch' listento='knob' extport='Value'\n"
               "LISTENER control='watcher' port='Nothing' listento='knob' extport='Value'\n");
    auto* knob = skin.find<Widget>("knob");
    auto* watcher = skin.find<Widget>("watcher");
    BOOST_REQUIRE(knob && watcher);
    // REQUIRE stops the test here, so the shortName read below never goes through a null
    // parameter.
    BOOST_REQUIRE(knob->getPort(0)->parameter);
    BOOST_TEST(std::string(knob->getPort(0)->parameter->shortName) == "Drive");
    // The watcher's first listener slot points at port 0 of the knob, the port named 'Value' in
    // extport; the line with port 'Nothing' must not disturb it.
    BOOST_TEST(watcher->listeners[0] == knob->getPort(0));
}

BOOST_AUTO_TEST_CASE(colour_and_graphic_records) {
    Skin skin;
    skin.parse("COLOUR name='accent' rgba='ff000080'\n"
               "COLOUR name='zero' rgba='0'\n"
               "COLOUR name='accent' rgba='00ff00ff' location='0.5'\n"
               "COLOUR name='ramp' rgba='ffffffff'\n"
               "COL_ELEMENT name='ramp0' parent='ramp' rgba='000000ff' location='0.25'\n"
               "COL_ELEMENT name='stray' parent='nothing' rgba='000000ff'\n"
               "GRAPHIC name='dial' path='1' type='circ'\n"
               "GR_PROPERTY graphic='dial' name='width' id='0' value='64'\n"
               "GRAPHIC name='picture' path='0' type='png'\n");
    PX_Colour* accent = skin.viewMan->findColour("accent");
    BOOST_REQUIRE(accent);
    // The second 'accent' line updates the existing colour, both rgba and location, instead of
    // adding a second one.
    BOOST_TEST(accent->packedRGBA() == 0x00ff00ffu);
    BOOST_TEST(accent->getLocation() == 0.5f);
    // accent, ramp and its element ramp0; the all-zero 'zero' colour is not created.
    BOOST_TEST(skin.countColours() == 3);
    BOOST_TEST(!skin.viewMan->findColour("zero"));
    PX_Colour* element = skin.viewMan->findColour("ramp0");
    BOOST_REQUIRE(element);
    BOOST_TEST(element->parent == skin.viewMan->findColour("ramp"));
    // COL_ELEMENT lines hang under their parent colour with elementFlag 1; 'stray', whose parent
    // does not exist, is not created.
    BOOST_TEST(element->elementFlag == 1);
    PX_Graphic* dial = skin.viewMan->findGraphic("dial");
    BOOST_REQUIRE(dial);
    BOOST_TEST(dial->getPath() == 1);
    // The GR_PROPERTY line sets the graphic's width to 64.
    BOOST_TEST(dial->getWidth() == 64.0f);
    BOOST_TEST(!skin.viewMan->findGraphic("picture"));
}

BOOST_AUTO_TEST_CASE(default_view_property_theme_and_ignored_lines) {
    Skin skin;
    PX_Test::LogCapture log;
    skin.parse("DEFAULT type='AllViews' property='KeyControl' id='2' value='1'\n"
               "DEFAULT type='AllViews' property='KeyControl' id='0'\n"
               "V_PROPERTY name='ObjectInstance' id='0' value='42'\n"
               "V_PROPERTY name='Preference' id='1' value='AudioPrefs:BaseLatencyBuffer16:1'\n"
               "V_PROPERTY name='Preference' id='0' value='only:two'\n"
               "THEME name='Dark'\n"
               "# unspecified control x\n"
               "7 CONTROL type='Widget' name='digit'\n"
               "\n"
               "   \tCONTROL type='Widget' name='indented' parent='root'\n"
               ".dot line\n"
               "/* a block\n CONTROL type='Widget' name='hidden'\n*/\n"
               "MYSTERY a='b'\n");
    // per_element compares entry by entry and names the index that differs. The Preference line's
    // three parts become section, key and value with id 1 and kind 3.
    BOOST_TEST(
        skin.viewMan->preferences ==
            (std::vector<std::string>{"AllViews:KeyControl:1:2:2", "AudioPrefs:BaseLatencyBuffer16:1:1:3"}),
        boost::test_tools::per_element());
    BOOST_TEST(log.contains("value NULL"));
    BOOST_TEST(skin.viewMan->getInstanceNumber() == 42);
    BOOST_TEST(log.contains("Detected strange number of strings for prefs property 'only:two'"));
    // A THEME line before any script record is known only logs.
    BOOST_TEST(log.contains("No scripts, can't load Theme"));
    BOOST_TEST(!skin.find("digit"));
    BOOST_TEST(!skin.find("hidden"));
    auto* indented = skin.find<Widget>("indented");
    BOOST_REQUIRE(indented);
    // The '.' line is handed to the control read just before it.
    BOOST_TEST(indented->dotLines == 1);

    // Once ALTERNATIVE has added a record for Light, asking for Dark logs a different message.
    skin.parse("ALTERNATIVE filename='Light.txt' name='Light'\nTHEME name='Dark'\n");
    BOOST_TEST(log.contains("Script doesn't exist, can't load Theme"));
}

// INCLUDE parses the named script completely; the including script continues with the last
// control and parent the included one left.
BOOST_AUTO_TEST_CASE(include_continues_with_the_included_scripts_state) {
    Skin skin;
    skin.file("Sub/Panel.txt", "CONTROL type='Box' name='inner' parent='root'\n"
                               "CONTROL type='Widget' name='first' parent='inner'\n");
    const std::string main =
        skin.file("Main.txt", "INCLUDE filename='Sub/Panel.txt'\n"
                              "CONTROL type='Widget' name='second' parent='inner'\n"
                              "PROPERTY control='first' name='count' id='0' value='5'\n");
    // The parent name is null, so the controls keep the parents named in their lines.
    BOOST_TEST(skin.viewMan->loadScript(main.c_str(), nullptr, true));
    // 'inner' comes from the included file, yet the including script still finds it as a parent.
    BOOST_TEST(skin.find("second")->parent == skin.find("inner"));
    BOOST_TEST(skin.find<Widget>("first")->count == 5);
    // The skin's file is the outermost one, which a save writes whole.
    BOOST_TEST(skin.viewMan->getLastScriptPath() == main);
}

// THEME loads the named script record: theme 0 from the Scripts folder as the skin is loaded,
// any other theme from its own path, immutable. Texts in memory and the Inject script read the
// same way.
BOOST_AUTO_TEST_CASE(themes_texts_and_the_inject_script) {
    Skin skin;
    skin.file("Light.txt", "CONTROL type='Widget' name='light' parent='root'\n");
    const std::string dark =
        skin.file("Themes/Dark/Dark.txt", "CONTROL type='Widget' name='dark' parent='root'\n");
    // With the skin editable, theme 0 read from the Scripts folder makes mutable controls.
    skin.viewMan->setSkinEditable(true);
    skin.parse("ALTERNATIVE filename='Light.txt' name='Light'\nTHEME name='Light'\n");
    BOOST_TEST(skin.find("light")->isMutable());
    // Theme 2 is read from its own full path under Themes and makes immutable controls.
    skin.viewMan->addScript(dark.c_str(), "Dark", 2);
    skin.parse("THEME name='Dark'\n");
    BOOST_TEST(!skin.find("dark")->isMutable());
    BOOST_TEST(skin.viewMan->getThemeIndex() == 2);

    // '*placeholder*' in names and parents is replaced by the pane name given to loadScriptText:
    // the name becomes 'HolderKnob', and the parent becomes 'Holder'.
    const std::string pane = "CONTROL type='Widget' name='*placeholder*Knob' parent='*placeholder*'\n";
    skin.parse("CONTROL type='Box' name='Holder' parent='root'\n");
    BOOST_TEST(skin.viewMan->loadScriptText(pane.c_str(), -1, false, "Holder"));
    BOOST_TEST(skin.find("HolderKnob")->parent == skin.find("Holder"));

    const std::string inject =
        skin.file("Inject.txt", "CONTROL type='Widget' name='injected' parent='root'\n");
    // The Inject folder setting holds the full path of the file itself.
    skin.viewMan->setFolder(PX_ViewMan::kFolderInject, inject.c_str());
    BOOST_TEST(skin.viewMan->loadInjectScript());
    BOOST_TEST(!skin.find("injected")->isMutable());
    BOOST_TEST(skin.viewMan->getLastScriptPath() == inject);
}

// Malformed skins are refused with a log line and change nothing: the controls, colours,
// graphics, script records and preferences stay as they were.
BOOST_AUTO_TEST_CASE(malformed_skins_change_nothing) {
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // Each case names the expected log text, or null where only the unchanged state is checked.
    const std::vector<Case> cases = {
        {"include up", "INCLUDE filename='../Outside.txt'", "refused file name '../Outside.txt'"},
        {"include rooted", "INCLUDE filename='/etc/passwd'", "refused file name '/etc/passwd'"},
        {"include inner dots", "INCLUDE filename='Sub/../../Outside.txt'", "refused file name"},
        {"include backslash", "INCLUDE filename='..\\Outside.txt'", "refused file name"},
        {"include drive", "INCLUDE filename='C:\\x.txt'", "refused file name"},
        {"include self", "INCLUDE filename='Self.txt'", "it includes itself"},
        {"include cycle", "INCLUDE filename='CycleA.txt'", "it includes itself"},
        {"include missing", "INCLUDE filename='Missing.txt'", "LOADING"},
        {"include empty", "INCLUDE filename='Empty.txt'", "LOADING"},
        {"alternative up", "ALTERNATIVE filename='../x.txt' name='x'", "refused file name '../x.txt'"},
        {"control without type", "CONTROL name='x' parent='root'", nullptr},
        {"unknown type", "CONTROL type='Nope' name='x'", nullptr},
        {"colour zero", "COLOUR name='c' rgba='0'", nullptr},
        {"element without parent", "COL_ELEMENT name='e' parent='none' rgba='ff'", nullptr},
        {"png graphic", "GRAPHIC name='g' type='png'", nullptr},
        {"theme unknown", "THEME name='x'", "No scripts, can't load Theme"},
        {"default without value", "DEFAULT type='a' property='b' id='0'", "value NULL"},
        {"default without type", "DEFAULT property='b' id='0' value='1'", "type NULL"},
        {"property of nothing", "PROPERTY control='nobody' name='gain' value='3'", nullptr},
        {"listener of nothing", "LISTENER control='a' port='Watch' listento='b' extport='Value'", nullptr},
        {"binary", std::string("\x01\x02\xff\xfe CONTROL") + '\0' + "type='Widget' name='x'", nullptr},
    };
    // Every case gets a fresh fixture with the same support files: Self.txt includes itself,
    // CycleA and CycleB include each other, Empty.txt is empty, and Outside.txt lies one level
    // above Scripts, where an escaping path would reach it and create 'escaped'.
    for (const Case& c : cases) {
        Skin skin;
        skin.file("Self.txt",
                  "INCLUDE filename='Self.txt'\nCONTROL type='Widget' name='selfmade' parent='root'\n");
        skin.file("CycleA.txt", "INCLUDE filename='CycleB.txt'\n");
        skin.file("CycleB.txt", "INCLUDE filename='CycleA.txt'\n");
        skin.file("Empty.txt", "");
        std::filesystem::create_directories(skin.scripts + "/Sub");
        writeText(skin.base + "/Outside.txt", "CONTROL type='Widget' name='escaped' parent='root'\n");
        // Counts taken before the parse; each must match afterwards.
        const int32_t controls = skin.countControls(), colours = skin.countColours(),
                      graphics = skin.countGraphics();
        PX_Test::LogCapture log;
        skin.parse(c.text);
        BOOST_TEST_CONTEXT(c.name) {
            if (c.logged) BOOST_TEST(log.contains(c.logged));
            BOOST_TEST(!skin.find("escaped"));
            // Self.txt's refused self-include does not stop the rest of that file, so its CONTROL
            // line still makes 'selfmade'; only the "include self" text contains "Self", so only
            // that case expects one extra control.
            const int32_t made = c.text.find("Self") != std::string::npos ? 1 : 0;
            BOOST_TEST(skin.countControls() == controls + made);
            BOOST_TEST(skin.countColours() == colours);
            BOOST_TEST(skin.countGraphics() == graphics);
            // No script record exists afterwards, so an ALTERNATIVE with a refused name adds none.
            BOOST_TEST(skin.viewMan->getScript(0) == nullptr);
            BOOST_TEST(skin.viewMan->preferences.empty());
        }
    }
}

// Nesting is bounded: a chain of nine scripts is read to the eighth.
BOOST_AUTO_TEST_CASE(include_nesting_stops_at_eight_files) {
    Skin skin;
    // Each LevelN makes levelN and includes the next file; Level9 includes nothing.
    for (int i = 1; i <= 9; ++i)
        skin.file("Level" + std::to_string(i) + ".txt",
                  "CONTROL type='Widget' name='level" + std::to_string(i) + "' parent='root'\n" +
                      (i < 9 ? "INCLUDE filename='Level" + std::to_string(i + 1) + ".txt'\n" : ""));
    PX_Test::LogCapture log;
    // The name is given without a folder, and the file sits in the Scripts folder.
    BOOST_TEST(skin.viewMan->loadSetup("Level1.txt"));
    // level8 is made at the eighth nested file; the include from it is refused, so level9 never
    // appears.
    BOOST_TEST(skin.find("level8"));
    BOOST_TEST(!skin.find("level9"));
    BOOST_TEST(log.contains("scripts nest deeper than 8 files"));
}

BOOST_AUTO_TEST_CASE(script_files_that_cannot_be_read_show_the_message_pane) {
    Skin skin;
    const std::string empty = skin.file("Empty.txt", "");
    // One byte over the size limit.
    const std::string big = skin.file("Big.txt", std::string(PX_ViewMan::kMaxScriptSize + 1, '#'));
    PX_Test::LogCapture log;
    // Each of the three failures adds one message pane; the empty file and the oversize file get
    // the same text.
    BOOST_TEST(!skin.viewMan->loadScript((skin.scripts + "/Missing.txt").c_str(), nullptr, true));
    BOOST_TEST(!skin.viewMan->loadScript(empty.c_str(), nullptr, true));
    BOOST_TEST(!skin.viewMan->loadScript(big.c_str(), nullptr, true));
    BOOST_TEST(skin.viewMan->messagePanes ==
                   (std::vector<std::string>{"Installation Issue: No GUI resources",
                                             "Installation Issue: GUI Script empty",
                                             "Installation Issue: GUI Script empty"}),
               boost::test_tools::per_element());
    BOOST_TEST(log.contains("more than a script may have"));
}

// A control nested deeper than the bound lands in the root instead.
BOOST_AUTO_TEST_CASE(control_nesting_is_bounded) {
    Skin skin;
    // p0 hangs under the root and each following pK under p(K-1), four more levels than the bound
    // allows.
    std::string text = "CONTROL type='Box' name='p0' parent='root'\n";
    for (int i = 1; i <= PX_ViewMan::kMaxControlDepth + 4; ++i)
        text +=
            "CONTROL type='Box' name='p" + std::to_string(i) + "' parent='p" + std::to_string(i - 1) + "'\n";
    PX_Test::LogCapture log;
    skin.parse(text);
    BOOST_TEST(log.contains("nested deeper than 256 controls"));
    // The root is the first level: the 256th level is the deepest.
    const std::string deepest = "p" + std::to_string(PX_ViewMan::kMaxControlDepth - 2);
    BOOST_TEST(skin.find(deepest.c_str())->parent ==
               skin.find(("p" + std::to_string(PX_ViewMan::kMaxControlDepth - 3)).c_str()));
    // One level further would exceed the bound, so this control lands in the root.
    const std::string deep = "p" + std::to_string(PX_ViewMan::kMaxControlDepth - 1);
    BOOST_TEST(skin.find(deep.c_str())->parent == skin.root);
}

// The exact bytes of a save: the section headers, colours, graphics, controls with their slots
// and ports, then the properties and the instance number.
BOOST_AUTO_TEST_CASE(save_writes_the_golden_bytes) {
    Skin skin;
    skin.parse(
        "COLOUR name='accent' rgba='ff000080'\n"
        "COLOUR name='ramp' rgba='ffffffff'\n"
        "COL_ELEMENT name='ramp0' parent='ramp' rgba='000000ff' location='0.25'\n"
        "GRAPHIC name='dial' path='1' type='circ'\n"
        "CONTROL type='Box' name='panel' bounds='10 20 200 100' parent='root' layerMask='1'\n"
        "CONTROL type='Widget' name='knob' bounds='5 6 40 20' parent='panel'\n"
        "PROPERTY control='knob' name='colours' id='0' value='accent'\n"
        "PROPERTY control='knob' name='graphics' id='0' value='dial'\n"
        "PARAMETER control='knob' port='Value' module='Marlo' parameter='Drive' valuestring='generic'\n"
        "PROPERTY control='knob' name='gain' value='2.5'\n"
        "PROPERTY control='knob' name='fine' value='0.125'\n"
        "PROPERTY control='knob' name='shape' value='star'\n"
        "PROPERTY control='knob' name='caption' value='Drive'\n"
        "PROPERTY control='knob' name='shown' value='NO'\n"
        "CONTROL type='Widget' name='watcher' bounds='50 6 40 20' parent='panel'\n"
        "LISTENER control='watcher' port='Watch' listento='knob' extport='Value'\n"
        "PROPERTY control='watcher' name='prototype' value='knob'\n"
        "V_PROPERTY name='ObjectInstance' id='0' value='3'\n");
    // The expected bytes are kept in the golden file skin_save.txt.
    const std::string text = skin.saved();
    GuiKit::checkGoldenBytes("skin_save.txt", std::vector<uint8_t>(text.begin(), text.end()));
    // A successful save flushes the undo history exactly once.
    BOOST_TEST(skin.viewMan->undoFlushes == 1);
}

// write(read(skin)) reads back the same controls: the second generation writes the same bytes.
BOOST_AUTO_TEST_CASE(a_saved_skin_reads_back_the_same_controls) {
    // Reads the golden file into one editor and saves it, then reads that save into a second
    // editor; identical bytes from the second save show that reading and writing reproduce each
    // other.
    Skin first;
    const std::string golden = readText(std::string(PX_GUI_GOLDEN_DIR) + "/skin_save.txt");
    BOOST_REQUIRE(!golden.empty());
    first.parse(golden);
    const std::string once = first.saved();
    Skin second;
    second.parse(once);
    BOOST_TEST(second.saved() == once);
    auto* knob = second.find<Widget>("knob");
    BOOST_REQUIRE(knob);
    BOOST_TEST(knob->gain == 2.5f);
    BOOST_TEST(knob->fine == 0.125f);
    BOOST_TEST(std::string(knob->caption) == "Drive");
    BOOST_TEST(knob->parent == second.find("panel"));
    // The golden text keeps the knob's relative bounds: panel at 10 plus 5 gives 15.
    BOOST_TEST(knob->bounds.x == 15.0f);
    BOOST_TEST(second.find<Widget>("watcher")->listeners[0] == knob->getPort(0));
    // The prototype property read back makes the knob the watcher's design master.
    BOOST_TEST(second.find<Widget>("watcher")->getDesignMaster() == knob);
}

// Writing rules of the control base: defaults are not written, texts always; children of an
// immutable container are not written; a control without prototype writes nothing.
BOOST_AUTO_TEST_CASE(what_a_control_writes) {
    Skin skin;
    // 'plain' comes from an editable parse; 'fixed' and 'inside' below come from a non-editable
    // one, so both are immutable.
    skin.parse("CONTROL type='Widget' name='plain' parent='root'\n");
    skin.parse(
        "CONTROL type='Box' name='fixed' parent='root'\nCONTROL type='Widget' name='inside' parent='fixed'\n",
        false);
    skin.find("inside")->setStateFlags(false, false, false);
    PX_SkinTextFile file;
    // The root's first child is 'plain', the first control added to it.
    auto* top = static_cast<PX_ViewControl*>(skin.root->firstChild);
    top->writeControlTree(&file);
    top->writePropertiesTree(&file);
    BOOST_TEST(file.text.find("name='inside'") == std::string::npos);
    BOOST_TEST(file.text.find("name='fixed'") == std::string::npos);
    // The caption is written even when empty, whereas gain and shown at their defaults are not,
    // and with no port bound no PARAMETER line appears.
    BOOST_TEST(file.text.find("PROPERTY control='plain' name='caption' id='0' value=''") !=
               std::string::npos);
    BOOST_TEST(file.text.find("name='gain'") == std::string::npos);
    BOOST_TEST(file.text.find("name='shown'") == std::string::npos);
    BOOST_TEST(file.text.find("PARAMETER") == std::string::npos);

    // A control built directly, without a prototype, writes nothing at all.
    PX_ViewControl bare(skin.viewMan.get());
    PX_SkinTextFile nothing;
    bare.writeControl(&nothing);
    BOOST_TEST(nothing.text.empty());
}

BOOST_AUTO_TEST_CASE(descriptors_beyond_the_room_are_refused) {
    Skin skin;
    Widget widget(skin.viewMan.get(), nullptr);
    PX_PropertyDescriptor list[3];
    PX_Test::LogCapture log;
    // The list has room for three; the call returns 3 and logs the refusal, and the third entry is
    // 'shape'.
    BOOST_TEST(widget.getPropertyDescriptors(list, 3) == 3);
    BOOST_TEST(log.contains("property descriptor count refused"));
    BOOST_TEST(std::string(list[2].name) == "shape");
}

// A save that cannot replace the file reports failure, leaves the old file and keeps the undo
// history.
BOOST_AUTO_TEST_CASE(a_failed_save_keeps_the_file_and_the_history) {
    Skin skin;
    const std::string path = skin.file("Skin.txt", "CONTROL type='Widget' name='w' parent='root'\n");
    BOOST_TEST(skin.viewMan->loadScript(path.c_str(), nullptr, true));
    PX_Test::LogCapture log;
    // Saving into a folder that does not exist fails.
    BOOST_TEST(!skin.viewMan->saveScript((skin.scripts + "/no/such/folder/Skin.txt").c_str()));
    BOOST_TEST(log.contains("Contact us - I'll have our support team assigned to you"));
    // Skipped when running as root, because root can write despite the permission bits.
    if (::geteuid() != 0) {
        ::chmod(skin.scripts.c_str(), 0500);
        BOOST_TEST(!skin.viewMan->saveScript(nullptr));
        ::chmod(skin.scripts.c_str(), 0700);
        BOOST_TEST(readText(path) == "CONTROL type='Widget' name='w' parent='root'\n");
    }
    // Neither failed save touched the undo history.
    BOOST_TEST(skin.viewMan->undoFlushes == 0);
    // With a null path the save goes to the skin loaded last, Skin.txt, as the read below shows.
    BOOST_TEST(skin.viewMan->saveScript(nullptr));
    BOOST_TEST(skin.viewMan->undoFlushes == 1);
    BOOST_TEST(readText(path).find("CONTROL type='Widget' name='w'") != std::string::npos);
}

// A pane file lies beside the skin, named after skin and pane; its controls name the placeholder
// as their parent and land in whichever pane is named when read back.
BOOST_AUTO_TEST_CASE(pane_files_are_written_beside_the_skin) {
    Skin skin;
    const std::string path = skin.file("Skin.txt", "CONTROL type='Box' name='Tools' parent='root'\n"
                                                   "CONTROL type='Widget' name='tool' parent='Tools'\n"
                                                   "PROPERTY control='tool' name='count' value='9'\n");
    BOOST_TEST(skin.viewMan->loadScript(path.c_str(), nullptr, true));
    PX_ViewControl* tools = skin.find("Tools");
    // The pane file is named after the skin and the pane, here SkinTools.txt beside Skin.txt.
    BOOST_TEST(skin.viewMan->savePaneScript(tools, nullptr));
    const std::string paneFile = readText(skin.scripts + "/SkinTools.txt");
    BOOST_TEST(paneFile.find("parent='*placeholder*'") != std::string::npos);
    // Writing the placeholder into the file leaves the pane's own name unchanged.
    BOOST_TEST(std::string(tools->getName()) == "Tools");

    // Read back into another pane; saving afterwards still writes the skin loaded last without
    // a placeholder.
    skin.parse("CONTROL type='Box' name='Other' parent='root'\n");
    // Read into 'Other', the placeholder resolves to that pane; the last script path stays
    // Skin.txt.
    BOOST_TEST(skin.viewMan->loadScript((skin.scripts + "/SkinTools.txt").c_str(), "Other", true));
    BOOST_TEST(skin.viewMan->getLastScriptPath() == path);
    PX_ViewControl* other = skin.find("Other");
    BOOST_REQUIRE(other->firstChild);
    BOOST_TEST(static_cast<Widget*>(other->firstChild)->count == 9);

    PX_Test::LogCapture log;
    // Skin.txt has no placeholder, so loading it with a pane name fails and logs.
    BOOST_TEST(!skin.viewMan->loadScript(path.c_str(), "Other", true));
    BOOST_TEST(log.contains("'*placeholder*' not found but parent set in loadSetup!"));

    // Names with a separator or dots cannot become part of a file name, so each save is refused.
    for (const char* badName : {"../up", "a/b", "..", "a\\b"}) {
        tools->setName(badName);
        BOOST_TEST(!skin.viewMan->savePaneScript(tools, nullptr), badName);
    }
    BOOST_TEST(log.contains("cannot name a file"));
}

BOOST_AUTO_TEST_CASE(pane_files_need_a_skin_path_ending_in_txt) {
    Skin skin;
    const std::string path = skin.file("Skin", "CONTROL type='Box' name='Tools' parent='root'\n"
                                               "CONTROL type='Widget' name='tool' parent='Tools'\n");
    BOOST_TEST(skin.viewMan->loadScript(path.c_str(), nullptr, true));
    PX_Test::LogCapture log;
    // The skin's path has no ".txt" ending, so no pane file name can be built from it.
    BOOST_TEST(!skin.viewMan->savePaneScript(skin.find("Tools"), nullptr));
    BOOST_TEST(log.contains("does not end in \".txt\""));
}

// The vector shapes' own GRAPHIC and GR_PROPERTY lines, read into another editor, make the same
// shape: it writes the same lines again, colours and changed parameters included.
BOOST_AUTO_TEST_CASE(vector_shapes_read_back_from_their_own_lines) {
    // Each type is checked in fresh writer and reader fixtures.
    const char* types[] = {"rotate tri",     "rounded rect", "lolli rect",
                           "captioned rect", "star shape",   "tick ring"};
    auto linesOf = [](PX_Graphic& graphic) {
        PX_VirtualTextFile file;
        graphic.writeScript(&file);
        return file.text;
    };
    for (const char* type : types) {
        BOOST_TEST_CONTEXT(type) {
            Skin writer;
            // Adds the shape types to the writer's registrar; the test types' "circ" stays
            // registered.
            PX_Shape::registerTypes(writer.viewMan->getRegistrar()); // the test's own "circ" stays
            // The unique_ptr owns the graphic made straight from the registrar and frees it at the
            // end of each case.
            std::unique_ptr<PX_Graphic> made(
                writer.viewMan->getRegistrar()->createGraphic(type, writer.viewMan.get(), 0));
            auto* shape = dynamic_cast<PX_Shape*>(made.get());
            BOOST_REQUIRE(shape);
            shape->setName("Shape");
            shape->setColour(0, writer.viewMan->findColour("black"));
            // Every parameter gets 3.0, so non-default values end up in the written lines.
            for (int32_t i = 0; i < shape->getNumParameters(); ++i) shape->adjustParameter(i, 3.0f);
            const std::string lines = linesOf(*shape);
            BOOST_TEST(lines.find("type='" + std::string(type) + "'") != std::string::npos);

            Skin reader;
            // A separate editor reads the lines, so nothing is shared with the writer.
            BOOST_TEST(reader.parse(lines));
            auto* read = dynamic_cast<PX_Shape*>(reader.viewMan->findGraphic("Shape"));
            BOOST_REQUIRE(read);
            // The double parentheses make this a plain bool check, as std::type_info cannot be
            // printed by the test macro.
            BOOST_TEST((typeid(*read) == typeid(*shape)));
            // Equal lines from the shape read back show that colours and parameters survived the
            // trip.
            BOOST_TEST(linesOf(*read) == lines);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
