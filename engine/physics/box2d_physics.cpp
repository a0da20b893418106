// The physics system over Box2D: bodies and shapes for the objects, their sync both ways, the fixed step, the trigger pass.
//
// Sections: what changed since the last step · the step · objects into bodies (sync, fixtures,
// mass) · bodies back into objects · bodies forgotten.
#include "engine/physics/box2d_physics.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/area.h"
#include "engine/core/object.h"

namespace engine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979f;
// Shapes thinner than this (a panel scaled to zero) make no fixture.
constexpr float kMinExtent = 1e-4f;
// How far two boxes resting on each other overlap, skin in skin, once Box2D's position solver
// is content (it stops correcting between one and three linear slops; a ten-high stack of
// tiles under half gravity rests at about 7 mm per contact).
constexpr float kRestingDepth = 0.007f;
// What each side of a box loses, so that the box with its skin, sunk by the resting depth into
// its neighbour, keeps the area's size as its spacing.
constexpr float kSkinTrim = b2_polygonRadius - 0.5f * kRestingDepth;

b2BodyType nativeType(Body::Type t) {
    switch (t) {
        case Body::Type::Dynamic: return b2_dynamicBody;
        case Body::Type::Kinematic: return b2_kinematicBody;
        case Body::Type::Static: break;
    }
    return b2_staticBody;
}

float angleOf(Quat q) { return q.zDegrees() * kDegreesToRadians; }

// Wakes every moving body whose fixtures' boxes meet the query box.
class Waker : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override {
        fixture->GetBody()->SetAwake(true);
        return true;
    }
};

}  // namespace

Box2DPhysics::Box2DPhysics(Engine& engine) : engine_(engine), world_(std::make_unique<b2World>(b2Vec2(0, kGravity))) {}

Box2DPhysics::~Box2DPhysics() = default;

// ---- what changed since the last step ----

Box2DPhysics::Record::BodySeen Box2DPhysics::bodySeen(const Body& b) {
    return {b.type,         b.fixedRotation,  b.enabled,        b.velocityDirty, b.gravityScale, b.mass,
            b.linearDamping, b.angularDamping, b.friction, b.restitution, b.velocity, b.pendingForce};
}

Box2DPhysics::Record::AreaSeen Box2DPhysics::areaSeen(const Area& a, const CircleArea* circle) {
    const Vec2 size = circle ? Vec2{circle->radius, 0} : static_cast<const BoxArea&>(a).size;
    return {a.enabled, a.isTrigger, a.shapeVersion, a.offset, size};
}

bool Box2DPhysics::quiet(const std::vector<Object*>& objects) const {
    if (!asleep_ || worldTouched_ || engine_.transformEpoch() != seenEpoch_ || engine_.structureVersion() != seenStructure_ ||
        objects != cachedObjects_)
        return false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Record* r = cachedRecords_[i];
        if (!r) {
            if (objects[i]->alive() && objects[i]->activeInHierarchy()) return false;
            continue;
        }
        if (objects[i]->components().size() != r->componentCount) return false;
        if (r->body && !(bodySeen(*r->body) == r->bodySeen)) return false;
        for (std::size_t k = 0; k < r->areas.size(); ++k)
            if (!(areaSeen(*r->areas[k], r->circles[k]) == r->areasSeen[k])) return false;
    }
    return true;
}

void Box2DPhysics::remember(const std::vector<Object*>& objects) {
    seenEpoch_ = engine_.transformEpoch();
    seenStructure_ = engine_.structureVersion();
    asleep_ = !worldTouched_ && !anyBodyAwake();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        Record* r = cachedRecords_[i];
        if (!r) continue;
        if (r->body) r->bodySeen = bodySeen(*r->body);
        r->areasSeen.resize(r->areas.size());
        for (std::size_t k = 0; k < r->areas.size(); ++k) r->areasSeen[k] = areaSeen(*r->areas[k], r->circles[k]);
    }
}

// ---- the step ----

