/*
 * Edits one colour or gradient of the view manager through four float listener ports, Red, Green,
 * Blue and Alpha. A value arriving on a port sets that channel, and validateColourChange sends
 * every channel back out to the controls bound to the ports, fills status record 1 and broadcasts
 * the change. The edited colour is chosen by other views' select messages, by the wheel walking
 * the manager's colour list, or from a menu whose colour items come from a collect broadcast. A
 * view that received a select with a slot number gets a kColourAssign reply with the colour picked
 * from that menu. In main-editor mode the view also lays out rows of "*i*ColSlider" fields, one
 * per gradient element, resizing itself and its parent panel.
 */
#include "PX_View/controls/PX_View_ColourView.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/controls/PX_View_EditMenus.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Each listener port takes a single float; port numbers 0 to 3 match the channel indexes that
// channel() maps to red, green, blue and alpha.
constexpr int32_t kChannelKinds[] = {k_float};
constexpr PX_PortDefinition kColourListeners[] = {{0, "Red", 1, kChannelKinds},
                                                  {1, "Green", 1, kChannelKinds},
                                                  {2, "Blue", 1, kChannelKinds},
                                                  {3, "Alpha", 1, kChannelKinds}};
// One skin colour and one graphic, both named "Background" and both read at index kBackground in
// draw.
constexpr char kViewColours[][32] = {"Background"};
constexpr char kViewGraphics[][32] = {"Background"};
constexpr int32_t kBackground = 0;
constexpr uint32_t kOpaqueBlack = 0x000000FFu;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kPropertyLine = 512;
// Layer masks for the element fields: kShownRow for rows in use (and row 1 when there are no
// elements), kHiddenRow for the rest.
constexpr int32_t kShownRow = 1;
constexpr int32_t kHiddenRow = 4;
// Label text shown while no colour is edited.
constexpr const char* kNoColour = "no colour";

// Null on either side counts as no match, so a null property name selects no branch in
// setProperty.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Index in the high 16 bits, command in the low 16; performMenuCommand splits them back, e.g.
// menuValue(3, 7) = 196615 gives command 7 and index 3.
constexpr int32_t menuValue(int32_t index, int32_t command) {
    return index * 65536 + command;
}

// Any index outside 0..3 gives null, which listenerChanged uses to ignore the value.
float* channel(PX_Colour& colour, int32_t i) {
    float* channels[] = {&colour.red, &colour.green, &colour.blue, &colour.alpha};
    return i >= 0 && i < 4 ? channels[i] : nullptr;
}

// A component as a byte: held to 0..1, truncated.
uint32_t componentByte(float v) {
    // Example: 0.5 gives 127.5 and so 127; 1.4 is held to 1 and gives 255.
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

} // namespace

PX_View_ColourView::PX_View_ColourView(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "ColourView %d", serialNumber);
    init(0, 0, nullptr, 4, kColourListeners, 1, kViewColours, 1, kViewGraphics, false);
    visible = true;
}

PX_ViewControl* PX_View_ColourView::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_ColourView(viewManager, rect);
}

const PX_ControlPrototype* PX_View_ColourView::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("ColourView");
}

// Listened means the first port (Red) is bound; this decides whether clicks, the wheel and select
// messages may change the colour.
bool PX_View_ColourView::isListened() const {
    return !listeners.empty() && listeners[0] != nullptr;
}

// Keeps the attached label in step with editColour: the colour's name, or "no colour" for null;
// mouseWheel assigns editColour itself and then calls this.
void PX_View_ColourView::setEditColour(PX_Colour* colour) {
    editColour = colour;
    setAttachedLabelText(colour ? colour->getName() : kNoColour);
}

// The new colour is registered with the view manager only when there is one; it is returned either
// way.
PX_Colour* PX_View_ColourView::makeColour(const char* nameOrType) {
    auto* colour = new PX_Colour(viewMan, nameOrType);
    if (viewMan) viewMan->addColour(colour);
    return colour;
}

// Red in the high byte down to alpha in the low: red 1, green 0.5, blue 0, alpha 1 gives
// 0xFF7F00FF.
uint32_t PX_View_ColourView::packComponents(const PX_Colour& colour) {
    return componentByte(colour.red) << 24 | componentByte(colour.green) << 16 |
           componentByte(colour.blue) << 8 | componentByte(colour.alpha);
}

