#include "PX_Files/PX_VstPresetFile.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

void putLittleEndian(std::string& bytes, std::size_t offset, uint64_t word, int size) {
    for (int i = 0; i < size; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(word >> (8 * i));
}

// A preset file as hosts write it: header, the chunks in order, then the list.
struct Chunk {
    std::string id, bytes;
};
std::string presetFile(const std::vector<Chunk>& chunks) {
    std::string file(48, '\0');
    std::memcpy(file.data(), "VST3", 4);
    putLittleEndian(file, 4, 1, 4);
    std::memcpy(file.data() + 8, "0123456789ABCDEF0123456789ABCDEF", 32);
    std::vector<std::pair<uint64_t, uint64_t>> places;
    for (const Chunk& chunk : chunks) {
        places.emplace_back(file.size(), chunk.bytes.size());
        file += chunk.bytes;
    }
    putLittleEndian(file, 40, file.size(), 8);
    std::string list = "List" + std::string(4, '\0');
    putLittleEndian(list, 4, chunks.size(), 4);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        std::string entry = chunks[i].id + std::string(16, '\0');
        putLittleEndian(entry, 4, places[i].first, 8);
        putLittleEndian(entry, 12, places[i].second, 8);
        list += entry;
    }
    return file + list;
}

std::string bytesOf(const PX_VstPresetFile::Chunk& chunk) {
    return chunk.data ? std::string(reinterpret_cast<const char*>(chunk.data), chunk.size)
                      : std::string("(none)");
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_VstPresetFile_tests)

BOOST_AUTO_TEST_CASE(the_chunks_of_a_preset_file_are_found) {
    const std::string file =
        presetFile({{"Comp", "component"}, {"Cont", "controller"}, {"Info", "<xml/>"}, {"Comp", "second"}});
    const PX_VstPresetFile::Contents contents = PX_VstPresetFile::read(file.data(), file.size());
    BOOST_REQUIRE(!contents.refusal);
    BOOST_CHECK_EQUAL(std::string(contents.classId), "0123456789ABCDEF0123456789ABCDEF");
    BOOST_CHECK_EQUAL(bytesOf(contents.component), "component"); // the first of its kind
    BOOST_CHECK_EQUAL(bytesOf(contents.controller), "controller");
    BOOST_CHECK_EQUAL(bytesOf(contents.info), "<xml/>");

    const std::string controllerOnly = presetFile({{"Cont", "c"}});
    BOOST_CHECK_EQUAL(bytesOf(PX_VstPresetFile::read(controllerOnly.data(), controllerOnly.size()).component),
                      "(none)");
}

// Every offset and size is bounded by the file: a malformed file is refused with no chunk.
BOOST_AUTO_TEST_CASE(malformed_preset_files_are_refused) {
    const std::string good = presetFile({{"Comp", "component"}});
    const std::size_t list = good.size() - 28;
    auto patched = [&](std::size_t offset, uint64_t word, int size) {
        std::string file = good;
        putLittleEndian(file, offset, word, size);
        return file;
    };
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badList = good;
    badList[list] = 'X';
    const std::vector<std::string> cases = {
        "",
        good.substr(0, 47), // no whole header
        badMagic,
        patched(40, 0, 8),               // the list inside the header
        patched(40, good.size() - 4, 8), // the list's head cut off
        patched(40, UINT64_MAX - 3, 8),  // the offset wraps around
        badList,
        patched(list + 4, 2, 4), // two entries, room for one
        patched(list + 4, 0xFFFFFFFFu, 4),
        patched(list + 12, good.size(), 8), // the chunk starts at the end, with a size
        patched(list + 20, good.size(), 8), // the chunk runs past the end
        patched(list + 20, UINT64_MAX, 8),  // offset + size wraps around
        good.substr(0, good.size() - 1),    // the last entry cut short
    };
    for (const std::string& file : cases) {
        const PX_VstPresetFile::Contents contents = PX_VstPresetFile::read(file.data(), file.size());
        BOOST_CHECK_MESSAGE(contents.refusal, "case of " << file.size() << " bytes");
        BOOST_CHECK(!contents.component.data && !contents.controller.data);
    }
}

BOOST_AUTO_TEST_SUITE_END()
