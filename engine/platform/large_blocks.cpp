#include "engine/platform/large_blocks.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__)
#include <sys/mman.h>
#define QV_LARGE_BLOCKS 1
#endif

namespace engine {

#if QV_LARGE_BLOCKS
namespace {

constexpr std::size_t kHuge = std::size_t(2) << 20;  // the kernel's huge page
constexpr std::size_t kHeader = 64;                   // keeps SDL's 64-byte alignment
constexpr std::uint64_t kMagic[2] = {0x51564c617267652dull, 0x426c6f636b2d5156ull};

struct Header {
    std::uint64_t magic[2];
    std::size_t mapped;  // bytes mapped from the header on
    std::size_t size;    // bytes asked for
};

// A block of ours starts kHeader bytes after a huge-page boundary, which holds its header.
Header* headerOf(void* p) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p) - kHeader;
    if (!p || at % kHuge != 0) return nullptr;
    auto* h = reinterpret_cast<Header*>(at);
    return h->magic[0] == kMagic[0] && h->magic[1] == kMagic[1] ? h : nullptr;
}

void* mapLarge(std::size_t size) {
    const std::size_t page = 4096;
    const std::size_t wanted = (size + kHeader + page - 1) / page * page;
    // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary.
    void* raw = mmap(nullptr, wanted + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (begin + kHuge - 1) / kHuge * kHuge;
    if (start > begin) munmap(raw, start - begin);
    const std::uintptr_t end = begin + wanted + kHuge;
    if (end > start + wanted) munmap(reinterpret_cast<void*>(start + wanted), end - (start + wanted));
    madvise(reinterpret_cast<void*>(start), wanted, MADV_HUGEPAGE);
    auto* h = reinterpret_cast<Header*>(start);
    h->magic[0] = kMagic[0];
    h->magic[1] = kMagic[1];
    h->mapped = wanted;
    h->size = size;
    return reinterpret_cast<void*>(start + kHeader);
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
    if (Header* h = headerOf(p))
        munmap(h, h->mapped);
    else
        std::free(p);
}

void* largeRealloc(void* p, std::size_t size) {
    Header* h = headerOf(p);
    if (!h) return std::realloc(p, size);
    if (size <= h->size && size + kHuge > h->size) return p;  // shrinks a little: stays
    void* q = largeMalloc(size);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(size, h->size));
    largeFree(p);
    return q;
}

}  // namespace
#endif

bool useLargeBlocksForSdl() {
#if QV_LARGE_BLOCKS
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return true;
    return SDL_SetMemoryFunctions(largeMalloc, largeCalloc, largeRealloc, largeFree) == 0;
#else
    return false;
#endif
}

}  // namespace engine
