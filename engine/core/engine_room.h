#pragma once
// The engine's own side, behind what the game calls (engine/core/engine.h): the services it is
// wired to, the frame, the input queues the platform fills, the draw list, the event record, and
// the bookkeeping that objects and components report to (structure and change stamps). The
// platform, the renderer, the physics, the scene loader and the driver use it; behaviours need
// none of it.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"

namespace engine {

class Engine;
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

class EngineRoom {
public:
    EngineRoom(const EngineRoom&) = delete;
    EngineRoom& operator=(const EngineRoom&) = delete;

    // ---- services ----
    void setStore(Store* s) { store_ = s; }
    void setDevice(Device* d) { device_ = d; }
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
    // A scene the game is about to load (told by the game: a loading screen's next scene), and
    // taken by a loop that makes a scene's pictures ahead (a phone's browser, which draws on
    // the one thread the game runs on); "" when none waits.
    void sceneAhead(const std::string& name) { sceneAhead_ = name; }
    std::string takeSceneAhead() { return std::exchange(sceneAhead_, std::string()); }
    // Builds the scene's objects into `scratch` as a load would (nothing there wakes or runs),
    // every object switched on (for the list of all it may draw). Throws on a bad scene, as a
    // load does.
    void buildInto(Engine& scratch, const std::string& name) const;

    // ---- objects, as the loader, the dump and the physics see them ----
    Object* createTemplate(const std::string& name, Object* parent = nullptr);  // not in the scene
    Object* byId(int id) const;
    const std::vector<Object*>& roots() const { return roots_; }
    // Every object of the scene, depth-first in hierarchy order.
    std::vector<Object*> liveObjects() const;
    // Objects that carry a body or an area (for the physics system).
    const std::vector<Object*>& physicsObjects() const { return physicsObjects_; }
    // Build objects without waking them; endBuild wakes every new object, in creation order.
    void beginBuild() { building_ = true; }
    void endBuild();

    // ---- scenes ----
    void loadSceneNow(const std::string& name);  // loads at once (start-up, driver)
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    long long sceneLoadFrame() const { return sceneLoadFrame_; }
    // The pictures a second the scene's animations need (its file's "drawRate"; 0: every frame).
    // A loop that may draw less often than it runs frames (a phone's browser) draws at that rate,
    // the logic keeping its frames.
    int drawRate() const { return drawRate_; }
    void setDrawRate(int perSecond) { drawRate_ = perSecond > 0 ? perSecond : 0; }

    // ---- input, queued by the platform and delivered in the frame ----
    void queuePointer(PointerInput p) { pointerQueue_.push_back(p); }
    const std::vector<PointerInput>& queuedPointers() const { return pointerQueue_; }
    // Fingers on the screen as the platform or the driver reports them; without such a report the
    // mouse counts as one touch while its button is held. While the game is held still the count
    // only falls (fingers that come down on what holds it are not the game's).
    void setTouchCount(int n);
    void clearTouchCount() { touchCount_ = -1; }
    void queueBackKey() { backQueued_ = true; }
    bool backKeyQueued() const { return backQueued_; }
    Object* pressedObject() const { return pressed_; }
    // Hit test at a world point: the topmost active picture that takes presses.
    Object* hitTest(Vec2 world) const;
    // What takes the pointer for a hit on o: o or its nearest parent with a Button or a behaviour
    // that takes pointer events (nullptr when none).
    static Object* pointerTarget(Object* o);

    // ---- drawing ----
    // Everything drawn, in draw order (sorting order, then depth-first hierarchy order).
    std::vector<Drawable> drawList() const;
    // The same into out (its memory is reused from call to call).
    void drawList(std::vector<Drawable>& out) const;
    // The same, and into `disabled` the pictures, labels and bursts left out for being disabled:
    // while structureVersion() stays, the list changes only when one of those, or of the listed
    // ones, is switched, or a sorting order changes.
    void drawList(std::vector<Drawable>& out, std::vector<const Component*>& disabled) const;

    // ---- the frame ----
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    // One frame (the frame time is capped at a third of a second).
    void frame(float dt);
    // The app quits or goes to the background: onLeaving() of every started behaviour of an
    // active object, in execution order. The caller saves the store afterwards.
    void notifyLeaving();

    // ---- the record of events ----
    void recordEvent(const std::string& kind, const std::string& detail);
    const std::deque<EngineEvent>& events() const { return events_; }
    void setLogSink(std::function<void(const std::string&)> f) { logSink_ = std::move(f); }

    // ---- bookkeeping, called by objects and components ----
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

protected:
    EngineRoom() = default;
    ~EngineRoom() = default;
    Engine& self();
    const Engine& self() const;

    friend class Object;
    friend class Engine;
    Object* newObject(const std::string& name, Object* parent, bool isTemplate);
    Object* copyTree(Object* src, Object* parent, std::map<Object*, Object*>& map);
    void destroyNow(Object* obj);
    void unloadScene();
    void awakeTree(Object* obj);
    void collect(Object* o, std::vector<Object*>& out) const;
    static void collectDrawables(Object* o, Object* mask, std::vector<Drawable>& out,
                                 std::vector<const Component*>* disabled);
    const std::vector<Behaviour*>& orderedBehaviours();
    // Whether b's hooks run: its object lives and is active, and b is enabled.
    static bool runnable(const Behaviour* b) {
        const Object* o = b->object();
        return o && o->alive() && b->enabled && o->activeInHierarchy();
    }
    // Whether b's hooks run this frame: runnable, and not held still.
    bool runs(const Behaviour* b) const;
    // While the game is held still: whether o is the object left running or lies under it.
    bool leftRunning(const Object* o) const;
    // Pauses (true) or resumes (false) the sounds of every object that plays, for a hold.
    void holdSounds(bool hold);
    void deliverInput();
    void deliverPointer(Object* target, int kind, const PointerEvent& ev);

    Store* store_ = nullptr;
    Device* device_ = nullptr;
    AudioSink* audio_ = nullptr;
    std::unique_ptr<PhysicsSystem> physics_;
    SceneBuilder builder_;
    SceneCheck sceneCheck_;
    std::string sceneAhead_;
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
    int drawRate_ = 0;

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
    Object* holdExcept_ = nullptr;  // while the game is held still: the object left running

    std::deque<EngineEvent> events_;
    std::function<void(const std::string&)> logSink_;
    unsigned long long transformEpoch_ = 0;  // the last transform stamp handed out
    unsigned long long structureVersion_ = 0;
    std::vector<std::pair<Object*, std::vector<Object*>>> reordered_;  // parents and their order before
    void settleReorders();
    Engine* previous_ = nullptr;  // the engine that was current before this one
};

}  // namespace engine
