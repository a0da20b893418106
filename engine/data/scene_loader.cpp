#include "engine/data/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/area.h"
#include "engine/core/behaviour_registry.h"
#include "engine/core/body.h"
#include "engine/core/button.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/particles.h"
#include "engine/core/sound.h"
#include "engine/platform/safe_file.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Where a value sits in the file, for messages.
struct Where {
    std::string file;
    std::string path;       // object path, "fon/canvas/tile" (templates start with '#')
    std::string component;  // "" for the object itself
    std::string field;      // "" when the fault is not about one field
};

[[noreturn]] void fail(const Where& w, const std::string& what) {
    std::string msg = w.file + ": object \"" + w.path + "\"";
    if (!w.component.empty()) msg += ", component " + w.component;
    if (!w.field.empty()) msg += ", field \"" + w.field + "\"";
    msg += ": " + what;
    throw std::runtime_error(msg);
}

std::string kindOf(const json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a bool";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    return "an object";
}

bool readBool(const json& v, const Where& w) {
    if (!v.is_boolean()) fail(w, "expected a bool, got " + kindOf(v));
    return v.get<bool>();
}

float readFloat(const json& v, const Where& w) {
    if (!v.is_number()) fail(w, "expected a number, got " + kindOf(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) fail(w, "number out of range");
    return float(d);
}

int readInt(const json& v, const Where& w) {
    if (!v.is_number()) fail(w, "expected an integral number, got " + kindOf(v));
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<unsigned long long>();
            if (u > unsigned(std::numeric_limits<int>::max())) fail(w, "integer out of range");
            return int(u);
        }
        auto i = v.get<long long>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) fail(w, "integer out of range");
        return int(i);
    }
    double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) fail(w, "expected an integral number, got " + v.dump());
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        fail(w, "integer out of range");
    return int(d);
}

std::string readString(const json& v, const Where& w) {
    if (!v.is_string()) fail(w, "expected a string, got " + kindOf(v));
    return v.get<std::string>();
}

std::vector<float> readFloats(const json& v, const Where& w, size_t minN, size_t maxN) {
    if (v.is_number() && minN == 1) return {readFloat(v, w)};
    if (!v.is_array()) fail(w, "expected an array of numbers, got " + kindOf(v));
    if (v.size() < minN || v.size() > maxN) {
        std::string n = minN == maxN ? std::to_string(minN) : std::to_string(minN) + " to " + std::to_string(maxN);
        fail(w, "expected " + n + " numbers, got " + std::to_string(v.size()));
    }
    std::vector<float> out;
    for (const json& e : v) out.push_back(readFloat(e, w));
    return out;
}

Vec2 readVec2(const json& v, const Where& w) {
    auto f = readFloats(v, w, 2, 2);
    return {f[0], f[1]};
}

