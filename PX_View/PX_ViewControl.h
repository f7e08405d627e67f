// PX_ViewControl: the base of every control of the editor, the stand-in until the GUI toolkit
// arrives. A control is a GUI object of its view manager (type mask bit 0x800) with ports that bind
// it to plug-in parameters. Binding a port connects it at the bridge, which then hands the port
// every value of its parameter; the stand-in keeps the last value in the port. A control lets go
// of its ports at the bridge when it is destroyed. Owned by the control tree of its view manager.
// editor thread only.
#pragma once

#include "PX_VST/common/PX_ViewManBase.h"

#include <cstdint>
#include <vector>

class PX_ViewMan;
class PX_View_Interface;

class PX_ViewControl : public PX_ViewControlBase {
public:
    explicit PX_ViewControl(PX_ViewMan* viewManager);
    // Disconnects every port at the bridge, bound or not, so no slot keeps a port of a freed control.
    ~PX_ViewControl() override;

    // Declares the control's ports: one per definition, owned by this control, unbound.
    void init(uint32_t typeMaskBits, int32_t numPorts, const PX_PortDefinition* portDefinitions);

    virtual int32_t getNumPorts() const { return static_cast<int32_t>(ports.size()); }
    // Null for a port at or beyond the port count.
    virtual PX_ControlPort* getPort(int32_t port);

    // Binds the port to the parameter (null unbinds it): a parameter of a kind the port does not
    // take is refused ("trying to connect wrong parameter type! %s %d %s\n"); a meter is not
    // connected at the bridge; the port then takes the parameter's current value.
    virtual void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info);

    // The stand-in keeps the value of an integer or float parameter in the port.
    void setParameterValue(int32_t port, const float* value) override;
    // No formatters yet: nothing to show.
    void showValueText(int32_t, const float*) override {}

private:
    PX_View_Interface* getProvider() const;

    std::vector<PX_ControlPort> ports;
};
