// The control base's skin lines: what a control writes into a skin (CONTROL, its slots as PROPERTY
// lines, PARAMETER, the design master, LISTENER and its property descriptors) and how it reads
// its PROPERTY lines back. A skin's values are outside input: a text is copied only up to its
// member's capacity, a named integer outside its range takes the default, a float that is not
// finite is refused. editor thread only.
#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_SkinLine.h"
#include "PX_View/core/PX_ValueToStringObject.h"
#include "PX_View/core/PX_ViewControl.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Colour.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/core/PX_AudioObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Room for one written line: names of 31 characters and a text property's value.
constexpr int kLineSize = 2048;
// A value-name table longer than this is taken as unterminated.
constexpr int32_t kMaxValueNames = 1024;

// Counts the names up to the first empty one, stopping at kMaxValueNames; a null table counts 0.
// For example, {"off", "on", ""} gives 2.
int32_t countValueNames(const char (*names)[32]) {
    int32_t n = 0;
    while (names && n < kMaxValueNames && names[n][0]) ++n;
    return n;
}

// Gives the index of the first name equal to value, comparing at most 32 bytes. A value of 32 or
// more characters never matches. No match gives -1, which the integer reader then checks against
// the property's range.
int32_t findValueName(const char (*names)[32], const char* value) {
    const int32_t n = countValueNames(names);
    for (int32_t i = 0; i < n; ++i)
        if (std::strncmp(names[i], value, 32) == 0 && std::strlen(value) < 32) return i;
    return -1;
}

// Copies at most capacity - 1 bytes, never ending inside a UTF-8 sequence; true when all fitted.
bool copyBounded(char* target, int32_t capacity, const char* value) {
    // Worked example: capacity 4 and the UTF-8 bytes "a b C3 A9" (length 4) give take 3. value[3]
    // is the continuation byte A9, so the sequence would be split, and take drops to 2; "ab" is
    // stored and false is returned.
    const std::size_t length = std::strlen(value);
    std::size_t take = length;
    if (take > static_cast<std::size_t>(capacity - 1)) {
        take = static_cast<std::size_t>(capacity - 1);
        while (take > 0 && (static_cast<unsigned char>(value[take]) & 0xC0) == 0x80) --take;
    }
    std::memcpy(target, value, take);
    target[take] = 0;
    return take == length;
}

// The module's short name (eight bytes, not terminated when full).
void moduleShortName(const PX_ModuleNameRow* module, char (&out)[9]) {
    // Zero-filling first keeps out terminated when the short name is shorter than eight bytes, and
    // out[8] stays 0 when all eight are used; a null module yields an empty name.
    std::memset(out, 0, sizeof out);
    if (module) std::memcpy(out, module->shortName, sizeof module->shortName);
}

// One PROPERTY line per colour or graphic slot, in slot order; "none" for an empty slot.
template <typename Slot>
void writeSlots(PX_VirtualFile* writer, const char* controlName, const char* kind,
                const std::vector<Slot*>& slots) {
    // The slot index becomes the id, which the colours and graphics branches of setProperty pass
    // back to setColour and setGraphic.
    for (std::size_t i = 0; i < slots.size(); ++i)
        writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='%s' id='%d' value='%s'", controlName, kind,
                        static_cast<int32_t>(i), slots[i] ? slots[i]->getName() : "none");
}

} // namespace

int32_t PX_PropertyDescriptor::append(PX_PropertyDescriptor* list, int32_t count, int32_t room,
                                      const PX_PropertyDescriptor& descriptor) {
    // A null list or negative count adds nothing and returns the count, raised to 0 if negative,
    // so callers can chain appends on the returned count.
    if (!list || count < 0) return count < 0 ? 0 : count;
    // A full list refuses the descriptor and only logs it; the count is returned unchanged.
    if (count >= room) {
        PX_STD::print("property descriptor %s refused: the list holds %d", descriptor.name, room);
        return count;
    }
    list[count] = descriptor;
    return count + 1;
}

//--- writing ---------------------------------------------------------------------------------------

void PX_ViewControl::writeControlTree(PX_VirtualFile* writer) {
    // Walks this node and its following siblings, writing each control before descending into its
    // children. A node that is not a control, or not mutable, is skipped together with its whole
    // subtree.
    for (PX_Tree* node = this; node; node = node->next) {
        auto* control = dynamic_cast<PX_ViewControl*>(node);
        if (!control || !control->isMutable()) continue;
        control->writeControl(writer);
        if (auto* child = dynamic_cast<PX_ViewControl*>(control->firstChild)) child->writeControlTree(writer);
    }
}

// Same walk and skipping as writeControlTree, producing the property lines in the same control
// order.
void PX_ViewControl::writePropertiesTree(PX_VirtualFile* writer) {
    for (PX_Tree* node = this; node; node = node->next) {
        auto* control = dynamic_cast<PX_ViewControl*>(node);
        if (!control || !control->isMutable()) continue;
        control->writeProperties(writer);
        if (auto* child = dynamic_cast<PX_ViewControl*>(control->firstChild))
            child->writePropertiesTree(writer);
    }
}

