/*
 * Holds a script machine's function lookup and the accessor and symbol lists it owns. findFunction
 * searches the built-in table and then the symbol list, and for a symbol it fills the shared found
 * descriptor. addKeyword and addSymbol push onto the list heads; clear and the destructor delete
 * both heads.
 */
#include "PlexarFrame/script/KeyWordMan.h"

#include "PlexarFrame/runtime/PX_STD.h"
#include "PlexarFrame/script/PXM_ObjectAccessor.h"
#include "PlexarFrame/script/PXM_ObjectMethod.h"
#include "PlexarFrame/script/PX_MachineOp.h"
#include "PlexarFrame/script/PX_Symbol.h"

#include <cstring>

KeyWordMan::KeyWordMan() {
    symbols = new PX_Symbol("main", 0);
}

KeyWordMan::~KeyWordMan() {
    delete accessors;
    delete symbols;
}

const PX_FunctionDescriptor* KeyWordMan::findFunction(const char* name) {
    if (!name) return nullptr;
    PX_STD::print("searching function '%s'\n", name);
    // The table ends at the first entry with no handler, and built-in names must match exactly.
    for (const PX_MachineFunction* e = PX_MachineFunction::table(); e->descriptor.handler; ++e) {
        if (std::strcmp(e->descriptor.name, name) == 0) return &e->descriptor;
    }
    for (PX_Symbol* s = symbols; s; s = s->next) {
        // Only the first kNameSize - 1 characters are compared, and addSymbol puts new symbols in
        // front, so the newest symbol of a name shadows older ones.
        if (std::strncmp(s->name, name, PX_Symbol::kNameSize - 1) != 0) continue;
        PX_STD::print("found Symbol '%s'\n", s->name);
        // The descriptor's fields are narrower than the symbol's: the name is cut to 31 characters
        // and the signature (at most 8 letters, not always terminated) is copied by its count.
        found = {};
        const size_t nameLength = strnlen(s->name, sizeof found.name - 1);
        std::memcpy(found.name, s->name, nameLength);
        // The count is clamped into 0..kSignatureSize, so a negative count copies no letters and a
        // larger count copies kSignatureSize letters.
        int letters =
            s->count < 0 ? 0 : (s->count > PX_Symbol::kSignatureSize ? PX_Symbol::kSignatureSize : s->count);
        std::memcpy(found.signature, s->signature, static_cast<size_t>(letters));
        found.count = letters;
        // User functions get the JSR operation's handler; symbol records which symbol matched.
        found.handler = PX_MachineOp::table()[PX_MachineOp::kJSR].handler;
        found.symbol = s;
        return &found;
    }
    PX_STD::print("Not found... returning NULL\n");
    return nullptr;
}

PXM_ObjectAccessor* KeyWordMan::resolveObject(const char*) {
    return nullptr;
}

PXM_ObjectMethod* KeyWordMan::resolveMethod(const char*) {
    return nullptr;
}

PXM_ObjectAccessor* KeyWordMan::addKeyword(PXM_ObjectAccessor* accessor) {
    if (!accessor) return nullptr;
    accessor->next = accessors;
    accessors = accessor;
    return accessor;
}

PX_Symbol* KeyWordMan::addSymbol(PX_Symbol* symbol) {
    if (!symbol) return nullptr;
    symbol->next = symbols;
    symbols = symbol;
    return symbol;
}

void KeyWordMan::clear() {
    delete accessors;
    delete symbols;
    // The heads are reset after deletion, so a second clear deletes nothing again; the "main"
    // symbol from the constructor is gone as well.
    accessors = nullptr;
    symbols = nullptr;
    storedValue = 0;
}

bool KeyWordMan::callMethod(const char*, std::intptr_t, std::intptr_t, std::intptr_t) {
    return false;
}

void KeyWordMan::setStoredValue(int32_t value) {
    storedValue = value;
}

int32_t KeyWordMan::getStoredValue() {
    return storedValue;
}
