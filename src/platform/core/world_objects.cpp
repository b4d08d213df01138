// The world's objects: the lists by type and by tag, the lifecycle (wake, enable, disable, sleep),
// creation, destruction and finding.
#include <algorithm>

#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/core/world_internal.h"

namespace zo {

// Children go before their parent, since the recursion reads the list the parent owns. An object
// that went through DestroyNow_ has had its id cleared, so the check keeps that id from being
// released twice.
void HierarchyDeleter::operator()(GameObject* object) const {
    if (!object) return;
    for (GameObject* child : object->children()) HierarchyDeleter{}(child);
    if (object->id()) ObjectTable::Release(object->id());
    delete object;
}

// ---------------------------------------------------------------- type lists

const std::vector<std::uint32_t>& World::DerivedTypes_(const TypeInfo& type) const {
    // The answer is cached per type. The reference returned is good until Register_ meets a new
    // type and clears the cache.
    auto it = _derived.find(type.id);
    if (it != _derived.end()) return it->second;
    std::vector<std::uint32_t> ids;
    for (const TypeInfo* t : _knownTypes)
        if (t->IsA(type)) ids.push_back(t->id);
    return _derived.emplace(type.id, std::move(ids)).first->second;
}

void World::Register_(Component& c) {
    const TypeInfo& type = c.GetType();
    if (type.id >= _byType.size()) _byType.resize(type.id + 1);
    if (std::find(_knownTypes.begin(), _knownTypes.end(), &type) == _knownTypes.end()) {
        _knownTypes.push_back(&type);
        // A cached list may lack the new type, so all are dropped and rebuilt on demand.
        _derived.clear();
    }
    auto& list = _byType[type.id];
    c._typeListIndex = static_cast<std::int32_t>(list.size());
    list.push_back(&c);
    if (type.hasUpdate) {
        c._updateListIndex = static_cast<std::int32_t>(_updaters.size());
        _updaters.push_back(&c);
    }
}

// The type list is closed by moving its last entry into the gap: taking A out of [A, B, C] leaves
// [C, B], with C now at index 0. When c is itself the last, it is written over itself, which is
// why its index becomes -1 after the move and not before.
void World::Unregister_(Component& c) {
    auto& list = _byType[c.GetType().id];
    if (c._typeListIndex >= 0) {
        Component* last = list.back();
        list[static_cast<std::size_t>(c._typeListIndex)] = last;
        last->_typeListIndex = c._typeListIndex;
        list.pop_back();
        c._typeListIndex = -1;
    }
    // The steps run in the order their components came: a component that goes leaves a hole,
    // closed up in order before the next steps. (Moving the last one into its place would make the
    // order depend on every component ever removed, the platform's own included, so the same game
    // would step its objects in another order after another history.)
    if (c._updateListIndex >= 0) {
        _updaters[static_cast<std::size_t>(c._updateListIndex)] = nullptr;
        _updaterHoles = true;
        c._updateListIndex = -1;
    }
    // A hole here too, so the indices other components hold into _starts stay right.
    if (c._startListIndex >= 0) {
        _starts[static_cast<std::size_t>(c._startListIndex)] = nullptr;
        c._startListIndex = -1;
    }
}

// Types are tried in the order they were first registered. A component on an inactive object is
// passed over, but a disabled one on an active object still counts.
Component* World::FindObjectOfType(const TypeInfo& type) const {
    for (const std::uint32_t id : DerivedTypes_(type)) {
        if (id >= _byType.size()) continue;
        for (Component* c : _byType[id])
            if (c->gameObject().activeInHierarchy()) return c;
    }
    return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void World::Enable_(Component& c) {
    if (c._enabledCalled || !c._enabled || !c._object->_activeInHierarchy) return;
    // Set before the callback, so that enabling again from inside OnEnable does not run it twice.
    c._enabledCalled = true;
    c.OnEnable();
    // Queued once: a component switched off and on again before its start has run keeps the place
    // it has.
    if (!c._started && c._startListIndex < 0) {
        c._startListIndex = static_cast<std::int32_t>(_starts.size());
        _starts.push_back(&c);
    }
}

void World::Disable_(Component& c) {
    if (!c._enabledCalled) return;
    c._enabledCalled = false;
    c.OnDisable();
}

void World::Wake_(GameObject& o) {
    // Index loop: Awake may add components.
    for (std::size_t i = 0; i < o._components.size(); ++i) {
        // An Awake or OnEnable above may have switched the object off; the components left wait
        // for the next Wake_.
        if (!o._activeInHierarchy) return;
        Component& c = *o._components[i];
        // Awake runs once per life, even for a disabled component, which Enable_ then turns away.
        // ResetFromTemplate_ clears the flag for a pooled copy's next life.
        if (!c._awoken) {
            c._awoken = true;
            c.Awake();
        }
        Enable_(c);
    }
}

void World::Sleep_(GameObject& o) {
    for (std::size_t i = 0; i < o._components.size(); ++i) Disable_(*o._components[i]);
}

void World::OnComponentAdded_(GameObject& object, Component& component) {
    Register_(component);
    // On an inactive object the component is listed but not awoken; Wake_ does that later. If
    // Wake_ is running now, its loop reaches this component too and the flags make that a no-op.
    if (object._activeInHierarchy) {
        component._awoken = true;
        component.Awake();
        Enable_(component);
    }
}

// Enable_ reads the component's own _enabled, so the caller must have set it before this.
void World::SetComponentEnabled_(Component& component, bool enabled) {
    if (enabled)
        Enable_(component);
    else
        Disable_(component);
}

void World::OnActiveChanged_(GameObject& object, bool nowActive) {
    ForEachInHierarchy(object, [&](GameObject& o) {
        // Waking skips children that are switched off themselves. Sleeping can go to all, since
        // Disable_ ignores a component that was not enabled.
        if (nowActive && o._activeInHierarchy)
            Wake_(o);
        else if (!nowActive)
            Sleep_(o);
    });
}

// Called once _parent has changed; wasRoot tells whether there was none before. Moving an active
// object under an inactive parent puts it to sleep here.
void World::OnReparented_(GameObject& object, bool wasRoot) {
    if (!object._live) return;
    if (wasRoot && object._parent) RemoveRoot_(object);
    if (!wasRoot && !object._parent) AddRoot_(object);
    const bool before = object._activeInHierarchy;
    object.RefreshActiveInHierarchy_();
    if (before != object._activeInHierarchy) OnActiveChanged_(object, object._activeInHierarchy);
}

void World::AddRoot_(GameObject& o) {
    o._rootIndex = static_cast<std::int32_t>(_roots.size());
    _roots.push_back(&o);
}

void World::RemoveRoot_(GameObject& o) {
    if (o._rootIndex < 0) return;
    // Swap with the last root: thousands of bullets come and go every second.
    GameObject* last = _roots.back();
    _roots[static_cast<std::size_t>(o._rootIndex)] = last;
    last->_rootIndex = o._rootIndex;
    _roots.pop_back();
    o._rootIndex = -1;
}

void World::Activate_(GameObject& root, GameObject* parent) {
    // The whole hierarchy is listed before the first Awake in the second pass, so an Awake can
    // already find its siblings and children by type or tag.
    ForEachInHierarchy(root, [&](GameObject& o) {
        o._live = true;
        o._isTemplate = false;
        o._pendingDestroy = false;
        ++_liveObjects;
        Tag_(o);
        for (auto& c : o._components) Register_(*c);
    });
    if (parent) {
        root._parent = parent;
        parent->_children.push_back(&root);
    } else {
        AddRoot_(root);
    }
    root.RefreshActiveInHierarchy_();
    ForEachInHierarchy(root, [&](GameObject& o) {
        // Checked per object, as an earlier Awake in this pass may have switched this one off.
        if (o._activeInHierarchy && o._live) Wake_(o);
    });
}

ObjectPtr World::NewObject_(std::string name) {
    ObjectPtr o(new GameObject(*this, std::move(name)));
    // The object has an id from here on, but is in no list and not live until Activate_.
    o->_id = ObjectTable::Acquire(o.get());
    return o;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    GameObject* o = NewObject_(std::move(name)).release();
    Activate_(*o, parent);
    return *o;
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject& object, float delaySeconds) {
    if (!object._live || object._pendingDestroy) return;
    if (delaySeconds > 0.0f) {
        // Kept by id and not by pointer: the object may be gone before its time. It is not marked
        // pending, so a plain Destroy can still take it sooner.
        _delayed.push_back({object.id(), _time.time + static_cast<double>(delaySeconds)});
        return;
    }
    object._pendingDestroy = true;
    _destroyQueue.push_back(object.id());
}

void World::DestroyImmediate(GameObject& object) {
    if (object._live) DestroyNow_(object);
}

void World::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->_parent) root = root->_parent;
    root->_dontDestroyOnLoad = true;
}

