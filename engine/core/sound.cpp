// Sound sources: played, paused, stopped and held by engine time and the clip's length, the voice in the audio sink.
#include "engine/core/sound.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

namespace {
// Without a sink, or when the sink lacks the clip, the length counts as 1 second, so isPlaying
// still ends a one-shot by engine time.
double clipLength(Engine& e, const std::string& clip) {
    AudioSink* a = e.audio();
    if (a && a->hasClip(clip)) return a->clipSeconds(clip);
    return 1.0;
}
}  // namespace

void Sound::play() {
    Object* o = object();
    if (!o || !o->alive()) return;
    Engine& e = o->engine();
    AudioSink* a = e.audio();
    // The old voice must stop before the next line overwrites its only handle; -1 means no voice.
    if (a && voice_ >= 0) a->stop(voice_);
    voice_ = a ? a->play(clip, volume_, loop) : -1;
    playing_ = true;
    paused_ = false;
    startedAt_ = e.time();
    e.recordEvent("sound", clip + " (" + o->name + ")");
}

void Sound::pause() {
    if (!playing_ || paused_) return;
    Object* o = object();
    if (!o) return;
    pausedOffset_ = o->engine().time() - startedAt_;
    paused_ = true;
    if (AudioSink* a = o->engine().audio(); a && voice_ >= 0) a->pause(voice_);
}

void Sound::stop() {
    Object* o = object();
    if (o && voice_ >= 0)
        if (AudioSink* a = o->engine().audio()) a->stop(voice_);
    voice_ = -1;
    playing_ = false;
    paused_ = false;
}

bool Sound::isPlaying() const {
    if (!playing_ || paused_) return false;
    // A loop does not run out with time, so the clip's length is not asked.
    if (loop) return true;
    Object* o = object();
    if (!o) return false;
    return o->engine().time() - startedAt_ < clipLength(o->engine(), clip);
}

void Sound::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    Object* o = object();
    if (o && voice_ >= 0)
        if (AudioSink* a = o->engine().audio()) a->setVolume(voice_, volume_);
}

void Sound::onAwake() {
    Object* o = object();
    bool copy = o && o->isCopy();
    // The playing_ test keeps a source that was already started from being restarted.
    if ((playOnAwake || (playOnCopy && copy)) && !playing_) play();
}

void Sound::holdPause() {
    if (!isPlaying()) return;
    pause();
    // Marks just the sources paused by this hold; one the game paused earlier fails isPlaying
    // above and stays paused.
    heldPaused_ = paused_;
}

void Sound::holdResume() {
    if (!heldPaused_) return;
    heldPaused_ = false;
    Object* o = object();
    if (!o || !paused_) return;
    // Moving the start keeps the offset: started at 10 and paused at 12 gives 2; resumed at 20,
    // startedAt_ becomes 18, and 20 - 18 is 2 again.
    startedAt_ = o->engine().time() - pausedOffset_;
    paused_ = false;
    if (AudioSink* a = o->engine().audio(); a && voice_ >= 0) a->resume(voice_);
}

void Sound::onDestroyed() {
    Object* o = object();
    if (o && voice_ >= 0)
        if (AudioSink* a = o->engine().audio()) a->stop(voice_);
    voice_ = -1;
}

}  // namespace engine
