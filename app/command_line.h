#pragma once
// The command line:
//   quellivox                        play in a window
//   quellivox --headless --script F  run a script with no window (fixed 1/60 s frames)
//   quellivox --script F             run a script in a window, in real time, then play on
//   quellivox --headless --bot FIRST-LAST [--report FILE] [--boosters]   the bot plays levels
//   quellivox --headless --soak EVENTS [--seed N] [--repro FILE]         random input, checked
//   quellivox --headless --script F --checks   a script with the soak's checks after every frame
//   quellivox --help | --version
//   common options: --data-dir DIR  --lang RU|DE|FR|EN  --seed N  --fps N  --scene NAME
//   window: --renderer auto|gl|software
//   settings overrides: --policy-url URL  --level-policy-url URL  --ad-unit ID
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"

namespace app {

struct CommandLine {
    engine::RuntimeOptions runtime;  // runtime.headless follows --headless
    std::string script;              // --script F ("" = none)
    bool help = false;
    bool checks = false;             // --checks: the soak's checks after every frame of a script
    // --bot FIRST-LAST (levels 1 to 375), --report FILE, --boosters
    bool bot = false;
    int botFirst = 0, botLast = 0;
    std::string report;
    bool boosters = false;
    // --soak EVENTS, --repro FILE (where a failing soak writes its reproducing script)
    long long soakEvents = 0;
    std::string repro;
    bool version = false;
};

// "quellivox 0.12.0".
const char* versionText();

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws UsageError naming the bad option.
CommandLine parseCommandLine(const std::vector<std::string>& args);

const char* usageText();

}  // namespace app
