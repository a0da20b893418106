#pragma once
// The engine's own overlap pass for trigger areas. Box2D only reports sensor contacts when one of
// the bodies is dynamic and awake, so trigger overlaps are found here, in world space, for every
// pair of enabled areas of which at least one is a trigger, whatever bodies the objects carry.
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "engine/core/area.h"
#include "engine/core/math.h"

namespace engine {

class Object;

class ContactPass {
public:
    // One enabled area of an alive, active object. Areas of the same object are listed together.
    struct Entry {
        Object* object;
        Area* area;
    };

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
        std::size_t entry;
    };
    struct Pair {
        const Area* a;  // a < b
        const Area* b;
        const Object* objectA;
        const Object* objectB;
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    struct PairHash {
        std::size_t operator()(const Pair& p) const;
    };

    static Shape shapeOf(const Area& area, Vec3 position, Vec2 axisX, Vec3 scale);
    static bool shapesOverlap(const Shape& s, const Shape& t);
    static void deliver(Object& to, Object& other);

    std::unordered_set<Pair, PairHash> pairs_;
    // Scratch space kept between runs.
    std::vector<Shape> shapes_;
    std::vector<std::size_t> order_;
    std::vector<std::pair<std::size_t, std::size_t>> found_;
    std::unordered_set<Pair, PairHash> next_;
};

}  // namespace engine
