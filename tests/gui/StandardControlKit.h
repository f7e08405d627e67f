// What the knob, rotary switch, slider and fader box tests share: an editor over a bridge that
// logs the host's view of an edit in order ("begin <name>", "perform <name> <value>", "end
// <name>") and names the values of its list parameters, the container kit's root pane and menu
// chooser, and helpers for gestures through the view manager's entry points.
#pragma once

#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_AGG_ViewGraphic.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/shapes/PX_Shape.h"
#include "PX_View/shapes/PX_ShapeRadial.h"
#include "tests/gui/ContainerKit.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace KnobKit {

using Events = std::vector<std::string>;

class HostBridge : public GuiKit::FakeBridge {
public:
    void touchParameter(int32_t index, bool begin) override {
        events.push_back(std::string(begin ? "begin " : "end ") + shortName(index));
    }
    void view_setParameter(int32_t index, const float* value) override {
        char line[64];
        std::snprintf(line, sizeof line, "perform %s %g", shortName(index).c_str(),
                      value ? static_cast<double>(*value) : -1.0);
        events.emplace_back(line);
        FakeBridge::view_setParameter(index, value);
    }
    // A parameter with texts: value i shows texts[i].
    void getParameterText(int32_t index, const float* value, char* text, int32_t capacity) override {
        auto found = listTexts.find(index);
        const float v = value ? *value : 0.0f;
        if (found == listTexts.end() || v < 0.0f || v >= static_cast<float>(found->second.size()))
            return FakeBridge::getParameterText(index, value, text, capacity);
        std::snprintf(text, static_cast<std::size_t>(capacity), "%s",
                      found->second[static_cast<std::size_t>(v)].c_str());
    }
    std::string shortName(int32_t index) {
        const ParameterInfo* info = getParameterInfo(index, false);
        return info ? info->shortName : "?";
    }

    Events events;
    std::map<int32_t, std::vector<std::string>> listTexts;
};

// An editor with a 600 x 600 root pane outside edit mode over the host bridge and module "Tape".
struct Desk : ContainerKit::Desk {
    Desk() : ContainerKit::Desk(&host) { tape = host.addModule("Tape", "Tape Machine"); }
    // The view manager goes before the bridge, which is this class's own.
    ~Desk() { viewMan.reset(); }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    // Call once the parameters are added: the editor over the bridge.
    void start() {
        open();
        host.initialize(viewMan.get());
    }
    // Adds a parameter to "Tape" before start(); answers its number.
    int32_t add(const char* shortName, uint32_t kind, float minimum, float maximum, float defaultValue,
                uint32_t flags = 0) {
        return host.addParameter(
            tape,
            ParameterInfo(shortName, shortName, kind, minimum, maximum, defaultValue, "").withFlags(flags));
    }
    void bind(PX_ViewControl* control, int32_t port, int32_t parameter) {
        control->connectParameterPort(control->getPort(port), host.getParameterInfo(parameter, false));
    }
    // A press, drags through the points and a release, through the view manager.
    void gesture(PX_Point press, const std::vector<PX_Point>& drags, int32_t modifiers = 0) {
        viewMan->handleMouseDown(press, modifiers);
        for (const PX_Point& p : drags) viewMan->handleMouseDrag(p);
        viewMan->handleMouseUp(drags.empty() ? press : drags.back());
    }
    // A shape of the view manager's graphics list with its colours.
    template <typename Shape>
    Shape* shape(std::initializer_list<uint32_t> rgba) {
        auto* made = new Shape(viewMan.get(), 0);
        viewMan->addGraphic(made);
        int32_t slot = 0;
        for (uint32_t c : rgba) made->setColour(slot++, colour(("c" + std::to_string(serial++)).c_str(), c));
        return made;
    }

    HostBridge host;
    int32_t tape = 0;
    int32_t serial = 0;
};

} // namespace KnobKit
