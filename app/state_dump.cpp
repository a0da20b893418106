#include "app/state_dump.h"

#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/sound.h"
#include "engine/base/store.h"

namespace app {

using namespace engine;
using nlohmann::json;

namespace {

// Gives null for no object and for one that is no longer alive, but a template keeps its id even
// when it does not count as alive.
json idOf(const Object* o) {
    if (!o || (!o->alive() && !o->isTemplate())) return nullptr;
    return o->id();
}

json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json color(Color c) { return json::array({c.r, c.g, c.b, c.a}); }

// The outer array runs over x and the inner one over y, so out[x][y] matches g(x, y): a grid 2
// wide and 3 high gives two arrays of three values.
template <class T, class F>
json gridJson(const Grid<T>& g, F f) {
    json out = json::array();
    for (int x = 0; x < g.width(); ++x) {
        json col = json::array();
        for (int y = 0; y < g.height(); ++y) col.push_back(f(g(x, y)));
        out.push_back(std::move(col));
    }
    return out;
}

class Dumper : public Fields {
public:
    // Starts as an empty object, so a behaviour that describes no fields yields {} and not null. A
    // field name used twice keeps the later value.
    json out = json::object();
    void field(const char* n, bool& v) override { out[n] = v; }
    void field(const char* n, int& v) override { out[n] = v; }
    void field(const char* n, float& v) override { out[n] = v; }
    void field(const char* n, std::string& v) override { out[n] = v; }
    void field(const char* n, Vec2& v) override { out[n] = json::array({v.x, v.y}); }
    void field(const char* n, Vec3& v) override { out[n] = vec(v); }
    void field(const char* n, std::vector<int>& v) override { out[n] = v; }
    void field(const char* n, std::vector<float>& v) override { out[n] = v; }
    void field(const char* n, std::vector<std::string>& v) override { out[n] = v; }
    void field(const char* n, std::vector<bool>& v) override {
        json a = json::array();
        // std::vector<bool> hands out proxies for packed bits; reading each into a plain bool
        // gives ordinary JSON booleans.
        for (bool b : v) a.push_back(b);
        out[n] = a;
    }
    void object(const char* n, Object*& r) override { out[n] = idOf(r); }
    void objects(const char* n, std::vector<Object*>& rs) override {
        json a = json::array();
        for (Object* r : rs) a.push_back(idOf(r));
        out[n] = a;
    }
    void sprite(const char* n, std::string& s) override { out[n] = s; }
    void sprites(const char* n, std::vector<std::string>& s) override { out[n] = s; }
    void grid(const char* n, Grid<Object*>& g) override { out[n] = gridJson(g, [](Object* o) { return idOf(o); }); }
    void grid(const char* n, Grid<int>& g) override { out[n] = gridJson(g, [](int v) { return json(v); }); }
    void grid(const char* n, Grid<float>& g) override { out[n] = gridJson(g, [](float v) { return json(v); }); }
    // Stores the id of the object that carries the behaviour, so references to two behaviours on
    // one object look the same in the dump.
    void behaviourRef(const char* n, Behaviour*& b, const std::type_info&) override {
        out[n] = b ? idOf(b->object()) : json(nullptr);
    }
    // A method has no value to store, so it leaves no key, and the function passed in is not run.
    void method(const char*, std::function<void()>) override {}
};

}  // namespace

json describedFields(Behaviour& b) {
    Dumper d;
    b.describe(d);
    return d.out;
}

json stateDump(Engine& e) {
    json dump;
    dump["scene"] = e.sceneName();
    dump["frame"] = e.frameCount();
    dump["time"] = e.time();
    dump["store"] = e.store().toJson();
    json objects = json::array();
    for (Object* o : e.liveObjects()) {
        json j;
        j["id"] = o->id();
        j["name"] = o->name;
        // Both branches are wrapped in json because an id and nullptr share no common type for the
        // conditional.
        j["parent"] = o->parent() ? json(o->parent()->id()) : json(nullptr);
        j["active"] = o->activeSelf();
        j["activeInHierarchy"] = o->activeInHierarchy();
        j["position"] = vec(o->position());
        j["scale"] = vec(o->lossyScale());
        j["rotationZ"] = o->rotation().zDegrees();
        if (Image* im = o->get<Image>()) j["image"] = {{"sprite", im->sprite}, {"color", color(im->color)}, {"enabled", im->enabled}};
        if (Label* lb = o->get<Label>()) j["label"] = {{"text", lb->text}, {"fontSize", lb->fontSize}};
        if (Sound* s = o->get<Sound>())
            j["sound"] = {{"clip", s->clip}, {"playing", s->isPlaying()}, {"volume", s->volume()}};
        json behaviours = json::object();
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                std::string key = b->typeName();
                // Keeps several behaviours of one type apart: the first is "Name", the second
                // "Name#2", the third "Name#3". The numbers follow the component order, so they
                // shift when that order changes.
                for (int n = 2; behaviours.contains(key); ++n) key = std::string(b->typeName()) + "#" + std::to_string(n);
                behaviours[key] = describedFields(*b);
            }
        // The key is left out when there are no behaviours, as "image", "label" and "sound" are
        // for objects without them, so a reader must accept missing keys.
        if (!behaviours.empty()) j["behaviours"] = std::move(behaviours);
        objects.push_back(std::move(j));
    }
    dump["objects"] = std::move(objects);
    json events = json::array();
    // Each inner list is all pairs that start with a string, which the JSON library reads as an
    // object, not an array.
    for (const EngineEvent& ev : e.events()) events.push_back({{"frame", ev.frame}, {"kind", ev.kind}, {"detail", ev.detail}});
    dump["events"] = std::move(events);
    return dump;
}

}  // namespace app
