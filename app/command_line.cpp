#include "app/command_line.h"

#include <charconv>
#include <limits>

namespace app {

namespace {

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
            for (char c : l) up += char(c >= 'a' && c <= 'z' ? c - 32 : c);
            if (up != "RU" && up != "DE" && up != "FR" && up != "EN") throw UsageError("--lang wants RU, DE, FR or EN, not \"" + l + "\"");
            cl.runtime.lang = up;
        } else if (a == "--seed") {
            cl.runtime.seed = uint64_t(parseInteger(a, value(), 0, std::numeric_limits<long long>::max()));
        } else if (a == "--fps") {
            cl.runtime.fps = int(parseInteger(a, value(), 1, 1000));
        } else if (a == "--scene") {
            cl.runtime.scene = value();
            if (cl.runtime.scene.empty()) throw UsageError("--scene needs a scene name");
        } else if (a == "--policy-url") {
            cl.runtime.policyUrl = value();
        } else if (a == "--level-policy-url") {
            cl.runtime.levelPolicyUrl = value();
        } else if (a == "--ad-unit") {
            cl.runtime.adUnit = value();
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
    if (!cl.script.empty() && !cl.runtime.headless) throw UsageError("--script runs only with --headless");
    return cl;
}

const char* versionText() {
#ifdef QV_VERSION
    return "quellivox " QV_VERSION "\n";
#else
    return "quellivox\n";
#endif
}

const char* usageText() {
    return "usage:\n"
           "  quellivox                        play in a window\n"
           "  quellivox --headless --script F  run a script with no window (fixed 1/60 s frames)\n"
           "  quellivox --help | --version\n"
           "common options: --data-dir DIR  --lang RU|DE|FR|EN  --seed N  --fps N  --scene NAME\n"
           "window:         --renderer auto|gl|software  (auto: OpenGL on a GPU, else software)\n"
           "settings:       --policy-url URL  --level-policy-url URL  --ad-unit ID\n";
}

}  // namespace app
