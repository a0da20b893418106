// Scene files built into the engine: objects, templates, components, behaviour fields, references and buttons.
#include "engine/data/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/behaviour_registry.h"
#include "engine/core/button.h"
#include "engine/data/scene_loader_local.h"
#include "engine/base/safe_file.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace scene_file;

namespace {

// A behaviour whose fields come from the file, with what is needed to finish it later.
struct PendingBehaviour {
    // Borrowed: the object owns the behaviour through a unique_ptr, so the address holds while
    // more components are added.
    Behaviour* behaviour;
    const json* fields;  // may be null
    Object* object;
    Object* templateRoot;  // null for scene objects
    Where where;
};

// A button whose onClick entries wait until all objects exist; bindButton then fills it. Like the
// fields above, onClick points into the parsed document, which must outlive the build, and
// templateRoot is null for scene objects.
struct PendingButton {
    Button* button;
    const json* onClick;
    Object* object;
    Object* templateRoot;
    Where where;
};

// Looks up one method of a behaviour's table.
class MethodFinder : public FieldsAdapter {
public:
    explicit MethodFinder(std::string wanted) : wanted_(std::move(wanted)) {}
    // Called from a behaviour's describe for the methods it lists; the first one with the wanted
    // name is kept and later ones are ignored.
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

// Compares the name each behaviour gives for itself and returns the first match in component
// order, or null. The cast skips components that are not behaviours.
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
            if (k != "scene" && k != "objects" && k != "templates" && k != "drawRate")
                throw std::runtime_error(file_ + ": unknown top-level property \"" + k + "\"");
        if (doc.contains("scene") && !doc["scene"].is_string()) throw std::runtime_error(file_ + ": \"scene\" must be a string");
        if (doc.contains("drawRate")) {
            const json& rate = doc["drawRate"];
            if (!rate.is_number_integer() || rate.get<int>() < 1 || rate.get<int>() > 240)
                throw std::runtime_error(file_ + ": \"drawRate\" must be a whole number of pictures a second, 1 to 240");
            engine_.setDrawRate(rate.get<int>());
        }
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
    // Makes one object, its components and then, by recursion, its children. The prefix is the
    // path so far, used in messages: a template root starts with "#", giving "#Card/Face" for a
    // child, while a scene child reads "Board/Cell".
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
        // A template's root becomes its own templateRoot and its children inherit it, so all names
        // of one template land in one table.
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
        // One number scales all three axes: 2 gives (2, 2, 2). An array may leave out z, which
        // becomes 1: [2, 3] gives (2, 3, 1).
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
        // A false "keep" is accepted anywhere; only true on a child or in a template fails. The
        // roots are just collected here, and build settles the survivors once all objects are
        // made.
        if (j.contains("keep") && readBool(j["keep"], at("keep"))) {
            if (parent || tmpl) fail(at("keep"), "only scene roots can be kept across loads");
            kept_.push_back(obj);
        }
        // Comes last, so components and children are in place before the object goes inactive.
        // True or a missing key leaves it as created.
        if (j.contains("active") && !readBool(j["active"], at("active"))) obj->setActive(false);
        return obj;
    }

    // Takes w by value because it fills in the component's name, while the caller reuses its own
    // for the next one. Engine components are tried first, then Button, then the registry, so a
    // behaviour registered under one of the earlier names is not reached.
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

        if (Component* engineComponent = readEngineComponent(obj, c, w, assets_)) {
            comp = engineComponent;
        } else if (type == "Button") {
            checkKeys(c, w, {"type", "enabled", "onClick", "interactable"});
            auto* b = obj->add<Button>();
            if (has("interactable")) b->interactable = readBool(c["interactable"], at("interactable"));
            // The entries may name objects further down the file, so the array is only noted here
            // and bound by bindButton at the end.
            if (has("onClick")) {
                arrayOf(c["onClick"], at("onClick"));
                Where bw = at("onClick");
                buttons_.push_back({b, &c["onClick"], obj, templateRoot, bw});
            }
            comp = b;
        } else {
            checkKeys(c, w, {"type", "enabled", "fields"});
            std::unique_ptr<Behaviour> b = BehaviourRegistry::instance().create(type);
            if (!b) fail(at("type"), "unknown component or behaviour class \"" + type + "\"");
            // The names must agree because behaviourOfClass finds a button's target by typeName,
            // while the registry goes by the registered name.
            if (type != b->typeName())
                fail(w, "the class registered as \"" + type + "\" calls itself \"" + b->typeName() + "\"");
            const json* fields = nullptr;
            if (has("fields")) {
                fields = &c["fields"];
                if (!fields->is_object()) fail(at("fields"), "expected an object of field values, got " + kindOf(*fields));
                // The first of two describe calls: the reader works through the fields and
                // collects their names in seen, so a key left over belongs to no field and fails.
                // Object references get their pointers in the second call, in resolveReferences.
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
            // comp is still null on this path, so the shared line below must not run; enabled was
            // already set, before the behaviour was attached.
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
            // A name inside the template hides the same name in the scene; only a name the
            // template lacks goes on to the scene lookup. A duplicate here fails instead of
            // falling through.
            auto& local = templateNames_[templateRoot];
            auto it = local.find(name);
            if (it != local.end()) {
                if (it->second.size() > 1)
                    fail(w, "the name \"" + name + "\" is used by more than one object of this template");
                return it->second.front();
            }
        }
        // Scene objects may share a name as long as nothing refers to it; the lookup is what
        // fails.
        auto it = sceneNames_.find(name);
        if (it == sceneNames_.end()) fail(w, "unknown object \"" + name + "\"");
        if (it->second.size() > 1) fail(w, "the name \"" + name + "\" is used by more than one object of the scene");
        return it->second.front();
    }

