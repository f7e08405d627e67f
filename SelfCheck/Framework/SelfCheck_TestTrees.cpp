/*
 * Builds two on-disk fixtures under the run folder. Each one deletes its old tree, makes a top
 * folder, waits one second, and then makes the subfolders. The platform tree also gets two text
 * files. The result is an object built over the absolute paths. Only the first folder creation
 * tolerates failure; the later create calls throw std::filesystem::filesystem_error on error.
 */
#include "SelfCheck/Framework/SelfCheck_TestTrees.h"

#include "PX_Files/PX_PlatformFilesystem.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "SelfCheck/SelfCheck_RunFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace PX_SelfCheck {

namespace fs = std::filesystem;

namespace {
// Makes a folder with its missing parents; a failure is logged and the fixture goes on.
void createFirstFolder(const fs::path& folder) {
    // The error is swallowed so the fixture goes on. The later create_directories calls still make
    // any missing parents and throw if they cannot.
    try {
        fs::create_directories(folder);
    } catch (const fs::filesystem_error&) {
        PX_STD::print("Difficulties to create tmp folder - most likely this is just because of MS' parallel "
                      "execution of the tests.");
    }
}

// A fixed one-second wait; every fixture call pays it, between the first folder and its contents.
void pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}

// Truncates any existing file and writes the text exactly, adding no newline of its own.
void writeText(const fs::path& file, const char* text) {
    std::ofstream out(file);
    out << text;
}
} // namespace

boost::shared_ptr<PX_TestFilesystemFactory> createTestFilesystemFactory() {
    const fs::path folder = runFolder() / "test_filesystem_factory_Marlo.data";
    const fs::path support = folder / "support";
    const fs::path patches = folder / "patches";
    const fs::path data = folder / "data";
    // remove_all on a missing folder removes nothing and does not fail, so a first run behaves
    // like later ones.
    fs::remove_all(folder);
    createFirstFolder(folder);
    pause();
    fs::create_directories(support);
    fs::create_directories(patches);
    fs::create_directories(data);
    // Absolute paths, so the factory's folders stay put if the working directory changes later.
    return boost::make_shared<PX_TestFilesystemFactory>(PX_String(fs::absolute(support).c_str()),
                                                        PX_String(fs::absolute(patches).c_str()),
                                                        PX_String(fs::absolute(data).c_str()));
}

boost::shared_ptr<PX_Filesystem> createPlatformTestFilesystem() {
    const fs::path folder = runFolder() / "test_platform_filesystem_Marlo.data";
    const fs::path subfolder = folder / "subfolder";
    fs::remove_all(folder);
    // Only the run folder is ensured here. folder and subfolder come next through
    // create_directory, which makes no parents.
    createFirstFolder(runFolder());
    pause();
    fs::create_directory(folder);
    fs::create_directory(subfolder);
    writeText(folder / "testfile.txt", "some test content\nsecond line\n");
    writeText(subfolder / "subtestfile.txt", "some test2 content\nsecond2 line\n");
    return boost::make_shared<PX_PlatformFilesystem>(fs::absolute(folder).c_str());
}

} // namespace PX_SelfCheck
