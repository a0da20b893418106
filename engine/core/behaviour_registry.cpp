// Behaviour classes by name: the table the scene files' component types are looked up in.
#include "engine/core/behaviour_registry.h"

namespace engine {

BehaviourRegistry& BehaviourRegistry::instance() {
    static BehaviourRegistry r;
    return r;
}
void BehaviourRegistry::add(const std::string& name, Factory f) { factories_[name] = std::move(f); }
std::unique_ptr<Behaviour> BehaviourRegistry::create(const std::string& name) const {
    auto it = factories_.find(name);
    if (it == factories_.end()) return nullptr;
    return it->second();
}
bool BehaviourRegistry::has(const std::string& name) const { return factories_.count(name) != 0; }
std::vector<std::string> BehaviourRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

}  // namespace engine
