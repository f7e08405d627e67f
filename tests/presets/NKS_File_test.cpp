/*
 * Checks NKS_File, which reads and writes NKS_Data through a RIFF::File of form NIKS with four
 * chunks: NISI, NICA, PLID and PCHK, holding the sound info, controller assignments, plugin info
 * and plugin state. The helpers build a preset, give a fresh NIKS file its chunks with
 * addMissingChunks, wrap it in NKS_File and write it, then read it back the same way. Expected
 * files are assembled byte by byte with riffFile, riffChunk and versioned and compared as hex.
 * This pins the exact layout, round trips, kept version words, the order chunks are added in,
 * refused arguments, broken files and writes that fail without leaving files.
 */
#include "Presets/NKS_Data.h"
#include "Presets/NKS_File.h"
#include "Presets/PX_Exception.h"
#include "tests/presets/NKS_TestPresets.h"
#include "tests/support/PX_TestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace NKS_Test;
namespace fs = std::filesystem;

namespace {

// A folder of its own below the temporary home.
struct Folder {
    // The static counter gives each Folder of a run its own name below HOME: nks0, nks1 and so on.
    Folder() : path(fs::path(std::getenv("HOME")) / ("nks" + std::to_string(counter++))) {
        fs::create_directories(path);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // Counts the folder's direct entries. The tests use this to show that a write leaves no
    // temporary file behind.
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(path), fs::directory_iterator()));
    }
    fs::path path;
    static inline int counter = 0;
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses stop the declaration parsing as a function. A file that cannot be
    // opened yields an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void putFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// name A, vendor B, deviceType FX, bank chain [C], one page of unassigned slots, no state.
NKS_Data minimalPreset() {
    NKS_Data data;
    data.setString(&SoundInfoChunkProperty::NAME, "A");
    data.setString(&SoundInfoChunkProperty::VENDOR, "B");
    data.setString(&SoundInfoChunkProperty::DEVICETYPE, "FX");
    data.addBankChain("C");
    // Without a page, writing fails with "no pages!", as the failed-write test shows.
    data.controllerAssignments.addPage();
    return data;
}

// Writes the preset into a new "NIKS" file in memory and saves it under the path.
void writePreset(NKS_Data& data, const std::string& path) {
    // addMissingChunks must run first, because NKS_File needs all four chunks when writing. Each
    // added chunk starts one byte long and write then resizes it.
    RIFF::File riff(riffId("NIKS"));
    NKS_File::addMissingChunks(&riff);
    NKS_File nks(&riff, &data);
    nks.write(path);
}

NKS_Data readPreset(const std::string& path) {
    // read throws FormatException or RIFF::Exception straight through to the caller; the
    // broken-file test relies on that.
    RIFF::File riff(path);
    NKS_Data data;
    NKS_File nks(&riff, &data);
    nks.read();
    return data;
}

// The PLID body written for the default plugin info. versioned puts the 4-byte version word in
// front of the serialised map.
const std::string kPlidData =
    versioned(Bytes().b({0x81}).str("VST.magic").b({0xce, 0x6e, 0x76, 0x4d, 0x52}).s);

std::string minimalFile() {
    // The layout minimalPreset writes: the sound-info map, one page of eight unassigned slots, the
    // PLID body above and a state of no bytes.
    const std::string nisi = versioned(minimalSoundInfoMap());
    Bytes page;
    page.b({0x81}).str("ni8").b({0x91, 0x98});
    for (int i = 0; i < 8; ++i) page.b({0x81}).str("name").str("unassigned");
    return riffFile("NIKS", riffChunk("NISI", nisi) + riffChunk("NICA", versioned(page.s)) +
                                riffChunk("PLID", kPlidData) + riffChunk("PCHK", versioned("")));
}

} // namespace

BOOST_AUTO_TEST_SUITE(NKS_File_format)

