#include "app/app_main.h"

#include <SDL.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>

#include "app/bot_runner.h"
#include "app/command_line.h"
#include "app/script_driver.h"
#include "engine/data/scene_loader.h"
#include "engine/platform/quit_signal.h"
#include "engine/platform/video_start.h"
#include "engine/base/safe_file.h"
#include "engine/base/start_trace.h"
#include "app/soak_runner.h"

namespace app {

bool displayAvailable(std::string* why) {
    if (!engine::displayMayShow(why)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = std::string("the video system does not start (") + SDL_GetError() + ")";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name == "dummy" || name == "offscreen" || name.empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *why = "the only video driver is \"" + name + "\", which shows nothing";
        return false;
    }
    // The video system stays up for the window: starting it twice costs a second connection.
    return true;
}

std::string builtInDemoScript() {
    return "# three seconds of the first scene\n"
           "seconds 3\n";
}

namespace {

int runHeadless(engine::Runtime& rt, const std::string& scriptText, const std::string& scriptName, bool checks,
                std::ostream& out, std::ostream& err) {
    ScriptDriver driver(rt);
    // SIGTERM and SIGINT end the run between frames, as quitting the game would (see below).
    engine::QuitSignalWatch signals;
    SoakChecks checker(rt);
    std::string failure;
    if (checks)
        driver.setAfterFrame([&] {
            if (failure.empty()) failure = checker.afterFrame();
            if (!failure.empty()) throw std::runtime_error("check failed: " + failure);
        });
    try {
        rt.loadScene(rt.startScene());
    } catch (const std::exception& e) {
        err << "quellivox: the first scene " << rt.startScene() << " does not load: " << e.what() << "\n";
        return 1;
    }
    try {
        driver.run(scriptText);
    } catch (const ScriptError& e) {
        err << scriptName << ":" << e.line << ": " << e.what() << "\n";
        return 1;
    } catch (const ScriptStopped& stop) {
        rt.leave();
        out << "quellivox: " << scriptName << " stopped by signal " << stop.signal << " at frame "
            << rt.engine().frameCount() << "; scene " << rt.engine().sceneName() << "\n";
        return 128 + stop.signal;
    }
    // The end of the script is the game quitting: the behaviours store what they must.
    rt.leave();
    out << "quellivox: " << scriptName << " ran " << (driver.framesRun() + 1) << " frames; scene " << rt.engine().sceneName()
        << " at frame " << rt.engine().frameCount() << (checks ? "; every check held" : "") << "\n";
    return 0;
}

// A script in a window: the window loop asks the driver before every frame; a bad line ends the
// run with exit code 1; when the script ends the game plays on.
int runWindowScript(engine::Runtime& rt, const std::string& scriptText, const std::string& scriptName, std::ostream& err) {
    ScriptDriver driver(rt);
    driver.start(scriptText);
    bool running = true;
    return rt.runWindow([&]() -> int {
        if (!running) return -1;
        try {
            running = driver.pump();
        } catch (const ScriptError& e) {
            err << scriptName << ":" << e.line << ": " << e.what() << "\n" << std::flush;
            return 1;
        }
        return -1;
    });
}

// A script is a regular file of a reasonable size: never a folder, a device that streams (or
// never ends) or a FIFO that blocks. The largest scripts are the soak's repro scripts of a long
// run (some 80 MB for a million events).
constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t(128) << 20;

// A scene asked for on the command line names a scene file, else the command line is wrong.
void checkSceneOption(const CommandLine& cl) {
    if (cl.runtime.scene.empty()) return;
    const std::string dir = cl.runtime.assetDir.empty() ? engine::defaultAssetDir() : cl.runtime.assetDir;
    if (engine::sceneFileExists(dir, cl.runtime.scene)) return;
    std::string known;
    for (const std::string& n : engine::sceneNames(dir)) known += (known.empty() ? "" : ", ") + n;
    throw UsageError("--scene: there is no scene \"" + cl.runtime.scene + "\"" + (known.empty() ? "" : " (the scenes: " + known + ")"));
}

}  // namespace

int runApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    engine::startMark("main");
    CommandLine cl;
    try {
        cl = parseCommandLine(args);
        checkSceneOption(cl);
    } catch (const UsageError& e) {
        err << "quellivox: " << e.what() << "\n" << usageText();
        return 2;
    }
    if (cl.help) {
        out << usageText();
        return 0;
    }
    if (cl.version) {
        out << versionText();
        return 0;
    }
    if (cl.bot) {
        BotOptions bo;
        bo.first = cl.botFirst;
        bo.last = cl.botLast;
        bo.report = cl.report;
        bo.boosters = cl.boosters;
        bo.runtime = cl.runtime;
        return runBot(bo, out, err);
    }
    if (cl.soakEvents > 0) {
        SoakOptions so;
        so.events = cl.soakEvents;
        so.seed = cl.runtime.seed.value_or(1);
        so.repro = cl.repro;
        so.runtime = cl.runtime;
        return runSoak(so, out, err);
    }

    std::string scriptText, scriptName;
    if (!cl.script.empty()) {
        std::string why;
        if (!engine::readRegularFile(cl.script, kMaxScriptBytes, &scriptText, &why, true)) {
            err << "quellivox: cannot run the script " << why << "\n";
            return 2;
        }
        scriptName = cl.script;
    }
    // A window: the video system starts (the display's connection and input method, some 20 ms) on a
    // thread of its own while the game makes itself and loads its first scene.
    std::unique_ptr<engine::Runtime> early;
    std::exception_ptr earlyFailure;
    if (!cl.runtime.headless) {
        std::string why;
        bool shows = false;
        if (engine::videoCanStartAside()) {
            std::thread video([&] { shows = displayAvailable(&why); });
            {
                engine::CLocaleHere c;
                try {
                    early = std::make_unique<engine::Runtime>(cl.runtime);
                    engine::startMark("runtime made");
                    early->prepareWindow();
                } catch (...) {
                    earlyFailure = std::current_exception();
                }
            }
            video.join();
        } else {
            shows = displayAvailable(&why);
        }
        engine::startMark("video started");
        if (!shows) {
            // Made for a window that cannot open: the headless run makes its own.
            early.reset();
            earlyFailure = nullptr;
            out << "quellivox: no display (" << why << "); running " << (cl.script.empty() ? "the built-in demo script" : cl.script)
                << " headless instead\n";
            cl.runtime.headless = true;
        }
    }
    if (cl.runtime.headless && cl.script.empty()) {
        scriptText = builtInDemoScript();
        scriptName = "(built-in demo)";
    }

    try {
        if (earlyFailure) std::rethrow_exception(earlyFailure);
        std::unique_ptr<engine::Runtime> made = early ? std::move(early) : std::make_unique<engine::Runtime>(cl.runtime);
        engine::Runtime& rt = *made;
        engine::startMark("runtime ready");
        if (!cl.runtime.headless) return cl.script.empty() ? rt.runWindow() : runWindowScript(rt, scriptText, scriptName, err);
        return runHeadless(rt, scriptText, scriptName, cl.checks, out, err);
    } catch (const std::exception& e) {
        err << "quellivox: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
