// PX_GuiObject: base of every object of an editor (controls, graphics, colours, fonts, formatters,
// undo steps). A tree node that knows its view manager, carries a serial number unique within that
// editor and a name of at most 31 characters by which skins, scripts and other objects find it.
// It lives as long as its parent in the editor's tree. editor thread only.
#pragma once

#include "PlexarFrame/runtime/PX_Tree.h"

#include <cstdint>

// The editor's view manager (GUI toolkit). The foundation keeps it only as a pointer and draws
// serial numbers from it through the installed SerialNumberSource.
class PX_ViewMan;

class PX_GuiObject : public PX_Tree {
public:
    static constexpr int kNameSize = 32;

    // Answers the view manager's next serial number and counts it up.
    using SerialNumberSource = int32_t (*)(PX_ViewMan* viewManager);

    // Installs how every GUI object draws its serial number from the view manager it is given.
    // The view manager installs it when it is constructed, so no GUI object can be given one
    // before the source exists. any thread.
    static void setSerialNumberSource(SerialNumberSource source);

    // Takes the view manager's next serial number when one is given (and a source is installed),
    // else serial 0.
    explicit PX_GuiObject(PX_ViewMan* viewManager = nullptr);

    // Message 7 logs a marker line; then as PX_Object (0 forgets the host, 26 answers).
    void receive(PX_Object* sender, int32_t message, intptr_t argument, void* pointer) override;
    const char* getName() const override { return name; }

    // Copies at most 31 characters and a terminator.
    virtual void setName(const char* text);
    // The first object, this node, its subtree, then its later siblings and theirs, whose name
    // equals the key exactly; a name filling all 32 bytes without a terminator never matches.
    virtual PX_GuiObject* findByName32(const char* key);
    // Sets or clears state flag A and the immutable bit on this node and its whole subtree, and on
    // the later siblings (with theirs) only when withSiblings is true.
    virtual void setStateFlags(bool flagA, bool immutable, bool withSiblings);
    virtual bool hasStateFlagA() const { return (typeMask & kTypeStateFlagA) != 0; }
    virtual bool isMutable() const { return (typeMask & kTypeImmutable) == 0; }
    virtual uint32_t getTypeMask() const { return typeMask; }
    // An InterCom message addressed to this object; nothing in the base.
    virtual void receiveCom(const char* subject, const char* text);
    // Logs "%s @ %X" (name, address) for this node, its subtree and its later siblings.
    virtual void printTree();
    virtual PX_ViewMan* getViewMan() const { return viewMan; }

    int32_t getSerialNumber() const { return serialNumber; }

protected:
    PX_ViewMan* viewMan = nullptr;
    int32_t serialNumber = 0;
    char name[kNameSize] = {};
};

// Index of the name in an array of 32-character slots ended by an empty slot, comparing whole
// texts; -1 when absent.
int findNameIndex(const char (*list)[PX_GuiObject::kNameSize], const char* name);
