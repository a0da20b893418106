#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Why the last save did not reach the lasting storage behind the file (a browser's database).
enum class SaveRefusal { None, StorageFull, Unavailable, Failed };

// The player-state store: string keys mapping to a 32-bit integer or a string.
//
// Reads never fail: an absent key (or one holding the other type) reads as 0 or "".
// Every write is visible at once; flush() makes the writes durable. The file is one
// JSON object and is replaced atomically (temporary file, fsync, rename, fsync of the
// folder), so a crash or a power cut leaves either the old or the new contents.
//
// Without open() the store lives in memory only (tests, tools).
class Store {
public:
    using Value = std::variant<std::int32_t, std::string>;
    using Logger = std::function<void(const std::string&)>;

    // Files larger than this are not ours and are treated as damaged.
    static constexpr std::uintmax_t kMaxFileBytes = 8u * 1024u * 1024u;

    Store();

    // Loads the store from `file` (a missing file means an empty store). A file that
    // cannot be read as a store is moved aside to "<file>.damaged-<stamp>", one line is
    // logged, and the store starts empty. Never throws.
    void open(const std::filesystem::path& file);
    bool isOpen() const { return !file_.empty(); }
    const std::filesystem::path& file() const { return file_; }

    int getInt(const std::string& key) const;
    std::string getString(const std::string& key) const;
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // Saves now (atomically). In memory mode it only clears the dirty flag.
    // Failures are logged, never thrown; the store then stays dirty.
    void flush();
    bool dirty() const { return dirty_; }
    void saveIfDirty();

    // Every key with its typed value (integers as numbers, strings as strings).
    nlohmann::json toJson() const;
    std::vector<std::string> keys() const;

    void setLogger(Logger logger);
    // Called after every save that reached the file.
    void setSaveListener(std::function<void()> listener) { saveListener_ = std::move(listener); }

    // What the lasting storage behind the file said of the last save: it is in (saveLanded) or it
    // was refused (saveRefused: the store is dirty again, so the save is tried again).
    void saveRefused(SaveRefusal why);
    void saveLanded();
    SaveRefusal refusal() const { return refusal_; }

    // Whether `file` reads back as a store (what open() would accept); says why not.
    static bool readable(const std::filesystem::path& file, std::string* why);

private:
    void log(const std::string& line) const;
    bool load(const std::string& text);
    void setAside(const std::string& reason);
    bool writeFile(std::string& error) const;

    std::map<std::string, Value> values_;
    std::filesystem::path file_;
    bool dirty_ = false;
    bool lastSaveFailed_ = false;
    SaveRefusal refusal_ = SaveRefusal::None;
    Logger logger_;
    std::function<void()> saveListener_;
};

}  // namespace engine
