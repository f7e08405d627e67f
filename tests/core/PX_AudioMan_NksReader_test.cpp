/*
 * Checks that the core reads NKS presets only through a reader function installed with
 * PX_AudioMan::setNksReader. Without a reader, loading fails with a log line. With one, the reader
 * gets the core and the exact file bytes, and a reader that throws or returns false loads nothing.
 * store puts the file into the core's filesystem, Installed sets the reader for one scope, and
 * ReaderLog keeps what the accepting reader saw.
 */
#include "CoreHarness.h"
#include "PX_Files/PX_FilePath.h"
#include "PX_Files/PX_Filesystem.h"

#include <boost/test/unit_test.hpp>

#include <stdexcept>
#include <string>

namespace {

// What the installed reader was handed, and how it answers.
struct ReaderLog {
    // The readers are plain functions with no captures, so what they see is kept in statics. These
    // persist across tests in the run.
    static inline PX_AudioMan* core = nullptr;
    static inline std::string bytes;
    static inline int calls = 0;
};

bool acceptingReader(PX_AudioMan& core, const char* data, int64_t size) {
    ReaderLog::core = &core;
    ReaderLog::bytes.assign(data, static_cast<std::size_t>(size));
    ++ReaderLog::calls;
    return true;
}

bool throwingReader(PX_AudioMan&, const char*, int64_t) {
    throw std::runtime_error("Broken NKS file (missing PCHK chunk)");
}

bool refusingReader(PX_AudioMan&, const char*, int64_t) {
    return false;
}

// Installs a reader for one test and removes it after.
struct Installed {
    // The destructor clears the reader, so no later test finds it still installed.
    explicit Installed(PX_AudioMan::NksReader reader) { PX_AudioMan::setNksReader(reader); }
    ~Installed() { PX_AudioMan::setNksReader(nullptr); }
};

void store(CoreHarness::Core& core, const char* path, const std::string& bytes) {
    BOOST_REQUIRE(
        core.filesystem->replaceFile(PX_FilePath(path), bytes.data(), static_cast<int64_t>(bytes.size())));
}

} // namespace

BOOST_AUTO_TEST_SUITE(PX_AudioMan_NksReader_suite)

// The core reads NKS files only through the reader the preset library installs.
BOOST_AUTO_TEST_CASE(nksf_presets_go_through_the_installed_reader) {
    CoreHarness::Core core;
    // The length is given so the zero bytes stay in the string.
    const std::string file("RIFF\0\0\0\0NIKS", 12);
    store(core, "/patches/a.nksf", file);
    {
        PX_Test::LogCapture log;
        BOOST_TEST(!core.loadPreset("/patches/a.nksf"));
        // With no reader installed, loading fails and this line is logged.
        BOOST_TEST(log.contains("this build reads no NKS files"));
    }
    {
        Installed reader(&acceptingReader);
        BOOST_TEST(core.loadPreset("/patches/a.nksf"));
        BOOST_TEST(ReaderLog::calls == 1);
        BOOST_TEST(ReaderLog::core == &core);
        BOOST_TEST(ReaderLog::bytes == file);
        // Other kinds never reach it.
        BOOST_TEST(!core.loadPresetData("x", 1, ".vstpreset"));
        BOOST_TEST(ReaderLog::calls == 1);
    }
    PX_Test::LogCapture log;
    BOOST_TEST(!core.loadPreset("/patches/a.nksf"));
    BOOST_TEST(log.contains("this build reads no NKS files"));
}

// A reader that throws or refuses loads nothing, and nothing leaves the core.
BOOST_AUTO_TEST_CASE(a_failing_reader_loads_nothing) {
    CoreHarness::Core core;
    store(core, "/patches/b.nksf", "RIFF");
    {
        Installed reader(&throwingReader);
        PX_Test::LogCapture log;
        BOOST_TEST(!core.loadPreset("/patches/b.nksf"));
        // The exception's text is logged and the load fails.
        BOOST_TEST(log.contains("'Broken NKS file (missing PCHK chunk)' while reading an NKS file"));
        // Data in memory with the .nksf kind goes through the same reader and fails too.
        BOOST_TEST(!core.loadPresetData("RIFF", 4, ".nksf"));
    }
    Installed reader(&refusingReader);
    PX_Test::LogCapture log;
    BOOST_TEST(!core.loadPreset("/patches/b.nksf"));
    // A false answer is logged with the file path.
    BOOST_TEST(log.contains("nothing loaded from /patches/b.nksf"));
}

BOOST_AUTO_TEST_SUITE_END()
