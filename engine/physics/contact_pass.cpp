// The engine's own overlap pass for trigger areas, whatever bodies the objects carry.
#include "engine/physics/contact_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {

namespace {

Vec2 turn(Vec2 axisX, Vec2 v) { return {axisX.x * v.x - axisX.y * v.y, axisX.y * v.x + axisX.x * v.y}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Half extent of a box along a unit axis.
float reach(Vec2 axisX, Vec2 half, Vec2 n) {
    Vec2 axisY{-axisX.y, axisX.x};
    return half.x * std::fabs(dot(axisX, n)) + half.y * std::fabs(dot(axisY, n));
}

// A float's bits as an unsigned number of the same order (for finite values).
std::uint32_t orderedBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

}  // namespace

Vec2 ContactPass::axisOf(Quat rotation) {
    Vec3 r = rotation.rotate({1, 0, 0});
    float len = std::sqrt(r.x * r.x + r.y * r.y);
    if (!(len > 0)) return {1, 0};
    return {r.x / len, r.y / len};
}

ContactPass::Entry ContactPass::entryFor(Object& obj, Area& area) {
    Vec3 s = obj.lossyScale();
    return {&obj, &area, dynamic_cast<const CircleArea*>(&area), obj.position().xy(), axisOf(obj.rotation()), {s.x, s.y}};
}

ContactPass::Shape ContactPass::shapeOf(const Entry& e) {
    const Area& area = *e.area;
    Shape s{};
    s.trigger = area.isTrigger;
    s.axisX = e.axisX;
    Vec2 offset{area.offset.x * e.scale.x, area.offset.y * e.scale.y};
    s.centre = e.position + turn(e.axisX, offset);
    float ex, ey;
    if (e.circle) {
        s.circle = true;
        s.radius = e.circle->radius * std::max(std::fabs(e.scale.x), std::fabs(e.scale.y));
        ex = ey = s.radius;
    } else {
        const auto& box = static_cast<const BoxArea&>(area);
        s.circle = false;
        s.half = {std::fabs(e.scale.x) * box.size.x * 0.5f, std::fabs(e.scale.y) * box.size.y * 0.5f};
        ex = std::fabs(e.axisX.x) * s.half.x + std::fabs(e.axisX.y) * s.half.y;
        ey = std::fabs(e.axisX.y) * s.half.x + std::fabs(e.axisX.x) * s.half.y;
    }
    s.minX = s.centre.x - ex;
    s.maxX = s.centre.x + ex;
    s.minY = s.centre.y - ey;
    s.maxY = s.centre.y + ey;
    return s;
}

bool ContactPass::shapesOverlap(const Shape& s, const Shape& t) {
    if (s.circle && t.circle) {
        Vec2 d = t.centre - s.centre;
        float r = s.radius + t.radius;
        return dot(d, d) < r * r;
    }
    if (s.circle != t.circle) {
        const Shape& box = s.circle ? t : s;
        const Shape& circle = s.circle ? s : t;
        Vec2 d = circle.centre - box.centre;
        Vec2 axisY{-box.axisX.y, box.axisX.x};
        float lx = dot(d, box.axisX), ly = dot(d, axisY);
        float cx = std::clamp(lx, -box.half.x, box.half.x), cy = std::clamp(ly, -box.half.y, box.half.y);
        float dx = lx - cx, dy = ly - cy;
        return dx * dx + dy * dy < circle.radius * circle.radius;
    }
    // Two boxes: separating axes are the four box sides.
    Vec2 d = t.centre - s.centre;
    const Vec2 axes[4] = {s.axisX, {-s.axisX.y, s.axisX.x}, t.axisX, {-t.axisX.y, t.axisX.x}};
    for (const Vec2& n : axes)
        if (std::fabs(dot(d, n)) >= reach(s.axisX, s.half, n) + reach(t.axisX, t.half, n)) return false;
    return true;
}

bool ContactPass::overlaps(const Object& a, const Area& areaA, const Object& b, const Area& areaB) {
    // Only read: the entries want the mutable pointers the pass hands to callbacks.
    Shape s = shapeOf(entryFor(const_cast<Object&>(a), const_cast<Area&>(areaA)));
    Shape t = shapeOf(entryFor(const_cast<Object&>(b), const_cast<Area&>(areaB)));
    return shapesOverlap(s, t);
}

bool ContactPass::sameShape(const Shape& s, const Shape& t) {
    return s.entry == t.entry && s.circle == t.circle && s.trigger == t.trigger && s.centre == t.centre &&
           s.axisX == t.axisX && s.half == t.half && s.radius == t.radius && s.minX == t.minX && s.maxX == t.maxX &&
           s.minY == t.minY && s.maxY == t.maxY;
}

void ContactPass::run(const std::vector<Entry>& entries) {
    shapes_.clear();
    areas_.clear();
    bool anyTrigger = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        areas_.push_back(entries[i].area);
        Shape s = shapeOf(entries[i]);
        // An area squashed to nothing (a panel scaled to zero) touches nothing.
        if (s.circle ? !(s.radius > 0) : !(s.half.x > 0 && s.half.y > 0)) continue;
        s.entry = std::uint32_t(i);
        anyTrigger = anyTrigger || s.trigger;
        shapes_.push_back(s);
    }

