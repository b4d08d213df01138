/*
 * Fills the fields of a component or asset from one JSON object. ReadFields wraps the object in a
 * ReadVisitor and passes it to the target's Reflect, which calls back with a name and a slot for
 * each field it lists. The matching overload fetches the member through Get, checks it and writes
 * the slot; an absent member leaves the slot as it was. Get also notes the names it found, and
 * CheckAllUsed then rejects the members left over. A failed check throws at once, so fields read
 * before it are already changed.
 */
#include "platform/core/field_reader.h"

#include <set>

#include "platform/core/asset.h"
#include "platform/core/component_registry.h"
#include "platform/core/file_text.h"
#include "platform/core/scene_data.h"
#include "platform/core/world.h"

namespace zo {

Json ParseJsonFile(const std::string& path) {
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
        // The parser reports a number such as 1e400 with this exception instead of parse_error,
        // and it carries no byte offset, so no line can be named.
        throw SceneDataError(path + ": not valid JSON (a number beyond the range of numbers)");
    }
}

// Inner slashes are allowed, so "ui/button" passes. The ".." test looks anywhere in the name and
// therefore refuses "a..b" too.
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

// Builds a line such as "a.json: object 'Door', field 'speed': expected a number". Empty component
// and field names are left out, but `file` is dereferenced and must be set.
void FieldPlace::Fail(const std::string& what) const {
    std::string line = *file + ": object '" + object + "'";
    if (!component.empty()) line += ", component '" + component + "'";
    if (!field.empty()) line += ", field '" + field + "'";
    throw SceneDataError(line + ": " + what);
}

namespace {

// Takes "#rrggbb" or "#rrggbbaa" in either letter case. `out` is written only after every digit
// has been checked, so a failure leaves it untouched.
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The fourth value stays 1 for the seven-character form, which makes such a colour opaque.
    float v[4] = {1, 1, 1, 1};
    // Seven characters give three rounds and nine give four. Each round reads two digits after the
    // '#', so "80" becomes 128 / 255, about 0.502.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

/// Reads the JSON members of one component or asset into its fields; remembers which members it
/// used so that unknown ones can be reported.
class ReadVisitor : public FieldVisitor {
public:
    // Only references to `world` and `data` are kept, so both must outlive the visitor.
    ReadVisitor(World& world, const Json& data, FieldPlace where, const ObjectResolver* resolver)
        : _world(world), _data(data), _where(std::move(where)), _resolver(resolver) {}

