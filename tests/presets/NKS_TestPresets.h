// The NKS presets and bodies several test files share: the sound info S (193 bytes) and the
// controller assignments C (572 bytes) written out by hand, and the same content built through
// the setters.
#pragma once

#include "Presets/ControllerAssignmetChunk.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_File.h"
#include "Presets/SoundInfoChunk.h"
#include "tests/presets/NKS_TestBytes.h"

#include <string>

namespace NKS_Test {

// "ich höchst selbst": 18 bytes in UTF-8.
inline const std::string kVendor = "ich h\xc3\xb6"
                                   "chst selbst";

inline std::string soundInfoBody() {
    Bytes b;
    b.b({0x89});
    b.str("author").str("QZ").str("name").str("geiles preset").str("comment").str("super duper knorke");
    b.str("vendor").str(kVendor).str("deviceType").str("INST").str("UUID").str("1234abc");
    b.str("bankchain").b({0x92}).str("bank1").str("bank2");
    b.str("types").b({0x92, 0x92}).str("type1").str("type2").b({0x92}).str("type3").str("type4");
    b.str("modes").b({0x93}).str("mode1").str("mode2").str("mode3");
    return b.s;
}

inline void fillSoundInfo(SoundInfoChunk& chunk) {
    chunk.setStringValue(&SoundInfoChunkProperty::AUTHOR, "QZ");
    chunk.setStringValue(&SoundInfoChunkProperty::NAME, "geiles preset");
    chunk.setStringValue(&SoundInfoChunkProperty::COMMENT, "super duper knorke");
    chunk.setStringValue(&SoundInfoChunkProperty::VENDOR, kVendor);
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

// Two pages of eight slots: id i, name `name`, on slot 1 the section "<section> 1" / "<section> 2"
// (or with the letters a and b), autoname false, vflag true.
inline std::string controllerBody(const std::string& name = "freq ", const char* sections[2] = nullptr) {
    static const char* numbered[2] = {"section 1", "section 2"};
    if (!sections) sections = numbered;
    Bytes b;
    b.b({0x81}).str("ni8").b({0x92});
    for (int page = 0; page < 2; ++page) {
        b.b({0x98});
        for (int i = 1; i <= 8; ++i) {
            b.b({i == 1 ? 0x85 : 0x84}).str("id").b({i}).str("name").str(name);
            if (i == 1) b.str("section").str(sections[page]);
            b.str("autoname").b({0xc2}).str("vflag").b({0xc3});
        }
    }
    return b.s;
}

inline void fillControllers(ControllerAssignmetChunk& chunk, const std::string& name = "freq ",
                            const char* sections[2] = nullptr) {
    static const char* numbered[2] = {"section 1", "section 2"};
    if (!sections) sections = numbered;
    chunk.addPage();
    chunk.addPage();
    for (int page = 0; page < 2; ++page) {
        for (int i = 1; i <= 8; ++i) {
            ParameterAssignmetChunk* slot = chunk.getParameter(page, i - 1);
            slot->setIntValue(&ParameterAssignmetChunkProperty::ID, i);
            slot->setStringValue(&ParameterAssignmetChunkProperty::NAME, name);
            if (i == 1) slot->setStringValue(&ParameterAssignmetChunkProperty::SECTION, sections[page]);
            slot->setBoolValue(&ParameterAssignmetChunkProperty::AUTONAME, false);
            slot->setBoolValue(&ParameterAssignmetChunkProperty::VFLAG, true);
        }
    }
}

template <typename Chunk>
std::string writtenBody(Chunk& chunk) {
    std::ostringstream out;
    chunk.write(out);
    return out.str();
}

// Writes an NKS preset file at `path` whose plug-in state is `state`: sound information `name`,
// vendor "navo", device type "FX", bank chain "Marlo", and one page of unassigned controllers.
inline void writeNksPreset(const std::string& path, const std::string& name, const std::string& state) {
    NKS_Data data;
    data.setString(&SoundInfoChunkProperty::NAME, name);
    data.setString(&SoundInfoChunkProperty::VENDOR, "navo");
    data.setString(&SoundInfoChunkProperty::DEVICETYPE, "FX");
    data.addBankChain("Marlo");
    data.controllerAssignments.addPage();
    data.setPluginState(state.data(), static_cast<int32_t>(state.size()));
    RIFF::File riff(riffId("NIKS"));
    NKS_File::addMissingChunks(&riff);
    NKS_File(&riff, &data).write(path);
}

} // namespace NKS_Test
