/*
 * Starts a drag and drop of a parameter's data block and takes drops of the same drag type,
 * writing the dropped bytes back into that parameter. A right click lists the values of the
 * Commands parameter; choosing one writes that value and queues a reset to zero, which timer()
 * runs once it is due and the destructor runs at once. State at file scope is shared by all
 * instances: the clock, the live count and dragSource, which lets a control ignore a drop of its
 * own data. When clickThrough is set, the control under the press also gets the press and, later,
 * the up, double click and drag-over calls.
 */
#include "PX_View/controls/PX_View_Draggable.h"

#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/controls/PX_View_Knob.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_Platform.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// A block of plain complex data (the type word 4 itself) or a text; a port takes a parameter only
// when its whole type word is one of these.
constexpr int32_t kDataKinds[] = {k_complex, static_cast<int32_t>(PX_ComplexType::kText)};
// Commands takes an integer parameter whose values are the menu's items.
constexpr int32_t kCommandKinds[] = {k_integer};
constexpr PX_PortDefinition kDraggablePorts[] = {{0, "DragData", 2, kDataKinds},
                                                 {1, "Commands", 1, kCommandKinds}};
// Only HoverOutline is drawn here, as the outline shown while a drag of the own type is over the
// control.
constexpr char kDraggableColours[][32] = {"Background", "Border", "HoverOutline"};
constexpr char kDraggableGraphics[][32] = {"DragableBackground", "DragableDragging", "DragableHover"};
// Names for dragType values 0 to 3 in the property list.
constexpr char kDragTypeNames[][32] = {"unknown", "preset paths", "midi file", "text", ""};
constexpr int32_t kRightButton = 2;

uint32_t platformClock() {
    return PX_Platform::tickCountMs();
}

// setClock replaces the clock; passing null restores the platform's millisecond tick.
PX_View_Draggable::Clock clockSource = &platformClock;
// Rises in each constructor and falls in each destructor.
int32_t liveDraggables = 0;
// Set by getDragData and cleared by drop or by destroying the source.
PX_View_Draggable* dragSource = nullptr;

} // namespace

void PX_View_Draggable::setClock(Clock clock) {
    clockSource = clock ? clock : &platformClock;
}

uint32_t PX_View_Draggable::now() {
    return clockSource();
}

int32_t PX_View_Draggable::getLiveCount() {
    return liveDraggables;
}

PX_View_Draggable* PX_View_Draggable::getDragSource() {
    return dragSource;
}

PX_View_Draggable::PX_View_Draggable(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    creator = &create;
    PX_STD::Sprintf(name, "Dragable %d", serialNumber);
    init(0, 2, kDraggablePorts, 0, nullptr, 3, kDraggableColours, 3, kDraggableGraphics, true);
    visible = true;
    ++liveDraggables;
}

PX_View_Draggable::~PX_View_Draggable() {
    // A command left set would stay set: the pending resets run now.
    runResets(true);
    if (dragSource == this) dragSource = nullptr;
    --liveDraggables;
}

PX_ViewControl* PX_View_Draggable::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Draggable(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Draggable::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Dragable");
}

void PX_View_Draggable::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kControlGoing && sender && sender == controlBelow) controlBelow = nullptr;
    PX_ViewControl::receive(sender, message, argument, pointer);
}

void PX_View_Draggable::dropDisposedBelow() {
    if (controlBelow && (controlBelow->getFlags() & PX_ControlFlag::kDisposed) != 0) controlBelow = nullptr;
}

// The parameter's maxValue is the block size in bytes: 256.7 gives 256. Below 1, above
// kMaxParameterBlock or NaN (which fails the >= test) gives 0, so nothing is dragged or dropped.
int32_t PX_View_Draggable::dragDataSize() const {
    const ParameterInfo* info = ports[kDragData].parameter;
    if (!info || !(info->maxValue >= 1.0f) || info->maxValue > static_cast<float>(kMaxParameterBlock))
        return 0;
    return static_cast<int32_t>(info->maxValue);
}

