// The data formats of the editor's drag and drop, and the library's build number.
// Drag types are plain integers that controls, the view manager and the window's drag and drop
// pass around; each has a registered format, on X11 an atom named "NAVO_CLIPBOARD_..." of the
// editor's display. The four atoms are interned once, on the first display connection an editor
// makes; every editor of the process then shares them (an X server answers the same atom for the
// same name to every client). The formats are used only for drag and drop, never put on the
// clipboard. any thread: the table is filled under a lock and read after it.
#pragma once

#include <cstdint>

typedef struct _XDisplay Display;

enum PX_DragDropType : int32_t {
    PX_DragDropType_Unknown = 0,
    PX_DragDropType_PresetFile = 1,
    PX_DragDropType_MidiFile = 2,
    PX_DragDropType_Text = 3,
    Num_PX_DragDropTypes = 4
};

// The registered name of a drag type ("NAVO_CLIPBOARD_UNKNOWN", "NAVO_CLIPBOARD_PresetFile",
// "NAVO_CLIPBOARD_MidiFile", "NAVO_CLIPBOARD_Text"); null outside 0 to 3.
const char* getDragDropFormatName(int32_t type);

// Interns the four names on the display when no display has done so yet (XInternAtom, which
// creates a missing atom). False for a null display or an atom the server refused.
bool registerDragDropFormats(Display* display);
// The same through another interning function (context, name) -> atom, 0 on failure.
using PX_DragDropInterner = unsigned long (*)(void* context, const char* name);
bool registerDragDropFormats(PX_DragDropInterner intern, void* context);

// The format of a drag type; 0 (no atom) until the formats are registered. The type must lie in
// 0 to Num_PX_DragDropTypes - 1: callers check a type that came from a skin or a control; outside
// the range the assertion "type >= PX_DragDropType_Unknown" or "type < Num_PX_DragDropTypes" fails
// (logged and thrown).
unsigned long getDragDropFormat(int32_t type);
// True for a type getDragDropFormat takes.
constexpr bool isDragDropType(int32_t type) {
    return type >= PX_DragDropType_Unknown && type < Num_PX_DragDropTypes;
}

// The library's build number, 4596, exported under this plain name.
extern "C" __attribute__((visibility("default"))) int getBuildNo();