//--- the edited colour -----------------------------------------------------------------------------

void PX_View_ColourView::showColourStatus() {
    // Nothing is shown without a colour, a view manager or status record 1.
    if (!editColour || !viewMan) return;
    PX_StatusRecord* record = viewMan->getStatusRecord(1);
    if (!record) return;
    record->owner = this;
    PX_STD::StrncpyWhole(record->title, editColour->getName(), sizeof record->title);
    // %X prints no leading zeros: opaque pure blue, 0x0000FFFF, reads "FFFF".
    std::snprintf(record->detail, sizeof record->detail, "RGBA: %X", packComponents(*editColour));
    viewMan->showStatusRecord(1, true);
}

void PX_View_ColourView::listenerChanged(int32_t i, const float* newValue) {
    // No colour, no value or a port beyond 3 leaves everything untouched; otherwise the value is
    // held to 0..1, so 1.3 becomes 1, and nothing is sent back to the ports.
    float* target = editColour && newValue ? channel(*editColour, i) : nullptr;
    if (!target) return;
    *target = std::clamp(*newValue, 0.0f, 1.0f);
    PX_STD::print("changing ColourProperty of %s", editColour->getName());
    // Views showing the same colour redraw on this broadcast (kColourChanged in receive).
    broadcast(0, PX_ViewMsg::kColourChanged, 0, editColour);
    showColourStatus();
    invalidate();
}

// Each bound port's owner gets its channel through setParameterValue on that port's number;
// unbound ports and ports past 3 are skipped.
void PX_View_ColourView::validateColourChange() {
    if (!editColour) return;
    PX_STD::print("validateColourChange()");
    for (int32_t i = 0; i < 4 && i < static_cast<int32_t>(listeners.size()); ++i) {
        PX_ControlPort* port = listeners[static_cast<std::size_t>(i)];
        if (!port || !port->owner) continue;
        const float component = *channel(*editColour, i);
        port->owner->setParameterValue(port->number(), &component);
    }
    showColourStatus();
    broadcast(0, PX_ViewMsg::kColourChanged, 0, editColour);
    // Only a main editor lays out element rows.
    if (mainEditor) layoutElementRows();
}

