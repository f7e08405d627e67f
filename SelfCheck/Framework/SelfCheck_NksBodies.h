// The NKS chunk bodies and values that the chunk and file cases share: the sound-info values, a
// chunk filled with them through the API, and the expected bodies packed item by item with
// msgpack's packer (single-byte headers: every text is shorter than 32 bytes, every map and array
// shorter than 16 entries).
#pragma once

#include "Presets/ControllerAssignmetChunk.h"
#include "Presets/SoundInfoChunk.h"

#include <ostream>

namespace PX_SelfCheck {

// author "QZ", name "geiles preset", comment "super duper knorke", vendor "ich höchst selbst",
// deviceType "INST", UUID "1234abc", bank chain "bank1", "bank2", types (type1, type2) and
// (type3, type4), modes "mode1" to "mode3", set in that order.
void fillSoundInfo(SoundInfoChunk& chunk);
// Two pages; slot i (1 to 8) of each: id i, name `name`, on slot 1 the page's section, autoname
// false, vflag true.
void fillControllerPages(ControllerAssignmetChunk& chunk, const char* name, const char* section1,
                         const char* section2);

// The sound-info body of fillSoundInfo's values (193 bytes).
void packSoundInfo(std::ostream& out);
// The controller body of fillControllerPages(chunk, "freq ", "section 1", "section 2") (572 bytes).
void packControllerAssignments(std::ostream& out);

} // namespace PX_SelfCheck
