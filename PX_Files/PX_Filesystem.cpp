/*
 * Routes each request through the mount tree. findMount picks the mount whose path is a
 * whole-segment prefix with the most segments, and pathBelowMount strips those segments. The
 * mounted file system then handles the rest the same way, until no mount holds the path and the
 * Impl hooks answer. Each level applies its own exclusion filters to the path as it sees it. list
 * turns inner entries back into full paths, and replaceFile reads before writing so that unchanged
 * content is not rewritten.
 */
#include "PX_Files/PX_Filesystem.h"

#include <algorithm>
#include <cstring>

boost::shared_ptr<PX_Filesystem> PX_Filesystem::create() {
    return boost::make_shared<PX_Filesystem>();
}

PX_Filesystem::PX_Filesystem() = default;
PX_Filesystem::~PX_Filesystem() = default;

// Example: with mounts "\patches" (2 segments) and "\support", the path "\patches\a.fxp" picks
// "\patches".
const PX_Filesystem::Mount* PX_Filesystem::findMount(const PX_FilePath& path) const {
    const Mount* best = nullptr;
    int bestSegments = 0;
    for (const Mount& mount : mMounts) {
        if (!path.hasPrefix(mount.path)) continue;
        int segments = mount.path.getNumSegments();
        if (segments > bestSegments) {
            best = &mount;
            bestSegments = segments;
        }
    }
    return best;
}

PX_FilePath PX_Filesystem::pathBelowMount(const PX_FilePath& path, const PX_FilePath& mountPath) {
    // Example: "\patches\a\b" under "\patches" gives "a\b", a path without the leading separator.
    int skip = mountPath.getNumSegments();
    PX_FilePath rest;
    int index = 0;
    for (PX_FilePath::iterator it = path.begin(), stop = path.end(); it != stop; ++it, ++index)
        if (index >= skip) rest /= *it;
    return rest;
}

void PX_Filesystem::mount(const PX_FilePath& path, boost::shared_ptr<PX_Filesystem> filesystem) {
    // A path inside an existing mount is handed to that file system with the rest of the path,
    // instead of being added here.
    if (const Mount* holder = findMount(path)) {
        holder->filesystem->mount(pathBelowMount(path, holder->path), filesystem);
        return;
    }
    mMounts.push_back({path, filesystem});
}

void PX_Filesystem::mount(const char* path, boost::shared_ptr<PX_Filesystem> filesystem) {
    mount(PX_FilePath(path), filesystem);
}

void PX_Filesystem::addExcludeFilter(ExcludeFilter filter) {
    mFilters.push_back(filter);
}

bool PX_Filesystem::isExcluded(const PX_FilePath& path) const {
    bool excluded = false;
    // Every filter runs, even after one has excluded the path; empty filters are skipped.
    for (const ExcludeFilter& filter : mFilters)
        if (filter && filter(path)) excluded = true;
    return excluded;
}

bool PX_Filesystem::exists(const PX_FilePath& path) {
    if (isExcluded(path)) return false;
    if (const Mount* holder = findMount(path))
        return holder->filesystem->exists(pathBelowMount(path, holder->path));
    return existsImpl(path);
}

bool PX_Filesystem::isDirectory(const PX_FilePath& path) {
    if (isExcluded(path)) return false;
    if (const Mount* holder = findMount(path))
        return holder->filesystem->isDirectory(pathBelowMount(path, holder->path));
    return isDirectoryImpl(path);
}

boost::shared_ptr<PX_VirtualFile> PX_Filesystem::open(const PX_FilePath& p, int32_t mode) {
    PX_ASSERT(!isExcluded(p));
    boost::shared_ptr<PX_VirtualFile> result;
    if (const Mount* holder = findMount(p))
        result = holder->filesystem->open(pathBelowMount(p, holder->path), mode);
    else
        openImpl(p, result, mode);
    // Only openImpl can leave the result empty, since a mounted file system's open never answers
    // null.
    if (!result) result = boost::make_shared<PX_VirtualErrorFile>();
    return result;
}

boost::shared_ptr<PX_VirtualFile> PX_Filesystem::open(const char* path, int32_t mode) {
    return open(PX_FilePath(path), mode);
}

void PX_Filesystem::addMountPoints(const PX_FilePath& listed, std::vector<PX_FilePath>& entries) const {
    // Example: listing "\" (1 segment) gives depth 3, so the mount "\patches" (2 segments) is
    // added whole. A mount point already in entries is not added twice.
    int depth = listed.getNumSegments() + 2 + (listed.isEmpty() ? 1 : 0);
    for (const Mount& mount : mMounts) {
        if (!mount.path.hasPrefix(listed)) continue;
        PX_FilePath candidate = mount.path.getSubSegments(0, depth);
        if (std::find(entries.begin(), entries.end(), candidate) == entries.end())
            entries.push_back(candidate);
    }
}

std::vector<PX_FilePath> PX_Filesystem::list(const PX_FilePath& path) {
    std::vector<PX_FilePath> entries;
    if (const Mount* holder = findMount(path)) {
        std::vector<PX_FilePath> inner = holder->filesystem->list(pathBelowMount(path, holder->path));
        // Inner entries are relative to the mount, so "a.fxp" listed below "\patches" comes back
        // as "\patches\a.fxp".
        for (const PX_FilePath& entry : inner) entries.push_back(holder->path / entry);
    } else {
        listImpl(path, entries);
        addMountPoints(path, entries);
    }
    // Walks backwards so that erasing an entry never skips the one after it. Mounted entries pass
    // the inner level's filters first, then these.
    for (size_t i = entries.size(); i-- > 0;)
        if (isExcluded(entries[i])) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    return entries;
}

std::vector<PX_FilePath> PX_Filesystem::list(const char* path) {
    return list(PX_FilePath(path));
}

bool PX_Filesystem::replaceFile(const PX_FilePath& path, const void* data, int64_t size) {
    if (isExcluded(path)) {
        PX_STD::print("ERROR: not writing excluded path %s", path.c_str());
        return false;
    }
    if (const Mount* holder = findMount(path))
        return holder->filesystem->replaceFile(pathBelowMount(path, holder->path), data, size);
    // Compared only at the level that owns the file, once the mounts have passed the request down.
    if (holdsExactly(path, data, size)) return true;
    return replaceImpl(path, data, size);
}

bool PX_Filesystem::holdsExactly(const PX_FilePath& path, const void* data, int64_t size) {
    // A negative size, null data with bytes to compare, a missing file or a folder all answer
    // false, which makes replaceFile write.
    if (size < 0 || (size > 0 && !data) || !existsImpl(path) || isDirectoryImpl(path)) return false;
    boost::shared_ptr<PX_VirtualFile> file;
    openImpl(path, file, kRead);
    if (!file || file->hasError() || file->getSize() != size) return false;
    // Empty content matches without loading the file.
    if (size == 0) return true;
    const char* content = file->load() ? file->getContentBuffer() : nullptr;
    return content && std::memcmp(content, data, static_cast<std::size_t>(size)) == 0;
}

bool PX_Filesystem::existsImpl(const PX_FilePath&) {
    return false;
}

bool PX_Filesystem::isDirectoryImpl(const PX_FilePath&) {
    return false;
}

void PX_Filesystem::openImpl(const PX_FilePath&, boost::shared_ptr<PX_VirtualFile>&, int32_t) {}

void PX_Filesystem::listImpl(const PX_FilePath&, std::vector<PX_FilePath>&) {}

bool PX_Filesystem::replaceImpl(const PX_FilePath&, const void*, int64_t) {
    return false;
}