// Needs editColour set, as it is dereferenced at once; validateColourChange checks it before
// calling.
void PX_View_ColourView::layoutElementRows() {
    int32_t elements = editColour->getNumElements();
    if (elements > kMaxElementRows) {
        PX_STD::print("%s: %s has %d elements, the editor shows the first %d", name, editColour->getName(),
                      elements, kMaxElementRows);
        elements = kMaxElementRows;
    }
    // Each row is as high as the view is wide: width 16 with 3 elements makes the view 48 high and
    // the panel 48 + kPanelExtraHeight high.
    const float width = bounds.w;
    PX_ViewControl* panel = asControl(parent);
    if (panel) {
        panel->invalidate();
        panel->bounds.w = width + kPanelExtraWidth;
        panel->bounds.h = static_cast<float>(elements) * width + kPanelExtraHeight;
    }
    // Invalidating before and after the height change redraws both the old and the new area.
    invalidate();
    bounds.h = static_cast<float>(elements) * width;
    invalidate();
    PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    // Fields are found by name below the root; rows and components count from 1.
    const auto field = [root](int32_t row, int32_t component) -> PX_ViewControl* {
        char fieldName[PX_GuiObject::kNameSize];
        std::snprintf(fieldName, sizeof fieldName, "*i*ColSlider_%d_%d", row, component);
        return root ? dynamic_cast<PX_ViewControl*>(root->findByName32(fieldName)) : nullptr;
    };
    // Field 1 of row 1 is the model for every missing field; without it no rows are laid out.
    PX_ViewControl* model = field(1, 1);
    if (!model) return;
    int32_t row = 1;
    // After this loop, row is the first row without an element, where the hiding loop starts.
    for (; row <= elements; ++row) {
        PX_Colour* element = editColour->getElement(row - 1);
        // A missing element ends the rows here; the hiding loop takes over from this row.
        if (!element) {
            PX_STD::print("no colour for gradient...");
            break;
        }
        for (int32_t k = 1; k <= kRowFields; ++k) {
            PX_ViewControl* made = field(row, k);
            if (!made) {
                // A missing field is cloned from the model and placed one view width lower per row
                // and kFieldStep lower per component from the holder's origin; clone takes an
                // offset from the model's position, hence the subtraction.
                PX_ViewControl* holder = asControl(model->parent);
                const float x = holder ? holder->bounds.x : 0.0f;
                const float y = (holder ? holder->bounds.y : 0.0f) + width * static_cast<float>(row - 1) +
                                static_cast<float>(k - 1) * kFieldStep;
                made = model->clone(false, nullptr, x - model->bounds.x, y - model->bounds.y);
                if (!made) continue;
                char fieldName[PX_GuiObject::kNameSize];
                std::snprintf(fieldName, sizeof fieldName, "*i*ColSlider_%d_%d", row, k);
                made->setName(fieldName);
            }
            // Field k edits component k - 1 of this row's element.
            if (auto* slider = dynamic_cast<PX_View_EditMenus*>(made))
                slider->bindColourComponent(this, element, k - 1);
            made->setLayerMask(kShownRow);
        }
    }
    // Rows without an element have their fields unbound and hidden, stopping at a row's first
    // missing field; with no elements at all, row 1 stays shown but unbound.
    for (int32_t unused = std::max(row, 1); unused <= kMaxElementRows; ++unused) {
        for (int32_t k = 1; k <= kRowFields; ++k) {
            PX_ViewControl* existing = field(unused, k);
            if (!existing) break;
            if (auto* slider = dynamic_cast<PX_View_EditMenus*>(existing))
                slider->bindColourComponent(nullptr, nullptr, k - 1);
            existing->setLayerMask(elements == 0 && unused == 1 ? kShownRow : kHiddenRow);
        }
    }
    // A visible panel is set visible again after its fields' layer masks changed.
    if (panel && panel->isVisible(false)) panel->setVisible(true, -1, false);
}

//--- messages --------------------------------------------------------------------------------------

void PX_View_ColourView::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    switch (message) {
    case PX_ViewMsg::kControlGoing:
        // A requester that is going is forgotten, so no kColourAssign is sent to it later.
        if (sender && sender == requester) requester = nullptr;
        break;
    case PX_ViewMsg::kColourChanged:
        if (pointer && pointer == editColour) invalidate();
        break;
    // Replies to mouseDown's collect broadcast; they add items only while collecting is set.
    case kColourReply: {
        auto* colour = dynamic_cast<PX_Colour*>(sender);
        // Gradient elements, flagged or with a colour as parent, are left out of the menu, as are
        // colours that are not mutable.
        const bool element = colour && (colour->elementFlag != 0 || dynamic_cast<PX_Colour*>(colour->parent));
        if (collecting && viewMan && colour && colour->isMutable() && !element)
            viewMan->addMenuItem(0, menuValue(0, kColourCommand), colour->getName(), 0, 0, colour);
        break;
    }
    // A slot number of 0 or more makes the sender the requester for that slot; a select with -1 is
    // ignored by a view that is neither listened nor a main editor.
    case PX_ViewMsg::kColourSelect: {
        const bool listened = isListened();
        if (argument >= 0) {
            requester = dynamic_cast<PX_ViewControl*>(sender);
            requesterSlot = static_cast<int32_t>(argument);
            PX_STD::print("%s PX_Message_ColourViewSelectColour for %s colour %d", name,
                          sender ? sender->getName() : "", requesterSlot);
        } else if (!listened && !mainEditor) {
            break;
        }
        // The pointer is taken as a PX_Colour; a listened main editor keeps its colour when
        // offered one that is not mutable, yet still pushes its channels out.
        if (auto* colour = static_cast<PX_Colour*>(pointer)) {
            if (colour->isMutable() || !listened || !mainEditor) setEditColour(colour);
            validateColourChange();
            invalidate();
        } else if (argument == 1) {
            setEditColour(nullptr);
            invalidate();
        }
        break;
    }
    case PX_ViewMsg::kTextEntryDone:
        // The end of a rename: an empty text keeps the name.
        if (pointer == renameText && renaming && renaming == editColour && renameText[0] != '\0')
            renaming->setName(renameText);
        // Any text-entry end closes a pending rename, even one for another buffer.
        renaming = nullptr;
        if (editColour) setAttachedLabelText(editColour->getName());
        invalidate();
        break;
    default:
        break;
    }
    PX_ViewControl::receive(sender, message, argument, pointer);
}