    // Must run after Reflect: before it no name has been noted, and each member except "type"
    // would be reported as unknown.
    void CheckAllUsed() {
        for (auto it = _data.begin(); it != _data.end(); ++it) {
            if (it.key() == "type" || _used.count(it.key())) continue;
            FieldPlace w = _where;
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
        // The cast loses nothing, because Integer has already held the value to the 32-bit range.
        if (const Json* j = Get(name)) v = static_cast<std::int32_t>(Integer(name, *j, INT32_MIN, INT32_MAX));
    }
    void Field(std::string_view name, std::int64_t& v) override {
        if (const Json* j = Get(name)) v = Integer(name, *j, INT64_MIN, INT64_MAX);
    }
    void Field(std::string_view name, float& v) override {
        if (const Json* j = Get(name)) {
            if (!j->is_number()) Bad(name, "expected a number", *j);
            v = j->get<float>();
            // A number can be a valid double and still be too large for a float: 1e39 turns into
            // infinity and is refused here.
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
            // Two numbers are enough for a Vec3: [1, 2] is read as (1, 2, 0).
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
            // The stored value is the position in `names`: with "left", "right" the text "right"
            // gives 1. The order of that list must therefore match the numbers the field's owner
            // uses. The comparison is exact, including letter case.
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
            // An authored null clears the reference, whereas leaving the member out keeps the one
            // already there.
            if (!o) {
                ref.set(ref.ref, nullptr, nullptr);
                return;
            }
            Component* c = nullptr;
            // A field typed by component names only the object in JSON; the component is looked up
            // on it, and a missing one is an error here instead of an empty reference later.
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
            // A null element still takes its place in the list as an empty reference, so the
            // positions of the others do not shift.
            for (const Json& e : *j) refs.emplace_back(ResolveRef(name, e));
        }
    }
    void AssetField(std::string_view name, void* slot, const AssetTypeInfo& type) override {
        if (const Json* j = Get(name)) {
            if (j->is_null()) {
                // Null empties the slot without asking the asset store.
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
            // The authored list replaces the values already in the field instead of adding to
            // them.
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
    // Resolves each call completely while reading: target, component type, operation and argument.
    // OperationBinding::Invoke returns quietly when a piece is missing, so a misspelt name has to
    // be caught here to be noticed at all.
    void Binding(std::string_view name, std::vector<OperationBinding>& calls) override {
        const Json* j = Get(name);
        if (!j) return;
        if (!j->is_array()) Bad(name, "expected a list of calls", *j);
        calls.clear();
        for (const Json& e : *j) {
            if (!e.is_object() || !e.contains("object") || !e.contains("component") || !e.contains("operation"))
                Fail(name, "each call needs \"object\", \"component\" and \"operation\"");
            OperationBinding b;
            // Wrapping the value as an {"object": path} reference lets ResolveRef do its usual
            // checks, including the refusal of a path that is not text.
            GameObject* target = ResolveRef(name, Json{{"object", e["object"]}});
            const std::string typeName = e["component"].is_string() ? e["component"].get<std::string>() : "";
            b.component = FindComponentType(typeName);
            if (!b.component) Fail(name, "unknown component type '" + typeName + "'");
            // ResolveRef does not return null for an object path, but the component may still be
            // absent from the object it found.
            if (!target || !target->GetComponent(*b.component)) Fail(name, "the target has no " + typeName);
            const std::string op = e["operation"].is_string() ? e["operation"].get<std::string>() : "";
            b.operation = b.component->FindOperation(op);
            if (!b.operation) Fail(name, typeName + " has no operation '" + op + "'");
            b.target = Ref<GameObject>(target);
            if (e.contains("arg")) {
                b.hasArg = true;
                const Json& a = e["arg"];
                using K = OperationArg::Kind;
                // The kind comes from the operation, and the JSON value has to fit it. A Float
                // operation accepts 2 as well as 2.5, an Int operation refuses 2.5, and a Bool
                // operation refuses 1. An operation of a kind not listed below cannot be given a
                // fixed argument.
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
    // Returns null only for an absent member; a member whose value is null comes back as a valid
    // pointer, which is how the reference and asset readers tell the two apart. The pointer leads
    // into `_data` and is not a copy.
    const Json* Get(std::string_view name) {
        const std::string key(name);
        auto it = _data.find(key);
        if (it == _data.end()) return nullptr;
        _used.insert(key);
        return &*it;
    }
    [[noreturn]] void Fail(std::string_view field, const std::string& what) const {
        FieldPlace w = _where;
        w.field = std::string(field);
        w.Fail(what);
    }
    [[noreturn]] void Bad(std::string_view field, const std::string& expected, const Json& got) const {
        Fail(field, expected + ", found " + KindOf(got));
    }
    std::int64_t Integer(std::string_view name, const Json& j, std::int64_t lo, std::int64_t hi) const {
        if (j.is_number_integer()) {
            // Values above the signed range must be stopped before the conversion, which would
            // wrap them: 18446744073709551615 would become -1 and could pass the range test below.
            if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                Fail(name, "number out of range");
            const std::int64_t v = j.get<std::int64_t>();
            if (v < lo || v > hi) Fail(name, "number out of range");
            return v;
        }
        // A number written with a fraction or exponent is stored as floating point, so even 2.0
        // ends here.
        Bad(name, "expected a whole number", j);
    }
    // Checks the length before reading, so callers may index the result up to `min` without a test
    // of their own; beyond that they must look at its size.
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
        // A text that is not a well-formed hex colour falls through to the last line, whose
        // message shows both accepted forms.
        if (j.is_string() && ParseHexColor(j.get<std::string>(), c)) return c;
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            const auto n = Numbers(name, j, 3, 4);
            // List components are taken as they stand, not divided by 255 like hex digits: [1, 0,
            // 0] is full red with alpha 1.
            return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
        }
        Bad(name, "expected a colour [r, g, b, a] or \"#rrggbb\"", j);
    }
    GameObject* ResolveRef(std::string_view name, const Json& j) const {
        if (j.is_null()) return nullptr;
        // The reference must have exactly one member, so an extra or misspelt key is refused
        // instead of ignored. `contains` has to come before the const `[]`, which may not be used
        // with a missing key.
        if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string()) {
            const std::string t = j["template"].get<std::string>();
            if (!SafeName(t)) Fail(name, "bad template name '" + t + "'");
            try {
                return &_world.Template(t);
            } catch (const SceneDataError& e) {
                const std::string what = e.what();
                // Shortens the message only when this template's own file could not be read; a
                // fault inside the template, or in another one it needs, is passed on unchanged.
                // The test relies on the wording ReadFileText gives its errors, so a change there
                // must be matched here.
                if (what.find(": cannot be read") != std::string::npos &&
                    what.find("/templates/" + t + ".json") != std::string::npos)
                    Fail(name, "no template named '" + t + "'");
                throw;
            }
        }
        if (j.is_object() && j.size() == 1 && j.contains("object") && j["object"].is_string()) {
            const std::string path = j["object"].get<std::string>();
            // Without a resolver, as when reading assets, an object path cannot be found and the
            // read fails.
            GameObject* o = _resolver ? _resolver->ResolvePath(path) : nullptr;
            if (!o) Fail(name, "no object at '" + path + "'");
            return o;
        }
        Bad(name, "expected {\"template\": name}, {\"object\": path} or null", j);
    }
    std::shared_ptr<const void> LoadAsset(std::string_view name, const Json& j, const AssetTypeInfo& type) const {
        if (!j.is_string()) Bad(name, "expected the name of a " + std::string(type.name), j);
        const std::string assetName = j.get<std::string>();
        // The name is checked before it reaches the asset store, so a name that climbs out with
        // ".." is never looked up.
        if (!SafeName(assetName)) Fail(name, "bad asset name '" + assetName + "'");
        std::string error;
        auto asset = _world.assets().Get(_world, type, assetName, error);
        // A cause given by the store is used as the message; otherwise a plain "no ... named" line
        // stands in.
        if (!asset) Fail(name, error.empty() ? "no " + std::string(type.name) + " named '" + assetName + "'" : error);
        return asset;
    }

    World& _world;
    const Json& _data;
    FieldPlace _where;
    const ObjectResolver* _resolver;
    std::set<std::string> _used;
};

// One body serves both public overloads, keeping the order of Reflect and CheckAllUsed the same
// for components and assets.
template <class T>
void ReadFieldsOf(World& world, const Json& data, const FieldPlace& place, const ObjectResolver* resolver, T& target) {
    ReadVisitor reader(world, data, place, resolver);
    target.Reflect(reader);
    reader.CheckAllUsed();
}

}  // namespace

void ReadFields(World& world, const Json& data, const FieldPlace& place, const ObjectResolver* resolver,
                Component& target) {
    ReadFieldsOf(world, data, place, resolver, target);
}

void ReadFields(World& world, const Json& data, const FieldPlace& place, const ObjectResolver* resolver,
                Asset& target) {
    ReadFieldsOf(world, data, place, resolver, target);
}

}  // namespace zo
