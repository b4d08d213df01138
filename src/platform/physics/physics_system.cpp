/*
 * Advances a world's physics each frame: bodies move first, collider transforms are then copied
 * into the contact world, and the contact step runs last, so contacts are judged where objects
 * stand after this frame's movement. Objects pass through the contact world as packed 64-bit ids
 * and are resolved again on delivery, so one that no longer exists is skipped. Layer names and
 * meeting pairs are set separately, from a JSON file or from code.
 */
#include "platform/physics/physics_system.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/file_text.h"
#include "platform/core/rigidbody.h"
#include "platform/core/scene_data.h"
#include "platform/physics/collider2d.h"

namespace zo {

// Index in the high half, generation in the low: index 2, generation 5 gives 0x0000000200000005.
// The index is widened before the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t PackObjectId(ObjectId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }
ObjectId UnpackObjectId(std::uint64_t value) {
    return {static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value & 0xffffffffu)};
}

// The world is held by reference and used again in the destructor, so it must outlive this system.
PhysicsSystem::PhysicsSystem(World& world) : _world(world) { world.systems().physics = this; }

PhysicsSystem::~PhysicsSystem() {
    // Clears the entry only while it still points here; if another system has taken the place,
    // that one stays registered.
    if (_world.systems().physics == this) _world.systems().physics = nullptr;
}

// The cast is unchecked, so the world's physics entry must hold a PhysicsSystem or null; null
// passes through as null.
PhysicsSystem* PhysicsSystem::Of(World& world) { return static_cast<PhysicsSystem*>(world.systems().physics); }

void PhysicsSystem::SetLayers(const std::vector<std::string>& names,
                              const std::vector<std::pair<std::string, std::string>>& meet) {
    auto& worldNames = _world.layerNames();
    worldNames = names;
    // A name's position in the list becomes its layer number.
    for (std::size_t i = 0; i < names.size(); ++i) _contacts.SetLayerName(static_cast<std::int32_t>(i), names[i]);
    // Pairs are only switched on here; a pair set by an earlier call is not switched off by
    // leaving it out of `meet`.
    for (const auto& [a, b] : meet) _contacts.SetLayersMeet(_contacts.FindLayer(a), _contacts.FindLayer(b), true);
}

// The whole file is checked before SetLayers is called, so a file that throws leaves the present
// layers as they were.
void PhysicsSystem::LoadLayers(const std::string& path) {
    std::string text, error;
    if (!ReadFileText(path, kMaxAssetFileBytes, text, error)) throw SceneDataError(error);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {  // a syntax error, or a number beyond a double
        throw SceneDataError(path + ": not valid JSON");
    }
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array() || j["layers"].size() > kMaxCollisionLayers)
        throw SceneDataError(path + ": field 'layers': expected a list of up to 32 names");
    // Rejecting unknown keys turns a misspelt "meet" into an error instead of a game whose layers
    // silently don't meet.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "layers" && it.key() != "meet")
            throw SceneDataError(path + ": field '" + it.key() + "': unknown field");
    std::vector<std::string> names;
    for (const auto& n : j["layers"]) {
        if (!n.is_string()) throw SceneDataError(path + ": field 'layers': expected names");
        names.push_back(n.get<std::string>());
        // Contacts know a layer by its name: an empty or repeated one would leave it unnamed there.
        if (names.back().empty() || std::count(names.begin(), names.end(), names.back()) > 1)
            throw SceneDataError(path + ": field 'layers': expected distinct, non-empty names");
    }
    std::vector<std::pair<std::string, std::string>> meet;
    if (j.contains("meet")) {
        if (!j["meet"].is_array())
            throw SceneDataError(path + ": field 'meet': expected a list of pairs of layer names");
        for (const auto& p : j["meet"]) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
                throw SceneDataError(path + ": field 'meet': expected pairs of layer names");
            const std::string a = p[0].get<std::string>(), b = p[1].get<std::string>();
            // Both names must be listed, but they may be the same one: a pair such as ["Enemy",
            // "Enemy"] makes a layer meet itself.
            for (const auto& n : {a, b})
                if (std::find(names.begin(), names.end(), n) == names.end())
                    throw SceneDataError(path + ": field 'meet': unknown layer '" + n + "'");
            meet.emplace_back(a, b);
        }
    }
    SetLayers(names, meet);
}

void PhysicsSystem::Run(World& world) {
    // While the game stands still (time scale 0) physics does too: contacts that begin meanwhile
    // (a revived ship over a pickup) are reported on the first frame that runs.
    const float dt = world.time().deltaTime;
    if (dt == 0.0f) return;
    {
        world.ForEachOfType(Rigidbody2D::StaticType(), [&](Component* c) {
            auto* body = static_cast<Rigidbody2D*>(c);
            if (!body->enabled()) return;
            GameObject& o = body->gameObject();
            Vec3 p = o.localPosition();
            // Velocity is in world units per second, so a child is moved through its world
            // position; without a parent the local position can be written directly. With velocity
            // (0, 6) and dt 0.5 the object rises by 3, and z is kept.
            if (o.parent()) {
                const Vec3 w = o.position();
                o.SetPosition({w.x + body->velocity.x * dt, w.y + body->velocity.y * dt, w.z});
            } else {
                o.SetLocalPosition({p.x + body->velocity.x * dt, p.y + body->velocity.y * dt, p.z});
            }
            if (body->angularVelocity != 0.0f) o.transform().localRotation += body->angularVelocity * dt;
        });
    }
    world.ForEachOfType(Collider2D::StaticType(), [&](Component* c) {
        auto* collider = static_cast<Collider2D*>(c);
        // A collider with a null id has no entry in the contact world to move.
        if (!collider->_colliderId.IsNull())
            _contacts.SetTransform(collider->_colliderId, ColliderTransform(collider->gameObject()));
    });
    _contacts.Step();
    for (const ContactBegin& contact : _contacts.BeganContacts()) {
        GameObject* a = ObjectTable::Resolve(UnpackObjectId(contact.userA));
        GameObject* b = ObjectTable::Resolve(UnpackObjectId(contact.userB));
        if (!a || !b) continue;
        // Both sides, each once; a handler's Destroy takes effect at the end of the frame.
        const Ref<GameObject> refA(a), refB(b);
        // Goes through the refs again for each side, because handlers run for the first side may
        // have changed what the second delivery finds.
        auto deliver = [&](const Ref<GameObject>& to, const Ref<GameObject>& other) {
            GameObject* receiver = to.get();
            GameObject* from = other.get();
            if (!receiver || !from || !receiver->activeInHierarchy()) return;
            _scratch.clear();
            // The pointers are copied first, so that a handler which adds a component does not
            // disturb the list being walked.
            for (const auto& comp : receiver->components()) _scratch.push_back(comp.get());
            for (Component* comp : _scratch)
                if (comp->isActiveAndEnabled()) comp->OnTriggerEnter2D(*from);
        };
        deliver(refA, refB);
        deliver(refB, refA);
    }
}

}  // namespace zo
