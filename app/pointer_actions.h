#pragma once
// What the driver and the test harness do with the pointer: find what to press, and queue pointer
// events at world points (with the matching pixel on the 720 x 1280 reference screen).
#include <string>

#include "engine/core/engine.h"
#include "engine/runtime/runtime.h"

namespace app {

// The screen the driver's pointer events are given in pixels for.
constexpr int kScreenWidth = 720;
constexpr int kScreenHeight = 1280;

// The topmost active object named `name` (draw order decides; objects that draw nothing come
// after those that do, in hierarchy order). nullptr when there is none.
engine::Object* topmostNamed(engine::Engine& e, const std::string& name);
// The world point to press an object at: the centre of its picture, or its position.
engine::Vec2 pressPoint(const engine::Object& obj);
// Queues one pointer event for the next frame.
void queuePointer(engine::Engine& e, engine::PointerInput::Type type, engine::Vec2 world);
// A click as the driver makes it: pointer down at a world point, a frame, pointer up, a frame.
void clickAt(engine::Runtime& rt, engine::Vec2 world);
// The object of board cell (x, y): gemstile[x, y] of the scene's GameScript. On failure returns
// nullptr and says why.
engine::Object* boardCell(engine::Engine& e, int x, int y, std::string* why);

}  // namespace app
