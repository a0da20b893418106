#pragma once
// The engine's own overlap pass for trigger areas. Box2D only reports sensor contacts when one of
// the bodies is dynamic and awake, so trigger overlaps are found here, in world space, for every
// pair of enabled areas of which at least one is a trigger, whatever bodies the objects carry.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/area.h"
#include "engine/core/math.h"

namespace engine {

class Object;

class ContactPass {
public:
    // One enabled area of an alive, active object, with the object's world placement. Areas of
    // the same object are listed together.
    struct Entry {
        Object* object;
        Area* area;
        const CircleArea* circle;  // the area as a circle; nullptr for a BoxArea
        Vec2 position;             // the object's world position
        Vec2 axisX;                // the object's own x axis in world space (unit length)
        Vec2 scale;                // the object's lossy scale
    };
    // The entry for an area, its placement read from the object now.
    static Entry entryFor(Object& obj, Area& area);
    // An object's own x axis in world space (unit length), from its world rotation.
    static Vec2 axisOf(Quat rotation);

    // Finds the pairs overlapping now, drops those that stopped overlapping, and reports every
    // pair that was not overlapping after the previous run: onTriggerEnter on each enabled
    // behaviour of both objects. Callbacks may rename, destroy, deactivate or create objects.
    void run(const std::vector<Entry>& entries);

    // The object was destroyed or deactivated: its pairs are dropped, so a later overlap is new.
    void forget(const Object& obj);
    void clear();

    std::size_t pairCount() const { return pairs_.size(); }
    bool overlapping(const Area* a, const Area* b) const;

    // The world-space overlap test the pass uses (exposed for tests): true when the areas'
    // shapes overlap with positive depth; shapes that only touch do not overlap.
    static bool overlaps(const Object& a, const Area& areaA, const Object& b, const Area& areaB);

private:
    struct Shape {
        bool circle;
        bool trigger;
        Vec2 centre;
        Vec2 axisX;    // the box's own x axis in world space (unit)
        Vec2 half;     // box half extents in world units
        float radius;  // circle radius in world units
        float minX, maxX, minY, maxY;
        std::uint32_t entry;
    };
    // A shape's bounds in sweep order, kept small so that the sweep runs through memory.
    struct Span {
        float minX, maxX, minY, maxY;
        const Object* object;
        std::uint32_t shape;
        bool trigger;
    };
    struct Pair {
        std::uintptr_t a;  // the two areas, a < b
        std::uintptr_t b;
        const Object* objectA;
        const Object* objectB;
        std::uint32_t entryA, entryB;  // this run's entries, first the lower
        bool operator<(const Pair& o) const { return a < o.a || (a == o.a && b < o.b); }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };

    static Shape shapeOf(const Entry& e);
    static bool shapesOverlap(const Shape& s, const Shape& t);
    static void deliver(Object& to, Object& other);

    static bool sameShape(const Shape& s, const Shape& t);

    std::vector<Pair> pairs_;  // overlapping after the last run, in the order found
    // What the last run saw, so that a run over the same shapes can keep its pairs as they are.
    std::vector<Shape> lastShapes_;
    std::vector<const Area*> lastAreas_;
    std::vector<const Area*> areas_;
    bool lastValid_ = false;
    // Scratch space kept between runs.
    std::vector<Shape> shapes_;
    std::vector<std::uint64_t> keys_;
    std::vector<Span> spans_;
    std::vector<Pair> now_;
    std::vector<Pair> sortedOld_, sortedNow_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reports_;
};

}  // namespace engine