//--- mouse -------------------------------------------------------------------------------------------

bool PX_View_Draggable::mouseDown(PX_Point point, int32_t modifiers) {
    // Found at each press; clickThroughAtPress keeps the press's setting for the calls that
    // follow, even if clickThrough changes during the gesture.
    controlBelow = getNextControlInPoint(point);
    clickThroughAtPress = clickThrough;
    const ParameterInfo* commands = ports[kCommands].parameter;
    if ((modifiers & kRightButton) != 0 && commands && viewMan) {
        PX_View_Interface* provider = getProvider();
        const float maximum = commands->maxValue;
        // A maxValue of 4 gives four items; the 1e6 limit keeps the cast in range, and a maxValue
        // below 1 gives none.
        int32_t count = maximum >= 1.0f ? static_cast<int32_t>(std::min(maximum, 1.0e6f)) : 0;
        if (count > kMaxCommands) {
            PX_STD::print("%s: %s offers %d commands, the menu holds %d", name, commands->longName, count,
                          kMaxCommands);
            count = kMaxCommands;
        }
        viewMan->beginMenu(this, point, 0);
        for (int32_t h = 1; h <= count; ++h) {
            char* text = commandTexts[h - 1];
            const auto v = static_cast<float>(h);
            text[0] = 0;
            if (provider) provider->getParameterText(commands->ParamID, &v, text, kCommandTextLength);
            // Terminated even when the provider fills the whole buffer.
            text[kCommandTextLength - 1] = 0;
            // The high half holds kFirstCommandIndex + h, which performMenuCommand subtracts
            // again: item h = 2 writes 2.0.
            viewMan->addMenuItem(0, (kFirstCommandIndex + h) * 65536 + kCommandKind, text, 0, 0, nullptr);
        }
        // A right click answers with the menu's result and neither drags nor clicks through.
        return viewMan->showMenu(0);
    }
    if (const int32_t size = dragDataSize(); size > 0 && viewMan) {
        PX_View_Interface* provider = getProvider();
        const float* data =
            provider ? provider->getParameterValueAddress(ports[kDragData].parameter->ParamID) : nullptr;
        // When a drag starts, the press ends here; otherwise it may still click through.
        if (viewMan->startDragAndDrop(this, dragType, size, data)) return true;
    }
    if (clickThrough && controlBelow) {
        // The control below gets a whole click at the press.
        controlBelow->mouseDown(point, modifiers);
        controlBelow->mouseUp(point);
    }
    return false;
}

void PX_View_Draggable::mouseUp(PX_Point point) {
    dropDisposedBelow();
    if (clickThroughAtPress && controlBelow) controlBelow->mouseUp(point);
}

void PX_View_Draggable::mouseDoubleClick(PX_Point point, int32_t modifiers) {
    dropDisposedBelow();
    if (clickThroughAtPress && controlBelow) controlBelow->mouseDoubleClick(point, modifiers);
}

//--- drag and drop -----------------------------------------------------------------------------------

const void* PX_View_Draggable::getDragData(int32_t* size) {
    // Recorded so that drop can recognise the control's own data coming back; the size is 0
    // whenever no data is given.
    dragSource = this;
    const int32_t bytes = dragDataSize();
    PX_View_Interface* provider = getProvider();
    const void* data = bytes > 0 && provider
                           ? provider->getParameterValueAddress(ports[kDragData].parameter->ParamID)
                           : nullptr;
    if (size) *size = data ? bytes : 0;
    return data;
}

int32_t PX_View_Draggable::dragOver(PX_Point point, int32_t keyState, int32_t type) {
    dropDisposedBelow();
    dragOverFlag = type == dragType;
    // The own drag type answers 1; any other type answers what the control below says, when
    // click-through is on.
    int32_t answer = dragOverFlag ? 1 : 0;
    if (clickThroughAtPress && controlBelow) {
        const int32_t below = controlBelow->dragOver(point, keyState, type);
        if (!dragOverFlag) answer = below;
    }
    invalidate();
    return answer;
}

