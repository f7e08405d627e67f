#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Colour.h"
#include "tests/gui/GuiTestKit.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

using GuiKit::Editor;

namespace {

constexpr int32_t kAllKinds[] = {k_integer, k_float, k_floatNoStore, k_meter, k_complex, k_paramRef};
constexpr int32_t kFloatKinds[] = {k_float};
constexpr PX_PortDefinition kThreePorts[] = {
    {0, "Value", 6, kAllKinds}, {1, "Other", 6, kAllKinds}, {2, "Third", 6, kAllKinds}};
constexpr PX_PortDefinition kFloatPort[] = {{0, "Float", 1, kFloatKinds}};
constexpr PX_PortDefinition kOneListener[] = {{0, "Watch", 6, kAllKinds}};
constexpr char kColourSlots[][32] = {"Background", "Frame"};

// A control with three ports of every kind, one listener slot and two colour slots, recording
// what reaches its hooks.
class Probe : public PX_ViewControl {
public:
    explicit Probe(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) {
        init(0, 3, kThreePorts, 1, kOneListener, 2, kColourSlots, 0, nullptr, false);
    }
    void setParameterValue(int32_t port, const float* value) override {
        arrivals.push_back(value ? *value : -999.0f);
        PX_ViewControl::setParameterValue(port, value);
    }
    void listenerChanged(int32_t slot, const float* value) override {
        heard.push_back(std::to_string(slot) + ":" + (value ? std::to_string(*value) : "none"));
    }
    void setAttachedLabelText(const char* text) override { labels.push_back(text); }

    std::vector<float> arrivals;
    std::vector<std::string> heard;
    std::vector<std::string> labels;
};

struct Table {
    Editor editor;
    int32_t tape = editor.bridge->addModule("Tape", "Tape Machine");
    int32_t other = editor.bridge->addModule("Other", "Other Machine");
    int32_t drive =
        editor.bridge->addParameter(tape, ParameterInfo("Drive", "Drive", k_float, 0, 1, 0.5f, 0.25f, ""));
    int32_t steps =
        editor.bridge->addParameter(tape, ParameterInfo("Steps", "Steps", k_integer, -10, 10, 0, ""));
    int32_t level = editor.bridge->addParameter(tape, ParameterInfo("Level", "Level", k_meter, 0, 1, 0, ""));
    int32_t gain = editor.bridge->addParameter(tape, ParameterInfo("Gain", "Gain", k_float, -24, 24, 0, ""));
    int32_t gain2 =
        editor.bridge->addParameter(tape, ParameterInfo("Gain2", "Gain 2", k_float, -24, 24, 3, ""));
    int32_t otherDrive =
        editor.bridge->addParameter(other, ParameterInfo("Drive", "Other Drive", k_float, 0, 1, 0.75f, ""));

    // The root stays: the controls a test frees alone are its later siblings.
    Table() {
        editor.bridge->initialize(editor.viewMan.get());
        editor.add(new Probe(editor.viewMan.get()));
    }
    const ParameterInfo* info(int32_t index) { return editor.bridge->getParameterInfo(index, false); }
    Probe* probe() { return editor.add(new Probe(editor.viewMan.get())); }
    void extern_set(int32_t index, float value) { editor.bridge->extern_setParameter(index, &value, false); }
};

} // namespace

BOOST_AUTO_TEST_SUITE(PX_ViewControl_suite)

