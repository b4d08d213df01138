#pragma once
/// Scene objects: a name, a tag, an active flag, a transform, children and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace zo {

class World;

/// Position, rotation (degrees about the depth axis) and scale of an object relative to its parent.
struct Transform {
    Vec3 localPosition{};
    float localRotation = 0.0f;
    Vec3 localScale = Vec3::One();
};

class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *_world; }
    ObjectId id() const { return _id; }
    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    /// Own active flag, and the effective one (this object and all its parents active).
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    /// Whether the object is a template (an inert original that only serves to be copied).
    bool isTemplate() const { return _isTemplate; }
    /// Destruction has been asked for and takes effect at the end of this frame.
    bool isDestroyPending() const { return _pendingDestroy; }
    /// Part of the running world (not a template, not waiting in a pool or a scene being read).
    bool isLive() const { return _live; }
    /// Collision layer (index into the world's layer names).
    std::int32_t layer() const { return _layer; }
    void SetLayer(std::int32_t layer) { _layer = layer; }

    // Transform.
    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    // A root object's world transform is its own (most objects are roots: bullets, ships, effects).
    Vec3 position() const { return _parent ? ChildPosition_() : _transform.localPosition; }
    void SetPosition(Vec3 worldPosition);
    float rotation() const {
        return _parent ? _parent->rotation() + _transform.localRotation : _transform.localRotation;
    }
    void SetRotation(float worldDegrees);
    /// The world scale (product of the local scales up the hierarchy).
    Vec3 lossyScale() const { return _parent ? ChildLossyScale_() : _transform.localScale; }
    Vec3 localScale() const { return _transform.localScale; }
    void SetLocalScale(Vec3 s) { _transform.localScale = s; }
    Vec3 localPosition() const { return _transform.localPosition; }
    void SetLocalPosition(Vec3 p) { _transform.localPosition = p; }
    /// The object's up axis in world space (rotated y axis).
    Vec2 up() const { return Rotate({0.0f, 1.0f}, rotation()); }
    /// Maps a point of this object's local space to world space.
    Vec2 TransformPoint(Vec2 local) const;

    // Hierarchy.
    GameObject* parent() const { return _parent; }
    const std::vector<GameObject*>& children() const { return _children; }
    /// Reparents; with `keepWorldPosition` the object stays where it is in the world.
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    /// The direct child with this name, active or not, or nullptr.
    GameObject* FindChild(std::string_view name) const;
    /// Path lookup through direct children: "content/slider".
    GameObject* FindPath(std::string_view path) const;
    bool IsDescendantOf(const GameObject& other) const;

    // Components.
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (c->GetType().IsA(T::StaticType())) return static_cast<T*>(c.get());
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    /// Searches this object and its descendants, depth first. Inactive ones only with `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInChildren(T::StaticType(), includeInactive));
    }
    Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren(T::StaticType(), includeInactive, [&](Component* c) { out.push_back(static_cast<T*>(c)); });
    }
    template <class T>
    T& AddComponent() {
        T* c = new T();
        AddComponent_(std::unique_ptr<Component>(c));
        return *c;
    }
    Component& AddComponent(const TypeInfo& type);
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

private:
    friend class World;
    friend class RoutineScheduler;
    friend struct SceneReaderImpl;
    friend class SceneReader;
    template <class F>
    void CollectInChildren(const TypeInfo& type, bool includeInactive, F&& f) const {
        if (!includeInactive && !_activeInHierarchy && !_isTemplate) return;
        for (auto& c : _components)
            if (c->GetType().IsA(type)) f(c.get());
        for (GameObject* child : _children)
            if (includeInactive || child->_activeSelf) child->CollectInChildren(type, includeInactive, f);
    }
    void AddComponent_(std::unique_ptr<Component> component);
    void MarkTemplate_() { _isTemplate = true; }
    void RefreshActiveInHierarchy_();

    Vec3 ChildPosition_() const;
    Vec3 ChildLossyScale_() const;

    World* _world;
    ObjectId _id{};
    std::string _name;
    std::string _tag;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _isTemplate = false;
    bool _live = false;  // part of the running scene (not a template, not pooled, not staged)
    bool _pendingDestroy = false;
    bool _dontDestroyOnLoad = false;
    bool _hadRoutines = false;  // a routine has started on one of its components (destruction stops them)
    std::int32_t _layer = 0;
    Transform _transform;
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;
    GameObject* _templateOrigin = nullptr;  // the template object this one was copied from, if any
    std::int32_t _rootIndex = -1;           // index in the world's root list
    std::int32_t _tagIndex = -1;            // index in the world's list of objects with this tag
};

template <class T>
Ref<T>::Ref(T* target) {
    if (!target) return;
    _ptr = target;
    if constexpr (std::is_same_v<T, GameObject>)
        _id = target->id();
    else
        _id = target->gameObject().id();
}

template <class T>
void FieldVisitor::Field(std::string_view name, Ref<T>& ref) {
    RefField field;
    field.ref = &ref;
    if constexpr (std::is_same_v<T, GameObject>) {
        field.component = nullptr;
        field.set = [](void* r, GameObject* o, Component*) { *static_cast<Ref<T>*>(r) = Ref<T>(o); };
        field.target = [](const void* r) -> GameObject* { return static_cast<const Ref<T>*>(r)->get(); };
    } else {
        field.component = &T::StaticType();
        field.set = [](void* r, GameObject*, Component* c) { *static_cast<Ref<T>*>(r) = Ref<T>(static_cast<T*>(c)); };
        field.target = [](const void* r) -> GameObject* {
            T* t = static_cast<const Ref<T>*>(r)->get();
            return t ? &t->gameObject() : nullptr;
        };
    }
    Reference(name, field);
}

}  // namespace zo
