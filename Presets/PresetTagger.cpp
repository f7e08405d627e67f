/*
 * Keeps named tag sets of presets, each a list of folder nodes with preset nodes under them,
 * loaded from and saved to a text file in the library root. The constructor loads the file through
 * load and readText. readText splits a private copy of the bytes in place so that nodes can point
 * into it. addTag, removeTag and hasTag work on that tree and set the changed mark that save
 * checks. save runs from the destructor and writes nothing when the file could not be read. All
 * taggers form one chain, owned through its first member and freed when the shared use count
 * returns to 0.
 */
#include "Presets/PresetTagger.h"

#include "PX_Files/PX_File.h"
#include "PlexarFrame/runtime/PX_STD.h"
#include "Presets/PresetChain.h"
#include "Presets/PresetFolder.h"
#include "platform/PX_FileSystem.h"

#include <cstring>

namespace {

PresetTagger* g_chain = nullptr; // owned: the first tagger of the process
// One count for all taggers: each getPresetTagger call adds one whether it creates a tagger or
// finds one, and each releasePresetTagger takes one away.
int g_useCount = 0;

// Allocates a NUL-terminated copy with new[], matching the delete[] in ~PresetTagNode; text must
// not be null.
char* copyText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Deletes a chain of nodes linked through `next`, with the children of each.
void deleteNodes(PresetTagNode* node) {
    while (node) {
        PresetTagNode* after = node->next;
        deleteNodes(node->child); // one level: preset nodes have no children
        delete node;
        node = after;
    }
}

// The log line of a CR LF pair names the text from the line feed to the end of the next line,
// cut to a short excerpt, so a long file logs in proportion to its size.
void logCarriageReturn(const char* lineFeed) {
    char excerpt[128];
    int n = 0;
    // The line feed itself is the first character, so even an empty next line logs one character;
    // the loop stops at the next line end, the buffer's NUL or 127 characters, leaving room for
    // the terminator.
    excerpt[n++] = *lineFeed;
    for (const char* p = lineFeed + 1;
         *p && *p != '\n' && *p != '\r' && n < static_cast<int>(sizeof excerpt) - 1;)
        excerpt[n++] = *p++;
    excerpt[n] = 0;
    PX_STD::print("Found carriare return at %s", excerpt);
}

// The size of the file at `path` (system form); 0 when it cannot be read.
int64_t sizeOnDisk(const std::string& path) {
    PX_Platform::FileHandle handle = PX_Platform::kInvalidFileHandle;
    // A file that cannot be opened reports size 0, which in save means no padding.
    if (PX_Platform::openFile(path.c_str(), PX_Platform::kAccessRead, handle) != 0) return 0;
    int64_t size = 0;
    if (PX_Platform::fileSize(handle, size) != 0) size = 0;
    PX_Platform::closeFile(handle);
    return size;
}

} // namespace

//--- PresetTagNode ----------------------------------------------------------------------------

PresetTagNode::PresetTagNode(const char* nodeText, uint8_t nodeValue, bool copy)
    : text(copy ? copyText(nodeText) : nodeText), value(nodeValue), ownsText(copy ? 1 : 0) {}

PresetTagNode::~PresetTagNode() {
    // Texts that are not owned point into the tagger's mText buffer and are freed with it, not
    // here.
    if (ownsText) delete[] text;
}

//--- PresetTagger -----------------------------------------------------------------------------

PresetTagger::PresetTagger(const char* keyName, const char* tagName, const PresetFolder* rootFolder) {
    // The names are cut to kNameSize the same way getPresetTagger cuts its lookup keys, so a chain
    // search compares equal copies.
    PX_STD::StrncpyWhole(mKeyName, keyName, kNameSize);
    PX_STD::StrncpyWhole(mTagName, tagName, kNameSize);
    mFileName = PX_String(mTagName);
    mFileName.append(u".db.txt");
    // A root folder without a directory or with an empty path leaves mHasRoot false, and then load
    // and save return at once.
    if (rootFolder && rootFolder->getDirectory() && !rootFolder->getDirectory()->path().isEmpty()) {
        mRoot = PX_Directory(rootFolder->getDirectory()->path());
        mHasRoot = true;
    }
    load();
}

PresetTagger::~PresetTagger() {
    // save may throw; catching it here lets the tree and the rest of the chain still be freed.
    try {
        save();
    } catch (...) {
        PX_STD::print("PresetTagger: %s not saved", mTagName);
    }
    deleteNodes(mTree);
    // Deleting the rest of the chain from here is what lets releasePresetTagger free every tagger
    // by deleting only the first.
    deletePresetChain(mNext, &PresetTagger::mNext);
}

std::string PresetTagger::filePath() const {
    std::string path = mRoot.systemPath();
    // A root of /Lib and the file Favourites.db.txt give /Lib/Favourites.db.txt; a root already
    // ending in '/' gets no second one.
    if (path.empty() || path.back() != '/') path += '/';
    return path + mFileName.toUtf8();
}

