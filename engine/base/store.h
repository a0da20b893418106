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

// Why the last save did not land: the device's storage is full, the platform's storage is not
// there at all, or anything else.
enum class SaveRefusal { None, StorageFull, Unavailable, Failed };

// The player-state store: string keys mapping to a 32-bit integer or a string.
//
// Reads never fail: an absent key (or one holding the other type) reads as 0 or "".
// Every write is visible at once; flush() makes the writes durable. The file is one
// JSON object and is replaced atomically (temporary file, fsync, rename, fsync of the
// folder), so a crash or a power cut leaves either the old or the new contents.
//
// A value that is neither (a number past the int range, a fraction, true, null, a list) falls
// back alone: that key reads as absent and the other keys load; the file is then copied aside
// once so that nothing is lost. A file that is not one JSON object is moved aside whole.
//
// A save that does not land (the file cannot be written, or the platform refuses what was
// written) is never taken for a success: the store stays dirty, refusal() says why, and the save
// is tried again at the next flush() and every kRetrySeconds of the frames' saveIfDirty(now),
// until one lands.
//
// Without open() the store lives in memory only (tests, tools).
class Store {
public:
    using Value = std::variant<std::int32_t, std::string>;
    using Logger = std::function<void(const std::string&)>;

    // Files larger than this are not ours and are treated as damaged.
    static constexpr std::uintmax_t kMaxFileBytes = 8u * 1024u * 1024u;
    // While saves are refused, the end of a frame tries again this often.
    static constexpr double kRetrySeconds = 3.0;

    // Writes `data` as the whole new contents of `file`; false with *error (one line) and
    // *errorCode (the errno of the failing step, 0 if none) when it does not.
    using FileWriter = std::function<bool(const std::filesystem::path& file, const std::string& data,
                                          std::string* error, int* errorCode)>;

    Store();

    // Loads the store from `file` (a missing file means an empty store). A file that
    // cannot be read as a store is moved aside to "<file>.damaged-<stamp>", one line is
    // logged, and the store starts empty. A file with values that fall back is copied there
    // instead, one line is logged, the readable keys load and the store is dirty, so that the
    // next save writes them back. Never throws.
    void open(const std::filesystem::path& file);
    bool isOpen() const { return !file_.empty(); }
    const std::filesystem::path& file() const { return file_; }

    int getInt(const std::string& key) const;
    std::string getString(const std::string& key) const;
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // Saves now (atomically). In memory mode it only clears the dirty flag.
    // Failures are logged, never thrown; the store then stays dirty and refused.
    void flush();
    bool dirty() const { return dirty_; }
    // Saves now if anything changed.
    void saveIfDirty();
    // The end of a frame, at engine time `now` (seconds): saves if anything changed, but while
    // saves are refused only once kRetrySeconds have passed since the last try.
    void saveIfDirty(double now);

    // The platform's word on a save it was handed after the file was written (the browser's
    // database transaction): refused keeps the store dirty so it is tried again, the old save
    // stays whole.
    void saveRefused(SaveRefusal why);
    void saveLanded();
    SaveRefusal refusal() const;  // None once a save landed

    // Replaces the file writer (tests: a disk that fills up). Empty: the atomic save.
    void setFileWriter(FileWriter writer) { writer_ = std::move(writer); }
    // The refusal a failed write's errno stands for.
    static SaveRefusal refusalFor(int errorCode);

    // Every key with its typed value (integers as numbers, strings as strings).
    nlohmann::json toJson() const;
    std::vector<std::string> keys() const;

    void setLogger(Logger logger);
    // Called after every save that reached the file.
    void setSaveListener(std::function<void()> listener) { saveListener_ = std::move(listener); }

    // Whether `file` reads back whole as a store (one object, every value an integer or a
    // text); says why not.
    static bool readable(const std::filesystem::path& file, std::string* why);

private:
    void log(const std::string& line) const;
    bool load(const std::string& text);
    void setAside(const std::string& reason);
    bool writeFile(std::string& error, int& errorCode) const;
    void keepCopyAside(const std::string& reason);
    void refuse(SaveRefusal why, bool byPlatform);

    std::map<std::string, Value> values_;
    std::filesystem::path file_;
    bool dirty_ = false;
    SaveRefusal refusal_ = SaveRefusal::None;
    bool refusedByPlatform_ = false;  // cleared only by saveLanded()
    double now_ = 0;                  // the latest engine time saveIfDirty(now) was told
    double lastTry_ = 0;              // when the refused save was last tried
    FileWriter writer_;
    Logger logger_;
    std::function<void()> saveListener_;
};

}  // namespace engine