void World::FlushDestroyed_() {
    if (!_delayed.empty()) {
        // Entries still waiting are moved down in place; keep never passes i, so no unread entry
        // is overwritten.
        std::size_t keep = 0;
        for (std::size_t i = 0; i < _delayed.size(); ++i) {
            const Delayed d = _delayed[i];
            GameObject* o = ObjectTable::Resolve(d.id);
            if (!o) continue;
            // The margin absorbs rounding: something due at 2.0 goes when the time reads
            // 1.9999995. Destroy queues it for the loop below, so it goes in this same flush.
            if (_time.time + 1e-6 >= d.at)
                Destroy(*o);
            else
                _delayed[keep++] = d;
        }
        _delayed.resize(keep);
    }
    // OnDestroy may queue more objects, so the batch is swapped out before it is walked, and the
    // loop repeats until nothing is left. A child whose parent went earlier in the batch no longer
    // resolves and is skipped.
    while (!_destroyQueue.empty()) {
        _destroyScratch.swap(_destroyQueue);
        for (const ObjectId id : _destroyScratch)
            if (GameObject* o = ObjectTable::Resolve(id)) DestroyNow_(*o);
        _destroyScratch.clear();
    }
    _routines.DropDeadOwners();
}

void World::DestroyNow_(GameObject& object) {
    // Everything in the hierarchy, parents before children.
    std::vector<GameObject*> all;
    // The buffer is taken, not borrowed: a DestroyImmediate from a callback then finds another
    // vector and leaves this list alone.
    all.swap(_hierarchyScratch);
    all.clear();
    ForEachInHierarchy(object, [&](GameObject& o) { all.push_back(&o); });
    // Marked before any callback, so a Destroy of these objects from OnDisable or OnDestroy is
    // ignored.
    for (GameObject* o : all) o->_pendingDestroy = true;
    for (GameObject* o : all)
        if (o->_activeInHierarchy) Sleep_(*o);
    // Every OnDisable comes before the first OnDestroy, and a component that never awoke gets
    // neither.
    for (GameObject* o : all)
        for (std::size_t i = 0; i < o->_components.size(); ++i)
            if (o->_components[i]->_awoken) o->_components[i]->OnDestroy();
    // Just the top object is unlinked; the links below it stay, so Recycle_ can pool the hierarchy
    // whole.
    if (object._parent) {
        auto& siblings = object._parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object._parent = nullptr;
    } else {
        RemoveRoot_(object);
    }
    for (GameObject* o : all) {
        if (o->_hadRoutines) {
            // Needs the id, so it comes before the release below.
            _routines.StopAllOf(o->_id);
            o->_hadRoutines = false;
        }
        for (auto& c : o->_components) Unregister_(*c);
        Untag_(*o);
        ObjectTable::Release(o->_id);
        o->_id = {};
        o->_live = false;
        o->_activeInHierarchy = false;
        --_liveObjects;
    }
    all.clear();
    if (_hierarchyScratch.capacity() < all.capacity()) _hierarchyScratch.swap(all);
    // This may delete the object or pool it, so nothing may touch it afterwards.
    Recycle_(object);
}