BOOST_AUTO_TEST_CASE(the_minimal_file_is_264_bytes) {
    Folder dir;
    NKS_Data data = minimalPreset();
    writePreset(data, dir / "min.nksf");
    const std::string bytes = fileBytes(dir / "min.nksf");
    const std::string expected = minimalFile();
    // 12 bytes of RIFF header plus each chunk with its 8-byte header: 12 + (8+48) + (8+147+1) +
    // (8+20) + (8+4) = 264. The RIFF size word leaves out the first 8 bytes, giving 256.
    BOOST_REQUIRE(expected.size() == 264u);
    BOOST_TEST(hex(bytes) == hex(expected));
    // The chunk lengths of the layout: NISI 48, NICA 147 (and its pad byte), PLID 20, PCHK 4.
    BOOST_TEST(le32(bytes, 4) == 256u);
    // Each size word sits 4 bytes into its chunk: NISI starts at 12, NICA at 68, PLID at 224 and
    // PCHK at 252. The odd 147 takes a pad byte, so PLID starts at 68 + 8 + 148.
    BOOST_TEST(le32(bytes, 16) == 48u);
    BOOST_TEST(le32(bytes, 72) == 147u);
    BOOST_TEST(bytes.substr(224, 4) == "PLID");
    BOOST_TEST(le32(bytes, 228) == 20u);
    BOOST_TEST(le32(bytes, 256) == 4u);
    BOOST_TEST(dir.entries() == 1u); // the temporary file went
}

BOOST_AUTO_TEST_CASE(a_file_read_and_written_again_gives_the_same_bytes) {
    Folder dir;
    NKS_Data data;
    fillSoundInfo(data.soundInfo);
    const char* letters[2] = {"section a", "section b"};
    fillControllers(data.controllerAssignments, "cutoff ", letters);
    const std::string state = "The quick brown fox jumps over the lazy dog..";
    BOOST_REQUIRE(state.size() == 45u);
    // A state of odd length makes the versioned PCHK body odd too (45 + 4 = 49), so the round trip
    // also covers a padded chunk.
    data.setPluginState(state.data(), static_cast<int32_t>(state.size()));
    writePreset(data, dir / "full.nksf");
    const std::string first = fileBytes(dir / "full.nksf");

    NKS_Data loaded = readPreset(dir / "full.nksf");
    // A slot read lists its values in the body's key order, one set through the API in setting
    // order: the dumps hold the same lines, the sound info's in the same order.
    BOOST_TEST(loaded.toString().size() == data.toString().size());
    BOOST_TEST(loaded.soundInfo.toString() == data.soundInfo.toString());
    BOOST_TEST(std::string(loaded.pluginState.begin(), loaded.pluginState.end()) == state);
    // With the plugin info left as it was, reading gives back the product's own code.
    BOOST_TEST(loaded.pluginInfo.getIntProperty(&PluginInfoChunkProperty::VST_MAGIC) ==
               PluginInfoChunk::kProductMagic);

    // Writing the loaded data into a fresh NIKS file must reproduce the first file byte for byte.
    writePreset(loaded, dir / "again.nksf");
    BOOST_TEST(hex(fileBytes(dir / "again.nksf")) == hex(first));
    // The same through the file object that was read: chunks rewritten in place.
    RIFF::File riff(dir / "full.nksf");
    NKS_Data same;
    NKS_File nks(&riff, &same);
    nks.read();
    nks.write(dir / "third.nksf");
    BOOST_TEST(hex(fileBytes(dir / "third.nksf")) == hex(first));
    // full, again and third, with no temporary file left over.
    BOOST_TEST(dir.entries() == 3u);
}

BOOST_AUTO_TEST_CASE(version_words_are_kept) {
    Folder dir;
    std::string file = minimalFile();
    // Offset 20 is the first body byte of NISI (12 + 8 header bytes), which is where its version
    // word begins.
    file[20] = 7; // the NISI version word
    putFile(dir / "v.nksf", file);
    RIFF::File riff(dir / "v.nksf");
    NKS_Data data;
    NKS_File nks(&riff, &data);
    nks.read();
    // getVersion takes chunks in file order: 0 is NISI, here changed to 7, and 1 is NICA, still at
    // 1.
    BOOST_TEST(nks.getVersion(0) == 7u);
    BOOST_TEST(nks.getVersion(1) == 1u);
    nks.write(dir / "w.nksf");
    // The version word read from the file is written back, not replaced by a default.
    BOOST_TEST(hex(fileBytes(dir / "w.nksf")) == hex(file));
}

