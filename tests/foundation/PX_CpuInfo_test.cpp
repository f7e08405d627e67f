/*
 * Checks the CPU-detection helpers against both the running machine and fixed inputs. The first
 * case reads the first processor block of /proc/cpuinfo and compares vendor, family, model,
 * stepping and the 3dnow flag with what getCpuInfo reports. The second case feeds decodeCpuInfo
 * raw vendor, signature and flag words row by row, and checks every field of the record it fills.
 * The third case drives getCpuModelName directly, including edge cases for vendor matching, null
 * and short buffers. Every record and buffer is pre-filled with junk so that any field the code
 * fails to write shows up as a mismatch.
 */
#include "PlexarFrame/runtime/PX_CpuInfo.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The first processor's entries of /proc/cpuinfo, as the kernel reports them.
struct ProcCpu {
    std::string vendor;
    int family = -1, model = -1, stepping = -1;
    std::set<std::string> flags;
};

// Stops at the first empty line, so only the first processor's block is read. Keys are trimmed of
// trailing spaces and tabs before the exact comparison, so "model name" never matches "model".
// std::stoi throws if a numeric field is not a number.
ProcCpu readProcCpu() {
    ProcCpu cpu;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line) && !line.empty()) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(" \t") + 1);
        // The value starts two characters after the colon, skipping ": ". A line that ends at its
        // colon gives an empty value.
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
        if (key == "vendor_id") cpu.vendor = value;
        if (key == "cpu family") cpu.family = std::stoi(value);
        if (key == "model") cpu.model = std::stoi(value);
        if (key == "stepping") cpu.stepping = std::stoi(value);
        if (key == "flags") {
            std::istringstream words(value);
            for (std::string w; words >> w;) cpu.flags.insert(w);
        }
    }
    return cpu;
}

// Bit masks used in the flags and extended words handed to decodeCpuInfo. The rows below expect
// MMX to map to 1, SSE to 2, SSE2 to 4 and 3DNow to 8 in the features word.
constexpr uint32_t kMMX = 1u << 23, kSSE = 1u << 25, kSSE2 = 1u << 26, k3DNow = 1u << 31;

} // namespace

BOOST_AUTO_TEST_SUITE(PX_CpuInfo_test)

BOOST_AUTO_TEST_CASE(this_machine) {
    const ProcCpu proc = readProcCpu();
    BOOST_TEST(hasCpuid());

    PX_CpuInfo info;
    // Filling the record with 0x55 makes any field that getCpuInfo leaves unwritten fail the
    // comparisons below.
    std::memset(&info, 0x55, sizeof info);
    const int32_t features = getCpuInfo(&info);
    BOOST_TEST(features == info.features);
    BOOST_TEST(std::string(info.vendor) == proc.vendor);
    BOOST_TEST(info.family == proc.family);
    BOOST_TEST(info.model == proc.model);
    BOOST_TEST(info.stepping == proc.stepping);
    // The low three feature bits are MMX, SSE and SSE2, so any machine running this test must
    // report all three.
    BOOST_TEST((info.features & 7) == 7);
    BOOST_TEST((info.osSupport & kCpuSSE2) != 0);
    BOOST_TEST(info.checks == 15);
    const bool has3DNow = proc.flags.count("3dnow") > 0;
    BOOST_TEST(((info.features & kCpu3DNow) != 0) == has3DNow);
    BOOST_TEST(((info.osSupport & kCpu3DNow) != 0) == has3DNow);
    BOOST_TEST(std::strlen(info.modelName) > 0u);
    // Matches the model_names table, where Intel family 6 above model 10 has no name.
    if (proc.vendor == "GenuineIntel" && proc.family == 6 && proc.model > 10)
        BOOST_TEST(std::string(info.modelName) == "Unknown");
    BOOST_TEST_MESSAGE("CPU: " << info.vendor << " family " << info.family << " model " << info.model
                               << " stepping " << info.stepping << " \"" << info.modelName << "\" features "
                               << info.features << " OS " << info.osSupport);

    // Without a record only the features word comes back.
    BOOST_TEST(getCpuInfo(nullptr) == features);

    // The failure message names the bit. Besides the three named features, the values 0, 3 and 16
    // are also expected to report true here.
    for (int32_t bit : {int32_t{kCpuMMX}, int32_t{kCpuSSE}, int32_t{kCpuSSE2}, 0, 3, 16})
        BOOST_TEST(osSupports(bit), "bit " << bit);
    BOOST_TEST(osSupports(kCpu3DNow) == has3DNow);
}

