/*
 * Holds a framework path with backslash separators and caches, per object, the kind of object, the
 * modification date and an exists flag. The kind is asked from the platform only while it is
 * unknown, and reading the date also sets the exists flag, so exists() depends on getDateModified.
 * setPath clears both caches. The name and the parent are derived from the text of the path alone.
 */
#include "PX_Files/PX_FileObject.h"

#include "PX_Files/PX_Directory.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "platform/PX_FileSystem.h"

#include <algorithm>

namespace {
bool endsWithBackslash(const PX_String& text) {
    return !text.isEmpty() && text[text.length() - 1] == u'\\';
}
} // namespace

PX_FileObject::PX_FileObject(const PX_String& path, int32_t kind) : mPath(path), mKind(kind) {
    // Folder paths always end in a backslash, which getName and parentOf rely on.
    if (kind == kFolder && !endsWithBackslash(mPath)) mPath.appendChar(u'\\');
}

PX_FileObject::PX_FileObject(int32_t kind) : mKind(kind) {}

PX_FileObject::~PX_FileObject() = default;

const char* PX_FileObject::getTypeName() {
    return getType() == kFolder ? "Directory" : "File";
}

void PX_FileObject::setPath(const PX_String& path) {
    mPath = path;
    // A new path invalidates the cached date and exists flag.
    mDate = 0;
    mExists = 0;
}

std::string PX_FileObject::systemPath() const {
    std::string p = mPath.toUtf8();
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

PX_String PX_FileObject::fromSystemPath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    return PX_String(p.c_str());
}

void PX_FileObject::getName(PX_String& out) const {
    int n = mPath.length();
    // The search starts before the last character, so a folder's own trailing backslash is
    // skipped; for "C:\a\b\" it finds index 4 and takes "b\".
    int slash = n >= 2 ? mPath.findLastOf(u'\\', n - 2) : -1;
    PX_String name;
    name.appendSubstring(mPath, slash + 1, n - slash - 1);
    // The trailing backslash is overwritten with a zero character.
    if (endsWithBackslash(name)) name[name.length() - 1] = 0;
    out = name;
}

int32_t PX_FileObject::getType() {
    if (mKind == kUnknown) mKind = PX_Platform::objectKind(systemPath().c_str());
    return mKind;
}

int32_t PX_FileObject::getDateModified() {
    // A date of 0 means not yet read; a failed read stores 1, so it is not retried until setPath.
    if (mDate != 0) return mDate;
    PX_Platform::FileDate date{};
    int32_t error = PX_Platform::lastWriteDate(systemPath().c_str(), date);
    if (error != 0) {
        PX_STD::print("INVALID_HANDLE_VALUE: %d", error);
        mExists = 0;
        mDate = 1;
        return mDate;
    }
    mExists = 1;
    // Packs year, month and day into one comparable number; for example, month 3 and day 9
    // contribute 3 * 256 + 9 = 777 on top of year * 65536.
    mDate = (date.year * 256 + date.month) * 256 + date.day;
    PX_STD::print("YMD %d %d %d \nmDateModified = [%d]", date.year, date.month, date.day, mDate);
    return mDate;
}

int32_t PX_FileObject::exists() {
    if (mDate == 0) getDateModified();
    return mExists;
}

PX_FileErr PX_FileObject::remove() {
    if (mKind == kUnknown) getType();
    std::string p = systemPath();
    // An object that is not a file is removed as a folder.
    return mKind == kFile ? PX_Platform::removeFile(p.c_str()) : PX_Platform::removeFolder(p.c_str());
}

PX_String PX_FileObject::parentOf(const PX_String& path) {
    int n = path.length();
    // For "C:\a\b\" the parent is "C:\a\". For "C:\" no earlier backslash exists, so the path
    // itself comes back.
    int slash = n >= 2 ? path.findLastOf(u'\\', n - 2) : -1;
    if (slash < 0) return path;
    PX_String parent;
    parent.appendSubstring(path, 0, slash);
    if (!endsWithBackslash(parent)) parent.appendChar(u'\\');
    return parent;
}

PX_FileErr PX_FileObject::getParentDirectory(PX_Directory& folder) const {
    // This always answers 0; a path without a parent leaves the folder at the same path.
    folder.setPath(parentOf(mPath));
    return 0;
}
