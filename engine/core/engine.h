#pragma once
// The engine as the game's behaviours see it: the objects of the loaded scene and how to find,
// make, keep and remove them; time; scene loads; the touches and the back key; the services (the
// store, the device, random numbers); the log. The engine's own side (services wiring, the frame,
// input queues, the draw list, change stamps) is in engine/core/engine_room.h.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_room.h"

namespace engine {

class Engine : public EngineRoom {
public:
    Engine();
    ~Engine();

    // The engine the game's code runs in (one at a time).
    static Engine& current();
    static bool hasCurrent();

    // ---- services ----
    Store& store() const;
    Device& device() const;
    bool hasDevice() const { return device_ != nullptr; }
    Random& random() { return random_; }

    // ---- objects ----
    Object* createObject(const std::string& name, Object* parent = nullptr);
    // Copies tmpl and its children under parent, keeping the template's local placement.
    // References of the copy's behaviours to parts of the template point into the copy.
    Object* instantiate(Object* tmpl, Object* parent = nullptr);
    // Removal at the end of the frame, or after the delay.
    void destroy(Object* obj, float delaySeconds = 0);
    void keepAcrossLoads(Object* obj);
    // Keeps the root obj across loads, unless a root of its name already lives on from an
    // earlier scene: then that one stays the only one, obj is removed at once (before it wakes)
    // and the earlier one is returned. Returns the object that is kept.
    Object* keepOnlyOne(Object* obj);
    // The first active object of that name, in hierarchy order (nullptr when none).
    Object* find(const std::string& name) const;
    // Like find, but also inactive objects.
    Object* findIncludingInactive(const std::string& name) const;
    Object* findTemplate(const std::string& name) const;
    template <class T>
    T* findOfType() const {
        for (Object* o : liveObjects())
            if (o->activeInHierarchy())
                if (T* t = o->get<T>()) return t;
        return nullptr;
    }

    // ---- time ----
    float deltaTime() const { return deltaTime_; }          // this frame's time
    float fixedDeltaTime() const { return fixedDeltaTime_; }  // the physics step
    double time() const { return time_; }                    // since start, at the start of this frame
    long long frameCount() const { return frameCount_; }

    // ---- scenes ----
    // Loads at the end of this frame; a scene that does not exist is refused with a log line and
    // the current scene stays.
    void requestScene(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }

    // ---- touches and the back key ----
    int touchCount() const { return touchCount_ >= 0 ? touchCount_ : (held_ ? 1 : 0); }
    bool backKeyDown() const { return backDown_; }  // the back key went down this frame
    // Pointer presses delivered so far (every down, whatever it landed on).
    long long pointerPresses() const { return pointerPresses_; }

    // ---- holding the game still ----
    // Holds the game still under something that covers it (a full-screen card, as a phone holds
    // a game while an advert plays): until releaseHold(), only `except` and what lies under it
    // run (start, update, lateUpdate, presses), the game's time stands (no physics, no timed
    // waits, no delayed removals), the sounds that play are paused, the back key and presses
    // elsewhere are dropped. End-of-frame routines still run. Removing `except`, or loading a
    // scene, releases the hold.
    void holdStillExcept(Object* except);
    void releaseHold();
    bool heldStill() const { return holdExcept_ != nullptr; }

    // ---- the log, and routines ----
    void log(const std::string& line);
    // A line for whoever reads the run's record (the dump's events), not printed: a diagnostic
    // with no meaning to a player or a log reader on its own.
    void debugLog(const std::string& line);
    // Runs fn at the end of this frame (after every update and lateUpdate).
    void runAtEndOfFrame(std::function<void()> fn) { endOfFrame_.push_back(std::move(fn)); }
};

inline Engine& EngineRoom::self() { return static_cast<Engine&>(*this); }
inline const Engine& EngineRoom::self() const { return static_cast<const Engine&>(*this); }

template <class T>
T* Behaviour::findOfType() const {
    return engine().findOfType<T>();
}

}  // namespace engine
