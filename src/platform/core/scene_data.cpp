/*
 * Builds object trees from JSON in two passes. The first creates objects and empty components and
 * queues each component with its JSON; the second, ResolveFields, fills in the fields once the
 * objects exist, so a reference may name an object that comes later in the file. A scene is read
 * with BuildRoot for each index, then ResolveFields, then TakeRoots; a template with
 * BuildTemplate, then ResolveFields. Malformed input is reported by exceptions that carry the file
 * path. Asset files have no objects and are read in one pass.
 */
#include "platform/core/scene_data.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/component_registry.h"
#include "platform/core/field_reader.h"
#include "platform/core/file_text.h"
#include "platform/core/log.h"

namespace zo {

// ---------------------------------------------------------------- reflected assets

void ReadAssetFile(World& world, const std::string& path, Asset& asset) {
    const Json data = ParseJsonFile(path);
    if (!data.is_object()) throw SceneDataError(path + ": expected an object of fields");
    // No resolver is passed, since an asset file has no object tree in which to look up a path.
    ReadFields(world, data, FieldPlace{&path, asset.assetName, "", ""}, nullptr, asset);
}

// ---------------------------------------------------------------- the reader

struct SceneReaderImpl : ObjectResolver {
    using Kind = SceneReader::Kind;
    World& world;
    std::string path;
    Kind kind;
    // Both `objects` and the pending entries point into this document, so it must stay unchanged
    // until ResolveFields is done.
    Json doc;
    const Json* objects = nullptr;  // the list of root objects (scenes)
    // Owned for a scene. For a template the entry only borrows the caller's root and must be
    // released, not destroyed.
    std::vector<ObjectPtr> roots;
    struct Pending {
        Component* component;
        const Json* data;
        std::string objectPath;
        std::string typeName;
    };
    std::vector<Pending> pending;

    SceneReaderImpl(World& w, std::string p, Kind k) : world(w), path(std::move(p)), kind(k) {}

    // In a template, paths start below the root and "." is the root itself. In a scene the first
    // segment names a root: "A/B/C" finds root "A", then looks up "B/C" in it. The first root of
    // that name decides, even if the rest of the path is not found there, and roots of this file
    // come before those already in the world.
    GameObject* ResolvePath(std::string_view p) const override {
        if (kind == Kind::Template) {
            if (roots.empty()) return nullptr;
            if (p == ".") return roots.front().get();
            return roots.front()->FindPath(p);
        }
        const auto slash = p.find('/');
        const std::string_view first = p.substr(0, slash);
        for (const auto& r : roots)
            if (r->name() == first) return slash == std::string_view::npos ? r.get() : r->FindPath(p.substr(slash + 1));
        // Objects kept alive from an earlier scene can be named too.
        for (GameObject* r : world.roots())
            if (r->name() == first) return slash == std::string_view::npos ? r : r->FindPath(p.substr(slash + 1));
        return nullptr;
    }

    // Far deeper than any real hierarchy, and shallow enough for the recursive walks over one.
    static constexpr std::size_t kMaxDepth = 100;

