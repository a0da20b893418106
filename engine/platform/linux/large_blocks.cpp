// SDL's blocks of 2 MiB and more mapped on huge-page boundaries (Linux), and the record of which blocks are ours.
#include "engine/platform/large_blocks.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <sys/mman.h>

namespace engine {

namespace {

constexpr std::size_t kHuge = std::size_t(2) << 20;  // the kernel's huge page

struct Block {
    std::size_t mapped;  // bytes mapped from the block's start
    std::size_t size;    // bytes asked for
};

// The blocks we mapped, by their start. A pointer is looked up here, never by reading memory in
// front of it: a block from the C library may have anything (or nothing) there.
struct Blocks {
    std::mutex lock;
    std::unordered_map<void*, Block> byStart;
};

Blocks& blocks() {
    static Blocks* all = new Blocks;  // never destroyed: SDL may free a block during exit
    return *all;
}

bool findBlock(void* p, Block& out) {
    if (!p) return false;
    Blocks& all = blocks();
    std::lock_guard<std::mutex> hold(all.lock);
    auto it = all.byStart.find(p);
    if (it == all.byStart.end()) return false;
    out = it->second;
    return true;
}

void* mapLarge(std::size_t size) {
    const std::size_t page = 4096;
    const std::size_t wanted = (size + page - 1) / page * page;
    // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary.
    void* raw = mmap(nullptr, wanted + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (begin + kHuge - 1) / kHuge * kHuge;
    if (start > begin) munmap(raw, start - begin);
    const std::uintptr_t end = begin + wanted + kHuge;
    if (end > start + wanted) munmap(reinterpret_cast<void*>(start + wanted), end - (start + wanted));
    void* p = reinterpret_cast<void*>(start);
    madvise(p, wanted, MADV_HUGEPAGE);
    try {
        Blocks& all = blocks();
        std::lock_guard<std::mutex> hold(all.lock);
        all.byStart[p] = Block{wanted, size};
    } catch (...) {  // no room to remember it: give it back and let the C library serve
        munmap(p, wanted);
        return nullptr;
    }
    return p;
}

void unmapLarge(void* p) {
    std::size_t mapped = 0;
    {
        Blocks& all = blocks();
        std::lock_guard<std::mutex> hold(all.lock);
        auto it = all.byStart.find(p);
        if (it == all.byStart.end()) return;
        mapped = it->second.mapped;
        all.byStart.erase(it);
    }
    munmap(p, mapped);
}

void* largeMalloc(std::size_t size) {
    if (size >= kHuge)
        if (void* p = mapLarge(size)) return p;
    return std::malloc(size);
}

void* largeCalloc(std::size_t n, std::size_t size) {
    if (size != 0 && n > (std::size_t(-1) - kHuge) / size) return nullptr;
    if (n * size >= kHuge)
        if (void* p = mapLarge(n * size)) return p;  // fresh pages are zero
    return std::calloc(n, size);
}

void largeFree(void* p) {
    Block b;
    if (findBlock(p, b))
        unmapLarge(p);
    else
        std::free(p);
}

void* largeRealloc(void* p, std::size_t size) {
    Block b;
    if (!findBlock(p, b)) return std::realloc(p, size);
    if (size <= b.size && size + kHuge > b.size) return p;  // shrinks a little: stays
    void* q = largeMalloc(size);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(size, b.size));
    unmapLarge(p);
    return q;
}

}  // namespace

bool useLargeBlocksForSdl() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return true;
    return SDL_SetMemoryFunctions(largeMalloc, largeCalloc, largeRealloc, largeFree) == 0;
}

}  // namespace engine
