#pragma once
// The engine: objects of the loaded scene, the frame order, time, input routing, scene loads.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"

namespace engine {

class Store;
class Device;
class Image;

// Physics runs at the fixed step; the physics module implements this.
class PhysicsSystem {
public:
    virtual ~PhysicsSystem() = default;
    virtual void step(float dt) = 0;             // one fixed step, then the contact pass
    virtual void forget(Object& obj) = 0;        // obj was destroyed or deactivated
    virtual void clear() = 0;                    // forget every body (the engine is going away)
};

// Audio playback; the audio module implements this (headless: nothing is heard).
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual int play(const std::string& clip, float volume, bool loop) = 0;  // voice or -1
    virtual void setVolume(int voice, float volume) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void stop(int voice) = 0;
    virtual bool hasClip(const std::string& clip) const = 0;
    virtual double clipSeconds(const std::string& clip) const = 0;
};

struct EngineEvent {
    long long frame;
    std::string kind;    // "sound", "scene", "url", "share", "quit", "log", "key" (the back key)
    std::string detail;
};

struct PointerInput {
    enum class Type { Down, Move, Up } type;
    Vec2 world;
    Vec2 screen;
};

// One drawable in draw order: an Image, a Label or a Particles component.
struct Drawable {
    Object* object;
    Component* component;
    int sortingOrder;
    Object* mask = nullptr;  // the nearest object above whose picture clips this one (Image::clipChildren)
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game's code runs in (one at a time).
    static Engine& current();
    static bool hasCurrent();

    // Services.
    void setStore(Store* s) { store_ = s; }
    Store& store() const;
    void setDevice(Device* d) { device_ = d; }
    Device& device() const;
    bool hasDevice() const { return device_ != nullptr; }
    Random& random() { return random_; }
    void setAudio(AudioSink* a) { audio_ = a; }
    AudioSink* audio() const { return audio_; }
    void setPhysics(std::unique_ptr<PhysicsSystem> p);
    PhysicsSystem* physics() const { return physics_.get(); }
    // Builds the objects of a scene by name (the scene-file loader). Throws on a bad scene.
    using SceneBuilder = std::function<void(Engine&, const std::string&)>;
    void setSceneBuilder(SceneBuilder b) { builder_ = std::move(b); }
    // Says whether a scene of that name exists; requestScene refuses the others (none set: all).
    using SceneCheck = std::function<bool(const std::string&)>;
    void setSceneCheck(SceneCheck c) { sceneCheck_ = std::move(c); }

    // Objects.
    Object* createObject(const std::string& name, Object* parent = nullptr);
    Object* createTemplate(const std::string& name, Object* parent = nullptr);  // not in the scene
    // Copies tmpl and its children under parent, keeping the template's local placement.
    // References of the copy's behaviours to parts of the template point into the copy.
    Object* instantiate(Object* tmpl, Object* parent = nullptr);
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
    Object* byId(int id) const;
    template <class T>
    T* findOfType() const {
        for (Object* o : liveObjects())
            if (o->activeInHierarchy())
                if (T* t = o->get<T>()) return t;
        return nullptr;
    }
    const std::vector<Object*>& roots() const { return roots_; }
    // Every object of the scene, depth-first in hierarchy order.
    std::vector<Object*> liveObjects() const;
    // Objects that carry a body or an area (for the physics system).
    const std::vector<Object*>& physicsObjects() const { return physicsObjects_; }

