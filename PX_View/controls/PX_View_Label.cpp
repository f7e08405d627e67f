/*
 * Shows a caption, a bound text parameter's block or the preset's descriptive texts, choosing
 * between two buffers: the fixed 256-byte text and the longText vector, used once a capacity above
 * 32 is set. connectParameterPort sets textCapacity (growing longText); setParameterValue copies
 * the plug-in's block into whichever buffer that capacity selects; draw reads the same buffer and
 * records wantedHeight; timer walks bounds.h towards it for a meta display. A finished text entry
 * sends that buffer back to the parameter. Presses are passed to the parent control and tracked
 * through drag and release.
 */
#include "PX_View/controls/PX_View_Label.h"

#include "PX_Files/PX_FileService.h"
#include "PX_VST/common/PX_View_Interface.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/core/PX_View_ControlsRegistrar.h"
#include "PX_View/core/PX_View_Pane.h"
#include "PX_View/render/PX_Context.h"
#include "PX_View/render/PX_ViewGraphic.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Port 0 takes only text parameters.
constexpr int32_t kTextKinds[] = {static_cast<int32_t>(PX_ComplexType::kText)};
constexpr PX_PortDefinition kLabelPorts[] = {{0, "Text", 1, kTextKinds}};
constexpr char kLabelColours[][32] = {"LabelBackground", "Text"};
constexpr char kLabelGraphics[][32] = {"LabelBackground"};
// Indexes into colours: kLabelColours lists the background first and the text second.
enum Slot : int32_t { kBackground = 0, kText = 1 };
// Paint colour used by draw when the Text colour slot is empty.
constexpr uint32_t kOpaqueBlack = 0x000000FFu;
// The most bytes fprintf may write for one skin line.
constexpr int kPropertyLine = 512;
// Low 16 bits of the label's own edit-menu items; performMenuCommand uses it to tell them from the
// font control's.
constexpr int32_t kOwnCommand = 5;
constexpr const char* kNoInformation = "- no information available -";
// Copied with its terminating zero (4 bytes) in fittedLine.
constexpr const char* kEllipsis = "...";
// The shortened line may take this share of the scaled width.
constexpr float kFitShare = 0.9f;

// False when either side is null, so a missing property name or value matches nothing.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Index in the upper 16 bits, command in the lower: index 2, command 5 gives 131077, which
// performMenuCommand splits back with >> 16 and & 0xFFFF.
constexpr int32_t menuValue(int32_t index, int32_t command) {
    return index * 65536 + command;
}

// The bytes of a text block up to its first zero, at most limit.
std::size_t boundedLength(const char* text, std::size_t limit) {
    // memchr never looks past limit, so a block without a zero byte yields limit: "abc" then zero
    // gives 3; 31 non-zero bytes with limit 31 give 31.
    const void* end = std::memchr(text, 0, limit);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : limit;
}

// Steps back over one UTF-8 character ending before position end.
std::size_t previousCharacter(const char* text, std::size_t end) {
    // Lands on the lead byte: for bytes 61 C3 A9 and end 3, index 2 is a continuation byte, index
    // 1 is the lead, so 1 is returned; end 0 returns 0.
    std::size_t i = end;
    while (i > 0) {
        --i;
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) break;
    }
    return i;
}

} // namespace

