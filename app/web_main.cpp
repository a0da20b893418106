// The game in a browser's page: no command line, no driver; the game plays in the page's canvas
// until the page goes away (engine/platform/web/).
#include <exception>
#include <iostream>
#include <memory>

#include "engine/runtime/runtime.h"
#include "engine/base/start_trace.h"
#include "engine/platform/web/page.h"

int main() {
    engine::startMark("main");
    try {
        engine::RuntimeOptions options;
        options.headless = false;
        // The runtime lives as long as the page: the browser calls the game back, main does not wait.
        static std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>(options);
        runtime->engine().setLogSink([](const std::string& line) { engine::web::debugLine(line); });
        engine::startMark("runtime ready");
        return runtime->runWindow();
    } catch (const std::exception& e) {
        std::cerr << "quellivox: " << e.what() << "\n";
        return 1;
    }
}
