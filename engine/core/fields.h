#pragma once
// The field and method table of a behaviour. Each behaviour lists its fields and public methods
// once, in describe(); scene loading, template copying and the state dump all walk that table.
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/grid.h"
#include "engine/core/math.h"

namespace engine {

class Object;
class Behaviour;

class Fields {
public:
    virtual ~Fields() = default;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, std::vector<int>& v) = 0;
    virtual void field(const char* name, std::vector<float>& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<bool>& v) = 0;
    // A reference to a scene object or a template.
    virtual void object(const char* name, Object*& ref) = 0;
    virtual void objects(const char* name, std::vector<Object*>& refs) = 0;
    // A picture (a sprite name that must exist under assets/images).
    virtual void sprite(const char* name, std::string& sprite) = 0;
    virtual void sprites(const char* name, std::vector<std::string>& sprites) = 0;
    // Grids are run-time state only (the dump shows them as nested arrays [x][y]).
    virtual void grid(const char* name, Grid<Object*>& g) = 0;
    virtual void grid(const char* name, Grid<int>& g) = 0;
    virtual void grid(const char* name, Grid<float>& g) = 0;
    // A reference to another behaviour, found at run time (dumped as the object's id).
    virtual void behaviourRef(const char* name, Behaviour*& ref, const std::type_info& type) = 0;
    // A public method that buttons may call.
    virtual void method(const char* name, std::function<void()> call) = 0;

    template <class T>
    void ref(const char* name, T*& p) {
        Behaviour* b = p;  // T derives from Behaviour
        Behaviour* before = b;
        behaviourRef(name, b, typeid(T));
        if (b != before) p = dynamic_cast<T*>(b);
    }
};

// A Fields visitor that does nothing; derive and override what you need.
class FieldsAdapter : public Fields {
public:
    void field(const char*, bool&) override {}
    void field(const char*, int&) override {}
    void field(const char*, float&) override {}
    void field(const char*, std::string&) override {}
    void field(const char*, Vec2&) override {}
    void field(const char*, Vec3&) override {}
    void field(const char*, std::vector<int>&) override {}
    void field(const char*, std::vector<float>&) override {}
    void field(const char*, std::vector<std::string>&) override {}
    void field(const char*, std::vector<bool>&) override {}
    void object(const char*, Object*&) override {}
    void objects(const char*, std::vector<Object*>&) override {}
    void sprite(const char*, std::string&) override {}
    void sprites(const char*, std::vector<std::string>&) override {}
    void grid(const char*, Grid<Object*>&) override {}
    void grid(const char*, Grid<int>&) override {}
    void grid(const char*, Grid<float>&) override {}
    void behaviourRef(const char*, Behaviour*&, const std::type_info&) override {}
    void method(const char*, std::function<void()>) override {}
};

}  // namespace engine