PX_View_Label::PX_View_Label(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_FontControl(viewManager, rect) {
    // The factory used to make copies of this control.
    creator = &create;
    PX_STD::Sprintf(name, "Label %d", serialNumber);
    // One port, two colour slots and one graphic slot, from the tables above.
    init(0, 1, kLabelPorts, 0, nullptr, 2, kLabelColours, 1, kLabelGraphics, false);
    // A skin that set no Text colour gets the manager's "black".
    if (!colours[kText] && viewManager) colours[kText] = viewManager->findColour("black");
    // A new label shows its own name until a skin or owner sets a text.
    PX_STD::StrncpyWhole(text, name, kTextSize);
    visible = true;
}

PX_ViewControl* PX_View_Label::create(PX_ViewMan* viewManager, const PX_Rect* rect) {
    return new PX_View_Label(viewManager, rect);
}

const PX_ControlPrototype* PX_View_Label::getPrototype() const {
    return PX_View_ControlsRegistrar::findBuiltInType("Label");
}

// A null text clears the caption.
void PX_View_Label::setText(const char* newText) {
    PX_STD::StrncpyWhole(text, newText ? newText : "", kTextSize);
    invalidate();
}

void PX_View_Label::growLongText(int32_t size) {
    // assign zero-fills the whole vector, so growing also drops the old contents; a smaller size
    // leaves it as it is.
    if (size > static_cast<int32_t>(longText.size())) longText.assign(static_cast<std::size_t>(size), 0);
}

//--- parameter -------------------------------------------------------------------------------------

void PX_View_Label::connectParameterPort(PX_ControlPort* port, const ParameterInfo* info) {
    // Only port 0 with a parameter it accepts changes the capacity; other calls just reach the
    // base.
    if (port && port == getPort(0) && info && portAccepts(port, info)) {
        // The plug-in's own declaration, held to what a data block may be.
        const float size = std::isfinite(info->maxValue) ? info->maxValue : 0.0f;
        // Infinite or NaN sizes become 0, and the rest are held to 0..kMaxParameterBlock and
        // truncated: a maxValue of 100.7 gives 100.
        const auto capacity =
            static_cast<int32_t>(std::clamp(size, 0.0f, static_cast<float>(kMaxParameterBlock)));
        // Binding 64 and then 48 keeps the 64-byte buffer while the capacity drops to 48.
        if (capacity > textCapacity && capacity > kShortTextCapacity) growLongText(capacity);
        // The capacity follows the latest parameter even when smaller, so later values are cut to
        // it.
        textCapacity = capacity;
    }
    PX_FontControl::connectParameterPort(port, info);
}

void PX_View_Label::setParameterValue(int32_t port, const float* value) {
    if (port != 0) return;
    PX_FontControl::setParameterValue(port, value);
    const auto* block = reinterpret_cast<const char*>(value);
    // A null block, or one that is already this label's own buffer, is not copied onto itself.
    if (!block || block == text || (!longText.empty() && block == longText.data())) return;
    // The block need not end in a zero byte: at most capacity - 1 bytes are taken.
    if (textCapacity > kShortTextCapacity && static_cast<int32_t>(longText.size()) >= textCapacity) {
        std::fill(longText.begin(), longText.end(), 0);
        const std::size_t n = boundedLength(block, static_cast<std::size_t>(textCapacity - 1));
        std::memcpy(longText.data(), block, n);
    } else if (textCapacity > 0) {
        // Capacity 32 takes at most 31 bytes; a capacity above 256 without a long buffer is cut to
        // 255. A capacity of 0 copies nothing.
        const std::size_t n =
            boundedLength(block, static_cast<std::size_t>(std::min(textCapacity, kTextSize) - 1));
        std::memcpy(text, block, n);
        text[n] = 0;
    }
}

//--- meta display ----------------------------------------------------------------------------------

void PX_View_Label::updateMetaText() {
    // A fixed 4096-byte capacity makes draw and the double click use the long text.
    growLongText(kMetaTextSize);
    textCapacity = kMetaTextSize;
    // Cleared first, so a missing MetaA or MetaCat leaves the label empty.
    std::fill(longText.begin(), longText.end(), 0);
    PX_View_Interface* provider = getProvider();
    const ParameterInfo* metaA = provider ? provider->findParameter("PCore", "MetaA") : nullptr;
    const ParameterInfo* metaCat = provider ? provider->findParameter("PCore", "MetaCat") : nullptr;
    if (!metaA || !metaCat) return;
    const struct {
        int32_t number;
        int32_t limit;
    } parts[] = {{metaA->ParamID + 1, kMetaPartSize},   {metaA->ParamID + 2, kMetaPartSize},
                 {metaA->ParamID, kMetaNameSize},       {metaCat->ParamID, kMetaPartSize},
                 {metaCat->ParamID + 1, kMetaPartSize}, {metaCat->ParamID + 2, kMetaPartSize}};
    std::string joined;
    for (const auto& part : parts) {
        std::string value = provider->readTextParameter(part.number);
        std::vector<char> buffer(static_cast<std::size_t>(part.limit), 0);
        // The zero-filled buffer and a copy of at most limit - 1 bytes keep the part terminated
        // before unescape works on it in place.
        std::memcpy(buffer.data(), value.data(), std::min(value.size(), buffer.size() - 1));
        PX_STD::unescape(buffer.data());
        const std::string shown(buffer.data());
        // Empty parts are skipped and the blank line goes only between kept ones: "A", "", "B"
        // gives "A\n\nB".
        if (shown.empty()) continue;
        if (!joined.empty()) joined += "\n\n";
        joined += shown;
    }
    if (joined.empty()) joined = kNoInformation;
    PX_STD::StrncpyWhole(longText.data(), joined.c_str(), kMetaTextSize);
    invalidate();
}

void PX_View_Label::timer() {
    if (!metaDisplay) return;
    // A NaN or infinite difference stops the resize without changing anything.
    float d = wantedHeight - bounds.h;
    if (d == 0.0f || !std::isfinite(d)) return;
    // Within 16 pixels the last step is taken and the timer stopped; farther, one 16-pixel step:
    // wanted 100 from 60 goes 76, 92, then 100 and stops.
    if (d >= -kResizeStep && d <= kResizeStep)
        setWantsTimer(false);
    else
        d = std::clamp(d, -kResizeStep, kResizeStep);
    auto* parentControl = asControl(parent);
    // The parent is redrawn before and after the change so both its old and new area are
    // repainted.
    if (parentControl) parentControl->invalidate();
    bounds.h += d;
    if (parentControl) {
        // The parent's height changes by the same amount, so it grows and shrinks with its label.
        parentControl->getBoundsRef().h += d;
        parentControl->invalidate();
    } else {
        invalidate();
    }
}

//--- messages --------------------------------------------------------------------------------------

void PX_View_Label::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    if (message == PX_ViewMsg::kTextEntryDone) {
        // In edit mode the caption was typed straight into text, so only a redraw is needed.
        if ((flags & PX_ControlFlag::kEditMode) != 0) {
            invalidate();
        } else if (hasParameter()) {
            const char* entered =
                textCapacity > kShortTextCapacity && !longText.empty() ? longText.data() : text;
            // Sends the bytes up to the first zero of the buffer the entry edited, without the
            // zero.
            writeParameterBlock(0, entered, static_cast<int32_t>(std::strlen(entered)));
        }
        return;
    }
    // A preset change rebuilds the meta text before the base sees the message.
    if (message == PX_ViewMsg::kPresetChanged && metaDisplay) updateMetaText();
    PX_FontControl::receive(sender, message, argument, pointer);
}