    void resolveReferences(PendingBehaviour& p) {
        if (!p.fields) return;
        // The describe that read the values runs again with this adapter, which handles only
        // object references. They need the names of the whole scene, which were not complete
        // during the first call.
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
                // The list is built aside and then replaces the old one whole. A null entry stays
                // as a null pointer, so positions match the file.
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
            // Splits from the right, so dots may occur in the object's name but not in the class
            // or method: "A.B.Grid.Press" has m = 8 and c = 3, giving "A.B", "Grid" and "Press". m
            // == 0 is tested first because m - 1 would wrap around.
            size_t m = text.rfind('.');
            size_t c = m == std::string::npos || m == 0 ? std::string::npos : text.rfind('.', m - 1);
            // All three parts must be non-empty: "Grid.Press" has no second dot, ".Grid.Press" has
            // c = 0, and "A..Press" has c + 1 == m.
            if (c == std::string::npos || c == 0 || m + 1 >= text.size() || c + 1 == m)
                fail(p.where, "expected \"Object.Class.Method\", got \"" + text + "\"");
            std::string objName = text.substr(0, c), cls = text.substr(c + 1, m - c - 1), method = text.substr(m + 1);
            Object* target = resolve(json(objName), p.templateRoot, p.where);
            if (!target) fail(p.where, "no target object in \"" + text + "\"");
            Behaviour* b = behaviourOfClass(target, cls);
            if (!b) fail(p.where, "object \"" + objName + "\" has no " + cls + " (in \"" + text + "\")");
            // This lookup only proves that the method exists while the place in the file is known;
            // the callable it finds is dropped.
            MethodFinder finder(method);
            b->describe(finder);
            if (!finder.found) fail(p.where, "unknown method \"" + method + "\" of " + cls + " (in \"" + text + "\")");

            Button::Binding binding;
            binding.target = objName;
            binding.method = cls + "." + method;
            bool inTemplate = target->isTemplate();
            // Each call looks up the component and method again by name and does nothing if the
            // target, component or method is gone. The strings are captured as copies, because the
            // binding outlives the builder.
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
    // Holds scene objects only; template objects go into the two tables below.
    std::map<std::string, std::vector<Object*>> sceneNames_;
    std::map<std::string, std::vector<Object*>> templateRoots_;
    std::map<Object*, std::map<std::string, std::vector<Object*>>> templateNames_;
};

}  // namespace

// The builder keeps pointers into doc only until build returns, so doc need live no longer than
// this call.
void loadSceneJson(Engine& engine, const json& doc, const std::string& assetDir, const std::string& fileLabel) {
    SceneBuilderImpl b(engine, assetDir, fileLabel);
    b.build(doc);
}

void loadSceneFile(Engine& engine, const std::string& assetDir, const std::string& sceneName) {
    // The name becomes part of a path, so it must stand for a file directly in "scenes":
    // "sub/level" is refused.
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
    // "scene" is optional, but when given it must equal the file's name: level1.json calling
    // itself "level2" fails. A value that is not a string is left for build to reject.
    if (doc.is_object() && doc.contains("scene") && doc["scene"].is_string() && doc["scene"].get<std::string>() != sceneName)
        throw std::runtime_error(label + ": the file calls its scene \"" + doc["scene"].get<std::string>() + "\"");
    loadSceneJson(engine, doc, assetDir, label);
}

// The returned function owns its copy of the directory, so it does not depend on the caller's
// string.
Engine::SceneBuilder sceneFileBuilder(std::string assetDir) {
    return [dir = std::move(assetDir)](Engine& e, const std::string& name) { loadSceneFile(e, dir, name); };
}

// Applies the same name rule as loadSceneFile. The error_code form makes a missing folder give
// false instead of an exception.
bool sceneFileExists(const std::string& assetDir, const std::string& sceneName) {
    if (!plainAssetName(sceneName) || sceneName.find('/') != std::string::npos) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::path(assetDir) / "scenes" / (sceneName + ".json"), ec);
}

// A missing folder sets ec and yields an empty list. Names come without the extension, "level1"
// for level1.json, and are sorted because directory order is unspecified.
std::vector<std::string> sceneNames(const std::string& assetDir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(fs::path(assetDir) / "scenes", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Loads each scene into an engine of its own, so objects of one file cannot affect the next.
// Loading stops at the first failure, so a scene adds at most one message.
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