void PX_ViewControl::writeControl(PX_VirtualFile* writer) {
    if (!writer) return;
    // A disposed control is still written; the flag only produces a message.
    if ((flags & PX_ControlFlag::kDisposed) != 0)
        PX_STD::print("%s OUTPUTTING DESPITE DISPOSEFLAG!!!!\n", name);
    const PX_ControlPrototype* prototype = getPrototype();
    // Without a prototype the control is left out of the skin, with its slots and parameters; the
    // message goes to the log, not the file.
    if (!prototype) {
        PX_STD::print("\n# unspecified control %s", name);
        return;
    }
    writer->fprintf(kLineSize, "\n\nCONTROL type='%s' name='%s'", prototype->name, name);
    // Position is relative to the parent and, like the size, is written with two decimals.
    writer->fprintf(kLineSize, " bounds='%.2f %.2f %.2f %.2f'", getRelativeX(), getRelativeY(), bounds.w,
                    bounds.h);
    if (parent) writer->fprintf(kLineSize, " parent='%s'", parent->getName());
    writer->fprintf(kLineSize, " layerMask='%x'", static_cast<uint32_t>(layerMask));

    writeSlots(writer, name, "colours", colours);
    writeSlots(writer, name, "graphics", graphics);

    PX_View_Interface* provider = getProvider();
    for (const PX_ControlPort& port : ports) {
        // Ports lacking a parameter or definition are not written, and neither is any port when
        // there is no provider.
        if (!port.parameter || !provider || !port.definition) continue;
        // The skin names the family's own parameter, not the one a remap moved the port to.
        const ParameterInfo* info =
            provider->getParameterInfo(port.parameter->ParamID - port.parameterBase, false);
        if (!info) continue;
        char moduleName[9];
        moduleShortName(provider->getParameterGroup(info->moduleID), moduleName);
        char parameterName[ParameterInfo::kShortNameSize + 1] = {};
        // The buffer is one byte longer than the short name and zero-initialised, so a full-length
        // name is still terminated.
        std::memcpy(parameterName, info->shortName, sizeof info->shortName);
        writer->fprintf(kLineSize, "\nPARAMETER control='%s' port='%s' module='%s' parameter='%s'", name,
                        port.definition->name, moduleName, parameterName);
        if (port.formatter) writer->fprintf(kLineSize, " valuestring='%s'", port.formatter->getName());
    }
}

void PX_ViewControl::writeProperties(PX_VirtualFile* writer) {
    if (!writer) return;
    // The design master is saved by name as the prototype property, which setProperty resolves by
    // searching from the root control.
    if (designMaster)
        writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='prototype' id='0' value='%s'", name,
                        designMaster->getName());
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        const PX_ControlPort* port = listeners[i];
        // listeners[i] is paired by index with listenerDefinitions[i]; entries without an owner or
        // definition are skipped.
        if (!port || !port->owner || !port->definition || !listenerDefinitions) continue;
        writer->fprintf(kLineSize, "\nLISTENER control='%s' port='%s' listento='%s' extport='%s'", name,
                        listenerDefinitions[i].name, port->owner->getName(), port->definition->name);
    }

    PX_PropertyDescriptor list[kMaxDescriptors];
    int32_t count = getPropertyDescriptors(list, kMaxDescriptors);
    // A count beyond the array is cut to its size, so the loop never reads past list.
    if (count > kMaxDescriptors) count = kMaxDescriptors;
    // atDefault is false here, so numbers and yes/no values that equal their defaults are left
    // out; text is always written.
    for (int32_t i = 0; i < count; ++i) PX_Skin::writePropertyLine(writer, name, list[i], false);
}

void PX_Skin::writePropertyLine(PX_VirtualFile* writer, const char* name, const PX_PropertyDescriptor& d,
                                bool atDefault) {
    // Nothing is written without a writer, control name or member.
    if (!writer || !name || !d.member) return;
    switch (d.type) {
    case PX_PropertyDescriptor::kFloat: {
        const float v = *static_cast<const float*>(d.member);
        // A step of 0.01 or more is written with two decimals, a finer one with five; for example,
        // step 0.001 and value 0.12345 give '0.12345'.
        if (v == d.defaultValue && !atDefault) break;
        writer->fprintf(kLineSize,
                        d.step >= 0.01f ? "\nPROPERTY control='%s' name='%s' id='0' value='%.2f'"
                                        : "\nPROPERTY control='%s' name='%s' id='0' value='%.5f'",
                        name, d.name, v);
        break;
    }
    case PX_PropertyDescriptor::kInteger: {
        const int32_t v = *static_cast<const int32_t*>(d.member);
        // The float default is truncated to an integer before comparing, so a default of 2.7
        // matches a value of 2.
        if (v == static_cast<int32_t>(d.defaultValue) && !atDefault) break;
        // A value beyond the names (set by code) is written as its number.
        if (d.valueNames && v >= 0 && v < countValueNames(d.valueNames))
            writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='%s' id='0' value='%s'", name, d.name,
                            d.valueNames[v]);
        else
            writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='%s' id='0' value='%d'", name, d.name,
                            v);
        break;
    }
    case PX_PropertyDescriptor::kText: {
        // A text property without capacity is never written.
        if (d.capacity <= 0) break;
        const auto* text = static_cast<const char*>(d.member);
        // strnlen keeps the read within capacity. An unterminated text writes its first capacity -
        // 1 bytes; for example, capacity 8 holding "ABCDEFGH" gives "ABCDEFG".
        const std::size_t length = strnlen(text, static_cast<std::size_t>(d.capacity));
        const std::string value(text,
                                length < static_cast<std::size_t>(d.capacity) ? length : d.capacity - 1);
        writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='%s' id='0' value='%s'", name, d.name,
                        value.c_str());
        break;
    }
    case PX_PropertyDescriptor::kYesNo: {
        const bool v = *static_cast<const bool*>(d.member);
        // The default counts as YES only when defaultValue is exactly 1.0.
        if (v == (d.defaultValue == 1.0f) && !atDefault) break;
        writer->fprintf(kLineSize, "\nPROPERTY control='%s' name='%s' id='0' value='%s'", name, d.name,
                        v ? "YES" : "NO");
        break;
    }
    default:
        break;
    }
}