    // Time.
    float deltaTime() const { return deltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    double time() const { return time_; }
    long long frameCount() const { return frameCount_; }
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;

    // Scenes.
    // Loads at the end of this frame; a scene that does not exist is refused with a log line and
    // the current scene stays.
    void requestScene(const std::string& name);
    void loadSceneNow(const std::string& name);  // loads at once (start-up, driver)
    const std::string& sceneName() const { return sceneName_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    long long sceneLoadFrame() const { return sceneLoadFrame_; }

    // Input, queued by the platform and delivered in the frame.
    void queuePointer(PointerInput p) { pointerQueue_.push_back(p); }
    // Fingers on the screen as the platform or the driver reports them; without such a report the
    // mouse counts as one touch while its button is held.
    void setTouchCount(int n) { touchCount_ = n; }
    void clearTouchCount() { touchCount_ = -1; }
    int touchCount() const { return touchCount_ >= 0 ? touchCount_ : (held_ ? 1 : 0); }
    // Build objects without waking them; endBuild wakes every new object, in creation order.
    void beginBuild() { building_ = true; }
    void endBuild();
    void queueBackKey() { backQueued_ = true; }
    bool backKeyDown() const { return backDown_; }  // the back key went down this frame
    Object* pressedObject() const { return pressed_; }
    // Pointer presses delivered so far (every down, whatever it landed on).
    long long pointerPresses() const { return pointerPresses_; }
    // Hit test at a world point: the topmost active picture that takes presses.
    Object* hitTest(Vec2 world) const;
    // What takes the pointer for a hit on o: o or its nearest parent with a Button or a behaviour
    // that takes pointer events (nullptr when none).
    static Object* pointerTarget(Object* o);
    // Everything drawn, in draw order (sorting order, then depth-first hierarchy order).
    std::vector<Drawable> drawList() const;
    // The same into out (its memory is reused from call to call).
    void drawList(std::vector<Drawable>& out) const;
    // The same, and into `disabled` the pictures, labels and bursts left out for being disabled:
    // while structureVersion() stays, the list changes only when one of those, or of the listed
    // ones, is switched, or a sorting order changes.
    void drawList(std::vector<Drawable>& out, std::vector<const Component*>& disabled) const;

    // One frame (the frame time is capped at a third of a second).
    void frame(float dt);
    // The app quits or goes to the background: onLeaving() of every started behaviour of an
    // active object, in execution order. The caller saves the store afterwards.
    void notifyLeaving();

    // Events and the log.
    void recordEvent(const std::string& kind, const std::string& detail);
    const std::deque<EngineEvent>& events() const { return events_; }
    void log(const std::string& line);
    void setLogSink(std::function<void(const std::string&)> f) { logSink_ = std::move(f); }
    void runAtEndOfFrame(std::function<void()> fn) { endOfFrame_.push_back(std::move(fn)); }

    // Engine bookkeeping called by objects.
    void structureChanged() {
        orderDirty_ = true;
        ++structureVersion_;
    }
    // Grows whenever objects come, go, are (de)activated, get components or change order.
    unsigned long long structureVersion() const { return structureVersion_; }
    // Grows whenever any object's transform changes (the last stamp handed out).
    unsigned long long transformEpoch() const { return transformEpoch_; }
    void onActivated(Object& obj);
    // The children of parent (nullptr: the roots) are about to be reordered; at the end of the
    // frame the structure version grows if their order differs from now.
    void noteReorder(Object* parent);
    bool reorderPending() const { return !reordered_.empty(); }
    void onDeactivated(Object& obj);
    void onComponentAdded(Object& obj, Component& c);
    // Set when anything visible may have changed (renderers compare their own picture too).
    unsigned long long changeCounter() const { return changes_; }
    void markChanged() { ++changes_; }

private:
    friend class Object;
    Object* newObject(const std::string& name, Object* parent, bool isTemplate);
    Object* copyTree(Object* src, Object* parent, std::map<Object*, Object*>& map);
    void destroyNow(Object* obj);
    void unloadScene();
    void awakeTree(Object* obj);
    void collect(Object* o, std::vector<Object*>& out) const;
    static void collectDrawables(Object* o, Object* mask, std::vector<Drawable>& out,
                                 std::vector<const Component*>* disabled);
    const std::vector<Behaviour*>& orderedBehaviours();
    void deliverInput();
    void deliverPointer(Object* target, int kind, const PointerEvent& ev);

    Store* store_ = nullptr;
    Device* device_ = nullptr;
    AudioSink* audio_ = nullptr;
    std::unique_ptr<PhysicsSystem> physics_;
    SceneBuilder builder_;
    SceneCheck sceneCheck_;
    Random random_;

    std::vector<std::unique_ptr<Object>> objects_;    // every object of the scene, live or dead
    std::vector<std::unique_ptr<Object>> templates_;  // template objects of the scene
    std::vector<std::unique_ptr<Object>> kept_;       // objects kept across loads (and their children)
    std::vector<Object*> roots_;
    std::vector<Object*> physicsObjects_;
    int nextId_ = 1;
    long long nextOrder_ = 0;

    bool orderDirty_ = true;
    std::vector<Behaviour*> ordered_;

    struct Removal {
        Object* obj;
        double due;
    };
    std::vector<Removal> removals_;
    std::vector<std::function<void()>> endOfFrame_;

    float deltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    double time_ = 0;
    double physicsClock_ = 0;
    long long frameCount_ = 0;

    std::string sceneName_;
    std::string pendingScene_;
    long long sceneLoadFrame_ = 0;

    std::vector<PointerInput> pointerQueue_;
    int touchCount_ = -1;
    bool held_ = false;
    long long pointerPresses_ = 0;
    bool building_ = false;
    std::vector<Object*> built_;
    bool backQueued_ = false;
    bool backDown_ = false;
    Object* pressed_ = nullptr;
    bool dragging_ = false;
    Vec2 pressScreen_;

    std::deque<EngineEvent> events_;
    std::function<void(const std::string&)> logSink_;
    unsigned long long changes_ = 0;
    unsigned long long transformEpoch_ = 0;  // the last transform stamp handed out
    unsigned long long structureVersion_ = 0;
    std::vector<std::pair<Object*, std::vector<Object*>>> reordered_;  // parents and their order before
    void settleReorders();
    Engine* previous_ = nullptr;  // the engine that was current before this one
};

}  // namespace engine

namespace engine {
template <class T>
T* Behaviour::findOfType() const {
    return engine().findOfType<T>();
}
}  // namespace engine
