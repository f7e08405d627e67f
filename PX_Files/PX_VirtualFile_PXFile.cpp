/*
 * Implements the virtual file over a PX_File. The constructor opens and rewinds the file.
 * getContentBuffer reads the whole file from offset 0 into one zero-terminated calloc buffer and
 * caches it in mContent, and write drops that cache. Every member turns a failing PX_File call
 * into the sticky mError flag, then answers 0, null or false. save writes the cached or freshly
 * read bytes back from the start and returns to the earlier position.
 */
#include "PX_Files/PX_VirtualFile_PXFile.h"

#include <cstdlib>

namespace {
// 2^32 bytes; save reports failure for any size at or above it.
constexpr int64_t kFourGiB = int64_t(1) << 32;
}

PX_VirtualFile_PXFile::PX_VirtualFile_PXFile(const PX_File& file, int32_t mode) : mFile(file), mMode(mode) {
    // A failed open or rewind puts the object in error for good, so every later call does nothing.
    if (mFile.open(mode) != 0 || mFile.seek(0, 0) != 0) mError = true;
}

PX_VirtualFile_PXFile::~PX_VirtualFile_PXFile() {
    if (mFile.isOpen()) mFile.close();
    dropContent();
}

void PX_VirtualFile_PXFile::dropContent() {
    std::free(mContent);
    mContent = nullptr;
}

char* PX_VirtualFile_PXFile::getContentBuffer() {
    if (mError) return nullptr;
    if (mContent) return mContent;
    int64_t size = getSize();
    // getSize sets mError when the size query fails, hence this second check.
    if (mError) return nullptr;
    // One extra zeroed byte terminates the text, so a 10-byte file gets an 11-byte buffer with
    // content[10] == 0.
    char* content = static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
    if (!content) {
        mError = true;
        return nullptr;
    }
    // The whole file, whatever the position: a buffer read from a later position would lack the
    // head of the file, and save would write that back over it.
    if (mFile.seek(0, 0) != 0) mError = true;
    for (int64_t done = 0; !mError && done < size;) {
        int64_t left = size - done;
        // Reads in pieces of at most 2^30 bytes because readBytes takes a 32-bit count; a 3 GiB
        // file takes three reads.
        uint32_t chunk = left > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(left);
        uint32_t got = 0;
        if (mFile.readBytes(content + done, chunk, got) != 0) mError = true;
        if (got == 0) break; // the file shrank since its size was taken
        done += got;
    }
    // The partial buffer is freed and nothing is cached, so a half-read file is never handed out.
    if (mError) {
        std::free(content);
        return nullptr;
    }
    mContent = content;
    return mContent;
}

bool PX_VirtualFile_PXFile::load() {
    if (mError || (mMode != 0 && mMode != 2)) return false;
    getContentBuffer();
    return !mError;
}

bool PX_VirtualFile_PXFile::save() {
    if (mError || (mMode != 1 && mMode != 2)) return false;
    // The caller's position is kept so that the rewind done for writing can be undone afterwards.
    int64_t position = tell();
    // Without a cache this reads the file fresh, so saving unchanged content writes the same bytes
    // back.
    char* content = getContentBuffer();
    int64_t size = getSize();
    if (!mError && mFile.seek(0, 0) != 0) mError = true;
    int64_t written = 0;
    for (int64_t done = 0; !mError && content && done < size;) {
        int64_t left = size - done;
        uint32_t chunk = left > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(left);
        uint32_t put = 0;
        if (mFile.write(content + done, chunk, put) != 0) mError = true;
        done += put;
        written = done;
        // A write that takes no bytes ends the loop; written then falls short of size and the
        // check below fails.
        if (put == 0) break;
    }
    if (!mError && mFile.seek(position, 0) != 0) mError = true;
    // Success needs every byte written, a size under 4 GiB and the file's size still equal to the
    // buffer's.
    bool ok = !mError && written == size && size < kFourGiB && getSize() == size;
    if (!ok) mError = true;
    return ok;
}

int64_t PX_VirtualFile_PXFile::getSize() {
    if (mError) return 0;
    int64_t length = 0;
    if (mFile.size(length) != 0) {
        mError = true;
        return 0;
    }
    return length;
}

int32_t PX_VirtualFile_PXFile::getDateModified(int32_t which) {
    if (mError || which != 0) return 0;
    return mFile.getDateModified();
}

bool PX_VirtualFile_PXFile::seek(int64_t offset, int32_t origin) {
    // Answers true on error, the opposite sense of save and load.
    if (mError) return true;
    if (mFile.seek(offset, origin) != 0) mError = true;
    return mError;
}

int64_t PX_VirtualFile_PXFile::tell() {
    if (mError) return 0;
    int64_t position = 0;
    if (mFile.tell(position) != 0) {
        mError = true;
        return 0;
    }
    return position;
}

int64_t PX_VirtualFile_PXFile::write(const void* buffer, int64_t count) {
    if (mError) return 0;
    uint32_t written = 0;
    // A null buffer with bytes to write counts as a failed write.
    if ((!buffer && count != 0) || mFile.write(buffer, static_cast<uint32_t>(count), written) != 0)
        mError = true;
    // Any write invalidates the cached content, so a later getContentBuffer rereads the file from
    // the start.
    dropContent();
    return written;
}
