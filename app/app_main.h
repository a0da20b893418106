#pragma once
// The program: parses the command line and plays in a window or runs the headless driver.
#include <ostream>
#include <string>
#include <vector>

namespace app {

// Exit codes: 0 done, 1 the run failed (a script error, a bad scene, a broken setting), 2 a bad
// command line.
int runApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Whether a real window can be opened here (a display is set and SDL's video starts on a real
// driver).
bool displayAvailable(std::string* why);

// The script run when `quellivox` finds no display.
std::string builtInDemoScript();

}  // namespace app
