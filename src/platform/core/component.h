#pragma once
/// Components: the behaviour attached to scene objects, with the engine's lifecycle.
///
/// Lifecycle, in order: Awake (the first time the object is active), OnEnable / OnDisable, Start
/// (once, before the component's first Update), Update (every frame), OnTriggerEnter2D (a contact
/// began), OnBecameInvisible (left the camera's view), OnSceneLoaded, OnDestroy; and, outside the
/// frame, OnApplicationFocus when the window loses or regains the player's attention.
///
/// Declare a component with ZO_COMPONENT(Type, Base) inside its class body. Copying a component
/// (template copies) uses the class's copy assignment; the engine identity of the base is never
/// copied.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/reflect.h"

namespace zo {

class World;
class GameObject;
class Routine;
struct RoutineId;

/// The argument an interface widget passes to a bound operation.
struct OperationArg {
    enum class Kind : std::uint8_t { None, Float, Bool, Int, String } kind = Kind::None;
    float f = 0.0f;
    bool b = false;
    std::int32_t i = 0;
    std::string s;
};

/// An operation that scene data may bind a widget to ("Pause", "SetMusicVolume").
struct OperationInfo {
    std::string_view name;
    OperationArg::Kind arg;
    void (*invoke)(Component&, const OperationArg&);
};

/// Static description of a component type.
struct TypeInfo {
    std::string_view name;
    const TypeInfo* base = nullptr;
    std::uint32_t id = 0;
    bool hasUpdate = false;
    Component* (*create)() = nullptr;
    std::vector<OperationInfo> operations;

    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    /// The operation of this type or one of its bases with this name, or nullptr.
    const OperationInfo* FindOperation(std::string_view op) const;
};

std::uint32_t NextTypeId();

/// Collects the bindable operations of a type T (used from T's static `Operations` function).
template <class T>
class OperationTable {
public:
    explicit OperationTable(std::vector<OperationInfo>& out) : _out(out) {}
    template <auto Method>
    void Add(std::string_view name) {
        using M = decltype(Method);
        if constexpr (std::is_same_v<M, void (T::*)()>)
            _out.push_back({name, OperationArg::Kind::None,
                            [](Component& c, const OperationArg&) { (static_cast<T&>(c).*Method)(); }});
        else if constexpr (std::is_same_v<M, void (T::*)(float)>)
            _out.push_back({name, OperationArg::Kind::Float,
                            [](Component& c, const OperationArg& a) { (static_cast<T&>(c).*Method)(a.f); }});
        else if constexpr (std::is_same_v<M, void (T::*)(bool)>)
            _out.push_back({name, OperationArg::Kind::Bool,
                            [](Component& c, const OperationArg& a) { (static_cast<T&>(c).*Method)(a.b); }});
        else if constexpr (std::is_same_v<M, void (T::*)(std::int32_t)>)
            _out.push_back({name, OperationArg::Kind::Int,
                            [](Component& c, const OperationArg& a) { (static_cast<T&>(c).*Method)(a.i); }});
        else
            static_assert(sizeof(M) == 0, "bindable operations take nothing, a float, a bool or an int");
    }

private:
    std::vector<OperationInfo>& _out;
};

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    /// Copies authored state only; the identity (object, started flag) stays the target's own.
    Component(const Component& other) : _enabled(other._enabled) {}
    Component& operator=(const Component& other) {
        _enabled = other._enabled;
        return *this;
    }

    virtual const TypeInfo& GetType() const = 0;
    /// Lists the authored fields. Overrides call the base's Reflect first.
    virtual void Reflect(FieldVisitor&) {}

    // Lifecycle steps; the engine calls them, never game code.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTriggerEnter2D(GameObject& /*other*/) {}
    virtual void OnBecameInvisible() {}
    virtual void OnSceneLoaded(std::string_view /*sceneName*/) {}
    /// The window gained or lost the player's attention (focus lost, minimised, restored).
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnDestroy() {}

    GameObject& gameObject() const { return *_object; }
    World& world() const;
    /// Own flag; a disabled component gets no Update and no contacts.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    template <class T>
    bool Is() const {
        return GetType().IsA(T::StaticType());
    }

    /// Starts a timed routine owned by this component's object; its first step runs inside this call.
    RoutineId StartCoroutine(Routine routine);
    void StopAllCoroutines();

private:
    friend class World;
    // Copies for templates and pools (ZO_COMPONENT writes them).
    virtual Component* CloneComponent_() const = 0;
    virtual void AssignFrom_(const Component& other) = 0;
    friend class GameObject;
    friend struct SceneReaderImpl;
    GameObject* _object = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable delivered and not yet matched by OnDisable
    std::int32_t _typeListIndex = -1;
    std::int32_t _updateListIndex = -1;
    std::int32_t _startListIndex = -1;
};

template <class T, class Base>
TypeInfo MakeTypeInfo(std::string_view name) {
    TypeInfo info;
    info.name = name;
    if constexpr (!std::is_same_v<Base, Component>) info.base = &Base::StaticType();
    info.id = NextTypeId();
    info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    if constexpr (std::is_default_constructible_v<T>) info.create = []() -> Component* { return new T(); };
    if constexpr (requires(OperationTable<T> & t) { T::Operations(t); }) {
        OperationTable<T> table(info.operations);
        T::Operations(table);
    }
    return info;
}

}  // namespace zo

/// Declares the engine plumbing of a component class. Put it first in the class body.
#define ZO_COMPONENT(Type, Base)                                                  \
public:                                                                           \
    static const ::zo::TypeInfo& StaticType() {                                   \
        static const ::zo::TypeInfo info = ::zo::MakeTypeInfo<Type, Base>(#Type); \
        return info;                                                              \
    }                                                                             \
    const ::zo::TypeInfo& GetType() const override { return StaticType(); }       \
                                                                                  \
private:                                                                          \
    ::zo::Component* CloneComponent_() const override { return new Type(*this); } \
    void AssignFrom_(const ::zo::Component& other) override { *this = static_cast<const Type&>(other); }

/// Declares the type of an abstract component class, one that scene data names only through its
/// concrete kinds (Renderer, Graphic, Selectable, Collider2D): `GetComponent<Renderer>()` finds
/// every kind. Put it first in the class body.
#define ZO_ABSTRACT_COMPONENT(Type, Base)                                         \
public:                                                                           \
    static const ::zo::TypeInfo& StaticType() {                                   \
        static const ::zo::TypeInfo info = ::zo::MakeTypeInfo<Type, Base>(#Type); \
        return info;                                                              \
    }                                                                             \
                                                                                  \
private:
