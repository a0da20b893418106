#pragma once
// The scene loader's own parts, shared by its files: where a value sits (for messages), the
// readers of plain values, the assets a scene may name, the reader of behaviour fields, and the
// reader of the engine's own components.
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <typeinfo>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/grid.h"

namespace engine::scene_file {

using nlohmann::json;

// Where a value sits in the file, for messages.
struct Where {
    std::string file;
    std::string path;       // object path, "fon/canvas/tile" (templates start with '#')
    std::string component;  // "" for the object itself
    std::string field;      // "" when the fault is not about one field
};

// Throws std::runtime_error naming the file, the object, the component and the field.
[[noreturn]] void fail(const Where& w, const std::string& what);
std::string kindOf(const json& v);  // "a bool", "an array", ... for messages

bool readBool(const json& v, const Where& w);
float readFloat(const json& v, const Where& w);
int readInt(const json& v, const Where& w);
std::string readString(const json& v, const Where& w);
std::vector<float> readFloats(const json& v, const Where& w, size_t minN, size_t maxN);
Vec2 readVec2(const json& v, const Where& w);
Vec3 readVec3(const json& v, const Where& w);
Color readColor(const json& v, const Where& w);
const json& arrayOf(const json& v, const Where& w);
// A name of an asset or a scene that cannot reach outside its folder (no "..", no absolute path).
bool plainAssetName(const std::string& s);
// Refuses any key of obj that is not allowed.
void checkKeys(const json& obj, const Where& where, std::initializer_list<const char*> allowed);

// What a scene may refer to: pictures on disk and sound recipes.
class Assets {
public:
    explicit Assets(std::string dir) : dir_(std::move(dir)) {}
    bool spriteExists(const std::string& sprite);
    bool clipExists(const std::string& clip);
    // sprite itself when it is "" or exists, else fails.
    std::string checkedSprite(const std::string& sprite, const Where& w);

private:
    std::string dir_;
    std::map<std::string, bool> sprites_;
    bool clipsRead_ = false;
    std::set<std::string> clips_;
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

// Adds the engine component of type c["type"] (Image, Label, Sound, Body, BoxArea, CircleArea,
// Particles) to obj, read and checked from c; nullptr when the type is none of them (a Button or
// a behaviour class, which the builder reads itself). w names the component.
Component* readEngineComponent(Object* obj, const json& c, const Where& w, Assets& assets);

}  // namespace engine::scene_file