//--- drawing ---------------------------------------------------------------------------------------

const char* PX_View_Label::fittedLine(PX_Context* context, char (&buffer)[kTextSize]) {
    // Unbound captions are drawn whole and only clipped.
    if (!hasParameter()) return text;
    // Width 100 at scale 2 gives 180 units of room.
    const float room = kFitShare * context->getScale() * bounds.w;
    if (context->getTextWidth(text) <= room) return text;
    const std::size_t length = std::strlen(text);
    // Texts of at most three characters stay as they are (the clip cuts them).
    if (length <= 3) return text;
    // The last three characters become "...", then one character at a time goes in front of
    // them; one character always stays, and what still does not fit is clipped.
    std::size_t keep = length - 3;
    while (keep > 0 && (static_cast<uint8_t>(text[keep]) & 0xC0) == 0x80) --keep;
    // keep is at most length - 3 (252), so keep plus the 4 ellipsis bytes fits the 256-byte
    // buffer. "Frequency" goes "Freque...", "Frequ...", "Freq..." until one fits or only one
    // character would remain.
    for (;;) {
        std::memcpy(buffer, text, keep);
        std::memcpy(buffer + keep, kEllipsis, 4);
        const std::size_t shorter = previousCharacter(text, keep);
        if (context->getTextWidth(buffer) <= room || shorter == 0) break;
        keep = shorter;
    }
    return buffer;
}

