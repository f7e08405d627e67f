/*
 * Gives tree nodes that are GUI objects a name of up to 31 bytes, two state bits in typeMask and
 * an optional serial number taken at construction from a process-wide source. Name search, flag
 * setting and printing each walk the firstChild and next links. Plain tree nodes are walked by the
 * helpers here, and as soon as a GUI object is met, its own method takes over its subtree and its
 * later siblings. findNameIndex compares names of the same width against a list.
 */
#include "PlexarFrame/runtime/PX_GuiObject.h"

#include "PlexarFrame/runtime/PX_STD.h"

#include <atomic>
#include <cstring>

namespace {

// Stored and read atomically; while it is null, construction assigns no serial number here.
std::atomic<PX_GuiObject::SerialNumberSource> serialNumberSource{nullptr};

constexpr int32_t kMessageMarker = 7;

// Equal as texts of at most 32 bytes. Reads neither text past its terminator, so a short key
// held in a smaller buffer is safe.
bool sameName32(const char* name, const char* key) {
    for (int i = 0; i < PX_GuiObject::kNameSize; ++i) {
        if (name[i] != key[i]) return false;
        if (name[i] == 0) return true;
    }
    // Two names that agree in all 32 bytes without a terminator count as different.
    return false;
}

// Walks past nodes that are not GUI objects (their subtrees and siblings are still searched).
PX_GuiObject* findIn(PX_Tree* node, const char* key) {
    if (!node) return nullptr;
    // A GUI object searches its own subtree and the siblings after it through findByName32, so
    // this walk stops there.
    if (auto* gui = dynamic_cast<PX_GuiObject*>(node)) return gui->findByName32(key);
    if (PX_GuiObject* found = findIn(node->firstChild, key)) return found;
    return findIn(node->next, key);
}

void setFlagsIn(PX_Tree* node, bool flagA, bool immutable) {
    if (!node) return;
    if (auto* gui = dynamic_cast<PX_GuiObject*>(node)) {
        // withSiblings true hands the rest of this sibling chain to the GUI object, so the walk
        // returns here.
        gui->setStateFlags(flagA, immutable, true);
        return;
    }
    setFlagsIn(node->firstChild, flagA, immutable);
    setFlagsIn(node->next, flagA, immutable);
}

void printLine(const PX_Tree* node) {
    // The address is written in full: it is 64 bits wide here.
    char address[2 * sizeof(uintptr_t) + 1];
    uintptr_t value = reinterpret_cast<uintptr_t>(node);
    char digits[2 * sizeof(uintptr_t)];
    int n = 0;
    // Digits are gathered lowest first and then copied back reversed, with no leading zeros. The
    // do loop gives at least one digit: 0x1F0 prints "1F0" and 0 prints "0".
    do {
        digits[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = 0; i < n; ++i) address[i] = digits[n - 1 - i];
    address[n] = 0;
    PX_STD::print("%s @ %s", node->getName(), address);
}

void printIn(PX_Tree* node) {
    if (!node) return;
    if (auto* gui = dynamic_cast<PX_GuiObject*>(node)) {
        gui->printTree();
        return;
    }
    printLine(node);
    printIn(node->firstChild);
    printIn(node->next);
}

} // namespace

void PX_GuiObject::setSerialNumberSource(SerialNumberSource source) {
    serialNumberSource.store(source);
}

PX_GuiObject::PX_GuiObject(PX_ViewMan* viewManager) : viewMan(viewManager) {
    typeMask = kTypeGuiObject | kTypeStateFlagA;
    if (!viewMan) return;
    // The source is called, with the view manager, only when a view manager was given and a source
    // has been set.
    if (const SerialNumberSource source = serialNumberSource.load()) serialNumber = source(viewMan);
}

void PX_GuiObject::receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) {
    // Message 7 is only logged; every message, 7 included, still goes on to PX_Object::receive.
    if (message == kMessageMarker) PX_STD::print("PX_GuiObject::receive got message 7");
    PX_Object::receive(sender, message, argument, pointer);
}

void PX_GuiObject::setName(const char* text) {
    if (!text) {
        PX_STD::print("PX_GuiObject::setName NULL for %s", name);
        return;
    }
    // At most 31 bytes are copied and the last byte is forced to 0, so a longer text is cut to its
    // first 31 bytes.
    std::strncpy(name, text, kNameSize - 1);
    name[kNameSize - 1] = 0;
}

PX_GuiObject* PX_GuiObject::findByName32(const char* key) {
    if (!key) return nullptr;
    // Order is this object, then its subtree, then its later siblings; the first match in that
    // order wins.
    if (sameName32(name, key)) return this;
    if (PX_GuiObject* found = findIn(firstChild, key)) return found;
    return findIn(next, key);
}

void PX_GuiObject::setStateFlags(bool flagA, bool immutable, bool withSiblings) {
    typeMask = flagA ? (typeMask | kTypeStateFlagA) : (typeMask & ~kTypeStateFlagA);
    typeMask = immutable ? (typeMask | kTypeImmutable) : (typeMask & ~kTypeImmutable);
    setFlagsIn(firstChild, flagA, immutable);
    if (withSiblings) setFlagsIn(next, flagA, immutable);
}

void PX_GuiObject::receiveCom(const char*, const char*) {}

void PX_GuiObject::printTree() {
    printLine(this);
    printIn(firstChild);
    printIn(next);
}

int findNameIndex(const char (*list)[PX_GuiObject::kNameSize], const char* name) {
    if (!list || !name) return -1;
    // The list ends at the first entry whose first byte is 0. The answer is the position of the
    // first equal name, or -1 when there is none.
    for (int i = 0; list[i][0] != 0; ++i) {
        if (sameName32(list[i], name)) return i;
    }
    return -1;
}
