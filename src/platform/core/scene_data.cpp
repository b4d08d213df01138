#include "platform/core/scene_data.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/component_registry.h"
#include "platform/core/file_text.h"
#include "platform/core/log.h"

namespace zo {

using Json = nlohmann::json;

// ---------------------------------------------------------------- helpers

namespace {

Json ParseJson(const std::string& path) {
    std::string text, error;
    if (!ReadFileText(path, kMaxAssetFileBytes, text, error)) throw SceneDataError(error);
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Byte offset to a line number, so the message points at the fault.
        std::size_t line = 1;
        for (std::size_t i = 0; i < e.byte && i < text.size(); ++i)
            if (text[i] == '\n') ++line;
        throw SceneDataError(path + ": line " + std::to_string(line) + ": not valid JSON");
    } catch (const Json::out_of_range&) {
        throw SceneDataError(path + ": not valid JSON (a number beyond the range of numbers)");
    }
}

bool SafeName(std::string_view name) {
    return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/' &&
           name.find('\\') == std::string_view::npos;
}

std::string KindOf(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "a list";
    return "an object";
}

struct Where {
    const std::string* file;
    std::string object;
    std::string component;
    std::string field;
    [[noreturn]] void Fail(const std::string& what) const {
        std::string line = *file + ": object '" + object + "'";
        if (!component.empty()) line += ", component '" + component + "'";
        if (!field.empty()) line += ", field '" + field + "'";
        throw SceneDataError(line + ": " + what);
    }
};

bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    float v[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace

// ---------------------------------------------------------------- field reading

namespace {

/// Resolves {"object": path} references for the reader.
class ObjectResolver {
public:
    virtual ~ObjectResolver() = default;
    virtual GameObject* ResolvePath(std::string_view path) const = 0;
};

/// Reads the JSON members of one component or asset into its fields; remembers which members it
/// used so that unknown ones can be reported.
class ReadVisitor : public FieldVisitor {
public:
    ReadVisitor(World& world, const Json& data, Where where, const ObjectResolver* resolver)
        : _world(world), _data(data), _where(std::move(where)), _resolver(resolver) {}

    void CheckAllUsed() {
        for (auto it = _data.begin(); it != _data.end(); ++it) {
            if (it.key() == "type" || _used.count(it.key())) continue;
            Where w = _where;
            w.field = it.key();
            w.Fail("unknown field");
        }
    }

    void Field(std::string_view name, bool& v) override {
        if (const Json* j = Get(name)) {
            if (!j->is_boolean()) Bad(name, "expected true or false", *j);
            v = j->get<bool>();
        }
    }
    void Field(std::string_view name, std::int32_t& v) override {
        if (const Json* j = Get(name)) v = static_cast<std::int32_t>(Integer(name, *j, INT32_MIN, INT32_MAX));
    }
    void Field(std::string_view name, std::int64_t& v) override {
        if (const Json* j = Get(name)) v = Integer(name, *j, INT64_MIN, INT64_MAX);
    }
    void Field(std::string_view name, float& v) override {
        if (const Json* j = Get(name)) {
            if (!j->is_number()) Bad(name, "expected a number", *j);
            v = j->get<float>();
            if (!std::isfinite(v)) Fail(name, "number out of range");
        }
    }
    void Field(std::string_view name, std::string& v) override {
        if (const Json* j = Get(name)) {
            if (!j->is_string()) Bad(name, "expected a text", *j);
            v = j->get<std::string>();
        }
    }
    void Field(std::string_view name, Vec2& v) override {
        if (const Json* j = Get(name)) {
            const auto n = Numbers(name, *j, 2, 2);
            v = {n[0], n[1]};
        }
    }
    void Field(std::string_view name, Vec3& v) override {
        if (const Json* j = Get(name)) {
            const auto n = Numbers(name, *j, 2, 3);
            v = {n[0], n[1], n.size() > 2 ? n[2] : 0.0f};
        }
    }
    void Field(std::string_view name, Color& v) override {
        if (const Json* j = Get(name)) v = ReadColor(name, *j);
    }
    void Enum(std::string_view name, std::int32_t& v, std::span<const std::string_view> names) override {
        if (const Json* j = Get(name)) {
            if (!j->is_string()) Bad(name, "expected the name of a value", *j);
            const std::string s = j->get<std::string>();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == s) {
                    v = static_cast<std::int32_t>(i);
                    return;
                }
            Fail(name, "'" + s + "' is not one of its values");
        }
    }
    void Reference(std::string_view name, RefField ref) override {
        if (const Json* j = Get(name)) {
            GameObject* o = ResolveRef(name, *j);
            if (!o) {
                ref.set(ref.ref, nullptr, nullptr);
                return;
            }
            Component* c = nullptr;
            if (ref.component) {
                c = o->GetComponent(*ref.component);
                if (!c) Fail(name, "'" + o->name() + "' has no " + std::string(ref.component->name));
            }
            ref.set(ref.ref, o, c);
        }
    }
    void References(std::string_view name, std::vector<Ref<GameObject>>& refs) override {
        if (const Json* j = Get(name)) {
            if (!j->is_array()) Bad(name, "expected a list of references", *j);
            refs.clear();
            for (const Json& e : *j) refs.emplace_back(ResolveRef(name, e));
        }
    }
    void AssetField(std::string_view name, void* slot, const AssetTypeInfo& type) override {
        if (const Json* j = Get(name)) {
            if (j->is_null()) {
                type.assign(slot, nullptr);
                return;
            }
            type.assign(slot, LoadAsset(name, *j, type));
        }
    }
    void AssetList(std::string_view name, void* list, const AssetTypeInfo& type) override {
        if (const Json* j = Get(name)) {
            if (!j->is_array()) Bad(name, "expected a list of asset names", *j);
            for (const Json& e : *j) type.append(list, LoadAsset(name, e, type));
        }
    }
    void FloatList(std::string_view name, std::vector<float>& values) override {
        if (const Json* j = Get(name)) {
            if (!j->is_array()) Bad(name, "expected a list of numbers", *j);
            values.clear();
            for (const Json& e : *j) {
                if (!e.is_number()) Bad(name, "expected numbers", e);
                values.push_back(e.get<float>());
            }
        }
    }
    void Vec2List(std::string_view name, std::vector<Vec2>& values) override {
        if (const Json* j = Get(name)) {
            if (!j->is_array()) Bad(name, "expected a list of [x, y]", *j);
            values.clear();
            for (const Json& e : *j) {
                const auto n = Numbers(name, e, 2, 2);
                values.push_back({n[0], n[1]});
            }
        }
    }
    void Binding(std::string_view name, std::vector<OperationBinding>& calls) override {
        const Json* j = Get(name);
        if (!j) return;
        if (!j->is_array()) Bad(name, "expected a list of calls", *j);
        calls.clear();
        for (const Json& e : *j) {
            if (!e.is_object() || !e.contains("object") || !e.contains("component") || !e.contains("operation"))
                Fail(name, "each call needs \"object\", \"component\" and \"operation\"");
            OperationBinding b;
            GameObject* target = ResolveRef(name, Json{{"object", e["object"]}});
            const std::string typeName = e["component"].is_string() ? e["component"].get<std::string>() : "";
            b.component = FindComponentType(typeName);
            if (!b.component) Fail(name, "unknown component type '" + typeName + "'");
            if (!target || !target->GetComponent(*b.component)) Fail(name, "the target has no " + typeName);
            const std::string op = e["operation"].is_string() ? e["operation"].get<std::string>() : "";
            b.operation = b.component->FindOperation(op);
            if (!b.operation) Fail(name, typeName + " has no operation '" + op + "'");
            b.target = Ref<GameObject>(target);
            if (e.contains("arg")) {
                b.hasArg = true;
                const Json& a = e["arg"];
                using K = OperationArg::Kind;
                b.arg.kind = b.operation->arg;
                if (b.operation->arg == K::Float && a.is_number())
                    b.arg.f = a.get<float>();
                else if (b.operation->arg == K::Bool && a.is_boolean())
                    b.arg.b = a.get<bool>();
                else if (b.operation->arg == K::Int && a.is_number_integer())
                    b.arg.i = static_cast<std::int32_t>(Integer(name, a, INT32_MIN, INT32_MAX));
                else
                    Fail(name, "the argument of '" + op + "' has the wrong type");
            }
            calls.push_back(std::move(b));
        }
    }

private:
    const Json* Get(std::string_view name) {
        const std::string key(name);
        auto it = _data.find(key);
        if (it == _data.end()) return nullptr;
        _used.insert(key);
        return &*it;
    }
    [[noreturn]] void Fail(std::string_view field, const std::string& what) const {
        Where w = _where;
        w.field = std::string(field);
        w.Fail(what);
    }
    [[noreturn]] void Bad(std::string_view field, const std::string& expected, const Json& got) const {
        Fail(field, expected + ", found " + KindOf(got));
    }
    std::int64_t Integer(std::string_view name, const Json& j, std::int64_t lo, std::int64_t hi) const {
        if (j.is_number_integer()) {
            if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                Fail(name, "number out of range");
            const std::int64_t v = j.get<std::int64_t>();
            if (v < lo || v > hi) Fail(name, "number out of range");
            return v;
        }
        Bad(name, "expected a whole number", j);
    }
    std::vector<float> Numbers(std::string_view name, const Json& j, std::size_t min, std::size_t max) const {
        if (!j.is_array() || j.size() < min || j.size() > max)
            Bad(name, "expected a list of " + std::to_string(min) + " to " + std::to_string(max) + " numbers", j);
        std::vector<float> out;
        for (const Json& e : j) {
            if (!e.is_number()) Bad(name, "expected numbers", e);
            out.push_back(e.get<float>());
        }
        return out;
    }
    Color ReadColor(std::string_view name, const Json& j) const {
        Color c;
        if (j.is_string() && ParseHexColor(j.get<std::string>(), c)) return c;
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            const auto n = Numbers(name, j, 3, 4);
            return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
        }
        Bad(name, "expected a colour [r, g, b, a] or \"#rrggbb\"", j);
    }
    GameObject* ResolveRef(std::string_view name, const Json& j) const {
        if (j.is_null()) return nullptr;
        if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string()) {
            const std::string t = j["template"].get<std::string>();
            if (!SafeName(t)) Fail(name, "bad template name '" + t + "'");
            try {
                return &_world.Template(t);
            } catch (const SceneDataError& e) {
                const std::string what = e.what();
                if (what.find(": cannot be read") != std::string::npos &&
                    what.find("/templates/" + t + ".json") != std::string::npos)
                    Fail(name, "no template named '" + t + "'");
                throw;
            }
        }
        if (j.is_object() && j.size() == 1 && j.contains("object") && j["object"].is_string()) {
            const std::string path = j["object"].get<std::string>();
            GameObject* o = _resolver ? _resolver->ResolvePath(path) : nullptr;
            if (!o) Fail(name, "no object at '" + path + "'");
            return o;
        }
        Bad(name, "expected {\"template\": name}, {\"object\": path} or null", j);
    }
    std::shared_ptr<const void> LoadAsset(std::string_view name, const Json& j, const AssetTypeInfo& type) const {
        if (!j.is_string()) Bad(name, "expected the name of a " + std::string(type.name), j);
        const std::string assetName = j.get<std::string>();
        if (!SafeName(assetName)) Fail(name, "bad asset name '" + assetName + "'");
        std::string error;
        auto asset = _world.assets().Get(_world, type, assetName, error);
        if (!asset) Fail(name, error.empty() ? "no " + std::string(type.name) + " named '" + assetName + "'" : error);
        return asset;
    }

