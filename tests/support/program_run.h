#pragma once
// Runs the quellivox program itself (built next to the test executables) headless, as a player's
// script would run it, and reads the state dumps it writes.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace qvtest {

// The quellivox program in the folder of the running test executable.
std::filesystem::path programPath();

struct ProgramRun {
    bool ok = false;     // exited normally with status 0
    std::string output;  // what it wrote to stdout and stderr
};

// Runs `quellivox --headless <args>` in the folder `workDir` (relative paths in a script, such
// as a dump's file, land there).
ProgramRun runProgram(const std::string& args, const std::filesystem::path& workDir);

// A dump's object of that name, or nullptr; the described fields of one of its behaviours
// (throws when the object or the behaviour is missing).
const nlohmann::json* dumpedObject(const nlohmann::json& dump, const std::string& name);
const nlohmann::json& dumpedBehaviour(const nlohmann::json& dump, const std::string& object, const std::string& type);

}  // namespace qvtest
