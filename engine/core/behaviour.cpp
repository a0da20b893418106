// The base of the game's classes: the helpers that reach the engine, its store and its sound switches.
#include "engine/core/behaviour.h"

#include "engine/core/engine.h"
#include "engine/core/sound.h"
#include "engine/base/store.h"

namespace engine {

Engine& Behaviour::engine() const { return object() ? object()->engine() : Engine::current(); }
Store& Behaviour::store() const { return engine().store(); }
Random& Behaviour::random() const { return engine().random(); }
Device& Behaviour::device() const { return engine().device(); }
float Behaviour::deltaTime() const { return engine().deltaTime(); }
float Behaviour::fixedDeltaTime() const { return engine().fixedDeltaTime(); }
float Behaviour::time() const { return float(engine().time()); }
Object* Behaviour::find(const std::string& name) const { return engine().find(name); }
Object* Behaviour::instantiate(Object* tmpl, Object* parent) const { return engine().instantiate(tmpl, parent); }
void Behaviour::destroy(Object* obj, float delaySeconds) const { engine().destroy(obj, delaySeconds); }
void Behaviour::loadScene(const std::string& name) const { engine().requestScene(name); }

void Behaviour::sceneAhead(const std::string& name) const { engine().sceneAhead(name); }
void Behaviour::log(const std::string& line) const { engine().log(line); }
void Behaviour::debugLog(const std::string& line) const { engine().debugLog(line); }
void Behaviour::runAtEndOfFrame(std::function<void()> fn) const { engine().runAtEndOfFrame(std::move(fn)); }
namespace {
SoundSwitches& switches() {
    static SoundSwitches s;
    return s;
}
bool switchOn(const Store& store, const std::string& key) {
    return key.empty() || store.getString(key) != switches().offValue;
}
}  // namespace

void setSoundSwitches(SoundSwitches s) { switches() = std::move(s); }

bool Behaviour::soundOn() const { return switchOn(store(), switches().soundKey); }
bool Behaviour::musicOn() const { return switchOn(store(), switches().musicKey); }

// A null or removed object, a switch that is off, or an object without a Sound makes this a no-op.
void Behaviour::playSound(Object* obj) const {
    if (!obj || !obj->alive() || !soundOn()) return;
    if (Sound* s = obj->get<Sound>()) s->play();
}

}  // namespace engine
