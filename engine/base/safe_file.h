#pragma once
// Reading and writing the game's own files without trusting what lies at their paths.
//
// Every file the game writes (the player-state store, window.json, dumps, screenshots, the kept
// pictures and sounds) goes through saveFile(): the bytes go to a new file made exclusively under
// a random name in the target's folder, are flushed to the disk and checked, and only then is the
// new file renamed over the target, so the target holds either its old or its new contents. The
// target is replaced only when it is a regular file or is not there at all: a symbolic link, a
// device, a FIFO, a socket or a folder in its place is refused, never followed or replaced.
//
// Reading: RegularFile opens a path without blocking (a FIFO in the file's place does not hang the
// game), by default without following a symbolic link, and hands out its bytes only when it is a
// regular file of a size the caller accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SaveOptions {
    // Also flush the folder, so that the rename itself survives a power cut (the store, the
    // window size). Files that prove themselves when read (the caches) may leave it out.
    bool syncFolder = true;
};

// Writes the parts, one after the other, as the whole new contents of `path`. False when anything
// fails (the target is no regular file, the folder is missing or full, a write, the flush or the
// rename fails); *error then holds one line naming the file and the reason, *errorCode (when given)
// the errno of the step that failed (ENOSPC for a full disk; 0 when no call failed), and no
// temporary file is left behind.
bool saveFile(const std::string& path, const std::vector<std::string_view>& parts, std::string* error,
              const SaveOptions& options = {}, int* errorCode = nullptr);
inline bool saveFile(const std::string& path, std::string_view bytes, std::string* error, const SaveOptions& options = {},
                     int* errorCode = nullptr) {
    return saveFile(path, std::vector<std::string_view>{bytes}, error, options, errorCode);
}

// Whether `name` (a file name, no folder) is a temporary file of a save of `target` (a file name),
// or, with target empty, of any save: "<target>.<random>.tmp", and the older forms
// "<target>.tmp" and "<target>.tmp<digits>".
bool isSaveLeftover(const std::string& name, const std::string& target = "");

// Removes the temporary files that saves of `path` cut short left in its folder, when they are at
// least `olderThanSeconds` old (a save in progress in another process is younger). Only regular
// files and links are removed (a link itself, never what it points to).
void removeLeftoverSaves(const std::string& path, double olderThanSeconds);

// A regular file opened for reading (closed when this goes).
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Opens `path`: without following a symbolic link unless followLinks, without blocking, and
    // only when it is a regular file of at most maxBytes. False with *error set otherwise; `absent`
    // (when given) tells whether there was nothing at the path at all.
    bool open(const std::string& path, std::uintmax_t maxBytes, std::string* error, bool followLinks = false,
              bool* absent = nullptr);
    std::uintmax_t size() const { return size_; }
    // Exactly n bytes, from where the last read ended; false at a read error or the file's end.
    bool read(void* into, std::size_t n);
    // The rest of the file.
    bool readAll(std::string* out);
    // Sets the file's modification time to now (the file opened, never a link's target).
    void touch();
    void close();

private:
    int fd_ = -1;
    std::uintmax_t size_ = 0;
    std::uintmax_t readSoFar_ = 0;
};

// The most any of the game's own data files (settings, scenes, recipes, pictures) may hold.
constexpr std::uintmax_t kMaxAssetBytes = std::uintmax_t(64) << 20;

// The whole of a regular file of at most maxBytes (see RegularFile::open).
bool readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string* out, std::string* error,
                     bool followLinks = false);

}  // namespace engine