BOOST_AUTO_TEST_CASE(decoding_signatures) {
    const struct {
        const char* vendor;
        uint32_t signature, flags, extended;
        int family, model, stepping, features, os;
        const char* name;
    } rows[] = {
        // A current Intel core: the model's high nibble comes from the extended model.
        {"GenuineIntel", 0x000A0671, kMMX | kSSE | kSSE2, 0, 6, 167, 1, 7, 7, "Unknown"},
        // Base model 5 of a recent server part is no Pentium-II.
        {"GenuineIntel", 0x00050654, kMMX | kSSE | kSSE2, 0, 6, 85, 4, 7, 7, "Unknown"},
        {"GenuineIntel", 0x00000683, kMMX | kSSE, 0, 6, 8, 3, 3, 3, "INTEL Pentium-III"},
        {"GenuineIntel", 0x00000652, kMMX, 0, 6, 5, 2, 1, 1, "INTEL Pentium-II"},
        {"GenuineIntel", 0x00000F07, kMMX | kSSE | kSSE2, 0, 15, 0, 7, 7, 7, "INTEL Pentium-4"},
        {"GenuineIntel", 0x00000F29, kMMX | kSSE | kSSE2, 0, 15, 2, 9, 7, 7, "Unknown"},
        {"GenuineIntel", 0x00000543, kMMX, 0, 5, 4, 3, 1, 1, "INTEL Pentium-MMX"},
        // Family 15 with extended family 8 is family 23.
        {"AuthenticAMD", 0x00800F11, kMMX | kSSE | kSSE2, 0, 23, 1, 1, 7, 7, "Unknown"},
        {"AuthenticAMD", 0x0000058C, kMMX, k3DNow, 5, 8, 12, 9, 9, "AMD K6-2"},
        {"AuthenticAMD", 0x00000642, kMMX, k3DNow, 6, 4, 2, 9, 9, "AMD ATHLON"},
        {"CyrixInstead", 0x00000520, 0, 0, 5, 2, 0, 0, 0, "Cyrix"},
        {"CentaurHauls", 0x00000585, kMMX, k3DNow, 5, 8, 5, 9, 9, "Centaur"},
        {"HygonGenuine", 0x00900F02, kMMX | kSSE | kSSE2, 0, 24, 0, 2, 7, 7, "Unknown"},
    };
    for (const auto& r : rows) {
        PX_CpuInfo info;
        // Pre-filling with 0x55 also checks the last byte of modelName below, which must be a
        // terminator even though it started as junk.
        std::memset(&info, 0x55, sizeof info);
        BOOST_TEST(decodeCpuInfo(r.vendor, r.signature, r.flags, r.extended, &info) == r.features);
        BOOST_TEST(std::string(info.vendor) == r.vendor);
        BOOST_TEST(info.family == r.family, r.name << " " << std::hex << r.signature);
        BOOST_TEST(info.model == r.model, r.name << " " << std::hex << r.signature);
        BOOST_TEST(info.stepping == r.stepping);
        BOOST_TEST(info.features == r.features);
        BOOST_TEST(info.osSupport == r.os);
        BOOST_TEST(info.checks == 15);
        BOOST_TEST(std::string(info.modelName) == r.name);
        BOOST_TEST(info.modelName[sizeof info.modelName - 1] == 0);
    }
    // A null record still returns the features word: kMMX | kSSE2 maps to 1 + 4 = 5.
    BOOST_TEST(decodeCpuInfo("GenuineIntel", 0x000A0671, kMMX | kSSE2, 0, nullptr) == 5);
}

