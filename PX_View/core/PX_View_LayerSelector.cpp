/*
 * Implements the layer selector, a bar of cells. With a first client pane there is one cell per
 * layer of that pane; with no client there is one cell per named value of the bound integer
 * parameter. Clicks and port 0's value both reach setLayerOnClients, which switches every held
 * client to the same layer index. selectLayerByName and clicks also write the parameter through
 * changeValue. In default mode the layer name comes from the selector's "default" preference, read
 * when the view is initialized and when the parameter reports -1. Client slots, the two layout
 * switches and the MIDI flag are saved as PROPERTY lines and read back through setProperty.
 */
#include "PX_View/core/PX_View_LayerSelector.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The single port accepts only integer parameters. The colour and graphic name tables are indexed
// by the ColourSlot and GraphicSlot values below, so their order must match.
constexpr int32_t kIntegerKinds[] = {k_integer};
constexpr PX_PortDefinition kSelectorPorts[] = {{0, "integer", 1, kIntegerKinds}};
constexpr char kSelectorColours[][32] = {"Background", "Border", "Text", "BackgroundHilite", "TextHilite"};
constexpr char kSelectorGraphics[][32] = {"SelectorBackground", "SelectorForeGround"};
enum ColourSlot : int32_t { kBackground = 0, kBorder = 1, kText = 2, kBackgroundHilite = 3, kTextHilite = 4 };
enum GraphicSlot : int32_t { kSelectorBackground = 0, kSelectorForeground = 1 };

// Packs a command into the upper 16 bits and a kind into the lower 16 bits of a menu item's value,
// and performMenuCommand splits it back. Example: command 2 and kind 5 give 131077, which is read
// back as kind 5 and command 2.
constexpr int32_t menuValue(int32_t command, int32_t kind) {
    return command * 65536 + kind;
}

} // namespace

PX_View_LayerSelector::PX_View_LayerSelector(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    // Setting creator to create lets the control be made again by its factory; init registers one
    // port, five colours and two graphics, matching the tables above.
    creator = &create;
    PX_STD::Sprintf(name, "LayerSelector %d", serialNumber);
    init(PX_ControlType::kStatusDisplay, 1, kSelectorPorts, 0, nullptr, 5, kSelectorColours, 2,
         kSelectorGraphics, false);
}

PX_ViewControl* PX_View_LayerSelector::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_LayerSelector(viewManager, rect);
}

// The prototype is looked up by the built-in type name that the registrar knows the selector
// under.
const PX_ControlPrototype* PX_View_LayerSelector::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("LayerSelector");
}

// Bound means port 0 exists and has a parameter attached; the value-based paths in mouseDown,
// setParameterValue, setClientPane and draw all check it.
bool PX_View_LayerSelector::isBound() {
    const PX_ControlPort* port = getPort(0);
    return port && port->parameter;
}

//--- values ------------------------------------------------------------------------------------------

void PX_View_LayerSelector::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Only port 0 rebuilds the range and value names. The names are cleared on every connect, so a
    // null or non-integer info leaves none; the base is called for every port afterwards.
    if (port && port == getPort(0)) {
        valueNames.clear();
        if (info && info->getKind() == k_integer) {
            minValue = info->minValue;
            maxValue = info->maxValue;
            defaultValue = info->defaultValue;
            // A range of -1 to -1 turns on default mode and moves minValue to 0, so span is -1 - 0
            // + 1 = 0 and no value names are kept. In the normal case, min 0 and max 3 give a span
            // of 4 and names for the values 0 to 3.
            defaultMode = minValue == -1.0f && maxValue == -1.0f;
            if (defaultMode) minValue = 0.0f;
            const float span = maxValue - minValue + 1.0f;
            // A zero or negative span gives no names. The span is capped at one million before the
            // integer cast, then at kMaxValueNames.
            int32_t count = span > 0.0f ? static_cast<int32_t>(std::min(span, 1.0e6f)) : 0;
            if (count > kMaxValueNames) {
                PX_STD::print("%s: %s has %d values, the first %d are named", name, info->longName, count,
                              kMaxValueNames);
                count = kMaxValueNames;
            }
            PX_View_Interface* provider = getProvider();
            valueNames.resize(static_cast<std::size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                const float v = minValue + static_cast<float>(i);
                auto& text = valueNames[static_cast<std::size_t>(i)];
                // Each name starts empty, so without a provider the cells are labelled with empty
                // text.
                text[0] = 0;
                if (provider) provider->getParameterText(info->ParamID, &v, text.data(), kValueNameSize);
            }
        }
    }
    PX_ViewControl::connectParameterPort(port, info);
}