void Box2DPhysics::step(float dt) {
    const std::vector<Object*>& objects = engine_.physicsObjects();
    // Nothing moved, nothing changed, every body sleeps: the step would leave all as it is (the
    // trigger pass too, which reports only overlaps that are new).
    if (quiet(objects)) return;
    entries_.clear();
    stepped_.clear();
    hierarchyMoved_ = false;
    if (objects != cachedObjects_) {
        cachedObjects_ = objects;
        cachedRecords_.assign(objects.size(), nullptr);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        Object* obj = objects[i];
        if (!obj->alive() || !obj->activeInHierarchy()) continue;
        Record*& rp = cachedRecords_[i];
        if (!rp) rp = &records_[obj];
        Record& r = *rp;
        if (!r.scanned || obj->components().size() != r.componentCount) scan(*obj, r);
        // World placements are only worked out again when the object or a parent moved.
        const unsigned long long stamp = obj->worldStamp();
        if (stamp != r.stamp) {
            r.stamp = stamp;
            r.position = obj->position();
            r.rotation = obj->rotation();
            r.scale = obj->lossyScale();
            r.axisX = ContactPass::axisOf(r.rotation);
        }
        sync(*obj, r, r.position, r.rotation);
        r.entryBegin = entries_.size();
        for (std::size_t k = 0; k < r.areas.size(); ++k)
            if (r.areas[k]->enabled)
                entries_.push_back({obj, r.areas[k], r.circles[k], r.position.xy(), r.axisX, {r.scale.x, r.scale.y}});
        r.entryEnd = entries_.size();
    }

    // A world where every body sleeps and nothing was changed steps to the same state: skip it.
    if (worldTouched_ || anyBodyAwake()) {
        world_->Step(dt, kVelocityIterations, kPositionIterations);
        worldTouched_ = false;
    }

    for (auto [obj, r] : stepped_) writeBack(*obj, *r);
    if (hierarchyMoved_) {
        // A body carried other objects with it: read every placement afresh.
        for (auto& e : entries_) e = ContactPass::entryFor(*e.object, *e.area);
    }
    // What the next step compares with: the world as this step leaves it, before the trigger
    // callbacks, whose changes the next step must see.
    remember(objects);
    contacts_.run(entries_);
    entries_.clear();
}

bool Box2DPhysics::anyBodyAwake() const {
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->IsAwake() && b->GetType() != b2_staticBody) return true;
    return false;
}

// ---- objects into bodies: sync, fixtures, mass ----

void Box2DPhysics::scan(Object& obj, Record& r) {
    r.scanned = true;
    r.componentCount = obj.components().size();
    r.body = obj.get<Body>();
    r.areas = obj.getAll<Area>();
    r.circles.clear();
    for (Area* a : r.areas) r.circles.push_back(dynamic_cast<const CircleArea*>(a));
}

void Box2DPhysics::sync(Object& obj, Record& r, Vec3 position, Quat rotation) {
    // An object with trigger areas only needs no Box2D body (areas may turn solid at run time).
    if (!r.native && !r.body && std::none_of(r.areas.begin(), r.areas.end(), [](const Area* a) { return !a->isTrigger; }))
        return;
    Vec3 scale = r.scale;
    Body* body = r.body;
    bool massStale = false;

    if (!r.native) {
        createBody(r, position, rotation);
    } else {
        b2Body* nb = r.native;
        if (body && body->type != r.type) {
            worldTouched_ = true;
            r.type = body->type;
            nb->SetType(nativeType(r.type));
            massStale = true;
        }
        if (body && body->fixedRotation != r.fixedRotation) {
            worldTouched_ = true;
            r.fixedRotation = body->fixedRotation;
            nb->SetFixedRotation(r.fixedRotation);
            massStale = true;
        }
        // Moved by the game (or with its parent): place the body where the object is now.
        if (!(position == r.seenPosition) || !(rotation == r.seenRotation)) {
            worldTouched_ = true;
            wakeAround(nb);
            nb->SetTransform(b2Vec2(position.x, position.y), angleOf(rotation));
            nb->SetAwake(true);
            wakeAround(nb);
            r.seenPosition = position;
            r.seenRotation = rotation;
            r.bodyX = nb->GetPosition().x;
            r.bodyY = nb->GetPosition().y;
            r.bodyAngle = nb->GetAngle();
        }
        if (fixturesStale(r, scale)) {
            wakeAround(nb);
            buildFixtures(r, scale);
            nb->SetAwake(true);
            massStale = true;
        }
    }
    b2Body* nb = r.native;

    float friction = body ? body->friction : Body().friction;
    float restitution = body ? body->restitution : Body().restitution;
    if (friction != r.builtFriction || restitution != r.builtRestitution) {
        for (b2Fixture* f : r.fixtures) {
            f->SetFriction(friction);
            f->SetRestitution(restitution);
        }
        r.builtFriction = friction;
        r.builtRestitution = restitution;
    }

    if (!body) return;
    if (nb->GetGravityScale() != body->gravityScale) {
        worldTouched_ = true;
        nb->SetGravityScale(body->gravityScale);
        // A body that starts to feel gravity must move; one that loses it (a frozen board) stays
        // as it rests, so a sleeping stack is not woken only to be pushed apart by its contacts.
        if (body->gravityScale != 0) nb->SetAwake(true);
    }
    if (nb->GetLinearDamping() != body->linearDamping) nb->SetLinearDamping(body->linearDamping);
    if (nb->GetAngularDamping() != body->angularDamping) nb->SetAngularDamping(body->angularDamping);
    if (nb->IsEnabled() != body->enabled) {
        worldTouched_ = true;
        nb->SetEnabled(body->enabled);
    }
    if (massStale || body->mass != r.mass) applyMass(r);
    if (body->velocityDirty) {
        body->velocityDirty = false;
        nb->SetLinearVelocity(b2Vec2(body->velocity.x, body->velocity.y));
        nb->SetAwake(true);
    }
    if (body->pendingForce.x != 0 || body->pendingForce.y != 0) {
        nb->ApplyForceToCenter(b2Vec2(body->pendingForce.x, body->pendingForce.y), true);
        body->pendingForce = {};
    }
    if (r.type != Body::Type::Static && body->enabled) stepped_.push_back({&obj, &r});
}

