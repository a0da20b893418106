/*
 * Runs the built program through the shell, collects its output from a file in the work folder,
 * and looks things up in a parsed state dump. The lookups return pointers and references into the
 * caller's JSON, so the dump must outlive them.
 */
#include "tests/support/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qvtest {

namespace fs = std::filesystem;

fs::path programPath() {
    char buf[4096];
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return fs::path(buf).parent_path() / "quellivox";
}

ProgramRun runProgram(const std::string& args, const fs::path& workDir) {
    const fs::path out = workDir / "program-output.txt";
    // The quotes keep paths with spaces whole, while args stays unquoted so that the shell splits
    // it into separate arguments. If cd fails, the program doesn't start and ok stays false.
    const std::string cmd = "cd '" + workDir.string() + "' && '" + programPath().string() + "' --headless " + args +
                            " > '" + out.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    ProgramRun run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream f(out);
    run.output.assign(std::istreambuf_iterator<char>(f), {});
    return run;
}

const nlohmann::json* dumpedObject(const nlohmann::json& dump, const std::string& name) {
    // The dump must have an "objects" entry, as the const operator[] doesn't add a missing key.
    // With duplicate names the first match wins.
    for (const nlohmann::json& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

const nlohmann::json& dumpedBehaviour(const nlohmann::json& dump, const std::string& object, const std::string& type) {
    const nlohmann::json* o = dumpedObject(dump, object);
    if (!o || !o->contains("behaviours") || !(*o)["behaviours"].contains(type))
        throw std::runtime_error("the dump has no " + type + " on " + object);
    return (*o)["behaviours"][type];
}

}  // namespace qvtest