//--- reading ---------------------------------------------------------------------------------------

void PX_ViewControl::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (!propertyName || !value) return;
    // "none" clears a slot only for colours and graphics; for other properties it is read like any
    // other value.
    const bool none = std::strcmp(value, "none") == 0;
    if (std::strcmp(propertyName, "prototype") == 0) {
        PX_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
        // A name that is not found leaves the design master as it was.
        if (auto* master = root ? dynamic_cast<PX_ViewControl*>(root->findByName32(value)) : nullptr)
            setDesignMaster(master);
        return;
    }
    if (std::strcmp(propertyName, "colours") == 0) {
        if (viewMan) setColour(none ? nullptr : viewMan->findColour(value), id);
        return;
    }
    if (std::strcmp(propertyName, "graphics") == 0) {
        if (viewMan) setGraphic(none ? nullptr : viewMan->findGraphic(value), id);
        return;
    }

    PX_PropertyDescriptor list[kMaxDescriptors];
    int32_t count = getPropertyDescriptors(list, kMaxDescriptors);
    if (count > kMaxDescriptors) count = kMaxDescriptors;
    for (int32_t i = 0; i < count; ++i) {
        const PX_PropertyDescriptor& d = list[i];
        // The first descriptor whose name matches handles the value, and the search then ends;
        // descriptors with a null member are passed over.
        if (std::strncmp(d.name, propertyName, sizeof d.name) != 0 || !d.member) continue;
        switch (d.type) {
        case PX_PropertyDescriptor::kFloat: {
            char* end = nullptr;
            const float v = std::strtof(value, &end);
            // Text with no leading number leaves the member unchanged without a message. Trailing
            // text is ignored, so "1.5px" stores 1.5, while "inf" parses but is refused below.
            if (end == value) break;
            if (!std::isfinite(v)) {
                PX_STD::print("%s: property %s '%s' is not a number, ignored", name, d.name, value);
                break;
            }
            *static_cast<float*>(d.member) = v;
            break;
        }
        case PX_PropertyDescriptor::kInteger: {
            if (d.valueNames) {
                int32_t index = findValueName(d.valueNames, value);
                // Example: names left, center, right with range 0 to 2 and default 1. "center"
                // stores 1, and the unknown "middle" (-1) falls outside the range and stores 1.
                if (static_cast<float>(index) < d.minValue || static_cast<float>(index) > d.maxValue)
                    index = static_cast<int32_t>(d.defaultValue);
                *static_cast<int32_t*>(d.member) = index;
            } else {
                char* end = nullptr;
                // Numbers beyond 32 bits are clamped, so "9999999999" stores INT32_MAX; strtoll
                // itself saturates on overflow.
                const long long v = std::strtoll(value, &end, 10);
                if (end == value) break;
                *static_cast<int32_t*>(d.member) = v > INT32_MAX   ? INT32_MAX
                                                   : v < INT32_MIN ? INT32_MIN
                                                                   : static_cast<int32_t>(v);
            }
            break;
        }
        case PX_PropertyDescriptor::kText:
            if (d.capacity <= 0) {
                PX_STD::print("%s: text property %s has no room, ignored", name, d.name);
                break;
            }
            // A cut text is still stored; the return value only triggers the message.
            if (!copyBounded(static_cast<char*>(d.member), d.capacity, value))
                PX_STD::print("%s: property %s cut to %d characters", name, d.name, d.capacity - 1);
            break;
        case PX_PropertyDescriptor::kYesNo:
            *static_cast<bool*>(d.member) = std::strcmp(value, "YES") == 0;
            break;
        default:
            break;
        }
        // The method returns after the first matching name even when its value was refused. A name
        // no descriptor matches is ignored silently.
        return;
    }
}
