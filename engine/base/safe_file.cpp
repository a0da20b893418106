// The game's own files read and written without trusting what lies at their paths: the one save path.
#include "engine/base/safe_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string errnoText() { return std::strerror(errno); }

// What stands at a path that is not a regular file, in words.
std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Whether the target may be replaced: nothing there, or a regular file. Says why not.
bool replaceable(const std::string& path, std::string* why) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *why = errnoText();
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    *why = "it is " + kindOf(st.st_mode) + ", not a file; it is left as it is";
    return false;
}

// Drawn anew for every name, from the system (a generator seeded once would hand a forked
// process the same names as its parent).
std::string randomHex() {
    unsigned long long v = 0;
    if (::getentropy(&v, sizeof v) != 0) {
        static std::atomic<unsigned long long> counter{0};
        v = std::random_device{}() ^ (counter++ << 32) ^
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<unsigned long long>(::getpid()) << 40);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", v);
    return hex;
}

bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

bool allHex(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool allDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool saveFile(const std::string& path, const std::vector<std::string_view>& parts, std::string* error,
              const SaveOptions& options, int* errorCode) {
    std::string why;
    int code = 0;  // the errno of the step that failed
    auto fail = [&](const std::string& reason) {
        if (error) *error = "cannot save " + path + ": " + reason;
        if (errorCode) *errorCode = code;
        return false;
    };
    if (path.empty()) return fail("no file name");
    const fs::path target(path);
    if (!target.has_filename()) return fail("no file name");
    if (!replaceable(path, &why)) return fail(why);

    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = (fs::path(folder) / (target.filename().string() + "." + randomHex() + ".tmp")).string();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            code = errno;
            return fail("cannot create a temporary file in " + folder + ": " + errnoText());
        }
    }
    if (fd < 0) return fail("cannot create a temporary file in " + folder + ": no free name");

    std::uintmax_t total = 0;
    bool ok = true;
    for (std::string_view part : parts) {
        if (!writeAll(fd, part)) {
            code = errno;
            why = "cannot write: " + errnoText();
            ok = false;
            break;
        }
        total += part.size();
    }
    if (ok && ::fsync(fd) != 0) {
        code = errno;
        why = "cannot flush to the disk: " + errnoText();
        ok = false;
    }
    if (ok) {
        // What was written is all there.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uintmax_t(st.st_size) != total) {
            why = "the written file is not whole";
            ok = false;
        }
    }
    if (::close(fd) != 0 && ok) {
        code = errno;
        why = "cannot close: " + errnoText();
        ok = false;
    }
    // Looked at again just before: something may have been put in the target's place meanwhile.
    if (ok && !replaceable(path, &why)) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        code = errno;
        why = "cannot replace it: " + errnoText();
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (options.syncFolder) syncFolder(folder);
    return true;
}

bool isSaveLeftover(const std::string& name, const std::string& target) {
    std::string rest;
    if (!target.empty()) {
        if (name.size() <= target.size() || name.compare(0, target.size(), target) != 0 || name[target.size()] != '.')
            return false;
        rest = name.substr(target.size());  // ".<random>.tmp", ".tmp", ".tmp<digits>"
    } else {
        // "<anything>.tmp" (the random form among them) or "<anything>.tmp<digits>"
        const std::size_t at = name.rfind(".tmp");
        if (at == std::string::npos || at == 0) return false;
        return allDigits(name.substr(at + 4));
    }
    if (rest == ".tmp") return true;
    if (rest.rfind(".tmp", 0) == 0) return allDigits(rest.substr(4));
    if (rest.size() > 5 && rest.compare(rest.size() - 4, 4, ".tmp") == 0) return allHex(rest.substr(1, rest.size() - 5));
    return false;
}

void removeLeftoverSaves(const std::string& path, double olderThanSeconds) {
    const fs::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    const std::string name = target.filename().string();
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    const auto now = std::chrono::system_clock::now();
    while (dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (!isSaveLeftover(entry, name)) continue;
        const std::string full = (fs::path(folder) / entry).string();
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        // The older forms are no longer made by anyone: they go at any age.
        const bool randomForm = entry.size() > name.size() + 5 && entry.compare(entry.size() - 4, 4, ".tmp") == 0 &&
                                entry != name + ".tmp";
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
        if (randomForm && std::chrono::duration<double>(now - modified).count() < olderThanSeconds) continue;
        ::unlink(full.c_str());
    }
    ::closedir(d);
}

RegularFile::~RegularFile() { close(); }

void RegularFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    readSoFar_ = 0;
}

bool RegularFile::open(const std::string& path, std::uintmax_t maxBytes, std::string* error, bool followLinks,
                       bool* absent) {
    close();
    if (absent) *absent = false;
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        close();
        return false;
    };
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    fd_ = ::open(path.c_str(), flags);
    if (fd_ < 0) {
        const int err = errno;
        if (err == ENOENT && absent) *absent = true;
        if (err == ELOOP || err == EMLINK) return fail("it is a symbolic link, not a file");
        errno = err;
        return fail(errnoText());
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail(errnoText());
    if (!S_ISREG(st.st_mode)) return fail("it is " + kindOf(st.st_mode) + ", not a file");
    if (std::uintmax_t(st.st_size) > maxBytes)
        return fail("it is too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) + ")");
    size_ = std::uintmax_t(st.st_size);
    // Reads of a regular file wait as usual.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool RegularFile::read(void* into, std::size_t n) {
    if (fd_ < 0) return false;
    char* p = static_cast<char*>(into);
    while (n > 0) {
        ssize_t got = ::read(fd_, p, n);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return false;  // the end came first
        p += got;
        n -= std::size_t(got);
        readSoFar_ += std::uintmax_t(got);
    }
    return true;
}

bool RegularFile::readAll(std::string* out) {
    if (fd_ < 0) return false;
    out->clear();
    // The size known from fstat, then whatever the file still holds (it may have grown).
    const std::uintmax_t expected = size_ > readSoFar_ ? size_ - readSoFar_ : 0;
    out->resize(std::size_t(expected));
    if (expected > 0 && !read(out->data(), std::size_t(expected))) return false;
    char more[4096];
    for (;;) {
        ssize_t got = ::read(fd_, more, sizeof more);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (std::uintmax_t(out->size()) + std::uintmax_t(got) > size_) return false;  // grew past what was accepted
        out->append(more, std::size_t(got));
    }
}

void RegularFile::touch() {
    if (fd_ >= 0) ::futimens(fd_, nullptr);
}

bool readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string* out, std::string* error,
                     bool followLinks) {
    RegularFile f;
    if (!f.open(path, maxBytes, error, followLinks)) return false;
    if (!f.readAll(out)) {
        if (error) *error = path + ": cannot be read: " + errnoText();
        return false;
    }
    return true;
}

}  // namespace engine
