// An NKS preset written to a file through a RIFF object made in memory and read back through a
// second one opened from the file: the loaded preset's text dump has the source's length. The
// file is a unique name inside the run's folder and is removed on every way out of the case,
// also when the RIFF layer's own exception (no std::exception) leaves it.
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/NKS_ChunkProperties.h"
#include "Presets/NKS_Data.h"
#include "Presets/NKS_File.h"
#include "Presets/PX_Exception.h"
#include "SelfCheck/Framework/SelfCheck_NksBodies.h"
#include "SelfCheck/SelfCheck_Case.h"
#include "SelfCheck/SelfCheck_RunFolder.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {
constexpr uint32_t kFormNIKS = 'N' | ('I' << 8) | ('K' << 16) | (static_cast<uint32_t>('S') << 24);

// A fresh, unique file name in the run's folder; the file is removed with the guard.
class TemporaryFile {
public:
    TemporaryFile() {
        std::string pattern = (PX_SelfCheck::runFolder() / "NKS_File.XXXXXX").string();
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0) throw std::runtime_error("cannot make a temporary file in " + pattern);
        ::close(descriptor);
        path_ = pattern;
    }
    ~TemporaryFile() { std::remove(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
} // namespace

PX_SELFCHECK_CASE(NKS_File_readWrite) {
    try {
        TemporaryFile temporary;
        const char* path = temporary.path().c_str();

        RIFF::File riff(kFormNIKS);
        NKS_File::addMissingChunks(&riff);

        NKS_Data formScatchData;
        PX_SelfCheck::fillSoundInfo(formScatchData.soundInfo);
        PX_SelfCheck::fillControllerPages(formScatchData.controllerAssignments, "cutoff ", "section a",
                                          "section b");
        const char state[] = "The quick brown fox jumps over the lazy dog..";
        formScatchData.setPluginState(state, 45);

        NKS_File file(&riff, &formScatchData);
        file.write(path);

        NKS_Data formScatchDataLoad;
        RIFF::File riffLoad(path);
        NKS_File fileLoad(&riffLoad, &formScatchDataLoad);
        fileLoad.read();

        BOOST_CHECK(formScatchDataLoad.toString().size() == formScatchData.toString().size());
    } catch (const PX_Exception& e) {
        PX_STD::print("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    } catch (const std::exception& e) {
        PX_STD::print("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    }
}