void PX_View_Label::draw(PX_Context* context) {
    if (!context) return;
    context->setFont(font);
    context->setFontSize(FontSize);
    // The graphic comes first, so a background colour fill is painted over it.
    if (graphics[0]) graphics[0]->draw(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (colours[kBackground]) {
        context->setPaintColour(colours[kBackground]);
        context->fillRect(bounds);
    }
    if (colours[kText])
        context->setPaintColour(colours[kText]);
    else
        context->setPaintColour(kOpaqueBlack);
    PX_Rect area = bounds;
    area.y += FontVOffset;
    PX_Rect clip = bounds;
    // Text may run half the height below the bounds before it is clipped.
    clip.h *= 1.5f;
    context->pushClip();
    context->clipRect(clip);
    // (int)(1.5 x size), computed without a conversion a skin's size could break.
    const float lineHeight = std::isfinite(FontSize) ? std::trunc(1.5f * FontSize) : 0.0f;
    // The block may run on below the bounds as far as the clip reaches.
    const PX_Rect block{area.x, area.y, area.w, clip.h};
    if (textCapacity > kShortTextCapacity && !longText.empty()) {
        // wantedHeight is the drawn block's height plus 10; the timer is started when it differs,
        // but it resizes only a meta display.
        wantedHeight = context->drawTextBlock(longText.data(), block, FontAlignment, lineHeight) + 10.0f;
        if (wantedHeight != bounds.h) setWantsTimer(true);
    } else if (fitTextToRect) {
        // The wrapped caption records its height without starting the timer.
        wantedHeight = context->drawTextBlock(text, block, FontAlignment, lineHeight) + 10.0f;
    } else {
        char shortened[kTextSize];
        // FontVAlignment 1 is passed as true, other values as false.
        context->drawText(fittedLine(context, shortened), area, FontAlignment, FontVAlignment == 1);
    }
    context->popClip();
}

//--- mouse and keys --------------------------------------------------------------------------------

void PX_View_Label::mouseDoubleClick(PX_Point, int32_t) {
    if (!viewMan) return;
    // In edit mode the caption is edited with 32 bytes; with a parameter the long text is edited
    // multi-line with its whole capacity; an unbound label outside edit mode opens nothing.
    if ((flags & PX_ControlFlag::kEditMode) != 0)
        viewMan->beginTextInput(this, kShortTextCapacity, text, 0, false);
    else if (hasParameter() && textCapacity > kShortTextCapacity && !longText.empty())
        viewMan->beginTextInput(this, textCapacity, longText.data(), 0, true);
    else if (hasParameter())
        viewMan->beginTextInput(this, kShortTextCapacity, text, 0, false);
}

bool PX_View_Label::mouseDown(PX_Point point, int32_t modifiers) {
    PX_ViewControl* parentControl = asControl(parent);
    // Remembers whether the parent accepted the press; drag and release reach the parent only
    // then.
    parentTracking = parentControl && parentControl->mouseDown(point, modifiers);
    return parentTracking;
}

void PX_View_Label::mouseDrag(PX_Point point) {
    if (PX_ViewControl* parentControl = asControl(parent); parentControl && parentTracking)
        parentControl->mouseDrag(point);
}

void PX_View_Label::mouseUp(PX_Point point) {
    if (PX_ViewControl* parentControl = asControl(parent); parentControl && parentTracking)
        parentControl->mouseUp(point);
    // Cleared at every release so the next press decides again.
    parentTracking = false;
}

bool PX_View_Label::handleKey(int32_t key, int32_t modifiers) {
    // Outside edit mode all keys belong to the font control.
    if ((flags & PX_ControlFlag::kEditMode) == 0) return PX_FontControl::handleKey(key, modifiers);
    if (key == '+') {
        FontSize += 1.0f;
    } else if (key == '-') {
        // Shrinks only while the size is above 3, so 3.5 can still step to 2.5.
        if (FontSize > kMinFontSize) FontSize -= 1.0f;
    } else {
        return false;
    }
    invalidate();
    return true;
}

PX_ViewControl* PX_View_Label::getControlInPoint(PX_Point point, bool logRelative,
                                                 PX_ViewControl* candidate) {
    PX_ViewControl* found = PX_ViewControl::getControlInPoint(point, logRelative, candidate);
    // The candidate found so far is returned instead of the label; in edit mode the label can
    // still be hit and selected.
    if (found == this && clickThrough && (flags & PX_ControlFlag::kEditMode) == 0) return candidate;
    return found;
}

//--- design mode -----------------------------------------------------------------------------------

void PX_View_Label::buildEditMenu(PX_Point point) {
    if (!viewMan) return;
    viewMan->beginMenu(this, point, PX_MenuFlag::kDesignOwner);
    // The label's name heads the menu as a plain item with value 0.
    viewMan->addMenuItem(0, 0, name, 0, 0, nullptr);
    // The font control adds its items to the open menu without showing it.
    PX_FontControl::buildEditMenu(point, false);
    auto mark = [](bool on) { return PX_MenuFlag::kCheckable | (on ? PX_MenuFlag::kChecked : 0u); };
    auto item = [&](int32_t index, const char* itemText, bool on) {
        viewMan->addMenuItem(0, menuValue(index, kOwnCommand), itemText, 0, mark(on), nullptr);
    };
    // The parentClickThrough tick reflects parentTracking, the same flag a press overwrites.
    item(kParentClickThrough, "parentClickThrough", parentTracking);
    item(kMetaDisplay, "metaDisplay", metaDisplay);
    viewMan->addMenuItem(0, 0, "-", 0, PX_MenuFlag::kSeparator, nullptr);
    item(kAlignLeft, "align left", FontAlignment == 0);
    item(kAlignCenter, "align center", FontAlignment == 1);
    item(kAlignRight, "align right", FontAlignment == 2);
    item(kHasShadow, "hasShadow", hasShadow);
    viewMan->showMenu(0);
}

bool PX_View_Label::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Only design-owner items carrying command 5 in their low 16 bits are handled here.
    if (chosen > 0 && record && owner == PX_MenuFlag::kDesignOwner &&
        (record->value & 0xFFFF) == kOwnCommand) {
        switch (record->value >> 16) {
        case kParentClickThrough:
            parentTracking = !parentTracking;
            break;
        case kMetaDisplay:
            metaDisplay = !metaDisplay;
            break;
        case kHasShadow:
            hasShadow = !hasShadow;
            break;
        case kAlignLeft:
        case kAlignCenter:
        case kAlignRight:
            // Indices 3, 4 and 5 become alignments 0, 1 and 2 (left, center, right).
            FontAlignment = (record->value >> 16) - kAlignLeft;
            break;
        default:
            // An unknown own index is consumed without a redraw.
            return true;
        }
        invalidate();
        return true;
    }
    return PX_FontControl::performMenuCommand(point, owner, chosen, item);
}

