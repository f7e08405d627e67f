// PX_View_ControlsRegistrar: the process-wide registry where a skin's type names become control
// classes and formatter names become formatter objects. The first view manager of the process
// makes it (getInstance), every view manager fills it during its start-up (registerBuiltIns; the
// second and later editors meet the "already registered" warnings), and the last view manager to
// go destroys it; a later editor makes a new one.
//
// The registrar owns copies of the registered prototypes (a chain in registration order) and every
// formatter it took (a sibling chain headed by the first); a formatter it refuses is deleted, so a
// caller hands over ownership with every registration. Formatters are also registered with the
// registrar's object host of 256 entries, so that they can receive broadcasts.
//
// The product's formatters arrive through an initialisation callback installed before any editor
// exists and called at the end of each construction.
// Process-wide and unguarded: every editor of the process runs on the host's one user-interface
// thread.
#pragma once

#include "PX_View/core/PX_ViewControl.h"
#include "PlexarFrame/runtime/PX_ObjectHost.h"

#include <cstdint>

class PX_Graphic;
class PX_ValueToStringObject;

// Makes a graphic of one GRAPHIC type for the view manager and theme index, unnamed and unlisted;
// the caller owns it.
using PX_GraphicCreator = PX_Graphic* (*)(PX_ViewMan* viewManager, int32_t theme);

class PX_View_ControlsRegistrar {
public:
    using InitCallback = void (*)(PX_View_ControlsRegistrar* registrar);
    static constexpr int32_t kObjectHostCapacity = 256;
    static constexpr int32_t kNumBuiltInTypes = 60;

    // The built-in control types in registration order (name, default size, label code); a type
    // whose class does not exist yet has no creator. None outside the table.
    static const PX_ControlPrototype* getBuiltInType(int32_t i);
    static const PX_ControlPrototype* findBuiltInType(const char* typeName);

    // The singleton, made on first use.
    static PX_View_ControlsRegistrar* getInstance();
    // Deletes the singleton (its type copies, formatters and object host) and clears the pointer.
    static void destroyInstance();
    // Installs the function called at the end of every construction; none removes it.
    static void setInitCallback(InitCallback callback);
    // Registrars made so far in the process.
    static int32_t getInstanceCounter();

    virtual ~PX_View_ControlsRegistrar();
    PX_View_ControlsRegistrar(const PX_View_ControlsRegistrar&) = delete;
    PX_View_ControlsRegistrar& operator=(const PX_View_ControlsRegistrar&) = delete;

    // Appends a copy unless a type of that name is registered (logged).
    void registerControlType(const PX_ControlPrototype* prototype, uint32_t sizeFigure);
    // The registered copy; none with a warning.
    const PX_ControlPrototype* findControlType(const char* typeName);
    bool hasControlType(const PX_ControlPrototype* prototype);
    // Takes the formatter unless one of that name is registered; a refused one is logged and
    // deleted. True when it was taken.
    bool registerValueToStringObject(PX_ValueToStringObject* formatter);
    // None with a warning.
    PX_ValueToStringObject* getValueToStringObject(const char* formatterName);

    const PX_ControlPrototype* getFirstControlType() const { return firstType; }
    PX_ValueToStringObject* getFirstValueToStringObject() const { return firstFormatter; }
    int32_t getNumControlTypes() const;
    int32_t getNumValueToStringObjects() const;
    PX_ObjectHost* getObjectHost() { return &objectHost; }

    // The classes of the skin's GRAPHIC types (vector shapes, composites) register their type
    // name here; the skin reader makes graphics only through them. The same name and creator
    // again is taken silently (true); another creator for a known name, a name too long or a
    // table of kMaxGraphicTypes that is full is logged and refused (false).
    static constexpr int32_t kMaxGraphicTypes = 16;
    bool registerGraphicType(const char* typeName, PX_GraphicCreator creator);
    // None when no class registered the name.
    PX_GraphicCreator findGraphicType(const char* typeName) const;
    // A new graphic of the registered type, owned by the caller; none for an unknown type.
    PX_Graphic* createGraphic(const char* typeName, PX_ViewMan* viewManager, int32_t theme);
    int32_t getNumGraphicTypes() const { return numGraphicTypes; }

private:
    struct GraphicType {
        char name[32];
        PX_GraphicCreator creator;
    };

    PX_View_ControlsRegistrar();
    const PX_ControlPrototype* findType(const char* typeName) const;

    PX_ControlPrototype* firstType = nullptr;
    PX_ValueToStringObject* firstFormatter = nullptr;
    PX_ObjectHost objectHost{kObjectHostCapacity, "ControlsRegistrar"};
    GraphicType graphicTypes[kMaxGraphicTypes] = {};
    int32_t numGraphicTypes = 0;
};