// The travel curve of a port: rounded to two decimals with the sign kept, whole numbers for
// integer parameters (halves upward), and finite for every skew, also at the curve's poles and for
// positions outside the range.
BOOST_AUTO_TEST_CASE(convert_value_maps_through_the_travel_curve) {
    struct Case {
        uint32_t kind;
        float minValue, maxValue, skew;
        int32_t direction;
        float in, out;
    };
    const Case cases[] = {
        {k_float, 0, 1, 0.5f, 0, 0.333f, 0.33f},   {k_float, 0, 1, 0.5f, 1, 0.337f, 0.34f},
        {k_float, 0, 1, 0.25f, 0, 0.5f, 0.25f},    {k_float, 0, 1, 0.25f, 1, 0.25f, 0.5f},
        {k_float, 0, 1, -0.25f, 0, 0.5f, 0.5f},    {k_float, 0, 1, -0.25f, 0, 0.25f, 0.38f},
        {k_float, 0, 1, -0.25f, 0, 0.75f, 0.63f},  {k_float, -1, 1, 0.5f, 0, -0.333f, -0.33f},
        {k_integer, -10, 10, 0.5f, 0, 2.5f, 3.0f}, {k_integer, -10, 10, 0.5f, 0, -2.5f, -2.0f},
        {k_float, 3, 3, 0.25f, 0, 7.0f, 3.0f},     {k_float, 0, 1, 0.0f, 0, 0.5f, 0.0f},
        {k_float, 0, 1, 1.0f, 1, 0.5f, 0.0f},      {k_float, 0, 1, 0.25f, 0, 2.0f, 1.0f},
        {k_float, 0, 1, 0.25f, 1, -5.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Editor editor;
        const int32_t module = editor.bridge->addModule("M", "Module");
        ParameterInfo definition("P", "Parameter", c.kind, c.minValue, c.maxValue, c.minValue, c.skew, "");
        const int32_t number = editor.bridge->addParameter(module, definition);
        editor.bridge->initialize(editor.viewMan.get());
        Probe* probe = editor.add(new Probe(editor.viewMan.get()));
        probe->connectParameterPort(probe->getPort(0), editor.bridge->getParameterInfo(number, false));
        const float result = probe->convertValue(0, c.direction, c.in);
        BOOST_TEST(std::isfinite(result));
        BOOST_TEST(result == c.out,
                   "kind " << c.kind << " skew " << c.skew << " direction " << c.direction << " of " << c.in);
    }
    Editor editor;
    Probe* unbound = editor.add(new Probe(editor.viewMan.get()));
    BOOST_TEST(unbound->convertValue(0, 0, 0.12345f) == 0.12345f);
    BOOST_TEST(unbound->getMinValue(0) == 0.0f);
    BOOST_TEST(unbound->getMaxValue(0) == 1.0f);
}

// The straight curve (skew 0.5, or -0.5 on each half) gives every whole and half value of a range
// back exactly in both directions, so a whole-number parameter takes a half step up (4.5 of 0..10
// is 5, -2.5 of -10..10 is -2) and a float parameter keeps it; minimums below 0 included.
BOOST_AUTO_TEST_CASE(a_straight_curve_gives_whole_and_half_values_back_exactly) {
    const std::pair<float, float> ranges[] = {{0, 10}, {-10, 10}, {-24, 24},   {-5, 3},   {-100, 100},
                                              {-1, 1}, {1, 16},   {-127, 127}, {-3, 1000}};
    for (const float skew : {0.5f, -0.5f})
        for (const uint32_t kind : {k_integer, k_paramRef, k_float})
            for (const auto& [minimum, maximum] : ranges) {
                Editor editor;
                const int32_t module = editor.bridge->addModule("M", "Module");
                const int32_t number = editor.bridge->addParameter(
                    module, ParameterInfo("P", "Parameter", kind, minimum, maximum, minimum, skew, ""));
                editor.bridge->initialize(editor.viewMan.get());
                Probe* probe = editor.add(new Probe(editor.viewMan.get()));
                probe->connectParameterPort(probe->getPort(0),
                                            editor.bridge->getParameterInfo(number, false));
                int32_t wrong = 0;
                for (float v = minimum; v <= maximum; v += 0.5f) {
                    const float expected = kind == k_float ? v : std::floor(v + 0.5f);
                    for (const int32_t direction : {0, 1})
                        if (probe->convertValue(0, direction, v) != expected && ++wrong <= 3)
                            BOOST_ERROR("kind " << kind << " skew " << skew << " range " << minimum << ".."
                                                << maximum << " direction " << direction << ": " << v
                                                << " gave " << probe->convertValue(0, direction, v));
                }
                BOOST_TEST(wrong == 0);
            }

    // A drag of 100 pixels up from 2, 40 pixels a step, sends 4.5: written as 5.
    Table t;
    Probe* probe = t.probe();
    probe->connectParameterPort(probe->getPort(0), t.info(t.steps));
    const float dragged = 2.0f + 100.0f / 40.0f;
    probe->changeValue(0, &dragged);
    BOOST_TEST_REQUIRE(!t.editor.bridge->writes.empty());
    BOOST_TEST(t.editor.bridge->writes.back().value == 5.0f);
}

// An edit maps the position to the parameter's value before it is written, shows the value's text
// in status record 0, and keeps the value in the port; integer edits round halves upward.
BOOST_AUTO_TEST_CASE(change_value_writes_the_mapped_value_and_shows_its_text) {
    Table t;
    Probe* probe = t.probe();
    probe->setName("Knob 1");
    probe->connectParameterPort(probe->getPort(0), t.info(t.drive));
    probe->connectParameterPort(probe->getPort(1), t.info(t.steps));
    BOOST_TEST(std::string(probe->getName()) == "Knob 1");

    const float position = 0.5f;
    probe->changeValue(0, &position);
    BOOST_TEST_REQUIRE(t.editor.bridge->writes.size() == 1u);
    BOOST_TEST(t.editor.bridge->writes[0].index == t.drive);
    BOOST_TEST(t.editor.bridge->writes[0].value == 0.25f);
    BOOST_TEST(probe->getValue(0) == 0.25f);
    const PX_StatusRecord* status = t.editor.viewMan->getStatusRecord(0);
    BOOST_TEST(status->shown == 1);
    BOOST_TEST(std::string(status->title) == "Drive");
    BOOST_TEST(std::string(status->detail) == "0.25");
    BOOST_TEST(status->owner == t.editor.bridge->getParameterGroup(t.tape));

    for (const auto& [typed, written] : {std::pair{2.5f, 3.0f}, {-2.5f, -2.0f}, {9.4f, 9.0f}}) {
        probe->changeValue(1, &typed);
        BOOST_TEST(t.editor.bridge->writes.back().value == written);
    }
    // An integer parameter has no formatter unless the skin names one: its text is not shown.
    BOOST_TEST(std::string(status->title) == "Drive");

    // While a refresh is pending no text is shown.
    t.editor.viewMan->requestRefresh();
    t.editor.viewMan->showStatusRecord(0, false);
    probe->changeValue(0, &position);
    BOOST_TEST(status->shown == 0);
}

// A port of the wrong kind is refused and stays as it was; a meter is bound without a slot at the
// bridge; the first bound port labels the attached label, a port bound before it relabels it.
BOOST_AUTO_TEST_CASE(binding_checks_kinds_and_labels_with_the_first_bound_port) {
    PX_Test::LogCapture log;
    Table t;
    struct FloatOnly : PX_ViewControl {
        explicit FloatOnly(PX_ViewMan* viewManager) : PX_ViewControl(viewManager) { init(0, 1, kFloatPort); }
    };
    auto* floatOnly = t.editor.add(new FloatOnly(t.editor.viewMan.get()));
    floatOnly->connectParameterPort(floatOnly->getPort(0), t.info(t.steps));
    BOOST_TEST(log.contains(std::string("trying to connect wrong parameter type! ") + floatOnly->getName() +
                            " 0 Steps"));
    BOOST_TEST(floatOnly->getPort(0)->parameter == nullptr);
    BOOST_TEST(floatOnly->getPort(1) == nullptr);
    BOOST_TEST(std::string(floatOnly->getName()).rfind("Control ", 0) == 0);

    Probe* probe = t.probe();
    probe->connectParameterPort(probe->getPort(2), t.info(t.gain));
    probe->connectParameterPort(probe->getPort(1), t.info(t.drive));
    probe->connectParameterPort(probe->getPort(2), t.info(t.gain2));
    probe->connectParameterPort(probe->getPort(0), t.info(t.level));
    BOOST_TEST(probe->labels == (std::vector<std::string>{"Gain", "Drive", "Level"}),
               boost::test_tools::per_element());
    BOOST_TEST(probe->getPort(1)->formatter == t.editor.viewMan->findValueToStringObject("generic"));
    BOOST_TEST(probe->getPort(0)->formatter == nullptr);

    probe->arrivals.clear();
    t.extern_set(t.level, 0.5f);
    BOOST_TEST(probe->arrivals.empty());
    BOOST_TEST(probe->getParamInfo(0) == t.info(t.level));
    BOOST_TEST(probe->getParamInfo(7) == nullptr);
    BOOST_TEST(probe->getValue(7) == 0.0f);
    BOOST_TEST(
        log.contains(std::string("PX_ViewControl::getValue( 7 ) exceeds port in ") + probe->getName()));
    BOOST_TEST(
        log.contains(std::string("PX_ViewControl::getParamInfo( 7 ) exceeds port in ") + probe->getName()));
}

// Re-binding a port takes it off its old parameter, also when the new one is a meter (which is
// never connected): the old parameter's values no longer reach it, and a deleted control leaves
// no slot behind that a later value could call into.
BOOST_AUTO_TEST_CASE(rebinding_a_port_leaves_no_slot_on_the_old_parameter) {
    Table t;
    Probe* probe = t.probe();
    probe->connectParameterPort(probe->getPort(0), t.info(t.gain));
    probe->connectParameterPort(probe->getPort(0), t.info(t.level));
    probe->arrivals.clear();
    t.extern_set(t.gain, 6.0f);
    BOOST_TEST(probe->arrivals.empty());

    probe->connectParameterPort(probe->getPort(0), t.info(t.gain));
    probe->connectParameterPort(probe->getPort(0), t.info(t.gain2));
    probe->arrivals.clear();
    t.extern_set(t.gain, 6.0f);
    t.extern_set(t.gain2, 9.0f);
    BOOST_TEST(probe->arrivals == std::vector<float>{9.0f}, boost::test_tools::per_element());

    // A parameter shows in 8 ports at most: the bridge refuses a ninth, which stays bound without
    // values.
    {
        PX_Test::LogCapture log;
        std::vector<Probe*> many;
        for (int i = 0; i < 8; ++i) {
            many.push_back(t.probe());
            many.back()->connectParameterPort(many.back()->getPort(0), t.info(t.drive));
        }
        BOOST_TEST(log.text().find("faild the connect") == std::string::npos);
        Probe* ninth = t.probe();
        ninth->connectParameterPort(ninth->getPort(0), t.info(t.drive));
        BOOST_TEST(log.contains("Error: PX_ViewControl::connectParameterPort faild the connect the "
                                "parameter, will simply return"));
        BOOST_TEST(ninth->getPort(0)->parameter == t.info(t.drive));
        ninth->arrivals.clear();
        t.extern_set(t.drive, 0.5f);
        BOOST_TEST(ninth->arrivals.empty());
        BOOST_TEST(many[7]->arrivals.back() == 0.5f);
    }

    // Alone in the tree, then freed: nothing of it stays at the bridge.
    probe->unlink();
    delete probe;
    t.extern_set(t.gain, 1.0f);
    t.extern_set(t.gain2, 1.0f);
}

// The skin's PARAMETER line: an unknown port or parameter is logged and binds nothing; a named
// formatter becomes the port's and formats its text.
BOOST_AUTO_TEST_CASE(connect_parameter_takes_the_skins_names) {
    PX_Test::LogCapture log;
    Table t;
    Probe* probe = t.probe();
    probe->connectParameter("Nope", "Tape", "Gain", nullptr);
    BOOST_TEST(log.contains("PX_ViewControl::connectParameter wrong port!"));
    probe->connectParameter("Value", "Tape", "Nope", nullptr);
    BOOST_TEST(log.contains("PX_ViewControl::connectParameter no target -> 'Tape' 'Nope'!!!"));
    BOOST_TEST(probe->getPort(0)->parameter == nullptr);

    probe->connectParameter("Value", "Tape", "Gain", "dbval");
    BOOST_TEST(probe->getPort(0)->parameter == t.info(t.gain));
    const float value = -12.0f;
    probe->setParameter(0, &value);
    BOOST_TEST(std::string(t.editor.viewMan->getStatusRecord(0)->detail) == "-12.0dB");
}

// reassignPorts binds each bound port to the parameter of the same short name in another module.
BOOST_AUTO_TEST_CASE(reassign_ports_moves_bindings_to_another_module) {
    PX_Test::LogCapture log;
    Table t;
    Probe* probe = t.probe();
    probe->connectParameterPort(probe->getPort(0), t.info(t.drive));
    probe->connectParameterPort(probe->getPort(1), t.info(t.gain));
    probe->reassignPorts(t.other, false);
    BOOST_TEST(probe->getPort(0)->parameter == t.info(t.otherDrive));
    BOOST_TEST(probe->getPort(1)->parameter == t.info(t.gain));
    BOOST_TEST(log.contains(std::string(probe->getName()) + " port 0 reassigned to Other:Other Drive"));
    probe->arrivals.clear();
    t.extern_set(t.drive, 0.1f);
    BOOST_TEST(probe->arrivals.empty());
}

// Message 59 remaps the ports of a parameter family by an offset; the skin still names the base.
BOOST_AUTO_TEST_CASE(remap_message_moves_ports_by_the_offset) {
    Table t;
    Probe* probe = t.probe();
    Probe* sender = t.probe();
    probe->connectParameterPort(probe->getPort(0), t.info(t.gain));
    int32_t offset = 1;
    sender->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kRemapPorts, t.gain, &offset);
    const PX_ControlPort* port = probe->getPort(0);
    BOOST_TEST(port->parameter == t.info(t.gain2));
    BOOST_TEST(port->parameterBase == 1);
    BOOST_TEST(probe->getValue(0) == 3.0f);
    probe->arrivals.clear();
    t.extern_set(t.gain, 5.0f);
    t.extern_set(t.gain2, 7.0f);
    BOOST_TEST(probe->arrivals == std::vector<float>{7.0f}, boost::test_tools::per_element());
    // The same offset again changes nothing; the base is still the skin's parameter.
    sender->broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kRemapPorts, t.gain, &offset);
    BOOST_TEST(port->parameter == t.info(t.gain2));
}

