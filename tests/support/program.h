#pragma once
// The quellivox program built beside the test executables, for tests that run it as a player would.
#include <unistd.h>

#include <filesystem>

namespace qvtest {

inline std::filesystem::path programPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path() / "quellivox";
}

}  // namespace qvtest
