#include "PX_ViewControl.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_ViewMan.h"
#include "PlexarFrame/PX_STD.h"
#include "PlexarFrame/PX_Types.h"

PX_ViewControl::PX_ViewControl(PX_ViewMan* viewManager) : PX_ViewControlBase(viewManager) {
    typeMask |= kTypeViewControl;
    PX_STD::Sprintf(name, "Control %d", serialNumber);
}

PX_ViewControl::~PX_ViewControl() {
    PX_View_Interface* provider = getProvider();
    if (!provider) return;
    for (PX_ControlPort& port : ports) provider->connect(&port, -1, false);
}

void PX_ViewControl::init(uint32_t typeMaskBits, int32_t numPorts, const PX_PortDefinition* portDefinitions) {
    typeMask |= typeMaskBits;
    ports.assign(static_cast<std::size_t>(numPorts > 0 && portDefinitions ? numPorts : 0), PX_ControlPort{});
    for (std::size_t i = 0; i < ports.size(); ++i) {
        ports[i].definition = &portDefinitions[i];
        ports[i].owner = this;
    }
}

PX_ControlPort* PX_ViewControl::getPort(int32_t port) {
    if (port < 0 || port >= getNumPorts()) return nullptr;
    return &ports[static_cast<std::size_t>(port)];
}

PX_View_Interface* PX_ViewControl::getProvider() const {
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

void PX_ViewControl::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    if (!port) return;
    PX_View_Interface* provider = getProvider();
    if (!info) {
        if (provider) provider->connect(port, -1, false);
        port->parameter = nullptr;
        return;
    }
    const PX_PortDefinition* definition = port->definition;
    bool accepted = false;
    for (int32_t t = 0; definition && t < definition->numTypes; ++t)
        accepted = accepted || definition->types[t] == static_cast<int32_t>(info->getKind());
    if (!accepted) {
        PX_STD::print("trying to connect wrong parameter type! %s %d %s\n", name, port->number(),
                      info->longName);
        return;
    }
    port->owner = this;
    port->parameter = info;
    if (info->getKind() != k_meter && provider && !provider->connect(port, info->ParamID, true)) {
        PX_STD::print(
            "Error: PX_ViewControl::connectParameterPort faild the connect the parameter, will simply "
            "return");
        return;
    }
    setParameterValue(port->number(), provider ? provider->getParameterValueAddress(info->ParamID) : nullptr);
}

void PX_ViewControl::setParameterValue(int32_t port, const float* value) {
    PX_ControlPort* target = getPort(port);
    if (!target || !value || !target->parameter) return;
    if (target->parameter->getKind() <= k_floatNoStore) target->value = *value;
}
