/*
 * Gives text-showing controls a font from the shared font list, a size, two alignments and a
 * vertical offset, seeded from the view manager's "Font" preferences. Construction acquires the
 * shared list and destruction releases it, so the list is held for as long as an instance exists
 * and its font pointer may point into it. In design mode the edit menu offers the list's fonts and
 * a fixed set of sizes, and performMenuCommand decodes the chosen item and applies it. The font
 * travels through a skin PROPERTY line holding its name; the numeric settings are exposed through
 * property descriptors that point straight at the fields.
 */
#include "PX_View/core/PX_FontControl.h"

#include "PX_Files/PX_FileService.h"
#include "PX_View/core/PX_ViewMan.h"
#include "PX_View/render/PX_Font.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

// These are the pixel sizes of the "Font Size" menu. buildEditMenu checks the entry equal to
// FontSize, so a size set elsewhere to, say, 9.5 leaves no entry checked.
const int32_t PX_FontControl::kFontSizes[kNumFontSizes] = {6,  7,  8,  9,  10, 11, 12, 13,
                                                           14, 18, 22, 28, 36, 48, 72};

namespace {

// The texts of the "Font Size" menu, one per size of kFontSizes (the menu keeps the pointers).
const char* const kFontSizeTexts[PX_FontControl::kNumFontSizes] = {"6px",  "7px",  "8px",  "9px",  "10px",
                                                                   "11px", "12px", "13px", "14px", "18px",
                                                                   "22px", "28px", "36px", "48px", "72px"};

// This is the length limit passed with each PROPERTY line that writeProperties writes.
constexpr int32_t kPropertyLineSize = 512;

} // namespace

PX_FontControl::PX_FontControl(PX_ViewMan* viewManager, const PX_Rect* rect)
    : PX_ViewControl(viewManager, rect) {
    const char* folder = nullptr;
    // Without a view manager the fields keep their in-class defaults, and the list is acquired
    // with a null folder.
    if (viewManager) {
        FontAlignment = viewManager->getIntPreference("Font", "FontAlignment", 1);
        FontVAlignment = viewManager->getIntPreference("Font", "FontVAlignment", 1);
        FontSize = viewManager->getFloatPreference("Font", "FontSize", 9.0f);
        FontVOffset = viewManager->getFloatPreference("Font", "FontVOffset", -2.0f);
        folder = viewManager->getFolder(PX_ViewMan::kFolderFonts);
    }
    // Every construction acquires the list, and the destructor matches it with releaseList.
    PX_Font::acquireList(folder);
}

PX_FontControl::~PX_FontControl() {
    // The pointer is cleared before the release because releaseList may destroy the list that the
    // font belongs to.
    font = nullptr;
    PX_Font::releaseList();
}

bool PX_FontControl::buildEditMenu(PX_Point point, bool show) {
    // beginEditMenu decides whether building goes on; when it answers false, no submenu is added.
    if (!beginEditMenu(point, show)) return false;
    // Every item is checkable and applies to all selected controls; the current font or size also
    // gets kChecked.
    constexpr uint32_t kItem = PX_MenuFlag::kCheckable | PX_MenuFlag::kAllSelected;
    const int32_t fonts = viewMan->addSubMenu(0, "Font", 0);
    // Walks the font list as PX_Tree nodes. Each item carries its PX_Font as the target, which
    // performMenuCommand later hands to setFont.
    for (PX_Tree* node = PX_Font::getList(); node; node = node->next) {
        auto* listed = static_cast<PX_Font*>(node);
        PX_STD::print("inserting %s", listed->getName());
        viewMan->addMenuItem(fonts, kFontCommand, listed->getName(), 0,
                             listed == font ? kItem | PX_MenuFlag::kChecked : kItem, listed);
    }
    const int32_t sizes = viewMan->addSubMenu(0, "Font Size", 0);
    for (int32_t i = 0; i < kNumFontSizes; ++i) {
        const bool current = static_cast<float>(kFontSizes[i]) == FontSize;
        // The value packs 1 in the high 16 bits over kFontCommand in the low ones: 1*65536+19 =
        // 65555. The size rides in the argument. Font items carry plain 19, whose high part is 0,
        // and that is how performMenuCommand tells the two apart.
        viewMan->addMenuItem(sizes, 1 * 65536 + kFontCommand, kFontSizeTexts[i], kFontSizes[i],
                             current ? kItem | PX_MenuFlag::kChecked : kItem, nullptr);
    }
    // With show set, the menu is shown and its answer returned; a caller passing false keeps
    // adding items to the same menu.
    return show ? viewMan->showMenu(0) : true;
}