    World& _world;
    const Json& _data;
    Where _where;
    const ObjectResolver* _resolver;
    std::set<std::string> _used;
};

}  // namespace

// ---------------------------------------------------------------- reflected assets

void ReadAssetFile(World& world, const std::string& path, Asset& asset) {
    const Json data = ParseJson(path);
    if (!data.is_object()) throw SceneDataError(path + ": expected an object of fields");
    Where where{&path, asset.assetName, "", ""};
    ReadVisitor reader(world, data, where, nullptr);
    asset.Reflect(reader);
    reader.CheckAllUsed();
}

// ---------------------------------------------------------------- the reader

struct SceneReaderImpl : ObjectResolver {
    using Kind = SceneReader::Kind;
    World& world;
    std::string path;
    Kind kind;
    Json doc;
    const Json* objects = nullptr;  // the list of root objects (scenes)
    std::vector<ObjectPtr> roots;
    struct Pending {
        Component* component;
        const Json* data;
        std::string objectPath;
        std::string typeName;
    };
    std::vector<Pending> pending;

    SceneReaderImpl(World& w, std::string p, Kind k) : world(w), path(std::move(p)), kind(k) {}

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
        Where where{&path, objectPath, "", ""};
        if (name.empty()) {
            where.object = parentPath.empty() ? "(unnamed)" : parentPath + "/(unnamed)";
            where.field = "name";
            where.Fail("every object needs a name");
        }
        if (depth >= kMaxDepth) where.Fail("objects nest more than " + std::to_string(kMaxDepth) + " deep");
        ObjectPtr o = world.NewObject_(name);
        static const std::set<std::string> known = {"name",     "tag",   "active",     "layer",   "position",
                                                    "rotation", "scale", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) {
                where.field = it.key();
                where.Fail("unknown field");
            }
        auto field = [&](const char* key) -> const Json* {
            auto it = j.find(key);
            return it == j.end() ? nullptr : &*it;
        };
        auto fail = [&](const char* key, const std::string& what) {
            Where w = where;
            w.field = key;
            w.Fail(what);
        };
        auto vec = [&](const char* key, Vec3 def) -> Vec3 {
            const Json* v = field(key);
            if (!v) return def;
            if (!v->is_array() || v->size() < 2 || v->size() > 3) fail(key, "expected [x, y] or [x, y, z]");
            for (const Json& e : *v)
                if (!e.is_number() || !std::isfinite(e.get<float>())) fail(key, "expected numbers (in range)");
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
                if (!type || !type->create) {
                    Where w = where;
                    w.component = typeName;
                    w.Fail("unknown component type");
                }
                Component* comp = type->create();
                comp->_object = o.get();
                o->_components.emplace_back(comp);
                pending.push_back({comp, &c, objectPath, typeName});
            }
        }
        if (const Json* ch = field("children")) {
            if (!ch->is_array()) fail("children", "expected a list of objects");
            for (const Json& c : *ch) {
                ObjectPtr child = Build(c, objectPath, depth + 1);
                child->_parent = o.get();
                o->_children.push_back(child.release());
            }
        }
        return o;
    }
};

SceneReader::SceneReader(World& world, std::string path, Kind kind)
    : _impl(std::make_unique<SceneReaderImpl>(world, std::move(path), kind)) {
    _impl->doc = ParseJson(_impl->path);
    if (kind == Kind::Scene) {
        if (!_impl->doc.is_object() || !_impl->doc.contains("objects") || !_impl->doc["objects"].is_array())
            throw SceneDataError(_impl->path + ": a scene file needs a list \"objects\"");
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

void SceneReader::ResolveFields() {
    for (const auto& p : _impl->pending) {
        Where where{&_impl->path, p.objectPath, p.typeName, ""};
        ReadVisitor reader(_impl->world, *p.data, where, _impl.get());
        p.component->Reflect(reader);
        reader.CheckAllUsed();
    }
    _impl->pending.clear();
    if (_impl->kind == Kind::Template) {
        for (auto& r : _impl->roots) (void)r.release();  // owned by the caller of BuildTemplate
        _impl->roots.clear();
    }
}

std::vector<ObjectPtr> SceneReader::TakeRoots() { return std::move(_impl->roots); }

}  // namespace zo
