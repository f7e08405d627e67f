/*
 * Answers the PX_Filesystem queries from fixed paths, so preset scans in the self-checks see one
 * file at the top and one in "folder".
 */
#include "SelfCheck/Framework/PX_TestPresetFileSystem.h"

#include "SelfCheck/Framework/PX_VirtualMemoryFile.h"

// Only the two preset files exist here; folders are answered by isDirectoryImpl.
bool PX_TestPresetFileSystem::existsImpl(const PX_FilePath& p) {
    return p == PX_FilePath("Test.pxt") || p == PX_FilePath("folder/Test2.pxt");
}

bool PX_TestPresetFileSystem::isDirectoryImpl(const PX_FilePath& p) {
    return p == PX_FilePath() || p == PX_FilePath("/") || p == PX_FilePath("folder") ||
           p == PX_FilePath("/folder");
}

void PX_TestPresetFileSystem::openImpl(const PX_FilePath& p, boost::shared_ptr<PX_VirtualFile>& file,
                                       int32_t) {
    const PX_FilePath name = p.filename();
    // Matching by file name alone means any path ending in Test.pxt or Test2.pxt opens; other
    // names leave file as it was.
    if (name == PX_FilePath("Test.pxt") || name == PX_FilePath("Test2.pxt"))
        file = boost::make_shared<PX_VirtualMemoryFile>("preset file content");
}

void PX_TestPresetFileSystem::listImpl(const PX_FilePath& p, std::vector<PX_FilePath>& list) {
    if (p == PX_FilePath()) {
        list.push_back(PX_FilePath("/Test.pxt"));
        list.push_back(PX_FilePath("/folder"));
    }
    // Checked by file name, so "folder" and "/folder" both list Test2.pxt.
    if (p.filename() == PX_FilePath("folder")) list.push_back(PX_FilePath("/folder/Test2.pxt"));
}
