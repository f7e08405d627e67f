/*
 * Gives every virtual file byte lookup and bounded formatted writing on top of the subclass's
 * getSize, getContentBuffer and write; both do nothing for a file in error. Also gives
 * PX_VirtualErrorFile its neutral answers.
 */
#include "PX_Files/PX_FileService.h"

#include <cstdlib>

PX_VirtualFile::~PX_VirtualFile() = default;

char PX_VirtualFile::charAt(int64_t position) {
    if (hasError()) return 0;
    int64_t size = getSize();
    // Example: with size 10, position -1 reads byte 9, while -11 stays negative and answers 0, as
    // does 10.
    if (position < 0) position += size;
    if (position < 0 || position >= size) return 0;
    const char* content = getContentBuffer();
    return content ? content[position] : 0;
}

void PX_VirtualFile::fprintv(int maxLen, const char* format, PX_ArgumentList arguments) {
    if (hasError()) return;
    if (maxLen < 1 || !format) {
        PX_STD::print("fprintv: nothing to write (maxLen %d)", maxLen);
        return;
    }
    // One byte more than allowed, so that a text of maxLen characters or more shows as too long.
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(maxLen) + 1));
    if (!text) return;
    int length = PX_STD::sprintf_va(text, maxLen + 1, format, arguments);
    // Example: maxLen 8 with a 10-character text writes 7 bytes. A length of 0 or less writes
    // nothing.
    if (length >= maxLen) {
        PX_STD::print("fprintv: length exceeded maxLen!: %d >= %d", length, maxLen);
        length = maxLen - 1;
    }
    if (length > 0) write(text, length);
    std::free(text);
}

int64_t PX_VirtualErrorFile::getSize() {
    PX_ASSERT(!hasError());
    return 0;
}

int32_t PX_VirtualErrorFile::getDateModified(int32_t) {
    PX_ASSERT(!hasError());
    return 0;
}

bool PX_VirtualErrorFile::seek(int64_t, int32_t) {
    PX_ASSERT(!hasError());
    return true;
}

int64_t PX_VirtualErrorFile::tell() {
    PX_ASSERT(!hasError());
    return 0;
}

int64_t PX_VirtualErrorFile::write(const void*, int64_t) {
    PX_ASSERT(!hasError());
    return 0;
}

char* PX_VirtualErrorFile::getContentBuffer() {
    PX_ASSERT(!hasError());
    return nullptr;
}