// ---------------------------------------------------------------- finding

GameObject* World::Find(std::string_view name) const {
    GameObject* found = nullptr;
    // Depth first, and an inactive object hides everything below it. The lambda is handed itself
    // so that it can recurse.
    auto search = [&](auto& self, GameObject& o) -> void {
        if (found || !o._activeInHierarchy) return;
        if (o._name == name) {
            found = &o;
            return;
        }
        for (GameObject* c : o._children) self(self, *c);
    };
    for (GameObject* r : _roots) search(search, *r);
    return found;
}

void World::Tag_(GameObject& o) {
    if (o._tag.empty()) return;
    auto it = _byTag.find(std::string_view(o._tag));
    if (it == _byTag.end()) it = _byTag.emplace(o._tag, std::vector<GameObject*>{}).first;
    o._tagIndex = static_cast<std::int32_t>(it->second.size());
    it->second.push_back(&o);
}

void World::Untag_(GameObject& o) {
    if (o._tagIndex < 0) return;
    // Looked up by the current _tag, so the tag must not change while the object is listed: untag
    // first, then change it, then tag again.
    auto& list = _byTag.find(std::string_view(o._tag))->second;
    GameObject* last = list.back();
    list[static_cast<std::size_t>(o._tagIndex)] = last;
    last->_tagIndex = o._tagIndex;
    list.pop_back();
    o._tagIndex = -1;
}

// Replaces what out held. The order is not that of creation, since Untag_ moves the last object
// into the gap.
void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    auto it = _byTag.find(tag);
    if (it == _byTag.end()) return;
    for (GameObject* o : it->second)
        if (o->_activeInHierarchy) out.push_back(o);
}

GameObject* World::FindWithTag(std::string_view tag) const {
    auto it = _byTag.find(tag);
    if (it == _byTag.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->_activeInHierarchy) return o;
    return nullptr;
}

// With several active cameras, the first one listed is taken.
Camera* World::mainCamera() const { return FindObjectOfType<Camera>(); }

std::int32_t World::LayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < _layerNames.size(); ++i)
        if (_layerNames[i] == name) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace zo
