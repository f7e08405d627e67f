// PX_View_LayerSelector: a tab bar for layered containers. It draws one cell per layer of its
// first client, switches up to eight clients to the layer clicked, and can be bound to an integer
// parameter whose value selects the layer (so the choice is part of the plug-in's state). A
// parameter of range -1 to -1 selects by name: the layer named in the selector's "default"
// preference. It is in the display chain. "LayerSelector" makes selectors. editor thread only.
#pragma once

#include "PX_View/core/PX_ViewControl.h"

#include <array>
#include <vector>

class PX_View_LayerSelector : public PX_ViewControl {
public:
    static constexpr int32_t kNumClients = 8;
    static constexpr int32_t kValueNameSize = 32;
    // Value texts kept for a bound parameter; a wider range keeps the first ones (logged).
    static constexpr int32_t kMaxValueNames = 256;
    // Menu commands (kind 5): the run-time menu's "set current as default", the design menu's
    // switches.
    static constexpr int32_t kKindCommand = 5;
    enum Command : int32_t { kSetDefault = 1, kSkipSelected = 1, kVertical = 2 };

    PX_View_LayerSelector(PX_ViewMan* viewManager, const PX_Rect* rect);
    static PX_ViewControl* create(PX_ViewMan* viewManager, const PX_Rect* rect);

    //--- PX_ViewControl ----------------------------------------------------------------------------
    // 31 (a client goes: its slot empties), 38 (the first client switched), 63 (the default layer
    // by name); then the base.
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const PX_ControlPrototype* getPrototype() const override;
    // Port 0: range and value texts of an integer parameter; -1 to -1 turns on the default mode.
    void connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) override;
    // Port 0's value switches the clients to the layer value - minValue.
    void setParameterValue(int32_t port, const float* value) override;
    void mouseDoubleClick(PX_Point point, int32_t modifiers) override { mouseDown(point, modifiers); }
    // A click selects the cell's layer on every client and writes the cell's value; never taken.
    bool mouseDown(PX_Point point, int32_t modifiers) override;
    bool performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) override;
    void buildEditMenu(PX_Point point) override;
    void draw(PX_Context* context) override;
    // The base lines, then the client slots and the switches.
    void writeProperties(PX_VirtualFile* writer) override;
    // "clientpane" (ids 0 to 7), "skipselected", "vertical", "throughMidiLearn" (exactly "yes").
    void setProperty(const char* propertyName, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) override;

    //--- the selector's own operations -------------------------------------------------------------
    // The first layer of the first client with that name becomes the value (through changeValue);
    // false without a client or a match.
    virtual bool selectLayerByName(const char* layerName);
    // Index 1 to 7 with a first client: that slot. Otherwise a client is removed again, a new one
    // takes the first empty slot; none clears every slot.
    virtual void setClientPane(PX_ViewControl* pane, int32_t index);
    virtual bool isThroughMidiLearn() const { return throughMidiLearn; }

    PX_ViewControl* getClient(int32_t i) const { return i >= 0 && i < kNumClients ? clients[i] : nullptr; }
    int32_t getNumValueNames() const { return static_cast<int32_t>(valueNames.size()); }
    const char* getValueName(int32_t i) const {
        return i >= 0 && i < getNumValueNames() ? valueNames[static_cast<std::size_t>(i)].data() : nullptr;
    }

    //--- fields ------------------------------------------------------------------------------------
    float minValue = 0.0f;
    float maxValue = 16.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    bool defaultMode = false;
    bool skipSelected = false;
    bool vertical = false;
    bool throughMidiLearn = false;

private:
    bool isBound();
    // The layer index of the current value; -1 when it is none of the first client's.
    int32_t layerOfValue() const;
    void setLayerOnClients(int32_t layer);
    // The "default" preference of the section named after the selector (copied), or none.
    const char* readDefault(char* buffer, int32_t capacity);
    // The cells along the bar inside the inner rectangle, for the client's layers or the values.
    void drawCells(PX_Context* context, const PX_Rect& inner);

    std::vector<std::array<char, kValueNameSize>> valueNames;
    PX_ViewControl* clients[kNumClients] = {};
    // Set while selectLayerByName writes its value.
    bool selecting = false;
};
