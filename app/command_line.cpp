/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks that the
 * options given fit together. Options may come in any order, because combinations are judged after
 * the loop, when all of them are known; when one is repeated, the later value replaces the
 * earlier. A bad value, an unknown option or a wrong combination ends the parse with UsageError,
 * so a caller gets either a checked CommandLine or the exception. The two text functions at the
 * end hold the version and usage texts.
 */
#include "app/command_line.h"

#include <charconv>
#include <limits>

#include "engine/platform/device.h"
#include "game/board/level_table.h"

namespace app {

namespace {

// Strict: the number must fill the whole text and lie in lo..hi, both ends included. from_chars
// takes a minus sign but no plus and no leading blank, so "+5", " 5" and "5x" are refused, and a
// number too big for long long comes back as an error in ec rather than wrapped.
long long parseInteger(const std::string& opt, const std::string& text, long long lo, long long hi) {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end || v < lo || v > hi)
        throw UsageError(opt + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" +
                         text + "\"");
    return v;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    cl.runtime.headless = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not read it as an option next. The value is
        // taken whatever it looks like: "--script --headless" names a script "--headless". a stays
        // bound to the option itself, so messages after the call still name the option.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--headless") {
            cl.runtime.headless = true;
        } else if (a == "--script") {
            cl.script = value();
        } else if (a == "--data-dir") {
            cl.runtime.dataDir = value();
            if (cl.runtime.dataDir.empty()) throw UsageError("--data-dir needs a folder");
        } else if (a == "--lang") {
            std::string l = value();
            std::string up;
            // Only ASCII letters are raised, with no locale: "de" becomes "DE", and the message
            // below still quotes the text as typed.
            for (char c : l) up += char(c >= 'a' && c <= 'z' ? c - 32 : c);
            if (up != "RU" && up != "DE" && up != "FR" && up != "EN") throw UsageError("--lang wants RU, DE, FR or EN, not \"" + l + "\"");
            cl.runtime.lang = up;
        } else if (a == "--seed") {
            // parseInteger works in signed long long, so seeds stop at its maximum, half the range
            // of uint64_t.
            cl.runtime.seed = uint64_t(parseInteger(a, value(), 0, std::numeric_limits<long long>::max()));
        } else if (a == "--fps") {
            cl.runtime.fps = int(parseInteger(a, value(), 1, 1000));
        } else if (a == "--scene") {
            cl.runtime.scene = value();
            if (cl.runtime.scene.empty()) throw UsageError("--scene needs a scene name");
        } else if (a == "--clock") {
            cl.runtime.clock = value();
            // The result serves only as a yes or no here; the runtime options carry the text
            // itself.
            if (!engine::parseDateTime(cl.runtime.clock))
                throw UsageError("--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + cl.runtime.clock + "\"");
        } else if (a == "--policy-url") {
            cl.runtime.policyUrl = value();
        } else if (a == "--level-policy-url") {
            cl.runtime.levelPolicyUrl = value();
        } else if (a == "--ad-unit") {
            cl.runtime.adUnit = value();
        } else if (a == "--bot") {
            std::string range = value();
            // "3-7" splits into 3 and 7; a lone "5" means 5 to 5. With "-5" the first part is
            // empty and parseInteger refuses it.
            size_t dash = range.find('-');
            std::string first = dash == std::string::npos ? range : range.substr(0, dash);
            std::string last = dash == std::string::npos ? range : range.substr(dash + 1);
            cl.bot = true;
            try {
                cl.botFirst = int(parseInteger("FIRST", first, 1, game::kLevelCount));
                // FIRST is the lower limit for LAST, so "9-4" fails here without a separate
                // comparison.
                cl.botLast = int(parseInteger("LAST", last, cl.botFirst, game::kLevelCount));
            } catch (const UsageError&) {
                // Only the levels there are: a level outside the table would be reported as played.
                throw UsageError("--bot wants FIRST-LAST, levels from 1 to " + std::to_string(game::kLevelCount) +
                                 " with FIRST no greater than LAST, not \"" + range + "\"");
            }
        } else if (a == "--report") {
            cl.report = value();
            if (cl.report.empty()) throw UsageError("--report needs a file");
        } else if (a == "--boosters") {
            cl.boosters = true;
        } else if (a == "--soak") {
            cl.soakEvents = parseInteger(a, value(), 1, 1000000000000LL);
        } else if (a == "--repro") {
            cl.repro = value();
            if (cl.repro.empty()) throw UsageError("--repro needs a file");
        } else if (a == "--checks") {
            cl.checks = true;
        } else if (a == "--renderer") {
            std::string r = value();
            if (!engine::parseRendererChoice(r, &cl.runtime.renderer))
                throw UsageError("--renderer wants auto, gl or software, not \"" + r + "\"");
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else {
            throw UsageError("unknown option \"" + a + "\"");
        }
    }
    // --soak accepts 1 and up, so 0 can stand for not given.
    const bool soak = cl.soakEvents > 0;
    if (int(cl.bot) + int(soak) + int(!cl.script.empty()) > 1)
        throw UsageError("--bot, --soak and --script are different runs: give one of them");
    if ((cl.bot || soak) && !cl.runtime.headless) throw UsageError(std::string(cl.bot ? "--bot" : "--soak") + " runs only with --headless");
    if ((!cl.report.empty() || cl.boosters) && !cl.bot) throw UsageError("--report and --boosters go with --bot");
    if (!cl.repro.empty() && !soak) throw UsageError("--repro goes with --soak");
    // A bot or soak run cannot get here with a script, so a script with --headless is all that is
    // left to ask for.
    if (cl.checks && (cl.script.empty() || !cl.runtime.headless)) throw UsageError("--checks goes with --headless --script");
    return cl;
}

const char* versionText() {
#ifdef QV_VERSION
    // QV_VERSION has to be a string literal: the compiler joins it to the texts on both sides.
    return "quellivox " QV_VERSION "\n";
#else
    return "quellivox\n";
#endif
}

const char* usageText() {
    return "usage:\n"
           "  quellivox                        play in a window\n"
           "  quellivox --headless --script F  run a script with no window (fixed 1/60 s frames)\n"
           "  quellivox --script F             run a script in a window in real time, then play on\n"
           "  quellivox --headless --bot FIRST-LAST [--report FILE] [--boosters]\n"
           "                                   the bot plays the levels; one JSON line a level\n"
           "  quellivox --headless --soak EVENTS [--seed N] [--repro FILE]\n"
           "                                   random input over every scene, checked every frame\n"
           "  quellivox --headless --script F --checks\n"
           "                                   a script with the soak's checks after every frame\n"
           "  quellivox --help | --version\n"
           "common options: --data-dir DIR  --lang RU|DE|FR|EN  --seed N  --fps N  --scene NAME\n"
           "                --clock \"YYYY-MM-DD HH:MM:SS\" (the headless device clock at start)\n"
           "window:         --renderer auto|gl|software  (auto: OpenGL on a GPU, else software)\n"
           "settings:       --policy-url URL  --level-policy-url URL  --ad-unit ID\n";
}

}  // namespace app