//--- mouse and menus -------------------------------------------------------------------------------

bool PX_View_ColourView::mouseDown(PX_Point point, int32_t modifiers) {
    // A plain click on a view with a colour that is unlistened or a main editor announces that
    // colour to the other view controls instead of opening the menu.
    if (modifiers == 0 && editColour && (!isListened() || mainEditor)) {
        broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kColourSelect, -1, editColour);
        return false;
    }
    if (!viewMan) return false;
    const auto separator = [this] { viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr); };
    viewMan->beginMenu(this, point, 0);
    // This item has no target, so choosing it makes a new colour in performMenuCommand.
    viewMan->addMenuItem(0, menuValue(0, kColourCommand), "create new Colour", 0, 0, nullptr);
    viewMan->addMenuItem(0, menuValue(kNewGradient, kOwnCommand), "create new Gradient", 0, 0, nullptr);
    separator();
    if (editColour) {
        std::snprintf(renameTitle, sizeof renameTitle, "Rename %s", editColour->getName());
        viewMan->addMenuItem(0, menuValue(kRename, kOwnCommand), renameTitle, 0, 0, nullptr);
        if (editColour->isGradient())
            viewMan->addMenuItem(0, menuValue(kAddElement, kOwnCommand), "add Gradient Element", 0, 0,
                                 nullptr);
        separator();
    }
    // Every colour answers with message 50; the mutable plain ones become items.
    collecting = true;
    broadcast(PX_Object::kTypeColour, PX_ViewMsg::kCollect, kColourReply, nullptr);
    collecting = false;
    return viewMan->showMenu(0);
}

// Only an unlistened view that is not a main editor walks the colour list; a zero amount just
// refreshes the current colour.
void PX_View_ColourView::mouseWheel(float amount, int32_t) {
    bool changed = false;
    if (amount != 0.0f && !isListened() && !mainEditor && viewMan) {
        PX_Colour* first = viewMan->getFirstColour();
        PX_Colour* wanted = nullptr;
        if (amount > 0.0f) {
            // Past the last colour, or at a node that is not a colour, the result is none.
            wanted = editColour ? dynamic_cast<PX_Colour*>(editColour->next) : first;
        } else {
            // The one before the edited colour (the last one when none is edited).
            for (PX_Tree* node = first; node && node != editColour; node = node->next)
                if (!editColour || node->next == editColour) wanted = dynamic_cast<PX_Colour*>(node);
            // With A, B, C and B edited: down gives A, again none, again C.
            if (editColour && editColour == first) wanted = nullptr;
        }
        changed = wanted != editColour;
        editColour = wanted;
    }
    // A turn that changes nothing, or is not allowed here, stops; otherwise the label, ports,
    // status and other views follow.
    if (amount != 0.0f && !changed) return;
    setEditColour(editColour);
    validateColourChange();
    invalidate();
    if (editColour && !isListened())
        broadcast(PX_Object::kTypeViewControl, PX_ViewMsg::kColourSelect, -1, editColour);
}

