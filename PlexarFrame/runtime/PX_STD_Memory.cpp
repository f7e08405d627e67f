// Tracked allocation: PX_STD::Malloc, PX_STD::Calloc and PX_STD::Free, the live-block counter, and the memory
// record's report at unload.
// A block is laid out as: the tag ("<file base name>-<line>" and its terminator), padding up to
// the alignment, the PX_MemoryRecord::BlockHeader, the user data.
#include "PlexarFrame/runtime/PX_STD.h"

#include "PlexarFrame/runtime/PX_MemoryRecord.h"
#include "PlexarFrame/runtime/PX_PageSource.h"
#include "platform/PX_Pages.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace PX_STD {

namespace {

std::atomic<int> g_liveBlocks{0};

void* mapPages(std::size_t bytes) {
    return PX_Platform::mapPages(bytes);
}

void unmapPages(void* start, std::size_t bytes) {
    if (!PX_Platform::unmapPages(start, bytes))
        print("PX_STD::Free: giving back %u bytes failed", static_cast<uint32_t>(bytes));
}

std::atomic<void* (*)(std::size_t)> g_map{&mapPages};
std::atomic<void (*)(void*, std::size_t)> g_unmap{&unmapPages};

std::size_t pageBytes() {
    return PX_Platform::pageSize();
}

void reportAtUnload() {
    PX_MemoryRecord::global().report();
}

// Registers the unload report during static initialisation, in the file that defines Malloc so
// that every program that allocates links it.
struct UnloadReport {
    UnloadReport() { std::atexit(&reportAtUnload); }
} g_unloadReport;

// The part of the path after its last '/' or '\\', searched from the second-to-last character
// back to position 1; the whole path when there is none.
const char* baseName(const char* file) {
    const int length = Strlen(file);
    for (int i = length - 2; i >= 1; --i)
        if (file[i] == '/' || file[i] == '\\') return file + i + 1;
    return file;
}

[[noreturn]] void outOfMemory() {
    assertFailed("Assert failed at " __FILE__ " line " PX_STRINGIFY(__LINE__) ": \"Out of Memory?\"");
}

} // namespace

namespace {

void* allocate(std::size_t size, std::size_t alignment, const char* file, int line, bool zeroed) {
    if (!file) file = "NULL";
    if (size == 0) {
        print("Allocating 0 bytes in %s - %d", file, line);
        return nullptr;
    }
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        print("PX_STD::Malloc alignment %u is not a power of two; 16 used (%s - %d)",
              static_cast<uint32_t>(alignment), file, line);
        alignment = 16;
    }
    // At least 16, so the header words below the user pointer are aligned too.
    if (alignment < 16) alignment = 16;

    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    PX_MemoryRecord& record = PX_MemoryRecord::global();
    record.activate();

    const char* base = baseName(file);
    char lineText[16];
    Sprintf(lineText, "%d", line);
    const std::size_t tagBytes = std::strlen(base) + 1 + std::strlen(lineText) + 1;
    const std::size_t overhead = tagBytes + sizeof(PX_MemoryRecord::BlockHeader) + alignment;
    void* block = nullptr;
    std::size_t mapped = 0;
    if (size <= SIZE_MAX - overhead - alignment - pageBytes()) {
        const std::size_t total = (size + overhead + alignment - 1) / alignment * alignment;
        if (total >= kMappedBlockBytes) {
            // Fresh pages of its own, zero already: nothing is written, pages the caller never
            // uses are never touched, and Free gives them all back. The mapping starts on a page,
            // so the layout below aligns the user pointer within it as in a heap block.
            mapped = (total + pageBytes() - 1) / pageBytes() * pageBytes();
            block = g_map.load(std::memory_order_relaxed)(mapped);
        } else if (zeroed && alignment <= alignof(std::max_align_t)) {
            block = std::calloc(1, total);
        } else {
            block = std::aligned_alloc(alignment, total);
            if (block && zeroed) std::memset(block, 0, total);
        }
    }
    if (!block) {
        g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
        outOfMemory();
    }

    Sprintf(static_cast<char*>(block), static_cast<int>(tagBytes), "%s-%s", base, lineText);
    const std::uintptr_t afterTag = reinterpret_cast<std::uintptr_t>(block) + tagBytes;
    const std::uintptr_t user =
        (afterTag + sizeof(PX_MemoryRecord::BlockHeader) + alignment - 1) / alignment * alignment;
    PX_MemoryRecord::BlockHeader* header = PX_MemoryRecord::headerOf(reinterpret_cast<void*>(user));
    header->start = block;
    header->size = size;
    header->untracked = line == -1 ? 1 : 0;
    header->mapped = mapped;

    record.add(reinterpret_cast<void*>(user));
    return reinterpret_cast<void*>(user);
}

} // namespace

void* Malloc(std::size_t size, std::size_t alignment, const char* file, int line) {
    return allocate(size, alignment, file, line, false);
}

void* Calloc(std::size_t size, std::size_t alignment, const char* file, int line) {
    return allocate(size, alignment, file, line, true);
}

void Free(void* pointer, const char* file, int line) {
    if (!file) file = "NULL";
    if (!pointer) {
        print("freeing NULL in %s %d", file, line);
        return;
    }
    const int live = g_liveBlocks.fetch_sub(1, std::memory_order_relaxed) - 1;
    const PX_MemoryRecord::BlockHeader* header = PX_MemoryRecord::headerOf(pointer);
    void* start = header->start;
    const bool untracked = header->untracked != 0;
    const std::size_t mapped = header->mapped;
    PX_MemoryRecord& record = PX_MemoryRecord::global();
    if (record.isActive()) {
        record.remove(pointer, file);
    } else if (!untracked) {
        print("%d late free %X - %s", live, pointer, static_cast<const char*>(start));
    } else if (live < 100 || live % 100 == 0) {
        print("%d alloCounter", live);
    }
    if (mapped != 0)
        g_unmap.load(std::memory_order_relaxed)(start, mapped);
    else
        std::free(start);
}

PageSource setPageSource(PageSource source) {
    if (!source.map || !source.unmap) source = systemPageSource();
    return {g_map.exchange(source.map), g_unmap.exchange(source.unmap)};
}

PageSource systemPageSource() {
    return {&mapPages, &unmapPages};
}

int getLiveBlocks() {
    return g_liveBlocks.load(std::memory_order_relaxed);
}

} // namespace PX_STD