BOOST_AUTO_TEST_CASE(missing_chunks_are_added_in_file_order) {
    Folder dir;
    RIFF::File riff(riffId("NIKS"));
    // On an empty NIKS file, each chunk is added with a one-byte zero body, in the order NISI,
    // NICA, PLID, PCHK.
    NKS_File::addMissingChunks(&riff);
    riff.Save(dir / "added.nksf");
    const std::string one(1, '\0');
    const std::string added = riffFile("NIKS", riffChunk("NISI", one) + riffChunk("NICA", one) +
                                                   riffChunk("PLID", one) + riffChunk("PCHK", one));
    BOOST_TEST(hex(fileBytes(dir / "added.nksf")) == hex(added));

    // A whole file is left as it is; a file lacking chunks gets them after its own.
    putFile(dir / "whole.nksf", minimalFile());
    RIFF::File whole(dir / "whole.nksf");
    NKS_File::addMissingChunks(&whole);
    whole.Save(dir / "whole2.nksf");
    BOOST_TEST(hex(fileBytes(dir / "whole2.nksf")) == hex(minimalFile()));
    // The PLID already present stays first, and the three missing chunks follow it in their usual
    // order.
    putFile(dir / "part.nksf", riffFile("NIKS", riffChunk("PLID", kPlidData)));
    RIFF::File part(dir / "part.nksf");
    NKS_File::addMissingChunks(&part);
    part.Save(dir / "part2.nksf");
    BOOST_TEST(hex(fileBytes(dir / "part2.nksf")) ==
               hex(riffFile("NIKS", riffChunk("PLID", kPlidData) + riffChunk("NISI", one) +
                                        riffChunk("NICA", one) + riffChunk("PCHK", one))));
}

BOOST_AUTO_TEST_CASE(a_resized_chunk_loads_at_its_new_size) {
    // The write path relies on it: the buffer after Resize holds the new size.
    RIFF::File riff(riffId("NIKS"));
    // Made one byte long, as addMissingChunks makes chunks, then grown well past that.
    RIFF::Chunk* chunk = riff.AddSubChunk(riffId("PCHK"), 1);
    chunk->Resize(4096);
    BOOST_TEST(chunk->GetNewSize() == 4096u);
    // LoadChunkData must hand back a buffer of the new size, not of the old single byte, so that
    // write can fill the grown chunk.
    auto* bytes = static_cast<uint8_t*>(chunk->LoadChunkData());
    BOOST_REQUIRE(bytes);
    std::fill(bytes, bytes + 4096, uint8_t{0x5a}); // out of bounds would show under the address sanitiser
    BOOST_TEST(bytes[4095] == 0x5a);
}

BOOST_AUTO_TEST_CASE(wrong_arguments_and_other_forms_are_refused) {
    Folder dir;
    RIFF::File nks(riffId("NIKS"));
    RIFF::File wave(riffId("WAVE"));
    NKS_Data data;
    // The data pointer is checked before the RIFF pointer, so when both are null the data message
    // is the one thrown.
    BOOST_TEST(messageOf<NullPointerException>([&] { NKS_File f(&nks, nullptr); }) ==
               "NULL pointer reference to NKS_Data object");
    BOOST_TEST(messageOf<NullPointerException>([&] { NKS_File f(nullptr, nullptr); }) ==
               "NULL pointer reference to NKS_Data object");
    BOOST_TEST(messageOf<NullPointerException>([&] { NKS_File f(nullptr, &data); }) ==
               "NULL pointer reference to RIFF::File object");
    // Only the NIKS form is accepted, and the check happens in the constructor, before any read or
    // write.
    BOOST_TEST(messageOf<FormatException>([&] { NKS_File f(&wave, &data); }) == "Not a NKS file");
    BOOST_TEST(messageOf<NullPointerException>([&] { NKS_File::addMissingChunks(nullptr); }) ==
               "NULL pointer reference to RIFF::File object");
    BOOST_TEST(messageOf<FormatException>([&] { NKS_File::addMissingChunks(&wave); }) == "Not a NKS file");
    putFile(dir / "text.nksf", "not a RIFF file at all");
    bool riffError = false;
    try {
        // The RIFF layer refuses a file with no RIFF header as soon as it is opened, before
        // NKS_File is involved.
        RIFF::File text(dir / "text.nksf");
    } catch (const RIFF::Exception& e) {
        riffError = e.Message.find("Not a RIFF file") != std::string::npos;
    }
    BOOST_TEST(riffError);
}