int32_t PX_View_LayerSelector::layerOfValue() const {
    // Rounds value - minValue to a layer index; the negated comparison also rejects NaN. Example:
    // minValue 1 and value 3.0 give layer 2, valid only when the first client has at least three
    // layers. No first client gives -1.
    const float index = std::round(value - minValue);
    if (!clients[0] || !(index >= 0.0f) || index >= static_cast<float>(clients[0]->getNumLayers())) return -1;
    return static_cast<int32_t>(index);
}

// Empty slots are skipped, and every held client gets the same index without its own layer count
// being checked here.
void PX_View_LayerSelector::setLayerOnClients(int32_t layer) {
    for (PX_ViewControl* client : clients)
        if (client) client->setLayer(layer);
}

// Returns the caller's buffer holding the preference, or null when there is no view manager or no
// stored preference. Both callers pass kValueNameSize buffers.
const char* PX_View_LayerSelector::readDefault(char* buffer, int32_t capacity) {
    const char* stored = viewMan ? viewMan->getPreference(name, "default", 0) : nullptr;
    if (!stored) return nullptr;
    PX_STD::StrncpyWhole(buffer, stored, capacity);
    return buffer;
}

void PX_View_LayerSelector::setParameterValue(int32_t port, const float* newValue) {
    if (port != 0) {
        PX_ViewControl::setParameterValue(port, newValue);
        return;
    }
    // The value is stored before the base call so that the checks below see the new value; a null
    // pointer keeps the old one.
    if (newValue) value = *newValue;
    PX_ViewControl::setParameterValue(port, newValue);
    // In default mode the parameter reports -1 while no layer is chosen, so the stored default
    // name is tried. Only a match with a first client ends here. Otherwise the numeric path runs,
    // where -1 - 0 rounds to -1 and changes nothing.
    if (defaultMode && isBound() && value == -1.0f) {
        char wanted[kValueNameSize];
        if (const char* layerName = readDefault(wanted, sizeof wanted)) {
            PX_STD::print("PX_View_LayerSelector %s set to %s", name, layerName);
            if (selectLayerByName(layerName) && clients[0]) return;
        }
    }
    const int32_t layer = layerOfValue();
    // layerOfValue returns -1 whenever clients[0] is null, so clients[0] is dereferenced only
    // after that check; a value that already matches the current layer does nothing.
    if (layer >= 0 && layer != clients[0]->getCurrentLayer()) {
        PX_STD::print("%s sets pane to layer %d", name, layer);
        setLayerOnClients(layer);
    }
}

bool PX_View_LayerSelector::selectLayerByName(const char* layerName) {
    // The parameter answers a selection by name with its own value; when that value is -1 again
    // (a range of -1 to -1) it must not start another selection.
    if (!clients[0] || !layerName || selecting) return false;
    // selecting stays set through changeValue, so a re-entrant call returns false at once.
    const PX_FlagScope guard(selecting, true);
    for (int32_t i = 0; i < clients[0]->getNumLayers(); ++i) {
        const char* candidate = clients[0]->getLayerName(i);
        if (!candidate || std::strcmp(candidate, layerName) != 0) continue;
        // In default mode minValue is already 0, so both branches write the layer index. Otherwise
        // layer 2 with minValue 1 writes 3.
        const float v = static_cast<float>(i) + (defaultMode ? 0.0f : minValue);
        PX_STD::print("%s set by name to %s", name, layerName);
        changeValue(0, &v);
        return true;
    }
    return false;
}

// The cases in order: an explicit slot 1 to 7 when a first client exists; null clears every slot;
// a pane already held is removed, so attaching it twice toggles it; a new pane takes the first
// empty slot; with all eight slots full it is refused and logged.
void PX_View_LayerSelector::setClientPane(PX_ViewControl* pane, int32_t index) {
    if (index >= 1 && index < kNumClients && clients[0]) {
        clients[index] = pane;
    } else if (!pane) {
        std::fill(std::begin(clients), std::end(clients), nullptr);
    } else if (PX_ViewControl** held = std::find(std::begin(clients), std::end(clients), pane);
               held != std::end(clients)) {
        *held = nullptr;
    } else if (PX_ViewControl** empty = std::find(std::begin(clients), std::end(clients), nullptr);
               empty != std::end(clients)) {
        *empty = pane;
        // A newly added pane is brought at once to the bound value's layer if it has that layer.
        // Example: minValue 0, value 2 and a pane with four layers showing layer 0 switches it to
        // 2.
        const float layer = std::round(value - minValue);
        if (clients[0] && isBound() && layer >= 0.0f && layer < static_cast<float>(pane->getNumLayers()) &&
            static_cast<int32_t>(layer) != pane->getCurrentLayer())
            pane->setLayer(static_cast<int32_t>(layer));
    } else {
        PX_STD::print("%s: %s refused, the selector has %d clients", name, pane->getName(), kNumClients);
    }
    invalidate();
}

