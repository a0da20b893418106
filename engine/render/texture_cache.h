#pragma once
// Textures made for one SDL renderer, by key, with least-recently-used eviction.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct SDL_Texture;

namespace engine {

// A rectangle of a picture where every pixel is opaque (none: w = 0).
struct TextureCore {
    int x = 0, y = 0, w = 0, h = 0;
};

class TextureCache {
public:
    using Core = TextureCore;
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUse = 0;  // the draw pass that last used it
        Core core;
    };

    explicit TextureCache(std::size_t byteCap) : byteCap_(byteCap) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The entry for key (marked as used in pass `use`), or nullptr.
    const Entry* find(const std::string& key, std::uint64_t use);
    // Takes ownership of texture.
    const Entry* insert(const std::string& key, SDL_Texture* texture, int width, int height, std::uint64_t use, Core core = {});
    // Drops every entry not used in pass `use` or later (after the window changed size).
    void evictUnusedSince(std::uint64_t use);
    // Drops the least recently used entries until the cache fits its cap; entries used in
    // pass `use` stay, since they are on screen.
    void trim(std::uint64_t use);
    void clear();

    // A new cap, kept to from the next trim.
    void setCap(std::size_t byteCap) { byteCap_ = byteCap; }
    std::size_t cap() const { return byteCap_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }

private:
    static std::size_t entryBytes(const Entry& e) { return std::size_t(e.width) * std::size_t(e.height) * 4; }
    void erase(std::unordered_map<std::string, Entry>::iterator it);

    std::size_t byteCap_;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace engine
