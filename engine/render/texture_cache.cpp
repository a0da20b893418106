// Textures made for one SDL renderer, by key, with least-recently-used eviction.
#include "engine/render/texture_cache.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace engine {

// Keeps a running byte total beside a map of textures, each stamped with the pass that last found
// or inserted it. Insertion does not enforce the cap, so the total can exceed it until trim()
// runs. Both trim() and evictUnusedSince() choose what to drop by comparing those stamps with the
// given pass.
TextureCache::~TextureCache() { clear(); }

const TextureCache::Entry* TextureCache::find(const std::string& key, std::uint64_t use) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUse = use;
    return &it->second;
}

const TextureCache::Entry* TextureCache::insert(const std::string& key, SDL_Texture* texture, int width, int height,
                                                std::uint64_t use, Core core) {
    auto old = entries_.find(key);
    // emplace() would leave an existing key untouched, so the old entry goes first, along with its
    // texture and byte count.
    if (old != entries_.end()) erase(old);
    Entry e{texture, width, height, use, core};
    bytes_ += entryBytes(e);
    return &entries_.emplace(key, e).first->second;
}

void TextureCache::erase(std::unordered_map<std::string, Entry>::iterator it) {
    bytes_ -= entryBytes(it->second);
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
}

void TextureCache::evictUnusedSince(std::uint64_t use) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Erasing invalidates the current iterator, so its successor is taken beforehand.
        auto next = std::next(it);
        if (it->second.lastUse < use) erase(it);
        it = next;
    }
}

void TextureCache::trim(std::uint64_t use) {
    if (bytes_ <= byteCap_) return;
    std::vector<std::pair<std::uint64_t, std::string>> order;
    order.reserve(entries_.size());
    for (auto& [k, e] : entries_)
        if (e.lastUse < use) order.emplace_back(e.lastUse, k);
    std::sort(order.begin(), order.end());
    // Shrink well below the cap so that the next few new sizes do not trim again at once.
    std::size_t goal = byteCap_ - byteCap_ / 4;
    // A cap of 400 bytes gives a goal of 300: a total of 404 is trimmed, one of 400 is not.
    for (auto& [u, k] : order) {
        if (bytes_ <= goal) break;
        erase(entries_.find(k));
    }
}

void TextureCache::clear() {
    for (auto& [k, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    bytes_ = 0;
}

}  // namespace engine