void Box2DPhysics::createBody(Record& r, Vec3 position, Quat rotation) {
    Body* body = r.body;
    b2BodyDef def;
    r.type = body ? body->type : Body::Type::Static;
    r.fixedRotation = body ? body->fixedRotation : true;
    def.type = nativeType(r.type);
    def.position.Set(position.x, position.y);
    def.angle = angleOf(rotation);
    def.fixedRotation = r.fixedRotation;
    if (body) {
        def.gravityScale = body->gravityScale;
        def.linearDamping = body->linearDamping;
        def.angularDamping = body->angularDamping;
        def.enabled = body->enabled;
    }
    worldTouched_ = true;
    r.native = world_->CreateBody(&def);
    r.seenPosition = position;
    r.seenRotation = rotation;
    r.bodyX = r.native->GetPosition().x;
    r.bodyY = r.native->GetPosition().y;
    r.bodyAngle = r.native->GetAngle();
    buildFixtures(r, r.scale);
    applyMass(r);
    // Something may already rest where the object appears.
    wakeAround(r.native);
}

bool Box2DPhysics::fixturesStale(const Record& r, Vec3 scale) const {
    if (!(scale == r.builtScale)) return true;
    std::size_t i = 0;
    for (std::size_t n = 0; n < r.areas.size(); ++n) {
        const Area* a = r.areas[n];
        if (!a->enabled || a->isTrigger) continue;
        if (i >= r.built.size()) return true;
        const FixtureKey& k = r.built[i++];
        if (k.area != a || k.offset != a->offset || k.shapeVersion != a->shapeVersion) return true;
        if (const CircleArea* c = r.circles[n]) {
            if (!k.circle || k.size.x != c->radius) return true;
        } else if (k.circle || k.size != static_cast<const BoxArea*>(a)->size) {
            return true;
        }
    }
    return i != r.built.size();
}

void Box2DPhysics::buildFixtures(Record& r, Vec3 scale) {
    b2Body* nb = r.native;
    worldTouched_ = true;
    for (b2Fixture* f : r.fixtures) nb->DestroyFixture(f);
    r.fixtures.clear();
    r.built.clear();
    r.builtScale = scale;
    r.builtFriction = r.body ? r.body->friction : Body().friction;
    r.builtRestitution = r.body ? r.body->restitution : Body().restitution;
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    for (std::size_t n = 0; n < r.areas.size(); ++n) {
        const Area* a = r.areas[n];
        if (!a->enabled || a->isTrigger) continue;
        b2FixtureDef def;
        def.density = 0;  // the mass is set from the Body, not from the shapes
        def.friction = r.builtFriction;
        def.restitution = r.builtRestitution;
        b2Vec2 centre(a->offset.x * scale.x, a->offset.y * scale.y);
        if (const CircleArea* c = r.circles[n]) {
            r.built.push_back({a, true, a->offset, {c->radius, 0}, a->shapeVersion});
            b2CircleShape shape;
            shape.m_p = centre;
            shape.m_radius = c->radius * std::max(sx, sy);
            if (!(shape.m_radius > kMinExtent)) continue;
            def.shape = &shape;
            r.fixtures.push_back(nb->CreateFixture(&def));
        } else {
            const auto* box = static_cast<const BoxArea*>(a);
            r.built.push_back({a, false, a->offset, box->size, a->shapeVersion});
            float hx = sx * box->size.x * 0.5f, hy = sy * box->size.y * 0.5f;
            if (!(hx > kMinExtent && hy > kMinExtent)) continue;
            // Box2D keeps a skin of b2_polygonRadius around polygons, and resting contacts sink
            // into each other's skins by kRestingDepth. Take the skin off the box, less half that
            // depth, so that a resting stack of tiles keeps the drawn height as its pitch.
            hx = hx > 2 * kSkinTrim ? hx - kSkinTrim : hx * 0.5f;
            hy = hy > 2 * kSkinTrim ? hy - kSkinTrim : hy * 0.5f;
            b2PolygonShape shape;
            shape.SetAsBox(hx, hy, centre, 0);
            def.shape = &shape;
            r.fixtures.push_back(nb->CreateFixture(&def));
        }
    }
}

