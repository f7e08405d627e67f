/*
 * Holds the process-wide registry. getInstance makes the one registrar on first use and then runs
 * the installed init callback with it; destroyInstance deletes it, so the next getInstance builds
 * and fills a new one. Control types are kept as owned copies in a chain in registration order.
 * Formatters form a sibling chain that the registrar owns and attaches to its object host. Graphic
 * types are name and creator rows of a fixed table. Each kind refuses a second entry under a known
 * name, and each lookup returns null for an unknown name.
 */
#include "PX_View/core/PX_View_ControlsRegistrar.h"

#include "PX_View/core/PX_ValueToStringObject.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <cstring>

namespace {

// Null until the first getInstance and again after destroyInstance; a null value is what makes
// getInstance build a registrar and run the callback.
PX_View_ControlsRegistrar* instance = nullptr;
PX_View_ControlsRegistrar::InitCallback initCallback = nullptr;
// Counts constructions only. destroyInstance does not lower it, so after one teardown and rebuild
// it reads 2.
int32_t instanceCounter = 0;

// Compares at most the size of a prototype's name field, so only that many leading characters
// decide whether two names are the same, and a name that fills the field is still compared within
// it.
bool sameName(const char* a, const char* b) {
    return std::strncmp(a, b, sizeof PX_ControlPrototype::name) == 0;
}

} // namespace

PX_View_ControlsRegistrar* PX_View_ControlsRegistrar::getInstance() {
    if (!instance) {
        instance = new PX_View_ControlsRegistrar();
        // The callback runs once the singleton is in place, so that it may look the registrar up.
        if (initCallback) initCallback(instance);
    }
    return instance;
}

void PX_View_ControlsRegistrar::destroyInstance() {
    delete instance;
    instance = nullptr;
}

void PX_View_ControlsRegistrar::setInitCallback(InitCallback callback) {
    initCallback = callback;
}

int32_t PX_View_ControlsRegistrar::getInstanceCounter() {
    return instanceCounter;
}

PX_View_ControlsRegistrar::PX_View_ControlsRegistrar() {
    ++instanceCounter;
    PX_STD::print("PX_View_ControlsRegistrar instanceCounter: %d", instanceCounter);
}

PX_View_ControlsRegistrar::~PX_View_ControlsRegistrar() {
    while (firstType) {
        PX_ControlPrototype* type = firstType;
        firstType = type->next;
        delete type;
    }
    delete firstFormatter; // the whole sibling chain; each leaves the object host
    firstFormatter = nullptr;
}

const PX_ControlPrototype* PX_View_ControlsRegistrar::findType(const char* typeName) const {
    if (!typeName) return nullptr;
    for (const PX_ControlPrototype* type = firstType; type; type = type->next)
        if (sameName(type->name, typeName)) return type;
    return nullptr;
}

void PX_View_ControlsRegistrar::registerControlType(const PX_ControlPrototype* prototype,
                                                    uint32_t sizeFigure) {
    if (!prototype) return;
    // The first registration of a name wins. A later editor that registers the same built-ins
    // reaches this branch for each one.
    if (findType(prototype->name)) {
        PX_STD::print("warning: control type already registered (call will be ignored. This might be ok, if "
                      "multiple ui instances are initialized)");
        return;
    }
    auto* copy = new PX_ControlPrototype(*prototype);
    // The last byte is forced to zero, so every stored name is terminated within its field
    // whatever the prototype held.
    copy->name[sizeof copy->name - 1] = 0;
    copy->next = nullptr;
    copy->size = sizeFigure;
    // Walks to the end so the chain keeps registration order, which getFirstControlType exposes to
    // callers.
    PX_ControlPrototype** tail = &firstType;
    while (*tail) tail = &(*tail)->next;
    *tail = copy;
}

const PX_ControlPrototype* PX_View_ControlsRegistrar::findControlType(const char* typeName) {
    const PX_ControlPrototype* type = findType(typeName);
    if (!type) PX_STD::print("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: %s", typeName ? typeName : "");
    return type;
}

