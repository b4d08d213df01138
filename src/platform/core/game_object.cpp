/*
 * Keeps a scene object's tag, active state, transform, parent links and components in step with
 * each other. Only local transform values are stored: world values are worked out on demand by
 * climbing the parents, and the world setters invert that calculation. The world hears of tag,
 * activity and component changes only while the object is live, but of every reparenting that goes
 * through.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/world.h"

namespace zo {

GameObject::GameObject(World& world, std::string name) : _world(&world), _name(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) {
    if (tag == _tag) return;
    // The world is called on both sides of the change, so Untag_ still sees the old tag and Tag_
    // sees the new one.
    if (_live) _world->Untag_(*this);
    _tag = std::move(tag);
    if (_live) _world->Tag_(*this);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    const bool before = _activeInHierarchy;
    RefreshActiveInHierarchy_();
    // Under an inactive parent the own flag can flip while the effective one stays false; the
    // world is then not told.
    if (_live && before != _activeInHierarchy) _world->OnActiveChanged_(*this, _activeInHierarchy);
}

void GameObject::RefreshActiveInHierarchy_() {
    const bool parentActive = _parent ? _parent->_activeInHierarchy : true;
    _activeInHierarchy = _live && _activeSelf && parentActive;
    // This object's flag must be settled first, because each child reads it through its parent
    // pointer.
    for (GameObject* c : _children) c->RefreshActiveInHierarchy_();
}

// Scales, then rotates, then shifts by the parent. With the parent at (10, 0), scale 2 and
// rotation 180, local (1, 0) becomes (2, 0), then (-2, 0), and ends at (8, 0).
Vec3 GameObject::ChildPosition_() const {
    const Vec3& lp = _transform.localPosition;
    const Vec3 pp = _parent->position();
    const Vec3 ps = _parent->lossyScale();
    const Vec2 offset = Rotate({lp.x * ps.x, lp.y * ps.y}, _parent->rotation());
    return {pp.x + offset.x, pp.y + offset.y, pp.z + lp.z * ps.z};
}

void GameObject::SetPosition(Vec3 world) {
    if (!_parent) {
        _transform.localPosition = world;
        return;
    }
    const Vec3 pp = _parent->position();
    const Vec3 ps = _parent->lossyScale();
    // Undoes ChildPosition_ in reverse order: shift, rotate back, divide by the scale. An axis the
    // parent scales to about zero has no inverse and gets local 0.
    const Vec2 d = Rotate({world.x - pp.x, world.y - pp.y}, -_parent->rotation());
    auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : 0.0f; };
    _transform.localPosition = {safeDiv(d.x, ps.x), safeDiv(d.y, ps.y), safeDiv(world.z - pp.z, ps.z)};
}

void GameObject::SetRotation(float worldDegrees) {
    _transform.localRotation = _parent ? worldDegrees - _parent->rotation() : worldDegrees;
}

Vec3 GameObject::ChildLossyScale_() const {
    const Vec3& s = _transform.localScale;
    const Vec3 p = _parent->lossyScale();
    return {p.x * s.x, p.y * s.y, p.z * s.z};
}

Vec2 GameObject::TransformPoint(Vec2 local) const {
    const Vec3 s = lossyScale();
    const Vec3 p = position();
    return Vec2{p.x, p.y} + Rotate({local.x * s.x, local.y * s.y}, rotation());
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
    // Refusing itself and its own descendants keeps the hierarchy free of cycles, which the climbs
    // to the root need in order to end.
    if (parent == _parent || parent == this || (parent && parent->IsDescendantOf(*this))) return;
    const Vec3 worldPos = position();
    const float worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasRoot = _parent == nullptr;
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    // The world values were read under the old parent, so they can be turned into local ones here.
    // A world scale of 6 under a parent scale of 2 is stored as 3. Without the flag the local
    // values stay and the object may jump.
    if (keepWorldPosition) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        if (parent) {
            const Vec3 ps = parent->lossyScale();
            auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : 0.0f; };
            _transform.localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                                     safeDiv(worldScale.z, ps.z)};
        } else {
            _transform.localScale = worldScale;
        }
    }
    _world->OnReparented_(*this, wasRoot);
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

// An empty path gives this object itself, and a missing step ends the walk with nullptr.
GameObject* GameObject::FindPath(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        at = at->FindChild(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

bool GameObject::IsDescendantOf(const GameObject& other) const {
    for (const GameObject* p = _parent; p; p = p->_parent)
        if (p == &other) return true;
    return false;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : _components)
        if (c->GetType().IsA(type)) return c.get();
    return nullptr;
}

Component* GameObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    Component* found = nullptr;
    // The walk has no early exit, so the first match is kept and later ones are ignored.
    CollectInChildren(type, includeInactive, [&](Component* c) {
        if (!found) found = c;
    });
    return found;
}

Component& GameObject::AddComponent(const TypeInfo& type) {
    Component* c = type.create();
    AddComponent_(std::unique_ptr<Component>(c));
    return *c;
}

void GameObject::AddComponent_(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The owner is set before the world is told, so the component can already reach its object.
    c._object = this;
    _components.push_back(std::move(component));
    if (_live) _world->OnComponentAdded_(*this, c);
}

}  // namespace zo
