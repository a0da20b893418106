// The loop of a host that calls the game back: timers for the frames of logic, the display's frame callback only for a picture to show.
#include "engine/platform/callback_loop.h"

namespace engine {

CallbackLoop::CallbackLoop(Host& host, const FramePacer::Options& options, double now) : host_(host), pacer_(options, now) {}

void CallbackLoop::restart(const FramePacer::Options& options, double now) {
    pacer_ = FramePacer(options, now);
    waiting_ = true;
}

CallbackLoop::Call CallbackLoop::wake(double now, bool displayFrame) {
    if (host_.stopped()) return {};
    const bool input = host_.inputWaiting();
    const FramePacer::Turn turn = pacer_.onDisplayFrame(now, input);
    const long long scene = host_.sceneLoads();
    for (long long i = 0; i < turn.dueFrames && !host_.stopped(); ++i) {
        host_.logicFrame();
        if (host_.pictureChanged()) waiting_ = true;
        pacer_.ranDueFrame();
        // A still screen that moved on to a new scene (a timer's): the new one is seen from its start.
        if (host_.sceneLoads() != scene) {
            pacer_.skipDueFrames(turn.dueFrames - i - 1);
            break;
        }
    }
    if (turn.frame && !host_.stopped()) {
        host_.readInput();
        pacer_.beginFrame(now);
        host_.logicFrame();
        if (host_.pictureChanged()) waiting_ = true;
        if (!host_.stopped()) pacer_.endFrame(now, waiting_ || input);
    }
    if (host_.stopped()) return {};
    if (waiting_ && displayFrame) {
        host_.showPicture();
        waiting_ = false;
    }
    if (waiting_) return {true, now};
    return {false, pacer_.dueAt()};
}

}  // namespace engine