//--- mouse and menus -----------------------------------------------------------------------------------

bool PX_View_LayerSelector::mouseDown(PX_Point point, int32_t modifiers) {
    // Position, start and length run along the bar's axis, inset one pixel at each end. Example:
    // bounds.x 10 and width 102 give start 11 and length 100.
    const float position = vertical ? point.y : point.x;
    const float start = (vertical ? bounds.y : bounds.x) + 1.0f;
    const float length = (vertical ? bounds.h : bounds.w) - 2.0f;
    // A bar of two pixels or less (a skin may give one) has no cells to click.
    if (!(length > 0.0f)) return false;
    if (PX_ViewControl* first = clients[0]) {
        // The right button opens the run-time menu with its one set-default item instead of
        // selecting, and returns before any value is written.
        if ((modifiers & PX_Modifier::kRightButton) != 0) {
            if (!viewMan) return false;
            viewMan->beginMenu(this, point, 0);
            viewMan->addMenuItem(0, menuValue(kSetDefault, kKindCommand), "set current as default", 0,
                                 PX_MenuFlag::kCheckable, nullptr);
            viewMan->showMenu(0);
            return false;
        }
        const int32_t layers = first->getNumLayers();
        // With skipSelected the current layer has no cell, so indices at or past it shift up by
        // one. Example: four layers, current layer 1 and length 100 give 3 cells; x 50 gives
        // trunc(39 * 3 / 100) = 1, which shifts to 2.
        const int32_t cells = skipSelected && layers > 1 ? layers - 1 : layers;
        int32_t index =
            static_cast<int32_t>(std::trunc((position - start) * static_cast<float>(cells) / length));
        if (skipSelected && index >= first->getCurrentLayer()) ++index;
        if (index >= 0 && index < layers) setLayerOnClients(index);
    }
    if (isBound()) {
        // The bound value is mapped over the whole bar by the parameter's range and clamped to it.
        // Example: with range 0 to 3, the same click gives trunc(4 * 39 / 100) = 1.
        const float v = std::trunc((maxValue - minValue + 1.0f) * (position - start) / length + minValue);
        const float held = std::clamp(v, minValue, std::max(minValue, maxValue));
        changeValue(0, &held);
    }
    return false;
}

void PX_View_LayerSelector::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    // Builds the design-time menu: the name, the base items, an Attach Pane submenu, then the
    // vertical and skip selected switches, each checked by its current state.
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_ViewControl::buildEditMenu(point);
    constexpr uint32_t kItem = PX_MenuFlag::kCheckable;
    auto mark = [](bool on) { return on ? kItem | PX_MenuFlag::kChecked : kItem; };
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    const int32_t attach = viewMan->addSubMenu(0, "Attach Pane", 0);
    // Sends kCollectLayered to view controls with the submenu id and the first client.
    // performMenuCommand handles items of kind kAttachCommand by passing the item's target to
    // setClientPane.
    broadcast(kTypeViewControl, PX_ViewMsg::kCollectLayered, attach, clients[0]);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    viewMan->addMenuItem(0, menuValue(kVertical, kKindCommand), "vertical", 0, mark(vertical), nullptr);
    viewMan->addMenuItem(0, menuValue(kSkipSelected, kKindCommand), "skip selected", 0, mark(skipSelected),
                         nullptr);
    viewMan->showMenu(0);
}