PX_ViewControl* PX_View_Label::clone(PX_ViewControl* newParent) {
    PX_ViewControl* made = PX_FontControl::clone(newParent);
    if (auto* copy = dynamic_cast<PX_View_Label*>(made)) {
        // The mark is copied only when the copy is given a parent.
        if (parentLabel && newParent) copy->parentLabel = true;
        // setText cuts the copy's caption to 255 bytes and redraws it.
        copy->setText(text);
    }
    return made;
}

//--- skin lines ------------------------------------------------------------------------------------

void PX_View_Label::writeControl(PX_VirtualFile* writer) {
    PX_FontControl::writeControl(writer);
    if (!writer || !getPrototype()) return;
    // A bound label's text comes from the plug-in, so no caption is written for it.
    if (!hasParameter())
        writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='labeltext' id='%d' value='%s'", name, 0,
                        text);
    const struct {
        bool on;
        const char* property;
    } switches[] = {{parentLabel, "parentLabel"},
                    {metaDisplay, "metaDisplay"},
                    {hasShadow, "hasShadow"},
                    {clickThrough, "clickThrough"},
                    {fitTextToRect, "fitTextToRect"}};
    // Only set switches are written, matching setProperty, where "yes" is the only value that
    // changes one.
    for (const auto& entry : switches)
        if (entry.on)
            writer->fprintf(kPropertyLine, "\nPROPERTY control='%s' name='%s' id='0' value='yes'", name,
                            entry.property);
}

void PX_View_Label::setProperty(const char* propertyName, int32_t id, const char* value) {
    // The base sees every property first; the label's own ones are handled after.
    PX_FontControl::setProperty(propertyName, id, value);
    if (!propertyName || !value) return;
    if (is(propertyName, "labeltext")) {
        // Locked labels ignore "labeltext"; it is the only property the lock affects.
        if (!textLocked) PX_STD::StrncpyWhole(text, value, kTextSize);
        return;
    }
    const struct {
        const char* property;
        const char* format;
        void* member;
    } numbers[] = {{"labelTextAlignment", "%d", &FontAlignment},
                   {"labelTextVAlignment", "%d", &FontVAlignment},
                   {"displayTextSize", "%f", &FontSize},
                   {"displayTextVOffset", "%f", &FontVOffset}};
    for (const auto& entry : numbers)
        if (is(propertyName, entry.property)) {
            // sscanf writes through the member pointer with %d for the int alignments and %f for
            // the float sizes; a failure only prints.
            if (std::sscanf(value, entry.format, entry.member) != 1)
                PX_STD::print("%s: %s '%s' is no number", name, propertyName, value);
            return;
        }
    const struct {
        const char* property;
        bool* flag;
    } switches[] = {{"fitTextToRect", &fitTextToRect},
                    {"parentLabel", &parentLabel},
                    {"hasShadow", &hasShadow},
                    {"clickThrough", &clickThrough}};
    for (const auto& entry : switches)
        if (is(propertyName, entry.property) && is(value, "yes")) *entry.flag = true;
    if (is(propertyName, "metaDisplay") && is(value, "yes")) {
        metaDisplay = true;
        // Turning on the meta display fills its text right away.
        updateMetaText();
    }
}

int32_t PX_View_Label::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    int32_t n = PX_FontControl::getPropertyDescriptors(descriptors, room);
    // Without a list the base's count is returned unchanged.
    if (!descriptors) return n;
    const PX_PropertyDescriptor d = PX_View_Pane::describe(PX_PropertyDescriptor::kYesNo, "clickThrough",
                                                           nullptr, &clickThrough, 1.0f, 0.0f, 1.0f);
    // The clickThrough entry is yes/no over 0..1; append is given room to respect.
    return PX_PropertyDescriptor::append(descriptors, n, room, d);
}