bool PX_View_ControlsRegistrar::hasControlType(const PX_ControlPrototype* prototype) {
    return prototype && findType(prototype->name);
}

bool PX_View_ControlsRegistrar::registerValueToStringObject(PX_ValueToStringObject* formatter) {
    if (!formatter) return false;
    // An empty chain takes the formatter as its head without a duplicate check.
    if (!firstFormatter) {
        firstFormatter = formatter;
    } else if (firstFormatter->findByName(formatter->getName())) {
        PX_STD::print(
            "warning: ValueToStringObject already registered (call will be ignored. This might be ok, "
            "if multiple ui instances are initialized)");
        // The caller made it for the registry: a refused one would be nobody's.
        delete formatter;
        return false;
    } else {
        firstFormatter->appendSibling(formatter);
    }
    // Only a formatter that was kept reaches this line; a refused one has already been deleted.
    formatter->setHost(&objectHost);
    return true;
}

PX_ValueToStringObject* PX_View_ControlsRegistrar::getValueToStringObject(const char* formatterName) {
    PX_ValueToStringObject* formatter = firstFormatter ? firstFormatter->findByName(formatterName) : nullptr;
    if (!formatter)
        PX_STD::print("WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: %s",
                      formatterName ? formatterName : "");
    return formatter;
}

int32_t PX_View_ControlsRegistrar::getNumControlTypes() const {
    int32_t n = 0;
    for (const PX_ControlPrototype* type = firstType; type; type = type->next) ++n;
    return n;
}

int32_t PX_View_ControlsRegistrar::getNumValueToStringObjects() const {
    int32_t n = 0;
    for (const PX_Tree* node = firstFormatter; node; node = node->next) ++n;
    return n;
}

bool PX_View_ControlsRegistrar::registerGraphicType(const char* typeName, PX_GraphicCreator creator) {
    // The name must leave room for its terminator. With the 32-character field, a name of 31
    // characters is accepted and one of 32 is refused.
    if (!typeName || !creator || std::strlen(typeName) >= sizeof graphicTypes[0].name) {
        PX_STD::print("registerGraphicType: refused type '%s'", typeName ? typeName : "");
        return false;
    }
    // Registering the same name and creator again answers true without adding a row, so repeated
    // start-ups do not use up the table.
    if (const PX_GraphicCreator known = findGraphicType(typeName)) {
        if (known == creator) return true;
        PX_STD::print("graphic type %s already registered", typeName);
        return false;
    }
    // Once all kMaxGraphicTypes rows (16) are filled, any further new name is refused; no existing
    // row is overwritten.
    if (numGraphicTypes >= kMaxGraphicTypes) {
        PX_STD::print("registerGraphicType: no room for '%s' (%d types)", typeName, kMaxGraphicTypes);
        return false;
    }
    GraphicType& row = graphicTypes[numGraphicTypes++];
    // The length test above guarantees that the name and its terminator fit in the row.
    std::strcpy(row.name, typeName);
    row.creator = creator;
    return true;
}

PX_GraphicCreator PX_View_ControlsRegistrar::findGraphicType(const char* typeName) const {
    if (!typeName) return nullptr;
    // Graphic type names must match exactly, unlike control type names, which are compared only
    // over the field size.
    for (int32_t i = 0; i < numGraphicTypes; ++i)
        if (std::strcmp(graphicTypes[i].name, typeName) == 0) return graphicTypes[i].creator;
    return nullptr;
}

PX_Graphic* PX_View_ControlsRegistrar::createGraphic(const char* typeName, PX_ViewMan* viewManager,
                                                     int32_t theme) {
    const PX_GraphicCreator creator = findGraphicType(typeName);
    // An unknown type yields null without a log line, unlike findControlType.
    return creator ? creator(viewManager, theme) : nullptr;
}
