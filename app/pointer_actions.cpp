/*
 * Finds what a press should hit and turns a world point into pointer events in the engine's queue.
 * A lookup gives an object, pressPoint gives the point on it, and queuePointer adds the matching
 * screen pixel. Queued events wait for a frame, so clickAt steps the runtime after the down and
 * again after the up.
 */
#include "app/pointer_actions.h"

#include "app/behaviour_fields.h"
#include "engine/core/image.h"
#include "engine/render/renderer.h"

namespace app {

using namespace engine;

Object* topmostNamed(Engine& e, const std::string& name) {
    std::vector<Drawable> list = e.drawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->object->name == name && it->object->activeInHierarchy()) return it->object;
    // Reached when the draw list has no active match, as for an object that draws nothing.
    return e.find(name);
}

Vec2 pressPoint(const Object& obj) {
    if (Image* im = obj.get<Image>()) {
        // With size 100 x 40 and pivot (0, 0) the centre is 50, 20 from the object's origin; a
        // centred pivot gives no offset.
        Vec3 local{(0.5f - im->pivot.x) * im->size.x, (0.5f - im->pivot.y) * im->size.y, 0};
        return obj.transformPoint(local).xy();
    }
    return obj.position().xy();
}

void queuePointer(Engine& e, PointerInput::Type type, Vec2 world) {
    PointerInput p{type, world, Renderer::worldToScreen(world, kScreenWidth, kScreenHeight)};
    e.queuePointer(p);
}

void clickAt(Runtime& rt, Vec2 world) {
    queuePointer(rt.engine(), PointerInput::Type::Down, world);
    rt.step();
    queuePointer(rt.engine(), PointerInput::Type::Up, world);
    rt.step();
}

Object* boardCell(Engine& e, int x, int y, std::string* why) {
    FieldProbe gs(findBehaviour(e, "GameScript"));
    if (!gs.found()) {
        *why = "this scene has no GameScript (cell works on the level scene)";
        return nullptr;
    }
    Grid<Object*>* cells = gs.objectGrid("gemstile");
    if (!cells) {
        *why = "the GameScript has no grid \"gemstile\"";
        return nullptr;
    }
    if (x < 0 || y < 0 || x >= cells->width() || y >= cells->height()) {
        *why = "cell " + std::to_string(x) + " " + std::to_string(y) + " is off the board (" + std::to_string(cells->width()) +
               " x " + std::to_string(cells->height()) + ")";
        return nullptr;
    }
    Object* t = (*cells)(x, y);
    // A cell can be empty, or still point to an object that is dead or inactive.
    if (!t || !t->alive() || !t->activeInHierarchy()) {
        *why = "cell " + std::to_string(x) + " " + std::to_string(y) + " holds no tile";
        return nullptr;
    }
    return t;
}

}  // namespace app