bool PX_View_LayerSelector::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (!record) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    // The low 16 bits are the kind and the high bits the command, as packed by menuValue. A null
    // item goes to the base.
    const int32_t kind = record->value & 0xFFFF;
    const int32_t command = record->value >> 16;
    // Outside the design menu only set-default is handled. It stores the first client's current
    // layer name, or an empty string, as the "default" preference under the selector's name, which
    // is the place readDefault reads from.
    if (owner != PX_MenuFlag::kDesignOwner) {
        if (kind != kKindCommand || command != kSetDefault || !clients[0] || !viewMan) return false;
        const char* current = clients[0]->getLayerName(clients[0]->getCurrentLayer());
        viewMan->setPreference(name, "default", current ? current : "", 0, 0, true);
        return true;
    }
    if (kind == kAttachCommand) {
        // Index -1 skips the explicit-slot case, so the pane goes to the first empty slot, or is
        // removed if it is already held.
        setClientPane(static_cast<PX_ViewControl*>(record->target), -1);
        return true;
    }
    if (kind != kKindCommand) return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
    // Each switch toggles. Other command values still reach the invalidate and return true.
    if (command == kSkipSelected) skipSelected = !skipSelected;
    if (command == kVertical) vertical = !vertical;
    invalidate();
    return true;
}

//--- drawing -------------------------------------------------------------------------------------------

void PX_View_LayerSelector::drawCells(PX_Context* context, const PX_Rect& inner) {
    PX_ViewControl* first = clients[0];
    // With a first client the cells are its layers and the highlight is its current layer. Without
    // one they are the value names, and the highlight is trunc(value - minValue). Vertical
    // stacking applies only to layers.
    const bool byLayers = first != nullptr;
    const bool down = byLayers && vertical;
    const int32_t count = byLayers ? first->getNumLayers() : getNumValueNames();
    const int32_t current =
        byLayers ? first->getCurrentLayer() : static_cast<int32_t>(std::trunc(value - minValue));
    const bool skip = byLayers && skipSelected && count > 1;
    const int32_t cells = skip ? count - 1 : count;
    if (cells <= 0) return;
    // Cell size is truncated to whole pixels, so leftover pixels stay empty at the far end.
    // Example: an inner width of 97 with 4 cells gives 24, leaving 1.
    const float cell = std::trunc((down ? inner.h : inner.w) / static_cast<float>(cells));
    // Cells narrower than a pixel (a skin may give such a bar) draw nothing.
    if (!(cell >= 1.0f)) return;
    PX_Colour* border = getColour(kBorder);
    float position = down ? inner.y : inner.x;
    for (int32_t i = 0; i < count; ++i) {
        const bool selected = i == current;
        // The skipped current layer takes no space, because position advances only for drawn
        // cells.
        if (skip && selected) continue;
        const PX_Rect area =
            down ? PX_Rect{inner.x, position, inner.w, cell} : PX_Rect{position, inner.y, cell, inner.h};
        PX_Colour* hilite = getColour(kBackgroundHilite);
        if (selected && hilite) {
            context->setPaintColour(hilite);
            context->fillRect(area);
        }
        // The highlight text colour is used for the selected cell only when the skin defines it;
        // otherwise the normal text colour is used.
        PX_Colour* text = selected && getColour(kTextHilite) ? getColour(kTextHilite) : getColour(kText);
        if (text) context->setPaintColour(text);
        const char* label = byLayers ? first->getLayerName(i) : getValueName(i);
        context->drawText(label ? label : "", {area.x, area.y - 2.0f, area.w, area.h}, 1, true);
        // Each cell gets one separator on its leading edge: the top edge when vertical, the left
        // edge otherwise.
        if (border) {
            context->setPaintColour(border);
            const PX_Point from{area.x, area.y};
            const PX_Point to = down ? PX_Point{area.x + area.w, area.y} : PX_Point{area.x, area.y + area.h};
            context->drawLine(from, to, 1.0f);
        }
        position += cell;
    }
}

void PX_View_LayerSelector::draw(PX_Context* context) {
    if (!context) return;
    // The layers are drawn in order: the background graphic, the background fill, the inner border
    // inset by 1.5, the cells, and last the foreground graphic.
    if (PX_Graphic* back = getGraphic(kSelectorBackground))
        back->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (PX_Colour* background = getColour(kBackground)) {
        context->setPaintColour(background);
        context->fillRect(bounds);
    }
    context->setFontSize(9.0f);
    const PX_Rect inner{bounds.x + 1.5f, bounds.y + 1.5f, bounds.w - 3.0f, bounds.h - 3.0f};
    if (PX_Colour* border = getColour(kBorder)) {
        context->setPaintColour(border);
        context->drawRect(inner, 1.0f);
    }
    drawCells(context, inner);
    PX_Graphic* front = getGraphic(kSelectorForeground);
    if (!front) return;
    // The foreground graphic gets a position from 0 to 1: the current layer over the last index,
    // or the bound value over its range, and 0.5 with neither. Example: layer 2 of 5 gives 2/4 =
    // 0.5; a single layer divides by max(1, 2) - 1 = 1; range 0 to 7 with value 3 gives 3/7.
    float shown = 0.5f;
    if (clients[0]) {
        shown = static_cast<float>(clients[0]->getCurrentLayer()) /
                static_cast<float>(std::max(clients[0]->getNumLayers(), 2) - 1);
    } else if (isBound()) {
        const int32_t count = static_cast<int32_t>(std::max(maxValue - minValue + 1.0f, 2.0f));
        shown = (std::trunc(value) - minValue) / static_cast<float>(count - 1);
    }
    front->draw(context, bounds, shown, 0.0f, 1.0f, nullptr, nullptr);
}