// A cancelled menu (chosen 0) or no item does nothing here, but the base still runs.
bool PX_View_ColourView::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen > 0 && record) {
        const int32_t command = record->value & 0xFFFF;
        const int32_t index = (record->value >> 16) & 0xFFFF;
        if (owner == 0 && command == kColourCommand) {
            auto* colour = static_cast<PX_Colour*>(record->target);
            setEditColour(colour ? colour : makeColour(nullptr));
            validateColourChange();
            // The colour picked goes back to the view that asked, in the slot it gave.
            if (requester) requester->receive(this, PX_ViewMsg::kColourAssign, requesterSlot, editColour);
        } else if (owner == 0 && command == kOwnCommand) {
            if (index == kRename && editColour && viewMan) {
                // The rename finishes at kTextEntryDone in receive, which checks that renaming is
                // still the edited colour.
                renaming = editColour;
                PX_STD::StrncpyWhole(renameText, editColour->getName(), sizeof renameText);
                viewMan->beginTextInput(this, static_cast<int32_t>(sizeof renameText), renameText, 0, false);
            } else if (index == kNewGradient) {
                // A new gradient starts opaque white with one element; the element is flagged and
                // hung under the gradient, not registered through makeColour, so colour menus
                // leave it out.
                PX_Colour* gradient = makeColour("GRADIENT");
                gradient->setChannels(1.0f, 1.0f, 1.0f, 1.0f);
                PX_Colour* first = new PX_Colour(viewMan, nullptr);
                first->elementFlag = 1;
                gradient->addChild(first);
                setEditColour(gradient);
                validateColourChange();
            } else if (index == kAddElement && editColour && editColour->isGradient()) {
                // Flagged and appended the same way; a main editor then gets a row for it from
                // validateColourChange.
                PX_Colour* element = new PX_Colour(viewMan, nullptr);
                element->elementFlag = 1;
                editColour->addChild(element);
                PX_STD::print("adding colour %s to %s", element->getName(), editColour->getName());
                validateColourChange();
                invalidate();
            }
        } else if (owner == PX_MenuFlag::kDesignOwner && command == kOwnCommand && index == kMainEditorItem) {
            // Toggled from the design menu; writeControl saves it as MainEditor.
            mainEditor = !mainEditor;
        }
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_ColourView::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    PX_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    viewMan->addMenuItem(0, menuValue(kMainEditorItem, kOwnCommand), "MainEditor", 0,
                         PX_MenuFlag::kCheckable | (mainEditor ? PX_MenuFlag::kChecked : 0u), nullptr);
    viewMan->showMenu(0);
}

//--- drawing and skin lines ------------------------------------------------------------------------

void PX_View_ColourView::draw(PX_Context* context) {
    if (!context) return;
    // One pixel inset per side: bounds 20 x 20 at (0,0) give an inner 18 x 18 at (1,1) and checker
    // quarters of 9 x 9.
    const PX_Rect inner{bounds.x + 1.0f, bounds.y + 1.0f, bounds.w - 2.0f, bounds.h - 2.0f};
    // A skin background graphic is drawn over the full bounds instead of the checks.
    if (PX_Graphic* background = graphics[kBackground]) {
        background->draw(context, bounds, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    } else {
        // A 2 x 2 check pattern behind transparent colours.
        const float halfW = inner.w * 0.5f, halfH = inner.h * 0.5f;
        context->setPaintColour(kOpaqueBlack);
        context->fillRect(inner);
        context->setPaintColour(kOpaqueWhite);
        context->fillRect({inner.x, inner.y, halfW, halfH});
        context->fillRect({inner.x + halfW, inner.y + halfH, halfW, halfH});
    }
    // The skin's background colour is filled first, then the edited colour over it.
    for (PX_Colour* fill : {colours[kBackground], editColour}) {
        if (!fill) continue;
        context->setPaintColour(fill);
        context->fillRect(inner);
    }
}

void PX_View_ColourView::writeControl(PX_VirtualFile* writer) {
    PX_ViewControl::writeControl(writer);
    // The PROPERTY lines are skipped without a writer or a prototype; the colour is saved by name
    // and found again with findColour in setProperty.
    if (!writer || !getPrototype()) return;
    if (editColour)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='editColour' id='0' value='%s'", name,
                        editColour->getName());
    if (mainEditor)
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='MainEditor' id='0' value='YES'", name);
}

// The base takes the property first; an unknown colour name is logged and leaves the view with no
// colour.
void PX_View_ColourView::setProperty(const char* propertyName, int32_t id, const char* value) {
    PX_ViewControl::setProperty(propertyName, id, value);
    if (is(propertyName, "editColour") && viewMan) {
        PX_Colour* colour = value ? viewMan->findColour(value) : nullptr;
        if (!colour) PX_STD::print("%s: no colour \"%s\"", name, value ? value : "");
        setEditColour(colour);
    } else if (is(propertyName, "MainEditor")) {
        // Any value turns MainEditor on; writeControl writes the line only when it is set.
        mainEditor = true;
    }
}