Vec3 readVec3(const json& v, const Where& w) {
    auto f = readFloats(v, w, 2, 3);
    return {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
}

Color readColor(const json& v, const Where& w) {
    auto f = readFloats(v, w, 3, 4);
    return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
}

const json& arrayOf(const json& v, const Where& w) {
    if (!v.is_array()) fail(w, "expected an array, got " + kindOf(v));
    return v;
}

// Names that could reach outside the image folder are refused as well as missing ones.
bool plainAssetName(const std::string& s) {
    if (s.empty() || s.front() == '/' || s.find('\\') != std::string::npos || s.find('\0') != std::string::npos)
        return false;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// What a scene may refer to: pictures on disk and sound recipes.
class Assets {
public:
    explicit Assets(std::string dir) : dir_(std::move(dir)) {}

    bool spriteExists(const std::string& sprite) {
        if (!plainAssetName(sprite)) return false;
        auto it = sprites_.find(sprite);
        if (it != sprites_.end()) return it->second;
        fs::path base = fs::path(dir_) / "images" / sprite;
        std::error_code ec;
        bool ok = fs::is_regular_file(base.string() + ".svg", ec) || fs::is_regular_file(base.string() + ".png", ec);
        sprites_[sprite] = ok;
        return ok;
    }

    bool clipExists(const std::string& clip) {
        if (!clipsRead_) {
            clipsRead_ = true;
            std::string text, why;
            if (readRegularFile((fs::path(dir_) / "sounds" / "recipes.json").string(), kMaxAssetBytes, &text, &why, true)) {
                json book = json::parse(text, nullptr, false);
                if (book.is_object())
                    for (auto& [k, v] : book.items()) clips_.insert(k);
            }
        }
        return clips_.count(clip) != 0;
    }

private:
    std::string dir_;
    std::map<std::string, bool> sprites_;
    bool clipsRead_ = false;
    std::set<std::string> clips_;
};

void checkKeys(const json& obj, const Where& where, std::initializer_list<const char*> allowed) {
    for (auto& [k, v] : obj.items()) {
        bool ok = false;
        for (const char* a : allowed)
            if (k == a) ok = true;
        if (!ok) {
            Where w = where;
            w.field = k;
            fail(w, "unknown property");
        }
    }
}

// A behaviour whose fields come from the file, with what is needed to finish it later.
struct PendingBehaviour {
    Behaviour* behaviour;
    const json* fields;  // may be null
    Object* object;
    Object* templateRoot;  // null for scene objects
    Where where;
};

struct PendingButton {
    Button* button;
    const json* onClick;
    Object* object;
    Object* templateRoot;
    Where where;
};

// Sets the plain fields of a behaviour from its "fields" object; references wait for pass two.
class FieldReader : public Fields {
public:
    FieldReader(const json& fields, Where where, Assets& assets) : fields_(fields), where_(std::move(where)), assets_(assets) {}

    std::set<std::string> seen;

    void field(const char* n, bool& v) override {
        if (const json* j = take(n)) v = readBool(*j, at(n));
    }
    void field(const char* n, int& v) override {
        if (const json* j = take(n)) v = readInt(*j, at(n));
    }
    void field(const char* n, float& v) override {
        if (const json* j = take(n)) v = readFloat(*j, at(n));
    }
    void field(const char* n, std::string& v) override {
        if (const json* j = take(n)) v = readString(*j, at(n));
    }
    void field(const char* n, Vec2& v) override {
        if (const json* j = take(n)) v = readVec2(*j, at(n));
    }
    void field(const char* n, Vec3& v) override {
        if (const json* j = take(n)) v = readVec3(*j, at(n));
    }
    void field(const char* n, std::vector<int>& v) override {
        if (const json* j = take(n)) {
            std::vector<int> out;
            for (const json& e : arrayOf(*j, at(n))) out.push_back(readInt(e, at(n)));
            v = std::move(out);
        }
    }
    void field(const char* n, std::vector<float>& v) override {
        if (const json* j = take(n)) {
            std::vector<float> out;
            for (const json& e : arrayOf(*j, at(n))) out.push_back(readFloat(e, at(n)));
            v = std::move(out);
        }
    }
    void field(const char* n, std::vector<std::string>& v) override {
        if (const json* j = take(n)) {
            std::vector<std::string> out;
            for (const json& e : arrayOf(*j, at(n))) out.push_back(readString(e, at(n)));
            v = std::move(out);
        }
    }
    void field(const char* n, std::vector<bool>& v) override {
        if (const json* j = take(n)) {
            std::vector<bool> out;
            for (const json& e : arrayOf(*j, at(n))) out.push_back(readBool(e, at(n)));
            v = std::move(out);
        }
    }
    // References: only checked for their JSON shape here.
    void object(const char* n, Object*&) override {
        if (const json* j = take(n))
            if (!j->is_null() && !j->is_string()) fail(at(n), "expected an object name, \"#Template\" or null, got " + kindOf(*j));
    }
    void objects(const char* n, std::vector<Object*>&) override {
        if (const json* j = take(n))
            for (const json& e : arrayOf(*j, at(n)))
                if (!e.is_null() && !e.is_string()) fail(at(n), "expected object names, got " + kindOf(e));
    }
    void sprite(const char* n, std::string& s) override {
        if (const json* j = take(n)) s = checkedSprite(readString(*j, at(n)), n);
    }
    void sprites(const char* n, std::vector<std::string>& v) override {
        if (const json* j = take(n)) {
            std::vector<std::string> out;
            for (const json& e : arrayOf(*j, at(n))) out.push_back(checkedSprite(readString(e, at(n)), n));
            v = std::move(out);
        }
    }
    void grid(const char* n, Grid<Object*>&) override { runtimeOnly(n); }
    void grid(const char* n, Grid<int>&) override { runtimeOnly(n); }
    void grid(const char* n, Grid<float>&) override { runtimeOnly(n); }
    void behaviourRef(const char* n, Behaviour*&, const std::type_info&) override { runtimeOnly(n); }
    void method(const char*, std::function<void()>) override {}

private:
    const json* take(const char* n) {
        auto it = fields_.find(n);
        if (it == fields_.end()) return nullptr;
        seen.insert(n);
        return &*it;
    }
    Where at(const char* n) const {
        Where w = where_;
        w.field = n;
        return w;
    }
    void runtimeOnly(const char* n) {
        if (take(n)) fail(at(n), "this field is run-time state and cannot be set from a scene file");
    }
    std::string checkedSprite(const std::string& s, const char* n) {
        if (!s.empty() && !assets_.spriteExists(s)) fail(at(n), "unknown sprite \"" + s + "\"");
        return s;
    }

    const json& fields_;
    Where where_;
    Assets& assets_;
};

// Looks up one method of a behaviour's table.
class MethodFinder : public FieldsAdapter {
public:
    explicit MethodFinder(std::string wanted) : wanted_(std::move(wanted)) {}
    void method(const char* name, std::function<void()> call) override {
        if (!found && wanted_ == name) {
            found = true;
            this->call = std::move(call);
        }
    }
    bool found = false;
    std::function<void()> call;

private:
    std::string wanted_;
};

Behaviour* behaviourOfClass(Object* o, const std::string& cls) {
    for (auto& c : o->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (cls == b->typeName()) return b;
    return nullptr;
}

class SceneBuilderImpl {
public:
    SceneBuilderImpl(Engine& e, const std::string& assetDir, std::string file) : engine_(e), assets_(assetDir), file_(std::move(file)) {}

    void build(const json& doc) {
        Where top{file_, "", "", ""};
        if (!doc.is_object()) throw std::runtime_error(file_ + ": a scene file holds one JSON object");
        for (auto& [k, v] : doc.items())
            if (k != "scene" && k != "objects" && k != "templates")
                throw std::runtime_error(file_ + ": unknown top-level property \"" + k + "\"");
        if (doc.contains("scene") && !doc["scene"].is_string()) throw std::runtime_error(file_ + ": \"scene\" must be a string");
        if (doc.contains("templates")) {
            if (!doc["templates"].is_array()) throw std::runtime_error(file_ + ": \"templates\" must be an array");
            for (const json& t : doc["templates"]) {
                Object* root = buildObject(t, nullptr, true, nullptr, "#");
                templateRoots_[root->name].push_back(root);
            }
        }
        if (doc.contains("objects")) {
            if (!doc["objects"].is_array()) throw std::runtime_error(file_ + ": \"objects\" must be an array");
            for (const json& o : doc["objects"]) buildObject(o, nullptr, false, nullptr, "");
        }
        // A kept object already living on from an earlier scene stands in for this scene's own
        // copy of it: references by name reach the one that lives on.
        for (Object* o : kept_) {
            Object* survivor = engine_.keepOnlyOne(o);
            if (survivor != o) std::replace(sceneNames_[o->name].begin(), sceneNames_[o->name].end(), o, survivor);
        }
        for (auto& p : behaviours_) resolveReferences(p);
        for (auto& p : buttons_) bindButton(p);
    }

private:
    Object* buildObject(const json& j, Object* parent, bool tmpl, Object* templateRoot, const std::string& prefix) {
        Where w{file_, prefix + "?", "", ""};
        if (!j.is_object()) fail(w, "an object must be a JSON object, got " + kindOf(j));
        if (!j.contains("name") || !j["name"].is_string()) {
            w.field = "name";
            fail(w, "every object needs a name (a string)");
        }
        std::string name = j["name"].get<std::string>();
        w.path = prefix + name;
        checkKeys(j, w, {"name", "active", "position", "rotation", "scale", "keep", "components", "children"});

        Object* obj = tmpl ? engine_.createTemplate(name, parent) : engine_.createObject(name, parent);
        if (tmpl && !templateRoot) templateRoot = obj;
        paths_[obj] = w.path;
        if (tmpl)
            templateNames_[templateRoot][name].push_back(obj);
        else
            sceneNames_[name].push_back(obj);

        auto at = [&](const char* f) {
            Where x = w;
            x.field = f;
            return x;
        };
        if (j.contains("position")) obj->setLocalPosition(readVec3(j["position"], at("position")));
        if (j.contains("rotation")) obj->setLocalRotation(Quat::fromZDegrees(readFloat(j["rotation"], at("rotation"))));
        if (j.contains("scale")) {
            const json& s = j["scale"];
            if (s.is_number()) {
                float f = readFloat(s, at("scale"));
                obj->setLocalScale({f, f, f});
            } else {
                auto f = readFloats(s, at("scale"), 2, 3);
                obj->setLocalScale({f[0], f[1], f.size() > 2 ? f[2] : 1.0f});
            }
        }
        if (j.contains("components")) {
            const json& cs = j["components"];
            if (!cs.is_array()) fail(at("components"), "expected an array, got " + kindOf(cs));
            for (const json& c : cs) addComponent(obj, c, w, templateRoot);
        }
        if (j.contains("children")) {
            const json& ks = j["children"];
            if (!ks.is_array()) fail(at("children"), "expected an array, got " + kindOf(ks));
            for (const json& k : ks) buildObject(k, obj, tmpl, templateRoot, w.path + "/");
        }
        if (j.contains("keep") && readBool(j["keep"], at("keep"))) {
            if (parent || tmpl) fail(at("keep"), "only scene roots can be kept across loads");
            kept_.push_back(obj);
        }
        if (j.contains("active") && !readBool(j["active"], at("active"))) obj->setActive(false);
        return obj;
    }

    void addComponent(Object* obj, const json& c, Where w, Object* templateRoot) {
        if (!c.is_object()) fail(w, "a component must be a JSON object, got " + kindOf(c));
        if (!c.contains("type") || !c["type"].is_string()) {
            w.field = "type";
            fail(w, "every component needs a \"type\" (a string)");
        }
        std::string type = c["type"].get<std::string>();
        w.component = type;
        auto at = [&](const char* f) {
            Where x = w;
            x.field = f;
            return x;
        };
        auto has = [&](const char* k) { return c.contains(k); };
        Component* comp = nullptr;

        if (type == "Image") {
            checkKeys(c, w, {"type", "enabled", "sprite", "size", "color", "sortingOrder", "pivot", "raycastTarget", "clipChildren"});
            auto* im = obj->add<Image>();
            if (has("sprite")) im->sprite = sprite(c["sprite"], at("sprite"));
            if (has("size")) im->size = readVec2(c["size"], at("size"));
            if (has("color")) im->color = readColor(c["color"], at("color"));
            if (has("sortingOrder")) im->sortingOrder = readInt(c["sortingOrder"], at("sortingOrder"));
            if (has("pivot")) im->pivot = readVec2(c["pivot"], at("pivot"));
            if (has("raycastTarget")) im->raycastTarget = readBool(c["raycastTarget"], at("raycastTarget"));
            if (has("clipChildren")) im->clipChildren = readBool(c["clipChildren"], at("clipChildren"));
            comp = im;
        } else if (type == "Label") {
            checkKeys(c, w, {"type", "enabled", "text", "fontSize", "color", "align", "bold", "size", "sortingOrder", "outline", "fit"});
            auto* lb = obj->add<Label>();
            if (has("text")) lb->text = readString(c["text"], at("text"));
            if (has("fontSize")) lb->fontSize = readFloat(c["fontSize"], at("fontSize"));
            if (has("color")) lb->color = readColor(c["color"], at("color"));
            if (has("align")) {
                std::string a = readString(c["align"], at("align"));
                if (a == "left")
                    lb->align = Label::Align::Left;
                else if (a == "center")
                    lb->align = Label::Align::Center;
                else if (a == "right")
                    lb->align = Label::Align::Right;
                else
                    fail(at("align"), "expected \"left\", \"center\" or \"right\", got \"" + a + "\"");
            }
            if (has("bold")) lb->bold = readBool(c["bold"], at("bold"));
            if (has("size")) lb->size = readVec2(c["size"], at("size"));
            if (has("sortingOrder")) lb->sortingOrder = readInt(c["sortingOrder"], at("sortingOrder"));
            if (has("outline")) lb->outline = readBool(c["outline"], at("outline"));
            if (has("fit")) lb->fit = readBool(c["fit"], at("fit"));
            comp = lb;
        } else if (type == "Sound") {
            checkKeys(c, w, {"type", "enabled", "clip", "volume", "loop", "playOnAwake", "playOnCopy"});
            auto* s = obj->add<Sound>();
            if (has("clip")) {
                s->clip = readString(c["clip"], at("clip"));
                if (!assets_.clipExists(s->clip)) fail(at("clip"), "unknown clip \"" + s->clip + "\" (not a sound recipe)");
            }
            if (has("volume")) s->setVolume(readFloat(c["volume"], at("volume")));
            if (has("loop")) s->loop = readBool(c["loop"], at("loop"));
            if (has("playOnAwake")) s->playOnAwake = readBool(c["playOnAwake"], at("playOnAwake"));
            if (has("playOnCopy")) s->playOnCopy = readBool(c["playOnCopy"], at("playOnCopy"));
            comp = s;
        } else if (type == "Body") {
            checkKeys(c, w, {"type", "enabled", "bodyType", "gravityScale", "mass", "linearDamping", "angularDamping",
                             "fixedRotation", "friction", "restitution"});
            auto* b = obj->add<Body>();
            if (has("bodyType")) {
                std::string t = readString(c["bodyType"], at("bodyType"));
                if (t == "dynamic")
                    b->type = Body::Type::Dynamic;
                else if (t == "kinematic")
                    b->type = Body::Type::Kinematic;
                else if (t == "static")
                    b->type = Body::Type::Static;
                else
                    fail(at("bodyType"), "expected \"dynamic\", \"kinematic\" or \"static\", got \"" + t + "\"");
            }
            if (has("gravityScale")) b->gravityScale = readFloat(c["gravityScale"], at("gravityScale"));
            if (has("mass")) b->mass = readFloat(c["mass"], at("mass"));
            if (has("linearDamping")) b->linearDamping = readFloat(c["linearDamping"], at("linearDamping"));
            if (has("angularDamping")) b->angularDamping = readFloat(c["angularDamping"], at("angularDamping"));
            if (has("fixedRotation")) b->fixedRotation = readBool(c["fixedRotation"], at("fixedRotation"));
            if (has("friction")) b->friction = readFloat(c["friction"], at("friction"));
            if (has("restitution")) b->restitution = readFloat(c["restitution"], at("restitution"));
            comp = b;
        } else if (type == "BoxArea") {
            checkKeys(c, w, {"type", "enabled", "size", "offset", "isTrigger"});
            auto* a = obj->add<BoxArea>();
            if (has("size")) a->size = readVec2(c["size"], at("size"));
            if (has("offset")) a->offset = readVec2(c["offset"], at("offset"));
            if (has("isTrigger")) a->isTrigger = readBool(c["isTrigger"], at("isTrigger"));
            comp = a;
        } else if (type == "CircleArea") {
            checkKeys(c, w, {"type", "enabled", "radius", "offset", "isTrigger"});
            auto* a = obj->add<CircleArea>();
            if (has("radius")) a->radius = readFloat(c["radius"], at("radius"));
            if (has("offset")) a->offset = readVec2(c["offset"], at("offset"));
            if (has("isTrigger")) a->isTrigger = readBool(c["isTrigger"], at("isTrigger"));
            comp = a;
        } else if (type == "Button") {
            checkKeys(c, w, {"type", "enabled", "onClick", "interactable"});
            auto* b = obj->add<Button>();
            if (has("interactable")) b->interactable = readBool(c["interactable"], at("interactable"));
            if (has("onClick")) {
                arrayOf(c["onClick"], at("onClick"));
                Where bw = at("onClick");
                buttons_.push_back({b, &c["onClick"], obj, templateRoot, bw});
            }
            comp = b;
        } else if (type == "Particles") {
            checkKeys(c, w, {"type", "enabled", "sprite", "count", "speedMin", "speedMax", "lifetime", "gravity", "sizeStart",
                             "sizeEnd", "colorStart", "colorEnd", "sortingOrder", "seed"});
            auto* p = obj->add<Particles>();
            if (has("sprite")) p->sprite = sprite(c["sprite"], at("sprite"));
            if (has("count")) p->count = readInt(c["count"], at("count"));
            if (has("speedMin")) p->speedMin = readFloat(c["speedMin"], at("speedMin"));
            if (has("speedMax")) p->speedMax = readFloat(c["speedMax"], at("speedMax"));
            if (has("lifetime")) p->lifetime = readFloat(c["lifetime"], at("lifetime"));
            if (has("gravity")) p->gravity = readFloat(c["gravity"], at("gravity"));
            if (has("sizeStart")) p->sizeStart = readFloat(c["sizeStart"], at("sizeStart"));
            if (has("sizeEnd")) p->sizeEnd = readFloat(c["sizeEnd"], at("sizeEnd"));
            if (has("colorStart")) p->colorStart = readColor(c["colorStart"], at("colorStart"));
            if (has("colorEnd")) p->colorEnd = readColor(c["colorEnd"], at("colorEnd"));
            if (has("sortingOrder")) p->sortingOrder = readInt(c["sortingOrder"], at("sortingOrder"));
            if (has("seed")) {
                int s = readInt(c["seed"], at("seed"));
                if (s < 0) fail(at("seed"), "expected a seed of 0 or more");
                p->seed = unsigned(s);
            }
            if (p->count < 0) fail(at("count"), "expected a count of 0 or more");
            comp = p;
        } else {
            checkKeys(c, w, {"type", "enabled", "fields"});
            std::unique_ptr<Behaviour> b = BehaviourRegistry::instance().create(type);
            if (!b) fail(at("type"), "unknown component or behaviour class \"" + type + "\"");
            if (type != b->typeName())
                fail(w, "the class registered as \"" + type + "\" calls itself \"" + b->typeName() + "\"");
            const json* fields = nullptr;
            if (has("fields")) {
                fields = &c["fields"];
                if (!fields->is_object()) fail(at("fields"), "expected an object of field values, got " + kindOf(*fields));
                FieldReader reader(*fields, w, assets_);
                b->describe(reader);
                for (auto& [k, v] : fields->items())
                    if (!reader.seen.count(k)) {
                        Where fw = w;
                        fw.field = k;
                        fail(fw, "unknown field of " + type);
                    }
            }
            Behaviour* raw = b.get();
            if (has("enabled")) raw->enabled = readBool(c["enabled"], at("enabled"));
            obj->addComponent(std::move(b));
            behaviours_.push_back({raw, fields, obj, templateRoot, w});
            return;
        }
        if (has("enabled")) comp->enabled = readBool(c["enabled"], at("enabled"));
    }

    std::string sprite(const json& v, const Where& w) {
        std::string s = readString(v, w);
        if (!s.empty() && !assets_.spriteExists(s)) fail(w, "unknown sprite \"" + s + "\"");
        return s;
    }

    // "Name" (inside a template: first within the template), "#Template", or null.
    Object* resolve(const json& v, Object* templateRoot, const Where& w) {
        if (v.is_null()) return nullptr;
        std::string name = v.get<std::string>();
        if (!name.empty() && name[0] == '#') {
            auto it = templateRoots_.find(name.substr(1));
            if (it == templateRoots_.end()) fail(w, "unknown template \"" + name + "\"");
            if (it->second.size() > 1) fail(w, "more than one template is called \"" + name.substr(1) + "\"");
            return it->second.front();
        }
        if (templateRoot) {
            auto& local = templateNames_[templateRoot];
            auto it = local.find(name);
            if (it != local.end()) {
                if (it->second.size() > 1)
                    fail(w, "the name \"" + name + "\" is used by more than one object of this template");
                return it->second.front();
            }
        }
        auto it = sceneNames_.find(name);
        if (it == sceneNames_.end()) fail(w, "unknown object \"" + name + "\"");
        if (it->second.size() > 1) fail(w, "the name \"" + name + "\" is used by more than one object of the scene");
        return it->second.front();
    }

    void resolveReferences(PendingBehaviour& p) {
        if (!p.fields) return;
        struct Resolver : FieldsAdapter {
            SceneBuilderImpl* self;
            PendingBehaviour* p;
            Where at(const char* n) const {
                Where w = p->where;
                w.field = n;
                return w;
            }
            void object(const char* n, Object*& ref) override {
                auto it = p->fields->find(n);
                if (it != p->fields->end()) ref = self->resolve(*it, p->templateRoot, at(n));
            }
            void objects(const char* n, std::vector<Object*>& refs) override {
                auto it = p->fields->find(n);
                if (it == p->fields->end()) return;
                std::vector<Object*> out;
                for (const json& e : *it) out.push_back(self->resolve(e, p->templateRoot, at(n)));
                refs = std::move(out);
            }
        } r;
        r.self = this;
        r.p = &p;
        p.behaviour->describe(r);
    }

    void bindButton(PendingButton& p) {
        for (const json& e : *p.onClick) {
            if (!e.is_string()) fail(p.where, "expected \"Object.Class.Method\" strings, got " + kindOf(e));
            std::string text = e.get<std::string>();
            size_t m = text.rfind('.');
            size_t c = m == std::string::npos || m == 0 ? std::string::npos : text.rfind('.', m - 1);
            if (c == std::string::npos || c == 0 || m + 1 >= text.size() || c + 1 == m)
                fail(p.where, "expected \"Object.Class.Method\", got \"" + text + "\"");
            std::string objName = text.substr(0, c), cls = text.substr(c + 1, m - c - 1), method = text.substr(m + 1);
            Object* target = resolve(json(objName), p.templateRoot, p.where);
            if (!target) fail(p.where, "no target object in \"" + text + "\"");
            Behaviour* b = behaviourOfClass(target, cls);
            if (!b) fail(p.where, "object \"" + objName + "\" has no " + cls + " (in \"" + text + "\")");
            MethodFinder finder(method);
            b->describe(finder);
            if (!finder.found) fail(p.where, "unknown method \"" + method + "\" of " + cls + " (in \"" + text + "\")");

            Button::Binding binding;
            binding.target = objName;
            binding.method = cls + "." + method;
            bool inTemplate = target->isTemplate();
            binding.call = [target, inTemplate, objName, cls, method] {
                // A button copied from a template whose target lies in the template reaches
                // the live object of that name.
                Object* t = inTemplate ? target->engine().find(objName) : target;
                if (!t || !t->alive()) return;
                Behaviour* beh = behaviourOfClass(t, cls);
                if (!beh) return;
                MethodFinder f(method);
                beh->describe(f);
                if (f.found && f.call) f.call();
            };
            p.button->onClick.push_back(std::move(binding));
        }
    }

    Engine& engine_;
    Assets assets_;
    std::string file_;
    std::vector<PendingBehaviour> behaviours_;
    std::vector<PendingButton> buttons_;
    std::vector<Object*> kept_;  // roots marked "keep"
    std::map<Object*, std::string> paths_;
    std::map<std::string, std::vector<Object*>> sceneNames_;
    std::map<std::string, std::vector<Object*>> templateRoots_;
    std::map<Object*, std::map<std::string, std::vector<Object*>>> templateNames_;
};

}  // namespace

void loadSceneJson(Engine& engine, const json& doc, const std::string& assetDir, const std::string& fileLabel) {
    SceneBuilderImpl b(engine, assetDir, fileLabel);
    b.build(doc);
}

void loadSceneFile(Engine& engine, const std::string& assetDir, const std::string& sceneName) {
    if (!plainAssetName(sceneName) || sceneName.find('/') != std::string::npos)
        throw std::runtime_error("not a scene name: \"" + sceneName + "\"");
    fs::path file = fs::path(assetDir) / "scenes" / (sceneName + ".json");
    std::string label = "scenes/" + sceneName + ".json";
    std::string text, why;
    RegularFile in;
    bool absent = false;
    if (!in.open(file.string(), kMaxAssetBytes, &why, true, &absent)) {
        if (absent) throw std::runtime_error(label + ": no such scene file (" + file.string() + ")");
        throw std::runtime_error(label + ": the scene file cannot be read (" + why + ")");
    }
    if (!in.readAll(&text)) throw std::runtime_error(label + ": the scene file cannot be read (" + file.string() + ")");
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw std::runtime_error(label + ": not valid JSON: " + e.what());
    }
    if (doc.is_object() && doc.contains("scene") && doc["scene"].is_string() && doc["scene"].get<std::string>() != sceneName)
        throw std::runtime_error(label + ": the file calls its scene \"" + doc["scene"].get<std::string>() + "\"");
    loadSceneJson(engine, doc, assetDir, label);
}

Engine::SceneBuilder sceneFileBuilder(std::string assetDir) {
    return [dir = std::move(assetDir)](Engine& e, const std::string& name) { loadSceneFile(e, dir, name); };
}

bool sceneFileExists(const std::string& assetDir, const std::string& sceneName) {
    if (!plainAssetName(sceneName) || sceneName.find('/') != std::string::npos) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::path(assetDir) / "scenes" / (sceneName + ".json"), ec);
}

std::vector<std::string> sceneNames(const std::string& assetDir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(fs::path(assetDir) / "scenes", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> validateAllScenes(const std::string& assetDir) {
    std::vector<std::string> problems;
    for (const std::string& name : sceneNames(assetDir)) {
        Engine scratch;
        scratch.beginBuild();
        try {
            loadSceneFile(scratch, assetDir, name);
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
    }
    return problems;
}

}  // namespace engine