PresetTagNode* PresetTagger::findFolder(const char* folderKey) const {
    for (PresetTagNode* folder = mTree; folder; folder = folder->next)
        if (std::strcmp(folder->text, folderKey) == 0) return folder;
    return nullptr;
}

void PresetTagger::addTag(const char* folderKey, const char* presetKey, bool copyTexts) {
    if (!folderKey) return;
    PresetTagNode* folder = findFolder(folderKey);
    if (!folder) {
        // A folder node is created even when presetKey is null, so a call with only a folder key
        // still marks the set changed when the folder is new.
        folder = new PresetTagNode(folderKey, 0, copyTexts);
        PresetTagNode** link = &mTree;
        while (*link) link = &(*link)->next;
        *link = folder;
        mChanged = 1;
    }
    if (!presetKey) return;
    // A duplicate preset is found before the end of the list and leaves the set unchanged;
    // otherwise link ends at the last next pointer and the new node is appended there.
    PresetTagNode** link = &folder->child;
    for (; *link; link = &(*link)->next)
        if (std::strcmp((*link)->text, presetKey) == 0) return;
    *link = new PresetTagNode(presetKey, 1, copyTexts);
    mChanged = 1;
}

std::unique_ptr<PresetTagNode> PresetTagger::removeTag(const char* folderKey, const char* presetKey) {
    if (!folderKey || !presetKey) return nullptr;
    PresetTagNode* folder = findFolder(folderKey);
    if (!folder) return nullptr;
    for (PresetTagNode** link = &folder->child; *link; link = &(*link)->next) {
        if (std::strcmp((*link)->text, presetKey) != 0) continue;
        // The caller owns the unlinked node; when it does not own its text, that text still points
        // into memory the node does not hold.
        std::unique_ptr<PresetTagNode> node(*link);
        *link = node->next;
        // Cleared so the returned node no longer reaches into the tagger's list.
        node->next = nullptr;
        mChanged = 1;
        return node;
    }
    return nullptr;
}

bool PresetTagger::hasTag(const char* folderKey, const char* presetKey) const {
    if (!folderKey || !presetKey) return false;
    const PresetTagNode* folder = findFolder(folderKey);
    if (!folder) return false;
    for (const PresetTagNode* node = folder->child; node; node = node->next)
        if (std::strcmp(node->text, presetKey) == 0) return true;
    return false;
}

void PresetTagger::readText(const char* data, size_t size) {
    // Nodes from the first read point into mText; replacing the buffer would leave them pointing
    // at freed memory, so a second text is refused.
    if (mText) {
        PX_STD::print("PresetTagger: %s read twice, second text ignored", mTagName);
        return;
    }
    // One extra byte holds the terminator; for size 0 the buffer is just that byte and no line is
    // read.
    mText.reset(new char[size + 1]);
    if (size > 0) std::memcpy(mText.get(), data, size);
    mText[size] = 0;

    char* text = mText.get();
    char* line = text;
    const char* folderKey = nullptr;
    for (size_t i = 0; text[i]; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        // Overwriting the line end with NUL makes line a terminated string in place, so nodes made
        // with copyTexts false point straight into the buffer.
        text[i] = 0;
        // For CR LF both bytes end one line; the LF is skipped, so no empty line follows the pair.
        if (c == '\r' && text[i + 1] == '\n') {
            logCarriageReturn(text + i + 1);
            ++i; // the pair ends one line
        }
        if (*line == '\\' || *line == '/')
            folderKey = line;
        else if (*line && folderKey)
            addTag(folderKey, line, false);
        // Text after the last line end never reaches this point and is dropped.
        line = text + i + 1;
    }
    // addTag set the mark for every node read, but the tree now equals the file, so it is cleared.
    mChanged = 0;
}

std::string PresetTagger::buildText() const {
    std::string text;
    for (const PresetTagNode* folder = mTree; folder; folder = folder->next) {
        // Folders left empty by removeTag are skipped and so disappear from the file.
        if (!folder->child) continue;
        text += folder->text;
        text += '\n';
        for (const PresetTagNode* preset = folder->child; preset; preset = preset->next) {
            text += preset->text;
            text += '\n';
        }
    }
    return text;
}