BOOST_AUTO_TEST_CASE(broken_files_are_refused_on_reading) {
    Folder dir;
    const std::string file = minimalFile();
    // Whole chunks with their headers, cut from minimalFile: NISI at 12 (56 bytes), NICA at 68
    // (156 including its pad byte), PLID at 224 (28) and PCHK at 252 (12).
    const std::string nisi = file.substr(12, 56), nica = file.substr(68, 156), plid = file.substr(224, 28),
                      pchk = file.substr(252, 12);
    // A chunk whose header claims more than the file holds.
    std::string huge = nisi;
    // A chunk's size word is at offset 4. 0x10000000 is 256 MiB, far more than the file holds.
    huge.replace(4, 4, le32Bytes(0x10000000));
    std::string beyond = nisi;
    // This claims 400 more bytes than the body has. Placed last, the chunk runs past the file's
    // end.
    beyond.replace(4, 4, le32Bytes(48 + 400));
    // Each case holds the exact message expected. Chunks of one or three bytes cannot hold a
    // 4-byte version word, so they count as too short. Cut at 200 bytes, the file ends inside
    // NICA, which spans 68 to 223, and must be reported as truncated rather than as a missing
    // PLID.
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"no NISI", riffFile("NIKS", nica + plid + pchk), "Broken NKS file (missing NISI chunk)"},
        {"no NICA", riffFile("NIKS", nisi + plid + pchk), "Broken NKS file (missing NICA chunk)"},
        {"no PLID", riffFile("NIKS", nisi + nica + pchk), "Broken NKS file (missing PLID chunk)"},
        {"no PCHK", riffFile("NIKS", nisi + nica + plid), "Broken NKS file (missing PCHK chunk)"},
        {"a NISI of one byte", riffFile("NIKS", riffChunk("NISI", "x") + nica + plid + pchk),
         "Broken NKS file (NISI chunk too short)"},
        {"a PCHK of three bytes", riffFile("NIKS", nisi + nica + plid + riffChunk("PCHK", "abc")),
         "Broken NKS file (PCHK chunk too short)"},
        {"a NISI of 256 MiB", riffFile("NIKS", huge + nica + plid + pchk),
         "Broken NKS file (NISI chunk too large)"},
        {"a NISI past the end", riffFile("NIKS", nica + plid + pchk + beyond),
         "Broken NKS file (NISI chunk too large)"},
        {"a file cut short", riffFile("NIKS", nisi + nica + plid + pchk).substr(0, 200),
         "Broken NKS file (truncated)"},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            putFile(dir / "broken.nksf", c.bytes);
            std::string message;
            // A RIFF::Exception is turned into text rather than let through. A case the RIFF layer
            // refuses then fails with that message instead of ending the loop.
            try {
                readPreset(dir / "broken.nksf");
                message = "(nothing thrown)";
            } catch (const FormatException& e) {
                message = e.what();
            } catch (const RIFF::Exception& e) {
                message = "RIFF: " + e.Message;
            }
            BOOST_TEST(message == c.message);
        }
    }
    // The chunks before a missing one are read.
    putFile(dir / "noplid.nksf", riffFile("NIKS", nisi + nica + pchk));
    RIFF::File riff(dir / "noplid.nksf");
    NKS_Data data;
    NKS_File nks(&riff, &data);
    BOOST_CHECK_THROW(nks.read(), FormatException);
    // The name and the one page were stored before read reached the missing PLID.
    BOOST_TEST(data.soundInfo.getStringProperty(&SoundInfoChunkProperty::NAME) == "A");
    BOOST_TEST(data.controllerAssignments.getNumPages() == 1);
}

