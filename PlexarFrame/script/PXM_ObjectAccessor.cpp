#include "PlexarFrame/script/PXM_ObjectAccessor.h"

PXM_ObjectAccessor::PXM_ObjectAccessor() {
    for (int8_t& r : indexRegister) r = -1;
}

// Deletes the rest of the list one by one, so that a long list does not recurse.
PXM_ObjectAccessor::~PXM_ObjectAccessor() {
    PXM_ObjectAccessor* rest = next;
    next = nullptr;
    while (rest) {
        PXM_ObjectAccessor* following = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

int32_t PXM_ObjectAccessor::getInt(PX_MachineCompiler*) {
    return 0;
}

float PXM_ObjectAccessor::getFloat(PX_MachineCompiler*) {
    return 0.0f;
}

void PXM_ObjectAccessor::setInt(int32_t) {}

void PXM_ObjectAccessor::setFloat(float) {}
