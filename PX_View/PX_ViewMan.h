// PX_ViewMan: an editor's view manager, reduced to what the lower layers ask of it until the GUI
// toolkit arrives. Every GUI object made with a view manager takes the next serial number at
// construction; the counter starts at 0 and lives as long as the view manager. Header only.
// editor thread only.
#pragma once

#include "PlexarFrame/PX_GuiObject.h"
#include "PlexarFrame/PX_Object.h"

#include <cstdint>

class PX_ViewMan : public PX_Object {
public:
    PX_ViewMan() {
        typeMask = kTypeViewMan;
        PX_GuiObject::setSerialNumberSource(&drawSerialNumber);
    }

    const char* getName() const override { return "ViewMan"; }

    // Returns the running serial number, then counts it up by one.
    virtual int32_t nextSerialNumber() {
        const int32_t serial = serialCounter;
        serialCounter = static_cast<int32_t>(static_cast<uint32_t>(serialCounter) + 1u);
        return serial;
    }

protected:
    int32_t serialCounter = 0;

private:
    static int32_t drawSerialNumber(PX_ViewMan* viewManager) { return viewManager->nextSerialNumber(); }
};
