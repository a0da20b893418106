#include "app/pointer_actions.h"

#include "engine/core/image.h"
#include "engine/render/renderer.h"

namespace app {

using namespace engine;

Object* topmostNamed(Engine& e, const std::string& name) {
    std::vector<Drawable> list = e.drawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->object->name == name && it->object->activeInHierarchy()) return it->object;
    return e.find(name);
}

Vec2 pressPoint(const Object& obj) {
    if (Image* im = obj.get<Image>()) {
        Vec3 local{(0.5f - im->pivot.x) * im->size.x, (0.5f - im->pivot.y) * im->size.y, 0};
        return obj.transformPoint(local).xy();
    }
    return obj.position().xy();
}

void queuePointer(Engine& e, PointerInput::Type type, Vec2 world) {
    PointerInput p{type, world, Renderer::worldToScreen(world, kScreenWidth, kScreenHeight)};
    e.queuePointer(p);
}

namespace {
class GridFinder : public FieldsAdapter {
public:
    void grid(const char* name, Grid<Object*>& g) override {
        if (std::string(name) == "gemstile") found = &g;
    }
    Grid<Object*>* found = nullptr;
};
}  // namespace

Object* boardCell(Engine& e, int x, int y, std::string* why) {
    for (Object* o : e.liveObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || std::string(b->typeName()) != "GameScript") continue;
            GridFinder f;
            b->describe(f);
            if (!f.found) {
                *why = "the GameScript has no grid \"gemstile\"";
                return nullptr;
            }
            if (x < 0 || y < 0 || x >= f.found->width() || y >= f.found->height()) {
                *why = "cell " + std::to_string(x) + " " + std::to_string(y) + " is off the board (" +
                       std::to_string(f.found->width()) + " x " + std::to_string(f.found->height()) + ")";
                return nullptr;
            }
            Object* t = (*f.found)(x, y);
            if (!t || !t->alive() || !t->activeInHierarchy()) {
                *why = "cell " + std::to_string(x) + " " + std::to_string(y) + " holds no tile";
                return nullptr;
            }
            return t;
        }
    }
    *why = "this scene has no GameScript (cell works on the level scene)";
    return nullptr;
}

}  // namespace app
