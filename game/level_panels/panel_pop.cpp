#include "game/level_panels/panel_pop.h"

#include "engine/core/image.h"

namespace game {
namespace {

void setScale(engine::Object* panel, float x, float y) {
    if (!panel) return;
    const engine::Vec3 s = panel->localScale();
    panel->setLocalScale({x, y, s.z});
}

// An opening panel and its dim take the presses around it; once it starts closing, both let them
// through to what lies beneath while they fade and shrink away.
void takePresses(engine::Object* panel, engine::Object* dim, bool on) {
    if (panel) panel->setTakesPresses(on);
    if (dim) dim->setTakesPresses(on);
}

void setOpacity(engine::Object* dim, float a) {
    if (!dim) return;
    if (auto* img = dim->get<engine::Image>()) img->color = {1, 1, 1, a};
}

}  // namespace

void PanelPop::step(int& state, bool* open, float& scaleX, float& scaleY, float& color, engine::Object* panel,
                    engine::Object* dim) const {
    if (hasOpenFlag ? !(open && *open) : state == 0) return;
    // The exchange panels count from 1; work in the pause panel's numbering.
    const int offset = hasOpenFlag ? 0 : 1;
    switch (state - offset) {
        case 0:
            if (dim) dim->setActive(true);
            takePresses(panel, dim, true);
            state = 1 + offset;
            break;
        case 1:
            color += 0.05f;
            setOpacity(dim, color);
            scaleX += 0.1f;
            scaleY += 0.1f;
            setScale(panel, scaleX, scaleY);
            if (scaleX >= growthLimit) state = (settles ? 2 : 3) + offset;
            break;
        case 2:
            scaleX -= 0.1f;
            scaleY -= 0.1f;
            setScale(panel, scaleX, scaleY);
            if (scaleX <= 1.0f) state = 3 + offset;
            break;
        case 3:
            break;
        case 4:
            takePresses(panel, dim, false);
            color -= 0.065f;
            setOpacity(dim, color);
            scaleX -= 0.1f;
            scaleY -= 0.1f;
            setScale(panel, scaleX, scaleY);
            if (scaleX <= 0.0f) {
                setScale(panel, 0, 0);
                state = 5 + offset;
            }
            break;
        case 5:
            color = 0;
            if (dim) dim->setActive(false);
            if (open) *open = false;
            state = hasOpenFlag ? 6 : 0;
            break;
        default:
            break;
    }
}

}  // namespace game
