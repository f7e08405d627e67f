// An editor in tests: the product's core, a host bridge over it and the GUI core's view manager with
// probe controls, built in the order a host adapter builds them and torn down in reverse.
#pragma once

#include "Marlo/Marlo_AudioMan.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/core/PX_InterComObject.h"
#include "PlexarFrame/core/PX_PluginDefinition.h"
#include "PlexarFrame/runtime/PX_Types.h"
#include "platform/PX_Timer.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BridgeKit {

// A host bridge as the adapters make them: values are written to the core first, values are read
// from it (complex parameters as their data), and the module table is the core's. A value can be
// pinned for a parameter the core computes itself (its meters).
class HostBridge : public PX_View_Interface {
public:
    explicit HostBridge(PX_AudioMan* core) : core(core) {}

    PX_AudioMan* getAudioMan() override { return core; }
    void initialize(PX_ViewManBase* viewManager) override {
        copyModuleTable(*core);
        PX_View_Interface::initialize(viewManager);
    }
    const float* getParameterValueAddress(int32_t index) override {
        const ParameterInfo* info = getParameterInfo(index, false);
        if (!info) return nullptr;
        if (info->getKind() == k_complex)
            return static_cast<const float*>(core->getComplexParameterData(index));
        const auto pinned = pinnedValues.find(index);
        holder = pinned != pinnedValues.end() ? pinned->second : core->getParameterValue(index, false);
        return &holder;
    }
    void view_setParameter(int32_t index, const float* value) override {
        const ParameterInfo* info = getParameterInfo(index, false);
        if (info && value) {
            if (info->getKind() == k_complex) {
                const char* text = reinterpret_cast<const char*>(value);
                core->setComplexParameterValue(index, text, static_cast<int32_t>(std::strlen(text)) + 1);
            } else {
                core->setParameterValue(index, *value, false);
            }
        }
        PX_View_Interface::view_setParameter(index, value);
    }
    void setPublished(std::vector<int32_t> map) { publishedMap = std::move(map); }

    PX_AudioMan* core;
    std::map<int32_t, float> pinnedValues;

private:
    float holder = 0.0f;
};

// The view manager records what reaches it beyond its own state.
class RecordingViewMan : public PX_ViewMan {
public:
    using PX_ViewMan::PX_ViewMan;
    void receiveCom(const char* subject, const char* body) override {
        const char* current = getViewInterface()->getInterComSubject();
        heard.push_back(std::string(subject) + "|" + body + (current == subject ? "" : " (not current)"));
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        messages.push_back(message);
        PX_ViewMan::receive(sender, message, argument, pointer);
    }
    std::vector<std::string> heard;
    std::vector<int32_t> messages;
};

// A control with one port that takes every kind, recording what the bridge hands it.
class Probe : public PX_ViewControl {
public:
    static constexpr int32_t kAllKinds[] = {0, 1, 2, 3, 4, 5};
    static constexpr PX_PortDefinition kPorts[] = {{0, "Value", 6, kAllKinds}};

    Probe(PX_ViewMan* viewManager, const char* controlName) : PX_ViewControl(viewManager) {
        init(0, 1, kPorts);
        setName(controlName);
        viewManager->registerControl(this, false);
    }
    void setParameterValue(int32_t port, const float* value) override {
        values.push_back(value ? *value : -999.0f);
        PX_ViewControl::setParameterValue(port, value);
    }
    void showValueText(int32_t port, const float* value) override {
        shownValues.push_back(port == 0 && value ? *value : -999.0f);
    }
    void receiveCom(const char* subject, const char* body) override {
        heard.push_back(std::string(subject) + "|" + body);
    }
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override {
        if (message == 28)
            pageTexts.push_back(std::to_string(argument) + ":" + static_cast<const char*>(pointer));
        if (message == 3) {
            const char* subject = viewMan->getViewInterface()->getInterComSubject();
            interComSubjects.push_back(subject ? subject : "(none)");
        }
        PX_ViewControl::receive(sender, message, argument, pointer);
    }
    // Binds the port to the parameter of that module and name.
    void bind(PX_View_Interface& bridge, const char* module, const char* parameter) {
        connectParameterPort(getPort(0), bridge.findParameter(module, parameter));
    }

    std::vector<float> values;
    std::vector<float> shownValues;
    std::vector<std::string> heard;
    std::vector<std::string> pageTexts;
    std::vector<std::string> interComSubjects;
};

// The editor of one product core with XY axes (meta parameters) and their target slots, under a
// view manager of the kind (the recording one, or one that paints into a context of its own).
template <typename ViewMan>
struct EditorOf {
    explicit EditorOf(int32_t axes = 2, int32_t targetsPerAxis = 4) {
        PX_Platform::setTimerDriver(PX_Platform::TimerDriver::Manual);
        core = std::make_unique<Marlo_AudioMan>(PX_FourCC("nvMR"));
        core->setParaManSizes(axes, targetsPerAxis);
        core->setHostName("Harness");
        core->setPluginAPI("VST3");
        core->initialize();
        bridge = std::make_unique<HostBridge>(core.get());
        viewMan = std::make_unique<ViewMan>(bridge.get());
        bridge->initialize(viewMan.get());
    }
    ~EditorOf() {
        viewMan.reset(); // its controls let go of their ports first
        bridge.reset();
    }

    Probe* control(const char* name) { return new Probe(viewMan.get(), name); }
    int32_t number(const char* module, const char* parameter) {
        const ParameterInfo* info = bridge->findParameter(module, parameter);
        return info ? info->ParamID : -1;
    }
    PX_InterComObject* interCom() { return dynamic_cast<PX_InterComObject*>(core->findModule("iCom")); }

    std::unique_ptr<Marlo_AudioMan> core;
    std::unique_ptr<HostBridge> bridge;
    std::unique_ptr<ViewMan> viewMan;
};
using Editor = EditorOf<RecordingViewMan>;

} // namespace BridgeKit