// A listener hears every value of the port it watches; the watched port counts its listeners; a
// disposed control that is freed takes itself out of every listener slot.
BOOST_AUTO_TEST_CASE(listeners_follow_ports_and_forget_a_disposed_control) {
    Table t;
    Probe* source = t.probe();
    Probe* watcher = t.probe();
    source->connectParameterPort(source->getPort(1), t.info(t.gain));
    watcher->setListener(0, source->getPort(1));
    BOOST_TEST(source->getPort(1)->listenerCount == 1);
    BOOST_TEST(watcher->getListenerIndex("Watch") == 0);
    BOOST_TEST(watcher->getListenerIndex("watch") == -1);

    t.extern_set(t.gain, 4.0f);
    BOOST_TEST(watcher->heard == std::vector<std::string>{"0:4.000000"}, boost::test_tools::per_element());

    watcher->setListener(0, source->getPort(0));
    BOOST_TEST(source->getPort(1)->listenerCount == 0);
    BOOST_TEST(source->getPort(0)->listenerCount == 1);

    PX_Test::LogCapture log;
    const std::string name = source->getName();
    source->unlink();
    source->setDisposed(true);
    delete source;
    BOOST_TEST(watcher->listeners[0] == nullptr);
    BOOST_TEST(log.contains(name + " ViewMan->updateTimerChain();"));
    BOOST_TEST(log.contains(name + " ViewMan->updateDisplayChain();"));
}