void PX_View_Draggable::dragLeave() {
    dropDisposedBelow();
    dragOverFlag = false;
    if (clickThroughAtPress && controlBelow) controlBelow->dragLeave();
    invalidate();
}

void PX_View_Draggable::drop(PX_Point, int32_t, int32_t type, int32_t length, const void* data) {
    // dragSource is cleared on every drop, and a drop of the control's own data changes nothing.
    const bool own = dragSource == this;
    dragSource = nullptr;
    if (type != dragType || own) return;
    const int32_t size = dragDataSize();
    PX_View_Interface* provider = getProvider();
    if (size <= 0 || !provider) return;
    // A negative length, or bytes without data, is refused and logged.
    if (length < 0 || (length > 0 && !data)) {
        PX_STD::print("%s: refused a drop of %d bytes", name, length);
        return;
    }
    // The block of the parameter's size: the dropped bytes, the rest zeroed.
    std::vector<float> block((static_cast<std::size_t>(size) + sizeof(float) - 1) / sizeof(float), 0.0f);
    if (length > 0) std::memcpy(block.data(), data, static_cast<std::size_t>(std::min(size, length)));
    provider->view_setParameter(ports[kDragData].parameter->ParamID, block.data());
}

//--- commands ----------------------------------------------------------------------------------------

void PX_View_Draggable::writeCommand(int32_t parameter, float v) {
    if (PX_View_Interface* provider = getProvider()) provider->view_setParameter(parameter, &v);
}

bool PX_View_Draggable::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    if (chosen > 0 && record && owner == 0 && (record->value & 0xFFFF) == kCommandKind) {
        const ParameterInfo* commands = ports[kCommands].parameter;
        if (!commands) return false;
        const int32_t index = (record->value >> 16) & 0xFFFF;
        writeCommand(commands->ParamID, static_cast<float>(index - kFirstCommandIndex));
        // The reset to 0 comes due kResetDelayMs after the write, by the replaceable clock.
        pendingResets.push_back({now() + kResetDelayMs, commands->ParamID});
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_View_Draggable::runResets(bool force) {
    const uint32_t at = now();
    for (std::size_t i = 0; i < pendingResets.size();) {
        // Due times wrap at 2^32: compared by their difference.
        if (force || static_cast<int32_t>(at - pendingResets[i].due) >= 0) {
            const int32_t parameter = pendingResets[i].parameter;
            // After erasing, i stays put, so the next entry, which has moved into place i, is
            // checked too.
            pendingResets.erase(pendingResets.begin() + static_cast<std::ptrdiff_t>(i));
            writeCommand(parameter, 0.0f);
        } else {
            ++i;
        }
    }
}

void PX_View_Draggable::timer() {
    runResets(false);
}

//--- drawing and properties --------------------------------------------------------------------------------

void PX_View_Draggable::draw(PX_Context* context) {
    if (!context) return;
    if (graphics[kDragableBackground])
        graphics[kDragableBackground]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    // The outline is inset by half a pixel, so the 1-pixel line stays inside the bounds.
    if (dragOverFlag && colours[kHoverOutline]) {
        context->setPaintColour(colours[kHoverOutline]);
        context->drawRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f}, 1.0f);
    }
}

int32_t PX_View_Draggable::getPropertyDescriptors(PX_PropertyDescriptor* list, int32_t room) {
    using D = PX_PropertyDescriptor;
    int32_t n = PX_ViewControl::getPropertyDescriptors(list, room);
    // The drag type is an integer from 0 to 3 shown by name; clickThrough follows as yes/no.
    n = D::append(
        list, n, room,
        PX_View_Knob::describe(D::kInteger, "DragDrop Type", kDragTypeNames, &dragType, 0, 3, 0, 1));
    return D::append(list, n, room,
                     PX_View_Knob::describe(D::kYesNo, "clickThrough", nullptr, &clickThrough, 0, 1, 0, 1));
}
