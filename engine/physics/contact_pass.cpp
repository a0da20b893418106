#include "engine/physics/contact_pass.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {

namespace {

Vec2 turn(Vec2 axisX, Vec2 v) { return {axisX.x * v.x - axisX.y * v.y, axisX.y * v.x + axisX.x * v.y}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

Vec2 worldAxisX(const Object& obj) {
    Vec3 r = obj.rotation().rotate({1, 0, 0});
    float len = std::sqrt(r.x * r.x + r.y * r.y);
    if (len <= 0) return {1, 0};
    return {r.x / len, r.y / len};
}

// Half extent of a box along a unit axis.
float reach(Vec2 axisX, Vec2 half, Vec2 n) {
    Vec2 axisY{-axisX.y, axisX.x};
    return half.x * std::fabs(dot(axisX, n)) + half.y * std::fabs(dot(axisY, n));
}

}  // namespace

std::size_t ContactPass::PairHash::operator()(const Pair& p) const {
    std::size_t h = std::hash<const void*>()(p.a);
    return h ^ (std::hash<const void*>()(p.b) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

ContactPass::Shape ContactPass::shapeOf(const Area& area, Vec3 position, Vec2 axisX, Vec3 scale) {
    Shape s{};
    s.trigger = area.isTrigger;
    s.axisX = axisX;
    Vec2 offset{area.offset.x * scale.x, area.offset.y * scale.y};
    s.centre = position.xy() + turn(axisX, offset);
    float ex, ey;
    if (auto* c = dynamic_cast<const CircleArea*>(&area)) {
        s.circle = true;
        s.radius = c->radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        ex = ey = s.radius;
    } else {
        const auto& box = static_cast<const BoxArea&>(area);
        s.circle = false;
        s.half = {std::fabs(scale.x) * box.size.x * 0.5f, std::fabs(scale.y) * box.size.y * 0.5f};
        ex = std::fabs(axisX.x) * s.half.x + std::fabs(axisX.y) * s.half.y;
        ey = std::fabs(axisX.y) * s.half.x + std::fabs(axisX.x) * s.half.y;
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
    Shape s = shapeOf(areaA, a.position(), worldAxisX(a), a.lossyScale());
    Shape t = shapeOf(areaB, b.position(), worldAxisX(b), b.lossyScale());
    return shapesOverlap(s, t);
}

void ContactPass::run(const std::vector<Entry>& entries) {
    shapes_.clear();
    const Object* last = nullptr;
    Vec3 position, scale;
    Vec2 axisX;
    bool anyTrigger = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.object != last) {
            last = e.object;
            position = e.object->position();
            axisX = worldAxisX(*e.object);
            scale = e.object->lossyScale();
        }
        Shape s = shapeOf(*e.area, position, axisX, scale);
        // An area squashed to nothing (a panel scaled to zero) touches nothing.
        if (s.circle ? !(s.radius > 0) : !(s.half.x > 0 && s.half.y > 0)) continue;
        s.entry = i;
        anyTrigger = anyTrigger || s.trigger;
        shapes_.push_back(s);
    }

    // Sort and sweep along x.
    found_.clear();
    if (anyTrigger) {
        order_.resize(shapes_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        std::sort(order_.begin(), order_.end(), [&](std::size_t p, std::size_t q) {
            return shapes_[p].minX < shapes_[q].minX || (shapes_[p].minX == shapes_[q].minX && p < q);
        });
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const Shape& s = shapes_[order_[i]];
            for (std::size_t k = i + 1; k < order_.size(); ++k) {
                const Shape& t = shapes_[order_[k]];
                if (t.minX >= s.maxX) break;
                if (!s.trigger && !t.trigger) continue;
                if (t.minY >= s.maxY || s.minY >= t.maxY) continue;
                if (entries[s.entry].object == entries[t.entry].object) continue;
                if (!shapesOverlap(s, t)) continue;
                found_.emplace_back(std::min(s.entry, t.entry), std::max(s.entry, t.entry));
            }
        }
        // Report in the order of the physics objects, not of positions.
        std::sort(found_.begin(), found_.end());
    }

    struct Report {
        Object* a;
        Object* b;
    };
    std::vector<Report> reports;
    next_.clear();
    for (auto [i, j] : found_) {
        const Entry& x = entries[i];
        const Entry& y = entries[j];
        Pair p = std::less<const Area*>()(x.area, y.area) ? Pair{x.area, y.area, x.object, y.object}
                                                          : Pair{y.area, x.area, y.object, x.object};
        next_.insert(p);
        if (pairs_.find(p) == pairs_.end()) reports.push_back({x.object, y.object});
    }
    pairs_.swap(next_);
    next_.clear();

    // Deliver after the bookkeeping: the callbacks may change anything, forget() included.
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
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->objectA == &obj || it->objectB == &obj)
            it = pairs_.erase(it);
        else
            ++it;
    }
}

void ContactPass::clear() {
    pairs_.clear();
    next_.clear();
    shapes_.clear();
    found_.clear();
}

bool ContactPass::overlapping(const Area* a, const Area* b) const {
    if (std::less<const Area*>()(b, a)) std::swap(a, b);
    return pairs_.find(Pair{a, b, nullptr, nullptr}) != pairs_.end();
}

}  // namespace engine