BOOST_AUTO_TEST_CASE(model_names) {
    const struct {
        const char* vendor;
        int family, model;
        const char* name;
    } rows[] = {
        {"AuthenticAMD", 4, 9, "AMD Am486"},
        {"AuthenticAMD", 5, 0, "AMD K5"},
        {"AuthenticAMD", 5, 3, "AMD K5"},
        {"AuthenticAMD", 5, 4, "Unknown"},
        {"AuthenticAMD", 5, 5, "Unknown"},
        {"AuthenticAMD", 5, 6, "AMD K6"},
        {"AuthenticAMD", 5, 7, "AMD K6"},
        {"AuthenticAMD", 5, 9, "AMD K6-3"},
        {"AuthenticAMD", 5, 15, "AMD K6-3"},
        {"AuthenticAMD", 15, 0, "Unknown"},
        {"GenuineIntel", 4, 0, "INTEL 486DX"},
        {"GenuineIntel", 4, 1, "INTEL 486DX"},
        {"GenuineIntel", 4, 2, "INTEL 486SX"},
        {"GenuineIntel", 4, 3, "INTEL 486DX2"},
        {"GenuineIntel", 4, 4, "INTEL 486SL"},
        {"GenuineIntel", 4, 5, "INTEL 486SX2"},
        {"GenuineIntel", 4, 6, "Unknown"},
        {"GenuineIntel", 4, 7, "INTEL 486DX2E"},
        {"GenuineIntel", 4, 8, "INTEL 486DX4"},
        {"GenuineIntel", 5, 0, "Unknown"},
        {"GenuineIntel", 5, 1, "INTEL Pentium"},
        {"GenuineIntel", 5, 3, "INTEL Pentium"},
        {"GenuineIntel", 6, 1, "INTEL Pentium-Pro"},
        {"GenuineIntel", 6, 3, "INTEL Pentium-II"},
        {"GenuineIntel", 6, 6, "INTEL Celeron"},
        {"GenuineIntel", 6, 7, "INTEL Pentium-III"},
        {"GenuineIntel", 6, 9, "Unknown"},
        {"GenuineIntel", 6, 10, "INTEL Pentium-III"},
        {"GenuineIntel", 6, 11, "Unknown"},
        {"CyrixInstead", 99, 99, "Cyrix"},
        {"CentaurHauls", 6, 0, "Centaur"},
        {"GenuineIntelX", 6, 1, "INTEL Pentium-Pro"},
        {"Genuine", 6, 1, "Unknown"},
        {"", 6, 1, "Unknown"},
    };
    // Filling the buffer with 'x' and no terminator makes the string comparison fail unless
    // getCpuModelName writes its own terminating zero.
    for (const auto& r : rows) {
        char name[30];
        std::memset(name, 'x', sizeof name);
        getCpuModelName(r.family, r.model, r.vendor, name);
        BOOST_TEST(std::string(name) == r.name, r.vendor << " " << r.family << "/" << r.model);
    }

    char name[30] = "stale";
    // A null vendor overwrites the stale text with "Unknown" rather than leaving it.
    getCpuModelName(6, 1, nullptr, name);
    BOOST_TEST(std::string(name) == "Unknown");
    char small[6];
    // With a 6-byte buffer, "INTEL Pentium-Pro" is cut to its first five characters plus the
    // terminator.
    getCpuModelName(6, 1, "GenuineIntel", small);
    BOOST_TEST(std::string(small) == "INTEL");
    // A null buffer with a nonzero size must not be written to.
    getCpuModelName(6, 1, "GenuineIntel", nullptr, 30);
    // A size of zero writes nothing, so name still holds "Unknown" from the null-vendor call
    // above.
    getCpuModelName(6, 1, "GenuineIntel", name, 0);
    BOOST_TEST(std::string(name) == "Unknown");
}

BOOST_AUTO_TEST_SUITE_END()
