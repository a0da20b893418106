#pragma once
// The base of the game's classes. The engine calls the hooks; the helpers reach the engine.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace engine {

class Engine;
class Object;
class Store;
class Random;
class Device;

// The store keys of the game's two sound switches and the value that turns one off: playSound()
// plays only while the sound switch is not off, musicOn() tells whether the music switch is. The
// game names them (they are its facts); with no key named, both count as on.
struct SoundSwitches {
    std::string soundKey, musicKey, offValue;
};
void setSoundSwitches(SoundSwitches switches);

struct PointerEvent {
    Vec2 world;   // the pointer in world units
    Vec2 screen;  // the pointer in window pixels (origin top-left)
};

class Behaviour : public Component {
public:
    // Lower runs first (start, update, lateUpdate); ties go by creation order.
    virtual int executionOrder() const { return 0; }
    virtual void describe(Fields&) {}

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}

    // Pointer events go only to behaviours that say they take them.
    virtual bool takesPointer() const { return false; }
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onEndDrag(const PointerEvent&) {}

    virtual void onTriggerEnter(Object& other) {}

    // The app is about to quit or go to the background (window close, SIGTERM or SIGINT, the
    // Android pause event): the last moment to store what must not be lost. The store is saved
    // right after every behaviour has had its call.
    virtual void onLeaving() {}

    // The scene this behaviour belongs to is about to be unloaded for another one (its object is
    // not kept across loads): the last moment to finish what the change cuts short, such as a
    // fade of a sound that lives on.
    virtual void onSceneUnload() {}

    bool awoken = false;   // awake() has run
    bool started = false;  // start() has run

protected:
    Behaviour() { kind_ = Kind::Behaviour; }
    Behaviour(const Behaviour& o) : Component(o) {}

    // Helpers for the game's code.
    Engine& engine() const;
    Store& store() const;
    Random& random() const;
    Device& device() const;
    float deltaTime() const;       // this frame's time
    float fixedDeltaTime() const;  // the physics step
    float time() const;            // engine time since start, at the start of this frame
    Object* find(const std::string& name) const;
    template <class T>
    T* findOfType() const;
    Object* instantiate(Object* tmpl, Object* parent = nullptr) const;
    void destroy(Object* obj, float delaySeconds = 0) const;
    void loadScene(const std::string& name) const;
    // The scene this one will load next: where the loop can, its pictures are made meanwhile.
    void sceneAhead(const std::string& name) const;
    void log(const std::string& line) const;
    void debugLog(const std::string& line) const;
    void runAtEndOfFrame(std::function<void()> fn) const;
    // Plays the sound on obj if the sound switch is not off (see SoundSwitches).
    void playSound(Object* obj) const;
    bool soundOn() const;
    bool musicOn() const;
};

template <class T, class Base = Behaviour>
class BehaviourOf : public Base {
public:
    std::unique_ptr<Component> clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

}  // namespace engine

// Behaviour::findOfType is defined in engine/core/engine.h, which every behaviour includes.