bool PX_FontControl::performMenuCommand(PX_Point point, int32_t owner, int32_t chosen, void* item) {
    // Index 0 or a missing item record means nothing was chosen, and true reports the command as
    // handled.
    if (chosen <= 0 || !item) return true;
    const auto* record = static_cast<const PX_MenuItem*>(item);
    // Only design-menu items whose low 16 bits equal kFontCommand are handled here; everything
    // else goes to the base.
    if (owner == PX_MenuFlag::kDesignOwner && (record->value & 0xFFFF) == kFontCommand) {
        if ((record->value >> 16) == 1) {
            // For example, the "14px" item has argument 14, so FontSize becomes 14.0f.
            const auto size = static_cast<float>(record->argument);
            PX_STD::print("oi, %s FontSize %f - %f", name, static_cast<double>(FontSize),
                          static_cast<double>(size));
            setFontSize(size);
            invalidate();
            // After a size change the base still receives the command, whereas a font choice
            // returns true without reaching it.
            return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
        }
        // Any other high part is treated as a font item; its target is the PX_Font that
        // buildEditMenu stored there.
        setFont(static_cast<PX_Font*>(record->target));
        invalidate();
        return true;
    }
    return PX_ViewControl::performMenuCommand(point, owner, chosen, item);
}

void PX_FontControl::copyFontSettings(PX_ViewControl* target) {
    auto* other = dynamic_cast<PX_FontControl*>(target);
    // Only a different font control takes the settings; a control of another kind, or this control
    // itself, is left untouched.
    if (!other || other == this) return;
    other->FontAlignment = FontAlignment;
    other->FontVAlignment = FontVAlignment;
    other->FontSize = FontSize;
    other->FontVOffset = FontVOffset;
    // The font goes through the virtual setFont, so a subclass override sees the change, while the
    // numeric fields are assigned directly.
    other->setFont(font);
}

void PX_FontControl::writeProperties(PX_VirtualFile* file) {
    if (!file) return;
    // Only the font's name is written, and with no font set no line appears at all.
    if (font)
        file->fprintf(kPropertyLineSize, "\nPROPERTY control='%s' name='font' id='0' value='%s'", name,
                      font->getName());
    PX_ViewControl::writeProperties(file);
}

void PX_FontControl::setProperty(const char* propertyName, int32_t id, const char* value) {
    if (propertyName && std::strcmp(propertyName, "font") == 0) {
        // A missing or empty value selects the list's first font. A name not found in the list
        // leaves font null, which is logged on the next line.
        font = value && *value ? PX_Font::findInList(value) : PX_Font::getList();
        if (!font) PX_STD::print("%s - Font unavailable: %s", name, value ? value : "");
    }
    // Every property, whether "font" or not, also reaches the base.
    PX_ViewControl::setProperty(propertyName, id, value);
}

int32_t PX_FontControl::appendDescriptor(PX_PropertyDescriptor* list, int32_t count, int32_t room,
                                         PX_PropertyDescriptor::Type type, const char* descriptorName,
                                         void* member, float minValue, float maxValue, float defaultValue) {
    PX_PropertyDescriptor d;
    d.type = type;
    // The copy is bounded by the name field's size, so a longer descriptor name is cut to fit.
    PX_STD::Strncpy(d.name, descriptorName, static_cast<int>(sizeof d.name));
    d.member = member;
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.defaultValue = defaultValue;
    // The step is 1 for every descriptor, including the float ones.
    d.step = 1.0f;
    // append receives the count and the room and returns the new count.
    return PX_PropertyDescriptor::append(list, count, room, d);
}

int32_t PX_FontControl::getPropertyDescriptors(PX_PropertyDescriptor* descriptors, int32_t room) {
    int32_t n = PX_ViewControl::getPropertyDescriptors(descriptors, room);
    // With no descriptor array, the base's count is returned unchanged and nothing is appended.
    if (!descriptors) return n;
    // Each descriptor stores a field's address, so an edit writes FontSize directly rather than
    // calling setFontSize. The ranges are: size 7 to 100 (default 9), offset -20 to 20 (default
    // -2), and both alignments 0 to 2 (default 1).
    n = appendDescriptor(descriptors, n, room, PX_PropertyDescriptor::kFloat, "FontSize", &FontSize, 7.0f,
                         100.0f, 9.0f);
    n = appendDescriptor(descriptors, n, room, PX_PropertyDescriptor::kFloat, "FontVOffset", &FontVOffset,
                         -20.0f, 20.0f, -2.0f);
    n = appendDescriptor(descriptors, n, room, PX_PropertyDescriptor::kInteger, "FontAlignment",
                         &FontAlignment, 0.0f, 2.0f, 1.0f);
    return appendDescriptor(descriptors, n, room, PX_PropertyDescriptor::kInteger, "FontVAlignment",
                            &FontVAlignment, 0.0f, 2.0f, 1.0f);
}
