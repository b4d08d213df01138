#pragma once
/// Authored fields: every component and asset type lists its fields, by their own names, to a
/// FieldVisitor. The same listing serves loading scene data, remapping references inside a copied
/// template and checking scene files.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace zo {

struct TypeInfo;
class Asset;
struct AssetTypeInfo;
struct OperationBinding;

/// Type-erased view of a `Ref<T>` field: T is the object itself or a component type.
struct RefField {
    void* ref;                  // the Ref<T> object
    const TypeInfo* component;  // nullptr when T is GameObject
    /// Points the handle at `object` (and, for component handles, at `component` on it).
    void (*set)(void* ref, GameObject* object, Component* component);
    /// The object the handle names (alive or not) and whether it is alive.
    GameObject* (*target)(const void* ref);
};

/// A reference to a shared, immutable asset (a ship entry, a sprite, a clip) by name.
template <class T>
struct AssetRef;

/// Receives the fields of one component or asset. Each overload corresponds to one authored kind.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, std::int32_t& value) = 0;
    virtual void Field(std::string_view name, std::int64_t& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Field(std::string_view name, Vec2& value) = 0;
    virtual void Field(std::string_view name, Vec3& value) = 0;
    virtual void Field(std::string_view name, Color& value) = 0;
    /// An enumeration stored as its underlying integer; `names[i]` is the name of value i.
    virtual void Enum(std::string_view name, std::int32_t& value, std::span<const std::string_view> names) = 0;
    virtual void Reference(std::string_view name, RefField ref) = 0;
    virtual void References(std::string_view name, std::vector<Ref<GameObject>>& refs) = 0;
    /// `slot` points at a std::shared_ptr<const A> for the asset type `type`.
    virtual void AssetField(std::string_view name, void* slot, const AssetTypeInfo& type) = 0;
    virtual void AssetList(std::string_view name, void* list, const AssetTypeInfo& type) = 0;
    virtual void Binding(std::string_view name, std::vector<OperationBinding>& calls) = 0;
    virtual void FloatList(std::string_view name, std::vector<float>& values) = 0;
    virtual void Vec2List(std::string_view name, std::vector<Vec2>& values) = 0;

    /// A handle to an object (`Ref<GameObject>`) or to a component on one (`Ref<T>`); listed
    /// to `Reference`.
    template <class T>
    void Field(std::string_view name, Ref<T>& ref);
    /// Helpers that pick the right overload for typed fields.
    template <class E>
    void EnumField(std::string_view name, E& value, std::span<const std::string_view> names) {
        auto v = static_cast<std::int32_t>(value);
        Enum(name, v, names);
        value = static_cast<E>(v);
    }
};

/// A visitor that ignores every field; derive and override what you need.
class NullFieldVisitor : public FieldVisitor {
public:
    void Field(std::string_view, bool&) override {}
    void Field(std::string_view, std::int32_t&) override {}
    void Field(std::string_view, std::int64_t&) override {}
    void Field(std::string_view, float&) override {}
    void Field(std::string_view, std::string&) override {}
    void Field(std::string_view, Vec2&) override {}
    void Field(std::string_view, Vec3&) override {}
    void Field(std::string_view, Color&) override {}
    void Enum(std::string_view, std::int32_t&, std::span<const std::string_view>) override {}
    void Reference(std::string_view, RefField) override {}
    void References(std::string_view, std::vector<Ref<GameObject>>&) override {}
    void AssetField(std::string_view, void*, const AssetTypeInfo&) override {}
    void AssetList(std::string_view, void*, const AssetTypeInfo&) override {}
    void Binding(std::string_view, std::vector<OperationBinding>&) override {}
    void FloatList(std::string_view, std::vector<float>&) override {}
    void Vec2List(std::string_view, std::vector<Vec2>&) override {}
};

}  // namespace zo