void Box2DPhysics::applyMass(Record& r) {
    float wanted = r.body ? r.body->mass : 1.0f;
    r.mass = wanted;
    if (!r.native || r.native->GetType() != b2_dynamicBody) return;
    float mass = wanted > 0 ? wanted : 1.0f;  // Box2D needs a positive mass for a dynamic body
    float shapesMass = 0, shapesInertia = 0;
    for (b2Fixture* f : r.fixtures) {
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.0f);
        shapesMass += md.mass;
        shapesInertia += md.I;
    }
    b2MassData data;
    data.mass = mass;
    data.center.SetZero();
    // The shapes' inertia scaled to the body's mass; a shapeless body turns like a 0.5 m box.
    data.I = shapesMass > 0 ? shapesInertia * (mass / shapesMass) : mass * (0.25f + 0.25f) / 12.0f;
    r.native->SetMassData(&data);
}

// ---- bodies back into objects ----

void Box2DPhysics::writeBack(Object& obj, Record& r) {
    b2Body* nb = r.native;
    const b2Vec2 v = nb->GetLinearVelocity();
    r.body->velocity = {v.x, v.y};
    const b2Vec2 p = nb->GetPosition();
    const float angle = nb->GetAngle();
    if (p.x == r.bodyX && p.y == r.bodyY && angle == r.bodyAngle) return;
    r.bodyX = p.x;
    r.bodyY = p.y;
    r.bodyAngle = angle;
    obj.setPosition({p.x, p.y, r.seenPosition.z});
    if (!r.fixedRotation) obj.setRotation(Quat::fromZDegrees(angle * kRadiansToDegrees));
    r.seenPosition = obj.position();
    r.seenRotation = obj.rotation();
    // The trigger pass sees the areas where the body went.
    if (!r.fixedRotation) r.axisX = ContactPass::axisOf(r.seenRotation);
    for (std::size_t k = r.entryBegin; k < r.entryEnd; ++k) {
        entries_[k].position = r.seenPosition.xy();
        entries_[k].axisX = r.axisX;
    }
    if (!obj.children().empty()) hierarchyMoved_ = true;
}

void Box2DPhysics::wakeAround(b2Body* nb) {
    for (b2ContactEdge* e = nb->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    Waker waker;
    const b2Transform& xf = nb->GetTransform();
    for (b2Fixture* f = nb->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        for (int i = 0; i < shape->GetChildCount(); ++i) {
            b2AABB box;
            shape->ComputeAABB(&box, xf, i);
            world_->QueryAABB(&waker, box);
        }
    }
}

// ---- bodies forgotten ----

void Box2DPhysics::destroyBody(Record& r) {
    if (r.native) {
        world_->DestroyBody(r.native);
        worldTouched_ = true;
    }
    r.native = nullptr;
    r.fixtures.clear();
    r.built.clear();
}

void Box2DPhysics::forget(Object& obj) {
    auto it = records_.find(&obj);
    if (it != records_.end()) {
        if (it->second.native) wakeAround(it->second.native);
        destroyBody(it->second);
        records_.erase(it);
        cachedObjects_.clear();
    }
    contacts_.forget(obj);
}

void Box2DPhysics::clear() {
    records_.clear();
    cachedObjects_.clear();
    cachedRecords_.clear();
    stepped_.clear();
    entries_.clear();
    contacts_.clear();
    world_ = std::make_unique<b2World>(b2Vec2(0, kGravity));
    worldTouched_ = true;
}

const b2Body* Box2DPhysics::nativeBody(const Object& obj) const {
    auto it = records_.find(&obj);
    return it == records_.end() ? nullptr : it->second.native;
}

}  // namespace engine
