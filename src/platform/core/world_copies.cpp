// Copies of templates and live objects, and the pools of destroyed template copies they are reset
// from.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/core/world_internal.h"

namespace zo {

GameObject* World::CloneHierarchy_(const GameObject& original,
                                   std::vector<std::pair<const GameObject*, GameObject*>>& map) {
    GameObject* copy = NewObject_(original._name).release();
    copy->_templateOrigin = original._isTemplate ? const_cast<GameObject*>(&original) : nullptr;
    copy->_tag = original._tag;
    copy->_activeSelf = original._activeSelf;
    copy->_transform = original._transform;
    copy->_layer = original._layer;
    map.emplace_back(&original, copy);
    for (auto& c : original._components) {
        Component* cc = c->CloneComponent_();
        cc->_object = copy;
        copy->_components.emplace_back(cc);
    }
    for (GameObject* child : original._children) {
        GameObject* cc = CloneHierarchy_(*child, map);
        cc->_parent = copy;
        copy->_children.push_back(cc);
    }
    return copy;
}

bool World::ResetFromTemplate_(GameObject& copy, const GameObject& original,
                               std::vector<std::pair<const GameObject*, GameObject*>>& map) {
    copy._id = ObjectTable::Acquire(&copy);
    copy._name = original._name;
    copy._tag = original._tag;
    copy._activeSelf = original._activeSelf;
    copy._activeInHierarchy = false;
    copy._transform = original._transform;
    copy._layer = original._layer;
    copy._dontDestroyOnLoad = false;
    copy._pendingDestroy = false;
    map.emplace_back(&original, &copy);
    for (std::size_t i = 0; i < copy._components.size(); ++i) {
        Component& c = *copy._components[i];
        c.AssignFrom_(*original._components[i]);
        c._awoken = c._started = c._enabledCalled = false;
    }
    // Children in the template's order; one that went missing (a trail left behind) comes from
    // its own pool or is copied anew.
    for (std::size_t i = 0; i < original._children.size(); ++i) {
        const GameObject* want = original._children[i];
        std::size_t j = i;
        while (j < copy._children.size() && copy._children[j]->_templateOrigin != want) ++j;
        if (j < copy._children.size()) {
            std::swap(copy._children[i], copy._children[j]);
            ResetFromTemplate_(*copy._children[i], *want, map);
            continue;
        }
        GameObject* child = TakeFromPool_(*want, map);
        if (!child) child = CloneHierarchy_(*want, map);
        child->_parent = &copy;
        copy._children.insert(copy._children.begin() + static_cast<std::ptrdiff_t>(i), child);
    }
    return true;
}

GameObject* World::TakeFromPool_(const GameObject& original,
                                 std::vector<std::pair<const GameObject*, GameObject*>>& map) {
    auto it = _pools.find(&original);
    if (it == _pools.end() || it->second.copies.empty()) return nullptr;
    GameObject* copy = it->second.copies.back().release();
    it->second.copies.pop_back();
    ResetFromTemplate_(*copy, original, map);
    return copy;
}

std::size_t World::PooledCopies(const GameObject& original) const {
    const auto it = _pools.find(&original);
    return it == _pools.end() ? 0 : it->second.copies.size();
}

void World::GrowPool_(const GameObject& original) {
    // A pool holds as many copies as were ever alive at once, so each new high (a burst of
    // bullets a little larger than any before) would make copies mid-game, one by one. Past the
    // first copy to come back, a pool that runs dry grows by a quarter of the copies made, as a
    // vector grows its capacity: new highs soon need no copies at all.
    constexpr std::size_t kMostSpares = 64;
    Pool& pool = _pools[&original];
    ++pool.made;
    if (!pool.reused) return;
    const std::size_t spares = std::min(kMostSpares, pool.made / 4);
    std::vector<std::pair<const GameObject*, GameObject*>> map;
    for (std::size_t i = 0; i < spares; ++i) {
        map.clear();
        GameObject* spare = CloneHierarchy_(original, map);
        NameCopy_(*spare, original);  // so that its name has the room when it is named again
        // Waiting in the pool, as a destroyed copy does: no identity until it is taken.
        ForEachInHierarchy(*spare, [](GameObject& o) {
            ObjectTable::Release(o._id);
            o._id = {};
        });
        pool.copies.emplace_back(spare);
    }
    pool.made += spares;
    if (spares > 0) ReserveLiveLists_(*pool.copies.back(), spares);
}

void World::ReserveLiveLists_(GameObject& copy, std::size_t copies) {
    std::vector<std::pair<std::uint32_t, std::size_t>> perType;  // type id, components of it in one copy
    std::size_t updaters = 0;
    ForEachInHierarchy(copy, [&](GameObject& o) {
        for (const auto& c : o._components) {
            const TypeInfo& type = c->GetType();
            const auto it =
                std::find_if(perType.begin(), perType.end(), [&](const auto& p) { return p.first == type.id; });
            if (it == perType.end())
                perType.emplace_back(type.id, 1);
            else
                ++it->second;
            if (type.hasUpdate) ++updaters;
        }
    });
    for (const auto& [id, count] : perType) {
        if (id >= _byType.size()) _byType.resize(id + 1);
        std::vector<Component*>& list = _byType[id];
        list.reserve(list.size() + count * copies);
    }
    _updaters.reserve(_updaters.size() + updaters * copies);
}

namespace {
// Points references that named an object inside the original hierarchy at its copy.
class RemapVisitor : public NullFieldVisitor {
public:
    explicit RemapVisitor(const std::vector<std::pair<const GameObject*, GameObject*>>& map) : _map(map) {}
    void Reference(std::string_view, RefField ref) override {
        GameObject* target = ref.target(ref.ref);
        if (!target) return;
        GameObject* mapped = Mapped(target);
        if (!mapped) return;
        Component* component = nullptr;
        if (ref.component) {
            // The same component slot on the copy as on the original.
            const auto& from = target->components();
            for (std::size_t i = 0; i < from.size(); ++i)
                if (from[i]->GetType().IsA(*ref.component)) {
                    component = mapped->components()[i].get();
                    break;
                }
            if (!component) return;
        }
        ref.set(ref.ref, mapped, component);
    }
    void References(std::string_view, std::vector<Ref<GameObject>>& refs) override {
        for (auto& r : refs)
            if (GameObject* t = r.get())
                if (GameObject* m = Mapped(t)) r = Ref<GameObject>(m);
    }

private:
    GameObject* Mapped(const GameObject* o) const {
        for (const auto& [from, to] : _map)
            if (from == o) return to;
        return nullptr;
    }
    const std::vector<std::pair<const GameObject*, GameObject*>>& _map;
};
}  // namespace

void World::RemapReferences_(const std::vector<std::pair<const GameObject*, GameObject*>>& map) {
    if (map.size() == 1 && map[0].first->_components.empty()) return;
    RemapVisitor remap(map);
    for (const auto& [from, to] : map)
        for (auto& c : to->_components) c->Reflect(remap);
}

void World::NameCopy_(GameObject& copy, const GameObject& original) {
    // Built in the copy's own buffer: a pooled copy already has the room, so firing a bullet
    // (whose name is longer than a short string holds) allocates nothing.
    copy._name.assign(original._name).append("(Clone)");
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
    return Copy_(original, parent, nullptr, 0.0f);
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, float rotation, GameObject* parent) {
    return Copy_(original, parent, &position, rotation);
}

GameObject& World::Copy_(const GameObject& original, GameObject* parent, const Vec3* position, float rotation) {
    _cloneMap.clear();
    GameObject* copy = TakeFromPool_(original, _cloneMap);
    if (!copy) {
        copy = CloneHierarchy_(original, _cloneMap);
        if (original._isTemplate) GrowPool_(original);
    }
    NameCopy_(*copy, original);
    // Past the bound a copy is still handed out, so callers go on as usual, but asleep (nothing
    // of it runs, so it makes no copies itself) and gone at the end of the frame.
    const bool overBound = _liveObjects >= _settings.maxLiveObjects;
    if (overBound) {
        copy->_activeSelf = false;
        if (_multiplyingTemplates.insert(original.name()).second) {
            Log::Error(
                "World: {0} live objects, the most a world keeps; copies of '{1}' are put to sleep and "
                "destroyed (does it make copies without end?)",
                _liveObjects, original.name());
        }
    }
    auto map = std::move(_cloneMap);  // Awake below may instantiate again and reuse _cloneMap
    _cloneMap.clear();
    RemapReferences_(map);
    if (position) {
        // Placed before it wakes, so Awake sees its final place.
        if (parent) {
            copy->_parent = parent;  // for the world-to-local conversion only
            copy->SetPosition(*position);
            copy->SetRotation(rotation);
            copy->_parent = nullptr;
        } else {
            copy->_transform.localPosition = *position;
            copy->_transform.localRotation = rotation;
        }
    }
    Activate_(*copy, parent);
    if (overBound) Destroy(*copy);
    map.clear();
    if (_cloneMap.capacity() < map.capacity()) _cloneMap = std::move(map);
    return *copy;
}

void World::Recycle_(GameObject& object) {
    const GameObject* origin = object._templateOrigin;
    bool sameComponents = origin && origin->_components.size() == object._components.size();
    for (std::size_t i = 0; sameComponents && i < object._components.size(); ++i)
        sameComponents = &object._components[i]->GetType() == &origin->_components[i]->GetType();
    SplitOffForeign_(object, sameComponents);
    if (sameComponents) {
        Pool& pool = _pools[origin];
        pool.copies.emplace_back(&object);
        pool.reused = true;
    } else {
        HierarchyDeleter{}(&object);
    }
}

void World::SplitOffForeign_(GameObject& object, bool keepOwn) {
    const GameObject* origin = object._templateOrigin;
    // Split off the children that do not belong (added at run time, or duplicates), at every depth
    // (a flash attached to a ship's gun as well as a shield attached to the ship), and keep the rest
    // together: a pooled copy comes back with the children it still has, and nothing else.
    for (std::size_t i = 0; i < object._children.size();) {
        GameObject* child = object._children[i];
        bool belongs = keepOwn && child->_templateOrigin && child->_templateOrigin->_parent == origin;
        for (std::size_t k = 0; belongs && k < i; ++k)
            belongs = object._children[k]->_templateOrigin != child->_templateOrigin;
        if (belongs) {
            SplitOffForeign_(*child, true);
            ++i;
            continue;
        }
        object._children.erase(object._children.begin() + static_cast<std::ptrdiff_t>(i));
        child->_parent = nullptr;
        Recycle_(*child);
    }
}

}  // namespace zo