//--- messages ------------------------------------------------------------------------------------------

void PX_View_LayerSelector::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Every message, handled or not, also goes to the base after the switch.
    switch (message) {
    case PX_ViewMsg::kControlGoing:
        // Every slot that holds the departing control is emptied, so that control is no longer
        // drawn or switched.
        for (PX_ViewControl*& client : clients)
            if (client && client == sender) client = nullptr;
        break;
    case PX_ViewMsg::kLayerSwitched:
        if (sender && sender == clients[0]) invalidate();
        break;
    case PX_ViewMsg::kViewInitialized:
        // The default layer is applied by name only when the pointer argument is null and a first
        // client exists.
        if (!pointer && clients[0]) {
            char wanted[kValueNameSize];
            if (const char* layerName = readDefault(wanted, sizeof wanted)) selectLayerByName(layerName);
        }
        break;
    default:
        break;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- skin lines ----------------------------------------------------------------------------------------

void PX_View_LayerSelector::writeProperties(PX_VirtualFile* writer) {
    PX_ViewControl::writeProperties(writer);
    if (!writer) return;
    constexpr int kLine = 512;
    // Each filled slot is written with its index as the id; setProperty reads the same lines back
    // in order, slot 0 first.
    for (int32_t i = 0; i < kNumClients; ++i)
        if (clients[i])
            writer->fprintf(kLine, "\nPROPERTY control='%s' name='clientpane' id='%d' value='%s'", name, i,
                            clients[i]->getName());
    if (skipSelected)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='skipselected' id='1' value='yes'", name);
    if (vertical) writer->fprintf(kLine, "\nPROPERTY control='%s' name='vertical' id='1' value='yes'", name);
    if (throughMidiLearn)
        writer->fprintf(kLine, "\nPROPERTY control='%s' name='throughMidiLearn' id='0' value='yes'", name);
}

void PX_View_LayerSelector::setProperty(const char* propertyName, int32_t id, const char* newValue) {
    if (!propertyName || !newValue) return;
    // The base sees every property first, including the ones handled below.
    PX_ViewControl::setProperty(propertyName, id, newValue);
    if (std::strcmp(propertyName, "clientpane") == 0) {
        if (id < 0 || id >= kNumClients) {
            PX_STD::print("%s: clientpane id %d refused (0 to %d)", name, id, kNumClients - 1);
            return;
        }
        PX_ViewControl* top = viewMan ? viewMan->getTopControl() : nullptr;
        // The pane is looked up by name from the view manager's top control; a pane that is not
        // found is logged and ignored.
        auto* pane = top ? dynamic_cast<PX_ViewControl*>(top->findByName32(newValue)) : nullptr;
        if (!pane) {
            PX_STD::print("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", name, newValue);
            return;
        }
        // Ids 1 to 7 go to their own slot only when slot 0 is already filled. Id 0, or any id read
        // before slot 0 is filled, takes the first empty slot, or removes a pane that is already
        // held.
        setClientPane(pane, id);
        return;
    }
    // Only exactly "yes" turns a switch on; any other value, including "YES", turns it off.
    const bool yes = std::strcmp(newValue, "yes") == 0;
    if (std::strcmp(propertyName, "skipselected") == 0) skipSelected = yes;
    if (std::strcmp(propertyName, "vertical") == 0) vertical = yes;
    if (std::strcmp(propertyName, "throughMidiLearn") == 0) throughMidiLearn = yes;
}

int32_t PX_View_LayerSelector::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    // The throughMidiLearn yes/no entry is appended after the n entries the base wrote.
    const int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    return D::append(
        list, n, room,
        PX_View_Pane::describe(D::kYesNo, "throughMidiLearn", nullptr, &throughMidiLearn, 1.0f, 0.0f, 1.0f));
}
