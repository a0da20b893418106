/*
 * Finds a behaviour by its type name, then has it describe its fields to an adapter that keeps
 * each one's address by name, so a FieldProbe reads the live object without another search.
 */
#include "app/behaviour_fields.h"

namespace app {

using namespace engine;

Behaviour* findBehaviour(const Engine& e, const std::string& typeName) {
    for (Object* o : e.liveObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->kind() == Component::Kind::Behaviour) {
                auto* b = static_cast<Behaviour*>(c.get());
                if (typeName == b->typeName()) return b;
            }
    }
    return nullptr;
}

class ProbeCollector : public FieldsAdapter {
public:
    explicit ProbeCollector(FieldProbe& p) : p_(p) {}
    using FieldsAdapter::field;
    using FieldsAdapter::grid;
    void field(const char* name, bool& v) override { p_.bools_[name] = &v; }
    void field(const char* name, int& v) override { p_.ints_[name] = &v; }
    void field(const char* name, std::string& v) override { p_.texts_[name] = &v; }
    void grid(const char* name, Grid<Object*>& g) override { p_.grids_[name] = &g; }

private:
    FieldProbe& p_;
};

FieldProbe::FieldProbe(Behaviour* b) : behaviour_(b) {
    // With no behaviour the maps stay empty, so each lookup gives nullptr and the shorthands give
    // their fallback.
    if (!b) return;
    ProbeCollector c(*this);
    b->describe(c);
}

}  // namespace app