    // The same areas in the same places as last time overlap as they did: nothing is new, and
    // the pairs (with their entry numbers) stay as they are.
    if (lastValid_ && areas_ == lastAreas_ && shapes_.size() == lastShapes_.size() &&
        std::equal(shapes_.begin(), shapes_.end(), lastShapes_.begin(), sameShape))
        return;
    lastShapes_.swap(shapes_);
    lastAreas_.swap(areas_);
    lastValid_ = true;
    const std::vector<Shape>& shapes = lastShapes_;

    // Sort and sweep along x.
    now_.clear();
    if (anyTrigger) {
        keys_.clear();
        for (std::size_t i = 0; i < shapes.size(); ++i)
            keys_.push_back(std::uint64_t(orderedBits(shapes[i].minX)) << 32 | std::uint64_t(i));
        std::sort(keys_.begin(), keys_.end());
        spans_.clear();
        for (std::uint64_t k : keys_) {
            const Shape& s = shapes[std::uint32_t(k)];
            spans_.push_back({s.minX, s.maxX, s.minY, s.maxY, entries[s.entry].object, std::uint32_t(k), s.trigger});
        }
        const std::size_t n = spans_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Span& s = spans_[i];
            for (std::size_t k = i + 1; k < n; ++k) {
                const Span& t = spans_[k];
                if (t.minX >= s.maxX) break;
                // One test for the common misses, so that the loop hardly ever branches wrongly.
                bool candidate = (s.trigger | t.trigger) & (t.minY < s.maxY) & (s.minY < t.maxY) & (s.object != t.object);
                if (!candidate) continue;
                const Shape& x = shapes[s.shape];
                const Shape& y = shapes[t.shape];
                if (!shapesOverlap(x, y)) continue;
                const Entry& ex = entries[std::min(x.entry, y.entry)];
                const Entry& ey = entries[std::max(x.entry, y.entry)];
                auto ax = reinterpret_cast<std::uintptr_t>(ex.area), ay = reinterpret_cast<std::uintptr_t>(ey.area);
                Pair p = ax < ay ? Pair{ax, ay, ex.object, ey.object, 0, 0} : Pair{ay, ax, ey.object, ex.object, 0, 0};
                p.entryA = std::min(x.entry, y.entry);
                p.entryB = std::max(x.entry, y.entry);
                now_.push_back(p);
            }
        }
    }

    // New pairs: overlapping now and not after the previous run. While nothing moves the sweep
    // finds the same pairs in the same order, and there is nothing to compare.
    reports_.clear();
    if (!std::equal(now_.begin(), now_.end(), pairs_.begin(), pairs_.end())) {
        sortedOld_ = pairs_;
        std::sort(sortedOld_.begin(), sortedOld_.end());
        sortedNow_ = now_;
        std::sort(sortedNow_.begin(), sortedNow_.end());
        auto old = sortedOld_.begin();
        for (const Pair& p : sortedNow_) {
            while (old != sortedOld_.end() && *old < p) ++old;
            if (old == sortedOld_.end() || !(*old == p)) reports_.emplace_back(p.entryA, p.entryB);
        }
    }
    pairs_.swap(now_);
    // Report in the order of the physics objects, not of positions.
    std::sort(reports_.begin(), reports_.end());

    // Deliver after the bookkeeping: the callbacks may change anything, forget() included.
    struct Report {
        Object* a;
        Object* b;
    };
    std::vector<Report> reports;
    reports.reserve(reports_.size());
    for (auto [i, j] : reports_) reports.push_back({entries[i].object, entries[j].object});
    for (const Report& r : reports) {
        deliver(*r.a, *r.b);
        deliver(*r.b, *r.a);
    }
}

void ContactPass::deliver(Object& to, Object& other) {
    auto live = [](const Object& o) { return o.alive() && o.activeInHierarchy(); };
    if (!live(to) || !live(other)) return;
    std::vector<Behaviour*> behaviours;
    for (const auto& c : to.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
    for (Behaviour* b : behaviours) {
        if (!live(to) || !live(other)) return;
        if (b->enabled) b->onTriggerEnter(other);
    }
}

void ContactPass::forget(const Object& obj) {
    lastValid_ = false;
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                [&](const Pair& p) { return p.objectA == &obj || p.objectB == &obj; }),
                 pairs_.end());
}

void ContactPass::clear() {
    lastValid_ = false;
    lastShapes_.clear();
    lastAreas_.clear();
    pairs_.clear();
    now_.clear();
    sortedOld_.clear();
    sortedNow_.clear();
    shapes_.clear();
    spans_.clear();
    reports_.clear();
}

bool ContactPass::overlapping(const Area* a, const Area* b) const {
    auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    Pair key{std::min(x, y), std::max(x, y), nullptr, nullptr, 0, 0};
    return std::find(pairs_.begin(), pairs_.end(), key) != pairs_.end();
}

}  // namespace engine