void PresetTagger::load() {
    // Without a root, or when the root is not a folder, the tagger starts empty and mFileExisted
    // stays 0.
    if (!mHasRoot || PX_Platform::objectKind(mRoot.systemPath().c_str()) != PX_Platform::kFolder) return;
    if (!mRoot.exists(mFileName)) return;
    PX_File file;
    PX_FileErr error = mRoot.getFile(mFileName, file, false);
    if (error != 0) {
        PX_STD::print("PresetTagger e: %d", error);
        return;
    }
    mFileExisted = 1;
    // From here on a file that cannot be read whole is left alone at saving, so tags the
    // tagger never saw are not written over.
    if ((error = file.open(0)) != 0) {
        PX_STD::print("PresetTagger e: %d", error);
        mReadFailed = true;
        return;
    }
    int64_t size = 0;
    error = file.size(size);
    // An empty file is opened but read as nothing, and mReadFailed stays false, so it can be
    // written later.
    if (error == 0 && size < 1) {
        file.close();
        return;
    }
    // kMaxFileSize is 64 MiB; a larger file is treated as a failed read and so is never written
    // over.
    if (error == 0 && size > kMaxFileSize) {
        PX_STD::print("PresetTagger: %s is larger than %d bytes, not read", filePath().c_str(),
                      static_cast<int>(kMaxFileSize));
        error = PX_Platform::kErrFileTooLarge;
    }
    std::unique_ptr<char[]> bytes;
    uint32_t got = 0;
    if (error == 0) {
        // Here size lies between 1 and kMaxFileSize, so both casts keep its value.
        bytes.reset(new char[static_cast<size_t>(size)]);
        error = file.readBytes(bytes.get(), static_cast<uint32_t>(size), got);
        // A short read counts as an error, so a partly read file is never parsed and then saved
        // over.
        if (error == 0 && got != static_cast<uint32_t>(size)) error = PX_Platform::kErrIoDevice;
    }
    file.close();
    if (error != 0) {
        PX_STD::print("PresetTagger e: %d", error);
        mReadFailed = true;
        return;
    }
    // readText copies the bytes into mText, so bytes can be freed on return.
    readText(bytes.get(), got);
}

void PresetTagger::save() {
    if (!mHasRoot) return;
    const std::string path = filePath();
    if (mReadFailed) {
        PX_STD::print("PresetTagger: %s was not read, so it is left as it is", path.c_str());
        return;
    }
    // With no folder nodes at all, an existing file is removed and a missing one is not created.
    if (!mTree) {
        if (!mFileExisted) return;
        PX_STD::print("deleting tag file");
        if (PX_FileErr error = PX_Platform::removeFile(path.c_str()))
            PX_STD::print("PresetTagger e: %d", error);
        return;
    }
    // A file that existed and is unchanged is not rewritten; a missing file is written whenever
    // the tree has folders.
    if (!mFileExisted)
        PX_STD::print("creating tag file");
    else if (!mChanged)
        return;
    // The stored form keeps the file's old length: the text, then NUL bytes up to it (the
    // reader stops at the first NUL). The whole file is replaced at once.
    std::string bytes = buildText();
    const int64_t oldSize = sizeOnDisk(path);
    // Example: an old file of 100 bytes and a new text of 60 bytes give 40 NUL bytes of padding; a
    // text of 100 bytes or more, or an old file over kMaxFileSize, gets none.
    if (oldSize > static_cast<int64_t>(bytes.size()) && oldSize <= kMaxFileSize)
        bytes.resize(static_cast<size_t>(oldSize), '\0');
    const PX_FileErr error = PX_Platform::replaceFileAtomically(path.c_str(), bytes.data(), bytes.size());
    if (error != 0) {
        PX_STD::print(mFileExisted ? "PresetTagger couldn't write to file e: %d"
                                   : "PresetTagger couldn't create file e: %d",
                      error);
        return;
    }
    // After a successful write the next save treats the file as existing and unchanged.
    mFileExisted = 1;
    mChanged = 0;
}

//--- the process-wide chain -------------------------------------------------------------------

PresetTagger* getPresetTagger(const char* keyName, const char* tagName, const PresetFolder* rootFolder) {
    // Counted before the search, so a found tagger and a new one both need a matching
    // releasePresetTagger.
    ++g_useCount;
    char key[PresetTagger::kNameSize], tag[PresetTagger::kNameSize];
    PX_STD::StrncpyWhole(key, keyName, PresetTagger::kNameSize);
    PX_STD::StrncpyWhole(tag, tagName, PresetTagger::kNameSize);
    PresetTagger* last = nullptr;
    // rootFolder matters only when a tagger is created; a match by both names is returned with the
    // root it was made with.
    for (PresetTagger* tagger = g_chain; tagger; tagger = tagger->getNext()) {
        if (std::strcmp(tagger->getKeyName(), key) == 0 && std::strcmp(tagger->getTagName(), tag) == 0)
            return tagger;
        last = tagger;
    }
    // Appended at the end, so the chain keeps creation order and the first tagger stays the owner
    // of all later ones.
    auto* tagger = new PresetTagger(key, tag, rootFolder);
    if (last)
        last->setNext(tagger);
    else
        g_chain = tagger;
    return tagger;
}

void releasePresetTagger() {
    if (--g_useCount != 0) return;
    if (!g_chain) {
        PX_STD::print("deleting non-exitent taglist");
        return;
    }
    // g_chain is cleared first; deleting the first tagger saves it and, through its destructor,
    // deletes every later one.
    PresetTagger* chain = g_chain;
    g_chain = nullptr;
    delete chain;
}

int getPresetTaggerUseCount() {
    return g_useCount;
}

PresetTagger* getPresetTaggerChain() {
    return g_chain;
}