    ObjectPtr Build(const Json& j, const std::string& parentPath, std::size_t depth = 0) {
        if (!j.is_object())
            throw SceneDataError(path + ": under '" + parentPath + "': expected an object, found " + KindOf(j));
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        const std::string objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        FieldPlace where{&path, objectPath, "", ""};
        if (name.empty()) {
            where.object = parentPath.empty() ? "(unnamed)" : parentPath + "/(unnamed)";
            where.field = "name";
            where.Fail("every object needs a name");
        }
        // The root has depth 0, so 100 levels pass and the 101st fails, before its object is
        // created.
        if (depth >= kMaxDepth) where.Fail("objects nest more than " + std::to_string(kMaxDepth) + " deep");
        ObjectPtr o = world.NewObject_(name);
        static const std::set<std::string> known = {"name",     "tag",   "active",     "layer",   "position",
                                                    "rotation", "scale", "components", "children"};
        // A misspelled key is reported here instead of being silently ignored.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) {
                where.field = it.key();
                where.Fail("unknown field");
            }
        auto field = [&](const char* key) -> const Json* {
            auto it = j.find(key);
            return it == j.end() ? nullptr : &*it;
        };
        // The code after each check relies on this not returning: a bad layer index, for example,
        // would otherwise reach SetLayer.
        auto fail = [&](const char* key, const std::string& what) {
            FieldPlace w = where;
            w.field = key;
            w.Fail(what);
        };
        auto vec = [&](const char* key, Vec3 def) -> Vec3 {
            const Json* v = field(key);
            if (!v) return def;
            if (!v->is_array() || v->size() < 2 || v->size() > 3) fail(key, "expected [x, y] or [x, y, z]");
            for (const Json& e : *v)
                if (!e.is_number() || !std::isfinite(e.get<float>())) fail(key, "expected numbers (in range)");
            // With two numbers, z keeps its default: a scale of [2, 2] becomes (2, 2, 1).
            return {(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() > 2 ? (*v)[2].get<float>() : def.z};
        };
        if (const Json* t = field("tag")) {
            if (!t->is_string()) fail("tag", "expected a text");
            o->SetTag(t->get<std::string>());
        }
        if (const Json* a = field("active")) {
            if (!a->is_boolean()) fail("active", "expected true or false");
            o->_activeSelf = a->get<bool>();
        }
        if (const Json* l = field("layer")) {
            // Layers are given by name; a number becomes -1 and fails just like an unknown name.
            const std::int32_t index = l->is_string() ? world.LayerIndex(l->get<std::string>()) : -1;
            if (index < 0) fail("layer", "unknown layer");
            o->SetLayer(index);
        }
        o->_transform.localPosition = vec("position", {});
        if (const Json* r = field("rotation")) {
            if (!r->is_number()) fail("rotation", "expected a number of degrees");
            o->_transform.localRotation = r->get<float>();
        }
        o->_transform.localScale = vec("scale", Vec3::One());
        if (const Json* cs = field("components")) {
            if (!cs->is_array()) fail("components", "expected a list");
            for (const Json& c : *cs) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    fail("components", "each component needs a \"type\"");
                const std::string typeName = c["type"].get<std::string>();
                const TypeInfo* type = FindComponentType(typeName);
                // A registered type without a create function cannot be instantiated, so it is
                // reported like an unknown one.
                if (!type || !type->create) {
                    FieldPlace w = where;
                    w.component = typeName;
                    w.Fail("unknown component type");
                }
                Component* comp = type->create();
                comp->_object = o.get();
                o->_components.emplace_back(comp);
                // Only queued here, because its fields may refer to objects not built yet. A
                // parent's components enter the queue before its children's.
                pending.push_back({comp, &c, objectPath, typeName});
            }
        }
        if (const Json* ch = field("children")) {
            if (!ch->is_array()) fail("children", "expected a list of objects");
            for (const Json& c : *ch) {
                ObjectPtr child = Build(c, objectPath, depth + 1);
                child->_parent = o.get();
                // Ownership passes to the parent's list, which holds plain pointers.
                o->_children.push_back(child.release());
            }
        }
        return o;
    }
};

SceneReader::SceneReader(World& world, std::string path, Kind kind)
    : _impl(std::make_unique<SceneReaderImpl>(world, std::move(path), kind)) {
    _impl->doc = ParseJsonFile(_impl->path);
    if (kind == Kind::Scene) {
        if (!_impl->doc.is_object() || !_impl->doc.contains("objects") || !_impl->doc["objects"].is_array())
            throw SceneDataError(_impl->path + ": a scene file needs a list \"objects\"");
        // Anything beside "objects" is an error. A template has no such wrapper: its document is
        // the root object itself.
        for (auto it = _impl->doc.begin(); it != _impl->doc.end(); ++it)
            if (it.key() != "objects") throw SceneDataError(_impl->path + ": unknown member '" + it.key() + "'");
        _impl->objects = &_impl->doc["objects"];
    }
}

SceneReader::~SceneReader() {
    // A template's root belongs to the caller of BuildTemplate, also when ResolveFields failed.
    if (_impl->kind == Kind::Template)
        for (auto& r : _impl->roots) (void)r.release();
}

std::size_t SceneReader::RootCount() const { return _impl->objects ? _impl->objects->size() : 0; }

// For scenes only, since `objects` is null for a template; the index must be below RootCount().
void SceneReader::BuildRoot(std::size_t index) { _impl->roots.push_back(_impl->Build((*_impl->objects)[index], "")); }

ObjectPtr SceneReader::BuildTemplate() {
    ObjectPtr root = _impl->Build(_impl->doc, "");
    // Templates are inert originals: never awake, never updated.
    std::vector<GameObject*> stack{root.get()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->MarkTemplate_();
        for (GameObject* c : o->children()) stack.push_back(c);
    }
    // The reader keeps a non-owning view of the root for path lookups during ResolveFields.
    _impl->roots.emplace_back(root.get());
    return root;
}

// Call this after the last root is built, and keep a template's root alive until it returns. The
// queue is cleared at the end, so a second call reads nothing again. If a field fails, the
// exception leaves the template's borrowed root in place, and the destructor releases it.
void SceneReader::ResolveFields() {
    for (const auto& p : _impl->pending) {
        ReadFields(_impl->world, *p.data, FieldPlace{&_impl->path, p.objectPath, p.typeName, ""}, _impl.get(),
                   *p.component);
    }
    _impl->pending.clear();
    if (_impl->kind == Kind::Template) {
        for (auto& r : _impl->roots) (void)r.release();  // owned by the caller of BuildTemplate
        _impl->roots.clear();
    }
}

// Comes after ResolveFields, which looks up paths in these roots. Scene roots that are not taken
// are destroyed with the reader.
std::vector<ObjectPtr> SceneReader::TakeRoots() { return std::move(_impl->roots); }

}  // namespace zo
