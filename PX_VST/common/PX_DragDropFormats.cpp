/*
 * Keeps one process-wide table of drag-and-drop formats, one atom per drag type. The table is
 * filled at most once, by the first registration that succeeds, and is read without the lock
 * afterwards. Registration goes through an interning function the caller supplies; the X11
 * overload supplies XInternAtom on a display.
 */
#include "PX_VST/common/PX_DragDropFormats.h"

#include "PlexarFrame/params/PX_ParaMan.h"
#include "PlexarFrame/runtime/PX_STD.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace {

// Indexed by drag type, so the order must match the PX_DragDropType values 0 to 3.
constexpr const char* kFormatNames[Num_PX_DragDropTypes] = {
    "NAVO_CLIPBOARD_UNKNOWN", "NAVO_CLIPBOARD_PresetFile", "NAVO_CLIPBOARD_MidiFile", "NAVO_CLIPBOARD_Text"};

std::mutex registrationLock;
std::atomic<unsigned long> formats[Num_PX_DragDropTypes];
bool registered = false; // under registrationLock

unsigned long internOnDisplay(void* display, const char* name) {
    // False lets the server create an atom that does not exist yet.
    return XInternAtom(static_cast<Display*>(display), name, False);
}

} // namespace

const char* getDragDropFormatName(int32_t type) {
    return isDragDropType(type) ? kFormatNames[type] : nullptr;
}

bool registerDragDropFormats(PX_DragDropInterner intern, void* context) {
    if (!intern) return false;
    std::lock_guard<std::mutex> lock(registrationLock);
    if (registered) return true;
    // Collected locally first: if any name fails, the shared table stays all zero and registered
    // stays false, so a later call starts over.
    unsigned long interned[Num_PX_DragDropTypes];
    for (int32_t type = 0; type < Num_PX_DragDropTypes; ++type) {
        interned[type] = intern(context, kFormatNames[type]);
        if (interned[type] == 0) {
            PX_STD::print("registerDragDropFormats: no atom for %s", kFormatNames[type]);
            return false;
        }
    }
    for (int32_t type = 0; type < Num_PX_DragDropTypes; ++type) formats[type].store(interned[type]);
    registered = true;
    return true;
}

bool registerDragDropFormats(Display* display) {
    if (!display) return false;
    return registerDragDropFormats(&internOnDisplay, display);
}

unsigned long getDragDropFormat(int32_t type) {
    PX_ASSERT(type >= PX_DragDropType_Unknown);
    PX_ASSERT(type < Num_PX_DragDropTypes);
    // Zero until a registration has succeeded.
    return formats[type].load();
}

int getBuildNo() {
    return PX_ParaMan::kRevision;
}
