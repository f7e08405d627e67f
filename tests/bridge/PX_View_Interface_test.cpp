#include "PlexarFrame/runtime/PX_STD.h"
#include "tests/bridge/BridgeKit.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using BridgeKit::Editor;
using BridgeKit::HostBridge;
using BridgeKit::Probe;
using Texts = std::vector<std::string>;

namespace {

float floatOfBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string textOf(PX_View_Interface& bridge, int32_t index, const float* value, int32_t capacity = 32) {
    char text[64];
    std::memset(text, '#', sizeof text);
    bridge.getParameterText(index, value, text, capacity);
    return text;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_View_Interface_suite)

// Construction and start-up: the slot count, the special parameters of "PCore" and the meta
// counts ("MT1%d" is searched from 1 up to the first missing one).
BOOST_AUTO_TEST_CASE(initialize_finds_the_core_parameters_and_counts_meta_targets) {
    PX_Test::LogCapture log;
    Editor editor(2, 4);
    BOOST_TEST(log.contains("CONNECTIONS_PER_PARAMETER: 8"));
    BOOST_TEST(log.contains("LEDParam " + std::to_string(editor.number("PCore", "LED"))));
    BOOST_TEST(log.contains("PAGEParam " + std::to_string(editor.number("PCore", "PAGE"))));
    BOOST_TEST(log.contains("PagesOn " + std::to_string(editor.number("PCore", "PagesOn"))));
    BOOST_TEST(editor.number("PCore", "LED") >= 0);
    BOOST_TEST(editor.bridge->getNumMetaParameters() == 2); // the two axes of one XY pad
    BOOST_TEST(editor.bridge->getNumMetaTargets() == 4);

    Editor plain(0, 0);
    BOOST_TEST(plain.bridge->getNumMetaParameters() == 0);
    BOOST_TEST(plain.bridge->getNumMetaTargets() == 0);
    BOOST_TEST(std::string(plain.bridge->getNextMetaParameterName()) == "NoMeta");
}

BOOST_AUTO_TEST_CASE(a_bridge_without_core_answers_nothing) {
    PX_Test::LogCapture log;
    struct Bare : PX_View_Interface {
    } bridge;
    BOOST_TEST(bridge.getNumParameters() == 0);
    BOOST_TEST(log.contains("PX_View_Interface::getNumParameters() failed...\n"));
    BOOST_TEST(bridge.getParameterInfo(0, false) == nullptr);
    BOOST_TEST(bridge.findParameter("PCore", "LED") == nullptr);
    BOOST_TEST(bridge.getNumParameterGroups() == 0);
    const float value = 1.0f;
    bridge.extern_setParameter(0, &value, false); // no view manager, no table: logged, nothing else
    BOOST_TEST(log.contains("extern_setParameter with excessive paramID 0"));
    bridge.shutdown();
    BOOST_TEST(log.contains("WTF?!?\n"));
}

// findParameter walks a module's parameters from its first one and wraps; it never answers a
// parameter of another module, and names compare exactly.
BOOST_AUTO_TEST_CASE(find_parameter_by_module_and_name) {
    Editor editor;
    PX_View_Interface& bridge = *editor.bridge;
    const ParameterInfo* led = bridge.findParameter("PCore", "LED");
    BOOST_REQUIRE(led);
    BOOST_TEST(std::string(led->shortName) == "LED");
    BOOST_TEST(bridge.getParameterGroup(led->moduleID)->hasShortName("PCore"));
    BOOST_TEST(bridge.findParameter("PCore", "led") == nullptr);
    BOOST_TEST(bridge.findParameter("PCor", "LED") == nullptr);
    BOOST_TEST(bridge.findParameter("iCom", "LED") == nullptr);
    BOOST_TEST(bridge.findParameter("NoSuch", "LED") == nullptr);
    const ParameterInfo* message = bridge.findParameter("iCom", "iMSG");
    BOOST_REQUIRE(message);
    BOOST_TEST(bridge.getParameterGroup(message->moduleID)->hasShortName("iCom"));
    // Every parameter is found under its own module's name.
    for (int32_t i = 0; i < bridge.getNumParameters(); ++i) {
        const ParameterInfo* info = bridge.getParameterInfo(i, false);
        const PX_ModuleNameRow* row = bridge.getParameterGroup(info->moduleID);
        BOOST_REQUIRE(row);
        char module[9] = {};
        std::memcpy(module, row->shortName, 8);
        const ParameterInfo* found = bridge.findParameter(module, info->shortName);
        BOOST_TEST(
            (found && found->moduleID == info->moduleID && !std::strcmp(found->shortName, info->shortName)));
    }
}

// Eight ports per parameter; the ninth is refused and the eight keep receiving values. A port
// connected again takes no second slot, and a port rebound elsewhere leaves its old parameter.
BOOST_AUTO_TEST_CASE(eight_connections_per_parameter) {
    PX_Test::LogCapture log;
    Editor editor;
    PX_View_Interface& bridge = *editor.bridge;
    const int32_t led = editor.number("PCore", "LED");
    std::vector<Probe*> probes;
    for (int i = 0; i < 9; ++i) probes.push_back(editor.control(("Led" + std::to_string(i)).c_str()));
    for (int i = 0; i < 8; ++i) BOOST_TEST(bridge.connect(probes[i]->getPort(0), led, true));
    BOOST_TEST(!bridge.connect(probes[8]->getPort(0), led, true));
    BOOST_TEST(log.contains("Error: PX_View_Interface::connect, no empty slot found to connect parameter"));

    // Bound ports: the bridge hands values only to ports bound to a parameter.
    for (Probe* probe : probes) probe->getPort(0)->parameter = bridge.getParameterInfo(led, false);
    const float value = 0.25f;
    bridge.extern_setParameter(led, &value, false);
    for (int i = 0; i < 8; ++i) BOOST_TEST(probes[i]->values == std::vector<float>{0.25f});
    BOOST_TEST(probes[8]->values.empty());

    // Connected again: still one slot, so the ninth now finds none either.
    BOOST_TEST(bridge.connect(probes[0]->getPort(0), led, true));
    BOOST_TEST(!bridge.connect(probes[8]->getPort(0), led, true));
    // Disconnected: its slot is free for the ninth.
    BOOST_TEST(bridge.connect(probes[0]->getPort(0), -1, false));
    BOOST_TEST(bridge.connect(probes[8]->getPort(0), led, true));

    // Out of range from a skin: refused and logged.
    BOOST_TEST(!bridge.connect(probes[0]->getPort(0), bridge.getNumParameters(), true));
    BOOST_TEST(!bridge.connect(nullptr, led, true));
}

// A control rebinds its port (parameter set first, as controls do) and is then deleted: the
// parameter it left must not hand values to the freed port.
BOOST_AUTO_TEST_CASE(a_rebound_port_leaves_its_old_parameter) {
    Editor editor;
    PX_View_Interface& bridge = *editor.bridge;
    const int32_t led = editor.number("PCore", "LED");
    editor.control("Root");
    Probe* probe = editor.control("Knob");
    probe->bind(bridge, "PCore", "LED");
    probe->bind(bridge, "PCore", "PAGE");
    Probe* other = editor.control("Other");
    other->bind(bridge, "PCore", "LED");
    const float value = 0.5f;
    bridge.extern_setParameter(led, &value, false);
    BOOST_TEST(probe->values.size() == 2u); // the two bindings' current values, nothing from LED
    BOOST_TEST(other->values.back() == 0.5f);

    // Deleting the control disconnects its port: LED and PAGE reach only live ports (ASan).
    probe->unlink();
    delete probe;
    bridge.extern_setParameter(led, &value, false);
    bridge.extern_setParameter(editor.number("PCore", "PAGE"), &value, false);
    BOOST_TEST(other->values.size() == 3u);
}

// The control base binds through the bridge: a kind its port does not take is refused and
// the port stays as it was; a meter is bound without a slot; the port keeps the value it gets.
BOOST_AUTO_TEST_CASE(controls_bind_their_ports_through_the_bridge) {
    PX_Test::LogCapture log;
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    static constexpr int32_t kFloatsOnly[] = {k_float};
    static constexpr PX_PortDefinition kFloatPort[] = {{0, "Float", 1, kFloatsOnly}};
    struct FloatControl : PX_ViewControl {
        explicit FloatControl(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) {
            init(0, 1, kFloatPort);
            viewManager->registerControl(this, false);
        }
    };
    auto* control = new FloatControl(editor.viewMan.get());
    PX_ControlPort* port = control->getPort(0);
    BOOST_TEST(control->getPort(1) == nullptr);
    control->connectParameterPort(port, bridge.findParameter("PCore", "PAGE"));
    BOOST_TEST(log.contains(std::string("trying to connect wrong parameter type! ") + control->getName() +
                            " 0 PAGE"));
    BOOST_TEST(port->parameter == nullptr);

    control->connectParameterPort(port, bridge.findParameter("PCore", "LED"));
    const float value = 0.5f;
    bridge.extern_setParameter(editor.number("PCore", "LED"), &value, false);
    BOOST_TEST(port->value == 0.5f);
    control->connectParameterPort(port, nullptr);
    BOOST_TEST(port->parameter == nullptr);
    const float other = 0.25f;
    bridge.extern_setParameter(editor.number("PCore", "LED"), &other, false);
    BOOST_TEST(port->value == 0.5f);

    Probe* meter = editor.control("Meter");
    meter->bind(bridge, "PCore", "CPU");
    BOOST_TEST(meter->getPort(0)->parameter != nullptr);
    meter->values.clear();
    bridge.extern_setParameter(editor.number("PCore", "CPU"), &value, false);
    BOOST_TEST(meter->values.empty());
}

// Values from the core: bad numbers are logged and change nothing; published numbers go through
// the published map; delivery stops at a port without a binding.
BOOST_AUTO_TEST_CASE(extern_set_parameter_checks_and_delivers) {
    PX_Test::LogCapture log;
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    const int32_t led = editor.number("PCore", "LED");
    Probe* first = editor.control("First");
    Probe* unbound = editor.control("Unbound");
    Probe* third = editor.control("Third");
    first->bind(bridge, "PCore", "LED");
    BOOST_TEST(bridge.connect(unbound->getPort(0), led, true)); // connected, never bound
    third->bind(bridge, "PCore", "LED");
    first->values.clear();
    third->values.clear();

    const float value = 0.75f;
    bridge.extern_setParameter(led, nullptr, false);
    BOOST_TEST(log.contains("extern_setParameter with NULL value"));
    bridge.extern_setParameter(-1, &value, false);
    BOOST_TEST(log.contains("extern_setParameter with paramID -1"));
    bridge.extern_setParameter(bridge.getNumParameters(), &value, false);
    BOOST_TEST(log.contains("extern_setParameter with excessive paramID " +
                            std::to_string(bridge.getNumParameters())));
    bridge.extern_setParameter(0, &value, true); // no published map: silent
    BOOST_TEST(first->values.empty());

    bridge.setPublished({5, led});
    bridge.extern_setParameter(2, &value, true);
    BOOST_TEST(log.contains("extern_setParameter with numAutomatable paramID 2 (>=2)"));
    BOOST_TEST(first->values.empty());
    bridge.extern_setParameter(1, &value, true);
    BOOST_TEST(first->values == std::vector<float>{0.75f});
    BOOST_TEST(unbound->values.empty());
    BOOST_TEST(third->values.empty()); // behind the unbound port
    BOOST_TEST(editor.viewMan->getLedValue() == 0.75f);
}

// Editor to core: the value reaches the core and every control, the first control shows its
// text; a parameter that alters the editor asks for a refresh; a number out of range from a skin
// is logged and ignored.
BOOST_AUTO_TEST_CASE(view_set_parameter_updates_core_controls_and_refresh) {
    PX_Test::LogCapture log;
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    const int32_t page = editor.number("PCore", "PAGE");
    Probe* shows = editor.control("Shows");
    Probe* also = editor.control("Also");
    shows->bind(bridge, "PCore", "PAGE");
    also->bind(bridge, "PCore", "PAGE");

    const float three = 3.0f;
    bridge.view_setParameter(page, &three);
    BOOST_TEST(editor.core->getParameterValue(page, false) == 3.0f);
    BOOST_TEST(shows->values.back() == 3.0f);
    BOOST_TEST(also->values.back() == 3.0f);
    BOOST_TEST(shows->shownValues == std::vector<float>{3.0f});
    BOOST_TEST(also->shownValues.empty());
    BOOST_TEST(!editor.viewMan->isRefreshRequested());

    ParameterInfo* info = bridge.getParameterInfo(page, false);
    info->flags |= PX_ParamFlag::DrivesOthers;
    bridge.view_setParameter(page, &three);
    info->flags &= ~PX_ParamFlag::DrivesOthers;
    BOOST_TEST(editor.viewMan->isRefreshRequested());
    BOOST_TEST(log.contains("PX_View_Interface::view_setParameter 1 currentSuffix "));
    BOOST_TEST(log.contains("PX_View_Interface::view_setParameter 2 currentSuffix "));

    const int32_t count = bridge.getNumParameters();
    bridge.view_setParameter(count, &three);
    bridge.view_setParameter(-3, &three);
    BOOST_TEST(log.contains("PX_View_Interface::view_setParameter with paramID " + std::to_string(count) +
                            " (of " + std::to_string(count) + ")"));
    BOOST_TEST(log.contains("PX_View_Interface::view_setParameter with paramID -3"));
}

// "PAGE" selects "#page%d" only while "PagesOn" is 1; "LED" goes to the LED node; a structural
// parameter asks for a rebuild.
BOOST_AUTO_TEST_CASE(special_parameters_reach_the_view_manager) {
    PX_Test::LogCapture log;
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    const int32_t page = editor.number("PCore", "PAGE");
    const float two = 2.9f;
    bridge.extern_setParameter(page, &two, false);
    BOOST_TEST(std::string(editor.viewMan->getSelectedPageName()).empty()); // PagesOn is 0

    const float on = 1.0f;
    bridge.view_setParameter(editor.number("PCore", "PagesOn"), &on);
    bridge.extern_setParameter(page, &two, false);
    BOOST_TEST(std::string(editor.viewMan->getSelectedPageName()) == "#page2");
    BOOST_TEST(log.contains("touch selecting page '#page2'"));
    bridge.selectPage(5);
    BOOST_TEST(editor.core->getParameterValue(page, false) == 5.0f);
    BOOST_TEST(std::string(editor.viewMan->getSelectedPageName()) == "#page5");

    const float led = 0.5f;
    bridge.extern_setParameter(editor.number("PCore", "LED"), &led, false);
    BOOST_TEST(editor.viewMan->getLedValue() == 0.5f);

    BOOST_TEST(!editor.viewMan->isRebuildRequested());
    bridge.extern_setParameter(editor.number("PCore", "ModU1"), &on, false);
    BOOST_TEST(editor.viewMan->isRebuildRequested());
}

BOOST_AUTO_TEST_CASE(structural_parameters) {
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    struct Case {
        uint32_t kind, flags;
        bool structural;
    } const cases[] = {
        {k_integer, PX_ParamFlag::ModSourceSelector, true},
        {k_float, PX_ParamFlag::ModSourceSelector, false},
        {k_float, PX_ParamFlag::AnySelection, true},
        {k_integer, 0, false},
    };
    for (const Case& c : cases) {
        ParameterInfo info("Test", "Test", c.kind, 0.0f, 1.0f, 0.0f);
        info.flags = c.flags;
        info.ParamID = 1;
        BOOST_TEST(bridge.isStructuralParameter(&info) == c.structural);
    }
    BOOST_TEST(bridge.isStructuralParameter(bridge.findParameter("PCore", "ModU2")));
    BOOST_TEST(!bridge.isStructuralParameter(bridge.findParameter("PCore", "LED")));
    BOOST_TEST(!bridge.isStructuralParameter(nullptr));
}

// "%d" of the value cut towards zero (the core's name where the parameter has a list), "%.2f" for
// the float kind 2, meters and without a record, "void" without a value; the text is cut to the
// capacity.
BOOST_AUTO_TEST_CASE(parameter_texts) {
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    const float v27 = 2.7f, vneg = -2.7f, v1234 = 1.234f, big = 123456.0f;
    const int32_t integer = editor.number("PCore", "PAGE");
    const int32_t continuous = editor.number("PCore", "LED"); // kind 1
    const int32_t axis = editor.number("PCore", "X_1");       // kind 2
    const int32_t meter = editor.number("PCore", "CPU");
    BOOST_TEST(textOf(bridge, integer, &v27) == "2");
    BOOST_TEST(textOf(bridge, integer, &vneg) == "-2");
    BOOST_TEST(textOf(bridge, continuous, &v27) == "2");
    BOOST_TEST(textOf(bridge, axis, &v1234) == "1.23");
    BOOST_TEST(textOf(bridge, meter, &v27) == "2.70");
    BOOST_TEST(textOf(bridge, bridge.getNumParameters(), &v27) == "2.70");
    BOOST_TEST(textOf(bridge, editor.number("iCom", "iMSG"), nullptr) == "void");
    struct Bare : PX_View_Interface {
    } bare;
    BOOST_TEST(textOf(bare, 0, nullptr) == "void");
    BOOST_TEST(textOf(bridge, integer, &big, 4) == "123");
    // An integer parameter with a list in the core shows its value's name; beyond the list "%d".
    const int32_t heads = editor.number("Marlo", "nheads"), repro = editor.number("Marlo", "eqpost");
    const float one = 1.0f, five = 5.0f, minusOne = -1.0f;
    BOOST_TEST(textOf(bridge, heads, &one) == "4 Heads");
    BOOST_TEST(textOf(bridge, heads, &five) == "5");
    BOOST_TEST(textOf(bridge, repro, &minusOne) == "Same as Rec");
    const float page = 7.0f;
    bridge.view_setParameter(integer, &page);
    BOOST_TEST(textOf(bridge, integer, nullptr) == "7"); // the current value
}

// updateControls hands each parameter's value to its controls, meters and hidden parameters
// excepted, and only those of one module when one is named.
BOOST_AUTO_TEST_CASE(update_controls_by_module) {
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    Probe* page = editor.control("Page");
    Probe* meter = editor.control("Meter");
    Probe* message = editor.control("Message");
    page->bind(bridge, "PCore", "PAGE");
    meter->bind(bridge, "PCore", "CPU");
    BOOST_TEST(bridge.connect(meter->getPort(0), editor.number("PCore", "CPU"), true));
    message->bind(bridge, "iCom", "iMSGt");
    page->values.clear();
    meter->values.clear();

    const int32_t iCom = bridge.findParameterGroup("iCom")->moduleIndex;
    bridge.updateControls(iCom);
    BOOST_TEST(page->values.empty());
    bridge.updateAllControls();
    BOOST_TEST(page->values.size() == 1u);
    BOOST_TEST(meter->values.empty());
}

// The warning names every automatable parameter without a control; a connected one is quiet.
BOOST_AUTO_TEST_CASE(automatable_parameters_without_controls_are_named) {
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    const ParameterInfo* published = nullptr;
    for (int32_t i = 0; i < bridge.getNumParameters() && !published; ++i)
        if (bridge.getParameterInfo(i, false)->flags & PX_ParamFlag::Published)
            published = bridge.getParameterInfo(i, false);
    BOOST_REQUIRE(published);
    const PX_ModuleNameRow* row = bridge.getParameterGroup(published->moduleID);
    const std::string line = "WARNING: Automatable Parameter w/o UI Control: " +
                             std::string(row->longName, strnlen(row->longName, 24)) + ":" +
                             published->longName;
    {
        PX_Test::LogCapture log;
        bridge.checkAutomationConnections();
        BOOST_TEST(log.contains(line));
    }
    Probe* probe = editor.control("Knob");
    probe->connectParameterPort(probe->getPort(0), published);
    PX_Test::LogCapture log;
    bridge.checkAutomationConnections();
    BOOST_TEST(!log.contains(line));
}

// Locking sets flag 0x800 and tells "PCore" and "GC1" once; unlocking clears it.
BOOST_AUTO_TEST_CASE(parameter_locks_are_sent_once) {
    PX_Test::LogCapture log;
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    ParameterInfo* info = bridge.findParameter("PCore", "LED");
    bridge.setParameterLock(info, true);
    BOOST_TEST((info->flags & PX_ParamFlag::Locked) != 0u);
    BOOST_TEST(log.contains(std::string("locked ") + info->longName)); // the parameter manager heard it
    const std::size_t lines = log.pieces().size();
    bridge.setParameterLock(info, true);
    BOOST_TEST(log.pieces().size() == lines);
    bridge.setParameterLock(info, false);
    BOOST_TEST((info->flags & PX_ParamFlag::Locked) == 0u);
    BOOST_TEST(log.contains(std::string("unlocked ") + info->longName));
    bridge.setParameterLock(nullptr, true);
}

// The module table: short names, ids, long names cut at '/', the "used" flag of the copies, and
// the selection of a module by its path.
BOOST_AUTO_TEST_CASE(module_table_and_selection) {
    PX_Test::LogCapture log;
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    BOOST_TEST(bridge.getNumParameterGroups() == editor.core->getNumParameterGroups());
    PX_ModuleNameRow* core = bridge.findParameterGroup("PCore");
    BOOST_REQUIRE(core);
    BOOST_TEST(bridge.getParameterGroup(core->moduleIndex) == core);
    BOOST_TEST(bridge.getParameterGroup(-1) == nullptr);
    BOOST_TEST(bridge.findParameterGroup("PCor") == nullptr);
    const std::string longName(core->longName, strnlen(core->longName, 24));
    BOOST_TEST(bridge.findParameterGroupByName((longName + "/Presets/Bass").c_str()) == core);
    BOOST_TEST(bridge.findParameterGroupByName((longName + "x").c_str()) == nullptr);

    // Every copy starts used; the core's own rows are left alone.
    BOOST_TEST(bridge.isModuleUsed("PCore"));
    const int32_t coreWord = editor.core->findParameterGroup("PCore")->group;
    BOOST_TEST(bridge.setModuleUsed("PCore", false) == core);
    BOOST_TEST(editor.core->findParameterGroup("PCore")->group == coreWord);
    BOOST_TEST(!bridge.isModuleUsed("PCore"));
    BOOST_TEST(bridge.setModuleUsedByName(longName.c_str(), true) == core);
    BOOST_TEST(bridge.isModuleUsed("PCore"));
    BOOST_TEST(bridge.setModuleUsed("NoSuch", true) == nullptr);
    BOOST_TEST(!bridge.isModuleUsed("NoSuch"));

    const std::string path = longName + "/Presets";
    bridge.selectModule(path.c_str());
    BOOST_TEST(bridge.getSelectedModuleID() == core->moduleIndex);
    BOOST_TEST(std::string(bridge.getSelectedModuleName()) == longName);
    BOOST_TEST(log.contains("module selected: " + path + " as " + longName));
    bridge.selectModule((longName + "/").c_str()); // a '/' as last character stays in the name
    BOOST_TEST(std::string(bridge.getSelectedModuleName()) == longName + "/");
    bridge.selectModule("NoSuchModule/Presets");
    BOOST_TEST(bridge.getSelectedModuleID() == -1);
    BOOST_TEST(bridge.getSelectedModuleName() == nullptr);
    bridge.selectModule((longName + "/" + std::string(40, 'x')).c_str()); // long paths are cut
    BOOST_TEST(bridge.getSelectedModuleID() == core->moduleIndex);
    bridge.selectModule(nullptr);
    BOOST_TEST(bridge.getSelectedModuleID() == -1);
}

// The module-name texts come from the selector's value texts; "ModU1"/"ModU2" mark texts 1-23 and
// 24-46 by their mantissa bits. Only changed bits are reported (all when forced), starting from
// the pattern 0x8FFFFFFF.
BOOST_AUTO_TEST_CASE(modules_used_follow_the_modu_patterns) {
    Editor editor;
    constexpr int32_t kSelector = 4000;
    struct NamingBridge : HostBridge {
        using HostBridge::HostBridge;
        void getParameterText(int32_t index, const float* value, char* text, int32_t capacity) override {
            if (index != 4000) return HostBridge::getParameterText(index, value, text, capacity);
            const PX_ModuleNameRow* row = getParameterGroup(static_cast<int32_t>(*value) - 1);
            PX_STD::StrncpyWhole(
                text, row ? std::string(row->longName, strnlen(row->longName, 24)).c_str() : "none",
                capacity);
        }
    };
    NamingBridge bridge(editor.core.get());
    BridgeKit::RecordingViewMan viewMan(&bridge);
    bridge.initialize(&viewMan);
    new Probe(&viewMan, "Root"); // the root broadcasts, so it hears none of it
    Probe* probe = new Probe(&viewMan, "Pages");
    ParameterInfo selector("SelMod", "SelectModule", k_integer, 0.0f, 3.0f, 0.0f);
    selector.ParamID = kSelector;
    bridge.buildModuleNameTable(&selector);
    BOOST_REQUIRE(bridge.getNumModuleNames() == 4);
    const std::string name1 = bridge.getModuleNameTable()[1], name2 = bridge.getModuleNameTable()[2],
                      name3 = bridge.getModuleNameTable()[3];
    BOOST_TEST(std::string(bridge.getModuleNameTable()[0]) == "none");

    const int32_t modU1 = editor.number("PCore", "ModU1");
    bridge.pinnedValues[modU1] = 1.0f; // no module in use
    bridge.updateModulesUsed(false);
    BOOST_TEST(probe->pageTexts == Texts({"0:" + name1, "0:" + name2, "0:" + name3}));
    BOOST_TEST(!bridge.isModuleUsed(bridge.getParameterGroup(0)->shortName));

    probe->pageTexts.clear();
    bridge.pinnedValues[modU1] = floatOfBits(0x3F800002); // bit 1: text 2
    bridge.updateModulesUsed(false);
    BOOST_TEST(probe->pageTexts == Texts({"1:" + name2}));
    BOOST_TEST(bridge.setModuleUsedByName(name2.c_str(), true) != nullptr);

    probe->pageTexts.clear();
    bridge.updateModulesUsed(false);
    BOOST_TEST(probe->pageTexts.empty());
    bridge.updateModulesUsed(true);
    BOOST_TEST(probe->pageTexts.size() == 3u);
}

// Meta targets: a parameter takes the lowest free slot, assigning it again frees its slot; the
// status record says which, and the slot's range parameters get the target's range.
BOOST_AUTO_TEST_CASE(meta_targets_assign_and_unassign) {
    Editor editor(2, 4);
    HostBridge& bridge = *editor.bridge;
    BOOST_TEST(bridge.getNumMetaParameters() == 2);
    BOOST_TEST(std::string(bridge.getNextMetaParameterName()) == "X1");
    BOOST_TEST(std::string(bridge.getNextMetaParameterName()) == "Y1");
    BOOST_TEST(std::string(bridge.getNextMetaParameterName()) == "X1");
    BOOST_TEST(bridge.getMetaTarget(0, 0) == -1);
    BOOST_TEST(bridge.getMetaTarget(0, 4) == -1); // no fifth slot

    // Targets are parameters a meta slot may take (flag 0x8).
    std::vector<int32_t> assignable;
    for (int32_t i = 0; i < bridge.getNumParameters() && assignable.size() < 2; ++i) {
        const ParameterInfo* info = bridge.getParameterInfo(i, false);
        if ((info->flags & PX_ParamFlag::ListedFloat) && info->getKind() == k_float) assignable.push_back(i);
    }
    BOOST_REQUIRE(assignable.size() == 2u);
    const int32_t target = assignable[0];
    const ParameterInfo* targetInfo = bridge.getParameterInfo(target, false);
    const float current = *bridge.getParameterValueAddress(target);
    bridge.assignMetaTarget(0, target, -1);
    BOOST_TEST(bridge.getMetaTarget(0, 0) == target);
    const PX_StatusRecord* status = editor.viewMan->getStatusRecord(0);
    BOOST_TEST(status->shown == 1);
    const ParameterInfo* slot = bridge.findParameter("PCore", "MT11");
    BOOST_TEST(std::string(status->title) == slot->longName);
    BOOST_TEST(std::string(status->detail) ==
               (std::string(slot->longName) + " -> " + targetInfo->longName).substr(0, 31));
    BOOST_TEST(status->owner == bridge.getParameterGroup(slot->moduleID));
    const ParameterInfo* right = bridge.findParameter("PCore", "ML11");
    const ParameterInfo* left = bridge.findParameter("PCore", "MR11");
    const float range = targetInfo->maxValue - targetInfo->minValue;
    BOOST_TEST(right->maxValue == range);
    BOOST_TEST(right->minValue == -range);
    BOOST_TEST(left->maxValue == range);
    BOOST_TEST(right->defaultValue == 0.0f);
    BOOST_TEST(editor.core->getParameterValue(right->ParamID, false) == targetInfo->maxValue - current);
    BOOST_TEST(editor.core->getParameterValue(left->ParamID, false) == targetInfo->minValue - current);

    const int32_t other = assignable[1];
    bridge.assignMetaTarget(0, other, -1);
    BOOST_TEST(bridge.getMetaTarget(0, 1) == other);

    bridge.assignMetaTarget(0, target, -1); // already in slot 0: freed
    BOOST_TEST(bridge.getMetaTarget(0, 0) == -1);
    BOOST_TEST(bridge.getMetaTarget(0, 1) == other);
    BOOST_TEST(std::string(status->detail) == (std::string(slot->longName) + " unassigned").substr(0, 31));
    BOOST_TEST(right->maxValue == 200.0f); // no target: -100 to 100
    BOOST_TEST(editor.core->getParameterValue(right->ParamID, false) == 100.0f);

    bridge.assignMetaTarget(0, target, -1); // the lowest free slot again
    BOOST_TEST(bridge.getMetaTarget(0, 0) == target);
    bridge.assignMetaTarget(1, other, 2); // an explicit slot of the second axis
    BOOST_TEST(bridge.getMetaTarget(1, 2) == other);
    bridge.assignMetaTarget(1, 65535, 2);
    BOOST_TEST(bridge.getMetaTarget(1, 2) == -1);
}

// A parameter's range changes in the core's own record, under the core's render lock (the audio
// and host threads read that record): while another thread renders, the change waits for it. An
// unknown parameter or a range that is no number changes nothing.
BOOST_AUTO_TEST_CASE(parameter_range_changes_under_the_render_lock) {
    Editor editor(2, 4);
    HostBridge& bridge = *editor.bridge;
    const ParameterInfo* slot = bridge.findParameter("PCore", "ML11");
    BOOST_REQUIRE(slot);
    const int32_t number = slot->ParamID;
    std::atomic<bool> locked{false}, release{false}, done{false};
    std::thread renderer([&] {
        std::lock_guard<std::recursive_mutex> render(editor.core->renderLock);
        locked = true;
        while (!release) std::this_thread::yield();
    });
    while (!locked) std::this_thread::yield();
    std::thread changer([&] {
        BOOST_TEST(bridge.setParameterRange(number, -7.0f, 7.0f, 1.0f));
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    BOOST_TEST(!done.load());
    release = true;
    renderer.join();
    changer.join();
    const ParameterInfo* record = editor.core->getParameterInfo(number, false);
    BOOST_TEST(record->minValue == -7.0f);
    BOOST_TEST(record->maxValue == 7.0f);
    BOOST_TEST(record->defaultValue == 1.0f);

    PX_Test::LogCapture log;
    BOOST_TEST(!bridge.setParameterRange(number, std::nanf(""), 3.0f, 0.0f));
    BOOST_TEST(!bridge.setParameterRange(-1, 0.0f, 3.0f, 0.0f));
    BOOST_TEST(record->maxValue == 7.0f);
    BOOST_TEST(log.contains("PX_View_Interface::setParameterRange: no range for parameter -1"));
}

// InterCom: a message for "ViewMan" and a control reaches both; a type name becomes a broadcast of
// message 3; subject and body are readable through the bridge only during the delivery.
BOOST_AUTO_TEST_CASE(intercom_messages_reach_the_view_manager_controls_and_broadcasts) {
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    Probe* knob = editor.control("Knob1");
    Probe* other = editor.control("Other");
    PX_InterComObject* iCom = editor.interCom();
    BOOST_REQUIRE(iCom);

    iCom->sendMessage("ViewMan,Knob1", "hello", "world");
    BOOST_TEST(bridge.pollInterComMessages() == 1);
    BOOST_TEST(editor.viewMan->heard == Texts{"hello|world"});
    BOOST_TEST(knob->heard == Texts{"hello|world"});
    BOOST_TEST(other->heard.empty());
    BOOST_TEST(bridge.getInterComSubject() == nullptr);
    BOOST_TEST(bridge.getInterComBody() == nullptr);

    iCom->sendMessage("ViewObject", "all", "1");
    BOOST_TEST(bridge.pollInterComMessages() == 1);
    BOOST_TEST(knob->interComSubjects.empty()); // ViewObject is bit 9: no control registers it

    iCom->sendMessage("ViewControl", "controls", "1"); // bit 10 (0x400): every GUI object
    BOOST_TEST(bridge.pollInterComMessages() == 1);
    BOOST_TEST(knob->interComSubjects == Texts{"controls"});
    BOOST_TEST(other->interComSubjects == Texts{"controls"});
    BOOST_TEST(knob->heard.size() == 1u);

    iCom->sendMessage("Nobody", "lost", "1");
    BOOST_TEST(bridge.pollInterComMessages() == 1);
    BOOST_TEST(bridge.pollInterComMessages() == 0);
}

// Sending goes through "iCom"/"iMSG" to the audio side; a subject of 32 characters is sent, 33
// are refused, and so is a message the module could not take whole.
BOOST_AUTO_TEST_CASE(intercom_messages_are_sent_whole_or_not_at_all) {
    PX_Test::LogCapture log;
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    const std::string subject32(32, 's');
    BOOST_TEST(bridge.sendInterComMessage("PCore,GC1", subject32.c_str(), "1"));
    BOOST_TEST(!bridge.sendInterComMessage("PCore", (subject32 + "s").c_str(), "1"));
    BOOST_TEST(
        log.contains("this subject string will explode in your face (32 chars max). will return instead.. "
                     "it's for your own good. trust me."));
    BOOST_TEST(!bridge.sendInterComMessage("PCore", "s", std::string(600, 'b').c_str()));
}

BOOST_AUTO_TEST_CASE(save_format_and_list_forwarding) {
    Editor editor;
    HostBridge& bridge = *editor.bridge;
    BOOST_TEST(bridge.getSaveFormat() == PX_View_Interface::kSaveFormatNative);
    bridge.setSaveFormat(PX_View_Interface::kSaveFormatNKS);
    BOOST_TEST(bridge.getSaveFormat() == 3);
    BOOST_TEST(bridge.getViewMan() == editor.viewMan.get());
    bridge.clearViewManList(1);
}

BOOST_AUTO_TEST_SUITE_END()
