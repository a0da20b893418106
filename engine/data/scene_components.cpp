// The engine's own components of a scene file (pictures, labels, sounds, bodies, areas, bursts), read and checked.
#include "engine/data/scene_loader_local.h"

#include <cstring>

#include "engine/core/area.h"
#include "engine/core/body.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/particles.h"
#include "engine/core/sound.h"

namespace engine::scene_file {

namespace {

// One component's JSON object as it is read: its fields by name, each with its place for messages.
struct Source {
    // These three references are borrowed, so a Source must live no longer than the call in
    // readEngineComponent that makes it.
    const json& c;
    const Where& w;
    Assets& assets;

    // A key whose value is null counts as present, so its reader is still called on it.
    bool has(const char* k) const { return c.contains(k); }
    // Works on a copy of w, so naming a field for one message leaves the component's own place
    // unchanged.
    Where at(const char* f) const {
        Where x = w;
        x.field = f;
        return x;
    }
    const json& operator[](const char* k) const { return c[k]; }
    // This and the readers below index a const JSON object, where the key has to exist, so callers
    // ask has(k) first.
    bool boolean(const char* k) const { return readBool(c[k], at(k)); }
    float number(const char* k) const { return readFloat(c[k], at(k)); }
    int integer(const char* k) const { return readInt(c[k], at(k)); }
    std::string string(const char* k) const { return readString(c[k], at(k)); }
    Vec2 vec2(const char* k) const { return readVec2(c[k], at(k)); }
    Color color(const char* k) const { return readColor(c[k], at(k)); }
    std::string sprite(const char* k) const { return assets.checkedSprite(string(k), at(k)); }
};

Component* readImage(Object* obj, const Source& s) {
    checkKeys(s.c, s.w, {"type", "enabled", "sprite", "size", "color", "sortingOrder", "pivot", "raycastTarget", "hitSize",
                         "clipChildren", "cover"});
    auto* im = obj->add<Image>();
    if (s.has("sprite")) im->sprite = s.sprite("sprite");
    if (s.has("size")) im->size = s.vec2("size");
    if (s.has("color")) im->color = s.color("color");
    if (s.has("sortingOrder")) im->sortingOrder = s.integer("sortingOrder");
    if (s.has("pivot")) im->pivot = s.vec2("pivot");
    if (s.has("raycastTarget")) im->raycastTarget = s.boolean("raycastTarget");
    if (s.has("hitSize")) im->hitSize = s.vec2("hitSize");
    if (s.has("clipChildren")) im->clipChildren = s.boolean("clipChildren");
    if (s.has("cover")) im->cover = s.boolean("cover");
    return im;
}

Component* readLabel(Object* obj, const Source& s) {
    checkKeys(s.c, s.w, {"type", "enabled", "text", "fontSize", "color", "align", "bold", "size", "sortingOrder", "outline", "fit"});
    auto* lb = obj->add<Label>();
    if (s.has("text")) lb->text = s.string("text");
    if (s.has("fontSize")) lb->fontSize = s.number("fontSize");
    if (s.has("color")) lb->color = s.color("color");
    if (s.has("align")) {
        // The comparison is exact: "Left" goes to the failure, while a missing "align" keeps the
        // default.
        std::string a = s.string("align");
        if (a == "left")
            lb->align = Label::Align::Left;
        else if (a == "center")
            lb->align = Label::Align::Center;
        else if (a == "right")
            lb->align = Label::Align::Right;
        else
            fail(s.at("align"), "expected \"left\", \"center\" or \"right\", got \"" + a + "\"");
    }
    if (s.has("bold")) lb->bold = s.boolean("bold");
    if (s.has("size")) lb->size = s.vec2("size");
    if (s.has("sortingOrder")) lb->sortingOrder = s.integer("sortingOrder");
    if (s.has("outline")) lb->outline = s.boolean("outline");
    if (s.has("fit")) lb->fit = s.boolean("fit");
    return lb;
}

Component* readSound(Object* obj, const Source& s) {
    checkKeys(s.c, s.w, {"type", "enabled", "clip", "volume", "loop", "playOnAwake", "playOnCopy"});
    auto* so = obj->add<Sound>();
    if (s.has("clip")) {
        so->clip = s.string("clip");
        // At run time a clip the sink lacks just counts as 1 second long, so a wrong name is
        // caught here, while its place in the file is known.
        if (!s.assets.clipExists(so->clip)) fail(s.at("clip"), "unknown clip \"" + so->clip + "\" (not a sound recipe)");
    }
    // Goes through setVolume for its clamp to 0..1: 1.5 in the file becomes 1. The new source has
    // no voice yet, so the sink is not touched.
    if (s.has("volume")) so->setVolume(s.number("volume"));
    if (s.has("loop")) so->loop = s.boolean("loop");
    if (s.has("playOnAwake")) so->playOnAwake = s.boolean("playOnAwake");
    if (s.has("playOnCopy")) so->playOnCopy = s.boolean("playOnCopy");
    return so;
}

Component* readBody(Object* obj, const Source& s) {
    checkKeys(s.c, s.w, {"type", "enabled", "bodyType", "gravityScale", "mass", "linearDamping", "angularDamping",
                         "fixedRotation", "friction", "restitution"});
    auto* b = obj->add<Body>();
    if (s.has("bodyType")) {
        // "type" already names the component's class, so the kind of body has a key of its own.
        std::string t = s.string("bodyType");
        if (t == "dynamic")
            b->type = Body::Type::Dynamic;
        else if (t == "kinematic")
            b->type = Body::Type::Kinematic;
        else if (t == "static")
            b->type = Body::Type::Static;
        else
            fail(s.at("bodyType"), "expected \"dynamic\", \"kinematic\" or \"static\", got \"" + t + "\"");
    }
    if (s.has("gravityScale")) b->gravityScale = s.number("gravityScale");
    if (s.has("mass")) b->mass = s.number("mass");
    if (s.has("linearDamping")) b->linearDamping = s.number("linearDamping");
    if (s.has("angularDamping")) b->angularDamping = s.number("angularDamping");
    if (s.has("fixedRotation")) b->fixedRotation = s.boolean("fixedRotation");
    if (s.has("friction")) b->friction = s.number("friction");
    if (s.has("restitution")) b->restitution = s.number("restitution");
    return b;
}

Component* readBoxArea(Object* obj, const Source& s) {
    checkKeys(s.c, s.w, {"type", "enabled", "size", "offset", "isTrigger"});
    auto* a = obj->add<BoxArea>();
    if (s.has("size")) a->size = s.vec2("size");
    if (s.has("offset")) a->offset = s.vec2("offset");
    if (s.has("isTrigger")) a->isTrigger = s.boolean("isTrigger");
    return a;
}

// A circle is sized by "radius", so the box's "size" is not among the accepted keys.
Component* readCircleArea(Object* obj, const Source& s) {
    checkKeys(s.c, s.w, {"type", "enabled", "radius", "offset", "isTrigger"});
    auto* a = obj->add<CircleArea>();
    if (s.has("radius")) a->radius = s.number("radius");
    if (s.has("offset")) a->offset = s.vec2("offset");
    if (s.has("isTrigger")) a->isTrigger = s.boolean("isTrigger");
    return a;
}

Component* readParticles(Object* obj, const Source& s) {
    checkKeys(s.c, s.w, {"type", "enabled", "sprite", "count", "speedMin", "speedMax", "lifetime", "gravity", "sizeStart",
                         "sizeEnd", "colorStart", "colorEnd", "sortingOrder", "seed"});
    auto* p = obj->add<Particles>();
    if (s.has("sprite")) p->sprite = s.sprite("sprite");
    if (s.has("count")) p->count = s.integer("count");
    if (s.has("speedMin")) p->speedMin = s.number("speedMin");
    if (s.has("speedMax")) p->speedMax = s.number("speedMax");
    if (s.has("lifetime")) p->lifetime = s.number("lifetime");
    if (s.has("gravity")) p->gravity = s.number("gravity");
    if (s.has("sizeStart")) p->sizeStart = s.number("sizeStart");
    if (s.has("sizeEnd")) p->sizeEnd = s.number("sizeEnd");
    if (s.has("colorStart")) p->colorStart = s.color("colorStart");
    if (s.has("colorEnd")) p->colorEnd = s.color("colorEnd");
    if (s.has("sortingOrder")) p->sortingOrder = s.integer("sortingOrder");
    if (s.has("seed")) {
        // Read as signed and checked before the cast, because -1 converted to a 32-bit unsigned
        // would silently become 4294967295.
        int seed = s.integer("seed");
        if (seed < 0) fail(s.at("seed"), "expected a seed of 0 or more");
        p->seed = unsigned(seed);
    }
    // Without a "count" key the default of 24 passes, so only a value from the file can fail here.
    if (p->count < 0) fail(s.at("count"), "expected a count of 0 or more");
    return p;
}

// Ties a "type" string of the file to its reader. The readers share one signature, so
// readEngineComponent can call them through a plain function pointer.
struct Kind {
    const char* type;
    Component* (*read)(Object*, const Source&);
};
// A new engine component needs a reader above and a row here; without the row its type falls
// through to the loader's Button and behaviour lookup.
constexpr Kind kKinds[] = {{"Image", readImage},       {"Label", readLabel},           {"Sound", readSound},
                           {"Body", readBody},         {"BoxArea", readBoxArea},       {"CircleArea", readCircleArea},
                           {"Particles", readParticles}};

}  // namespace

// Finds the row whose name equals "type" and runs its reader, which attaches the component to obj
// and returns a pointer that obj owns. The caller must have checked that "type" exists and is a
// string, as the loader's addComponent does.
Component* readEngineComponent(Object* obj, const json& c, const Where& w, Assets& assets) {
    const std::string& type = c["type"].get_ref<const std::string&>();
    for (const Kind& k : kKinds)
        if (type == k.type) return k.read(obj, Source{c, w, assets});
    // Null is not an error here: it tells the caller to try Button and then the registered
    // behaviours.
    return nullptr;
}

}  // namespace engine::scene_file
