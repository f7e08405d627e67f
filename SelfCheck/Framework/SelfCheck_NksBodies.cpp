/*
 * Fills sound-info and controller chunks through their setters, and packs by hand the bodies those
 * values correspond to, item by item with a raw msgpack packer. Cases can then compare a chunk's
 * own output with this separate encoding. The packed order follows SoundInfoChunk::write: the
 * scalars, then bankchain, types and modes.
 */
#include "SelfCheck/Framework/SelfCheck_NksBodies.h"

#include "Presets/NKS_ChunkProperties.h"
#include "Presets/ParameterAssignmetChunk.h"

#include <msgpack.hpp>
#include <string>

namespace PX_SelfCheck {

namespace {
typedef msgpack::packer<std::ostream> Packer;

// A text is a str header holding its length, followed by its bytes.
void text(Packer& packer, const std::string& value) {
    packer.pack_str(static_cast<uint32_t>(value.size()));
    packer.pack_str_body(value.data(), static_cast<uint32_t>(value.size()));
}

void pair(Packer& packer, const char* key, const char* value) {
    text(packer, key);
    text(packer, value);
}
} // namespace

void fillSoundInfo(SoundInfoChunk& chunk) {
    chunk.setStringValue(&SoundInfoChunkProperty::AUTHOR, "QZ");
    chunk.setStringValue(&SoundInfoChunkProperty::NAME, "geiles preset");
    chunk.setStringValue(&SoundInfoChunkProperty::COMMENT, "super duper knorke");
    // The literal is split so that the c after the last hex escape is not taken as another hex
    // digit.
    chunk.setStringValue(&SoundInfoChunkProperty::VENDOR, "ich h\xC3\xB6"
                                                          "chst selbst");
    chunk.setStringValue(&SoundInfoChunkProperty::DEVICETYPE, "INST");
    chunk.setStringValue(&SoundInfoChunkProperty::UUID, "1234abc");
    chunk.addBankChainEntry("bank1");
    chunk.addBankChainEntry("bank2");
    chunk.addType("type1", "type2");
    chunk.addType("type3", "type4");
    chunk.addMode("mode1");
    chunk.addMode("mode2");
    chunk.addMode("mode3");
}

void fillControllerPages(ControllerAssignmetChunk& chunk, const char* name, const char* section1,
                         const char* section2) {
    chunk.addPage();
    chunk.addPage();
    for (int page = 0; page < 2; ++page) {
        for (int i = 1; i <= 8; ++i) {
            // Slots are zero-based while ids run from 1 to 8.
            ParameterAssignmetChunk* slot = chunk.getParameter(page, i - 1);
            slot->setIntValue(&ParameterAssignmetChunkProperty::ID, i);
            slot->setStringValue(&ParameterAssignmetChunkProperty::NAME, name);
            if (i == 1)
                slot->setStringValue(&ParameterAssignmetChunkProperty::SECTION,
                                     page == 0 ? section1 : section2);
            slot->setBoolValue(&ParameterAssignmetChunkProperty::AUTONAME, false);
            slot->setBoolValue(&ParameterAssignmetChunkProperty::VFLAG, true);
        }
    }
}

void packSoundInfo(std::ostream& out) {
    Packer packer(out);
    // Nine entries: six scalars, bankchain, types and modes.
    packer.pack_map(9);
    pair(packer, "author", "QZ");
    pair(packer, "name", "geiles preset");
    pair(packer, "comment", "super duper knorke");
    pair(packer, "vendor",
         "ich h\xC3\xB6"
         "chst selbst");
    pair(packer, "deviceType", "INST");
    // Only UUID, not uuid, is packed, matching what fillSoundInfo sets.
    pair(packer, "UUID", "1234abc");
    text(packer, "bankchain");
    packer.pack_array(2);
    text(packer, "bank1");
    text(packer, "bank2");
    text(packer, "types");
    packer.pack_array(2);
    packer.pack_array(2);
    text(packer, "type1");
    text(packer, "type2");
    packer.pack_array(2);
    text(packer, "type3");
    text(packer, "type4");
    text(packer, "modes");
    packer.pack_array(3);
    text(packer, "mode1");
    text(packer, "mode2");
    text(packer, "mode3");
}

void packControllerAssignments(std::ostream& out) {
    Packer packer(out);
    packer.pack_map(1);
    // The whole controller body is one map entry, ni8, holding an array of two pages of eight
    // slots.
    text(packer, "ni8");
    packer.pack_array(2);
    for (int page = 0; page < 2; ++page) {
        packer.pack_array(8);
        for (int i = 1; i <= 8; ++i) {
            // Slot 1 carries the extra section entry, so its map holds five entries and the others
            // four.
            packer.pack_map(i == 1 ? 5 : 4);
            text(packer, "id");
            packer.pack_int(i);
            pair(packer, "name", "freq ");
            if (i == 1) pair(packer, "section", page == 0 ? "section 1" : "section 2");
            text(packer, "autoname");
            packer.pack_false();
            text(packer, "vflag");
            packer.pack_true();
        }
    }
}

} // namespace PX_SelfCheck