// Colour slots start with the "default" colour of their name; slot ids from a skin beyond the
// declared slots are logged and change nothing.
BOOST_AUTO_TEST_CASE(slot_ids_beyond_the_slots_are_refused) {
    PX_Test::LogCapture log;
    Table t;
    t.editor.viewMan->addColour(new PX_Colour(t.editor.viewMan.get(), "defaultFrame", 0x102030FF));
    Probe* probe = t.probe();
    BOOST_TEST(probe->getColour(0) == nullptr);
    BOOST_TEST(probe->getColour(1) == t.editor.viewMan->findColour("defaultFrame"));

    probe->setProperty("colours", 0, "red");
    BOOST_TEST(probe->getColour(0) == t.editor.viewMan->findColour("red"));
    probe->setProperty("colours", 0, "none");
    BOOST_TEST(probe->getColour(0) == nullptr);
    for (int32_t id : {2, -1, 300}) {
        probe->setProperty("colours", id, "red");
        probe->setProperty("graphics", id, "none");
    }
    BOOST_TEST(GuiKit::countLines(log, "Index out of bounds in PX_ViewControl::setColour") == 3);
    BOOST_TEST(GuiKit::countLines(log, "Index out of bounds in PX_ViewControl::setGraphic") == 3);
    BOOST_TEST(probe->getColour(2) == nullptr);
    BOOST_TEST(probe->getGraphicName(0) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
