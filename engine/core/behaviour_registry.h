#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {

// Behaviour classes by name, for scene files. Classes register themselves with QV_BEHAVIOUR.
class BehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;
    static BehaviourRegistry& instance();
    void add(const std::string& name, Factory f);
    std::unique_ptr<Behaviour> create(const std::string& name) const;  // nullptr when unknown
    bool has(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory> factories_;
};

struct BehaviourRegistrar {
    BehaviourRegistrar(const char* name, BehaviourRegistry::Factory f) { BehaviourRegistry::instance().add(name, std::move(f)); }
};

}  // namespace engine

// Put once in the class's .cpp file, at namespace scope.
#define QV_BEHAVIOUR(Class) \
    static ::engine::BehaviourRegistrar qv_registrar_##Class(#Class, [] { return std::make_unique<Class>(); })
