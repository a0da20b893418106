#pragma once
#include <string>

#include "engine/core/component.h"

namespace engine {

// An audio source. Whether it is playing follows engine time and the clip's length, not the
// mixer, so headless runs behave exactly like windowed ones.
class Sound : public ComponentOf<Sound> {
public:
    static constexpr Kind kKind = Kind::Sound;
    const char* typeName() const override { return "Sound"; }
    Sound() = default;
    Sound(const Sound& o)
        : ComponentOf<Sound>(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), playOnCopy(o.playOnCopy), volume_(o.volume_) {}

    std::string clip;
    bool loop = false;
    bool playOnAwake = false;
    bool playOnCopy = false;  // plays when the object is made as a copy (one-shot sound objects)

    void play();   // from the start (resumes a paused source)
    void pause();
    void stop();
    bool isPlaying() const;
    float volume() const { return volume_; }
    void setVolume(float v);

    // Engine-side bookkeeping.
    void onAwake();
    void onDestroyed();
    // While the game is held still: pauses the source if it plays (holdPause), and resumes what
    // holdPause paused (holdResume).
    void holdPause();
    void holdResume();

private:
    float volume_ = 1;
    bool playing_ = false;
    bool paused_ = false;
    double startedAt_ = 0;     // engine time of the (virtual) start
    double pausedOffset_ = 0;  // seconds into the clip when paused
    int voice_ = -1;
    bool heldPaused_ = false;  // paused by a hold of the game
};

}  // namespace engine