BOOST_AUTO_TEST_CASE(the_plugin_id_and_the_state) {
    Folder dir;
    const std::string file = minimalFile();
    // NISI and NICA with their headers, 56 + 156 bytes from offset 12. Only PLID differs between
    // the cases.
    const std::string head = file.substr(12, 56 + 156);
    const std::string pchk = file.substr(252, 12);
    // A PLID map with its own VST.magic entry, which the second case expects to read back as 42.
    const std::string other = versioned(Bytes().b({0x81}).str("VST.magic").b({0x2a}).s);
    const struct {
        const char* what;
        std::string plid;
        int32_t magic;
    } cases[] = {
        {"an empty map keeps the product's code", versioned(Bytes().b({0x80}).s),
         PluginInfoChunk::kProductMagic},
        {"a code of the file replaces it", other, 42},
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.what) {
            putFile(dir / "id.nksf", riffFile("NIKS", head + riffChunk("PLID", c.plid) + pchk));
            const NKS_Data data = readPreset(dir / "id.nksf");
            // Either way the dump holds a single property, with the code as a decimal int.
            BOOST_TEST(data.pluginInfo.toString() ==
                       "property: name=\"VST.magic\" value=" + std::to_string(c.magic) + " type: int\n");
        }
    }
    // A state of zero bytes: a PCHK of just its version word, read back as nothing.
    putFile(dir / "e.nksf", file);
    const NKS_Data empty = readPreset(dir / "e.nksf");
    BOOST_TEST(empty.pluginState.empty());
}

BOOST_AUTO_TEST_CASE(a_failed_write_saves_nothing_and_keeps_the_old_file) {
    Folder dir;
    NKS_Data data = minimalPreset();
    writePreset(data, dir / "keep.nksf");
    const std::string before = fileBytes(dir / "keep.nksf");

    // Everything minimalPreset sets except the page, so the writer fails for the missing page
    // alone.
    NKS_Data noPages;
    noPages.setString(&SoundInfoChunkProperty::NAME, "A");
    noPages.setString(&SoundInfoChunkProperty::VENDOR, "B");
    noPages.setString(&SoundInfoChunkProperty::DEVICETYPE, "FX");
    noPages.addBankChain("C");
    BOOST_TEST(messageOf<ValueNotSetException>([&] { writePreset(noPages, dir / "new.nksf"); }) ==
               "no pages!");
    // A failed write over an existing file must leave its old bytes in place.
    BOOST_TEST(messageOf<ValueNotSetException>([&] { writePreset(noPages, dir / "keep.nksf"); }) ==
               "no pages!");
    // Neither failing write may leave a file behind, finished or temporary.
    BOOST_TEST(!fs::exists(dir / "new.nksf"));
    BOOST_TEST(fileBytes(dir / "keep.nksf") == before);

    // A folder that does not exist: the RIFF layer's error, the old file untouched.
    bool riffError = false;
    try {
        writePreset(data, dir / "missing/x.nksf");
    } catch (const RIFF::Exception&) {
        riffError = true;
    }
    BOOST_TEST(riffError);
    // A chunk missing on writing.
    RIFF::File partial(riffId("NIKS"));
    // Only NISI is added and addMissingChunks is skipped. Construction succeeds, and the missing
    // NICA is found when write runs.
    partial.AddSubChunk(riffId("NISI"), 1);
    NKS_File nks(&partial, &data);
    BOOST_TEST(messageOf<FormatException>([&] { nks.write(dir / "partial.nksf"); }) ==
               "Broken NKS file (missing NICA chunk)");
    BOOST_TEST(!fs::exists(dir / "partial.nksf"));
    // Only keep.nksf remains: no new, partial or temporary files.
    BOOST_TEST(dir.entries() == 1u);
}

BOOST_AUTO_TEST_SUITE_END()
