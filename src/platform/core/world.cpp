#include "platform/core/world.h"

#include <algorithm>
#include <cassert>

#include "platform/core/camera.h"
#include "platform/core/log.h"
#include "platform/core/renderer.h"
#include "platform/core/scene_data.h"

namespace zo {

namespace {
template <class F>
void ForEachInHierarchy(GameObject& root, F&& f) {
    f(root);
    // Index loop: f may add children (they are visited too).
    for (std::size_t i = 0; i < root.children().size(); ++i) ForEachInHierarchy(*root.children()[i], f);
}
}  // namespace

void HierarchyDeleter::operator()(GameObject* object) const {
    if (!object) return;
    for (GameObject* child : object->children()) HierarchyDeleter{}(child);
    if (object->id()) ObjectTable::Release(object->id());
    delete object;
}

struct World::AsyncLoad {
    std::shared_ptr<AsyncOperation> op;
    std::unique_ptr<SceneReader> reader;
    std::size_t built = 0;
    std::int32_t framesAtFull = 0;
};

World::World(WorldSettings settings)
    : _settings(std::move(settings)),
      _random(_settings.seed),
      _effectsRandom(_settings.seed ^ 0x9e3779b97f4a7c15ull),
      _routines(_time.time, _time.realtimeSinceStartup, _time.frameCount) {
    _layerNames.push_back("Default");
}

World::~World() {
    // Routines, tweens and platform deliveries hold callbacks into components: drop them before
    // the objects go.
    _platformQueue.Clear_();
    _async.reset();
    std::vector<GameObject*> roots = _roots;
    for (GameObject* r : roots) DestroyNow_(*r);
    _roots.clear();
    _pools.clear();
    _templates.clear();
    _codeTemplates.clear();
}

// ---------------------------------------------------------------- frame

void World::Step(float frameSeconds) {
    _time.unscaledDeltaTime = frameSeconds;
    _time.deltaTime = frameSeconds * _time.timeScale;
    _time.time += _time.deltaTime;
    _time.realtimeSinceStartup += frameSeconds;
    ++_time.frameCount;

    // The phases as world.h lists them.
    DeliverFocus_();                                     // 1
    StepSceneLoad_();                                    // 2
    if (_systems.input) _systems.input->Run(*this);      // 3
    if (_systems.physics) _systems.physics->Run(*this);  // 4
    RunStarts_();                                        // 5
    RunUpdates_();
    _routines.Step();                                                          // 6
    _tweens.Step(_time.deltaTime, _time.unscaledDeltaTime, _time.frameCount);  // 7
    FlushDestroyed_();                                                         // 8
    ReplaceRequestedScene_();                                                  // 9
    CheckVisibility_();                                                        // 10
    if (_systems.renderer) _systems.renderer->Run(*this);                      // 11
    _platformQueue.Deliver_(_time.frameCount);                                 // 12
}

void World::ReplaceRequestedScene_() {
    if (_pendingScene.empty()) return;
    std::string name = std::move(_pendingScene);
    _pendingScene.clear();
    LoadSceneNow(name);
}

void World::SendApplicationFocus(bool hasFocus) { _focus = hasFocus; }

void World::DeliverFocus_() {
    if (_focus == _focusHeard) return;
    _focusHeard = _focus;
    const bool hasFocus = _focus;
    std::vector<Ref<GameObject>> objects;
    for (GameObject* r : _roots) ForEachInHierarchy(*r, [&](GameObject& o) { objects.emplace_back(&o); });
    for (const auto& ref : objects) {
        GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        for (std::size_t i = 0; i < o->components().size(); ++i)
            if (o->components()[i]->isActiveAndEnabled()) o->components()[i]->OnApplicationFocus(hasFocus);
    }
}

void World::RunStarts_() {
    for (std::size_t i = 0; i < _starts.size(); ++i) {
        Component* c = _starts[i];
        if (!c) continue;
        _starts[i] = nullptr;
        c->_startListIndex = -1;
        if (c->_started || !c->isActiveAndEnabled()) continue;  // re-queued when enabled again
        c->_started = true;
        c->Start();
    }
    _starts.clear();
}

void World::RunUpdates_() {
    // Components added during the loop are not started yet and wait for the next frame.
    for (std::size_t i = 0; i < _updaters.size(); ++i) {
        Component* c = _updaters[i];
        if (c->_started && c->_enabled && c->_object->_activeInHierarchy) c->Update();
    }
}

void World::CheckVisibility_() {
    Camera* camera = mainCamera();
    if (!camera) return;
    const Rect view = camera->WorldViewRect();
    ForEachOfType(Renderer::StaticType(), [&](Component* c) {
        auto* r = static_cast<Renderer*>(c);
        const auto bounds = r->WorldBounds();
        const bool visible = bounds && bounds->x <= view.x + view.width && bounds->x + bounds->width >= view.x &&
                             bounds->y <= view.y + view.height && bounds->y + bounds->height >= view.y;
        if (r->_wasVisible && !visible) {
            GameObject& o = r->gameObject();
            for (std::size_t k = 0; k < o.components().size(); ++k) {
                Component* target = o.components()[k].get();
                if (target->isActiveAndEnabled() || target == r) target->OnBecameInvisible();
            }
        }
        r->_wasVisible = visible;
    });
}

// ---------------------------------------------------------------- type lists

const std::vector<std::uint32_t>& World::DerivedTypes_(const TypeInfo& type) const {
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

void World::Unregister_(Component& c) {
    auto& list = _byType[c.GetType().id];
    if (c._typeListIndex >= 0) {
        Component* last = list.back();
        list[static_cast<std::size_t>(c._typeListIndex)] = last;
        last->_typeListIndex = c._typeListIndex;
        list.pop_back();
        c._typeListIndex = -1;
    }
    if (c._updateListIndex >= 0) {
        Component* last = _updaters.back();
        _updaters[static_cast<std::size_t>(c._updateListIndex)] = last;
        last->_updateListIndex = c._updateListIndex;
        _updaters.pop_back();
        c._updateListIndex = -1;
    }
    if (c._startListIndex >= 0) {
        _starts[static_cast<std::size_t>(c._startListIndex)] = nullptr;
        c._startListIndex = -1;
    }
}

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
    c._enabledCalled = true;
    c.OnEnable();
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
        if (!o._activeInHierarchy) return;
        Component& c = *o._components[i];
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
    if (object._activeInHierarchy) {
        component._awoken = true;
        component.Awake();
        Enable_(component);
    }
}

void World::SetComponentEnabled_(Component& component, bool enabled) {
    if (enabled)
        Enable_(component);
    else
        Disable_(component);
}

void World::OnActiveChanged_(GameObject& object, bool nowActive) {
    ForEachInHierarchy(object, [&](GameObject& o) {
        if (nowActive && o._activeInHierarchy)
            Wake_(o);
        else if (!nowActive)
            Sleep_(o);
    });
}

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
        if (o._activeInHierarchy && o._live) Wake_(o);
    });
}

ObjectPtr World::NewObject_(std::string name) {
    ObjectPtr o(new GameObject(*this, std::move(name)));
    o->_id = ObjectTable::Acquire(o.get());
    return o;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    GameObject* o = NewObject_(std::move(name)).release();
    Activate_(*o, parent);
    return *o;
}

// ---------------------------------------------------------------- copies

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
    if (it == _pools.end() || it->second.empty()) return nullptr;
    GameObject* copy = it->second.back().release();
    it->second.pop_back();
    ResetFromTemplate_(*copy, original, map);
    return copy;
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
    if (!copy) copy = CloneHierarchy_(original, _cloneMap);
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

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject& object, float delaySeconds) {
    if (!object._live || object._pendingDestroy) return;
    if (delaySeconds > 0.0f) {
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
        std::size_t keep = 0;
        for (std::size_t i = 0; i < _delayed.size(); ++i) {
            const Delayed d = _delayed[i];
            GameObject* o = ObjectTable::Resolve(d.id);
            if (!o) continue;
            if (_time.time + 1e-6 >= d.at)
                Destroy(*o);
            else
                _delayed[keep++] = d;
        }
        _delayed.resize(keep);
    }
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
    all.swap(_hierarchyScratch);
    all.clear();
    ForEachInHierarchy(object, [&](GameObject& o) { all.push_back(&o); });
    for (GameObject* o : all) o->_pendingDestroy = true;
    for (GameObject* o : all)
        if (o->_activeInHierarchy) Sleep_(*o);
    for (GameObject* o : all)
        for (std::size_t i = 0; i < o->_components.size(); ++i)
            if (o->_components[i]->_awoken) o->_components[i]->OnDestroy();
    if (object._parent) {
        auto& siblings = object._parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object._parent = nullptr;
    } else {
        RemoveRoot_(object);
    }
    for (GameObject* o : all) {
        if (o->_hadRoutines) {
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
    Recycle_(object);
}

void World::Recycle_(GameObject& object) {
    const GameObject* origin = object._templateOrigin;
    bool sameComponents = origin && origin->_components.size() == object._components.size();
    for (std::size_t i = 0; sameComponents && i < object._components.size(); ++i)
        sameComponents = &object._components[i]->GetType() == &origin->_components[i]->GetType();
    // Split off the children that do not belong (added at run time, or duplicates), then keep the
    // rest together: a pooled copy comes back with the children it still has.
    for (std::size_t i = 0; i < object._children.size();) {
        GameObject* child = object._children[i];
        bool belongs = sameComponents && child->_templateOrigin && child->_templateOrigin->_parent == origin;
        for (std::size_t k = 0; belongs && k < i; ++k)
            belongs = object._children[k]->_templateOrigin != child->_templateOrigin;
        if (belongs) {
            ++i;
            continue;
        }
        object._children.erase(object._children.begin() + static_cast<std::ptrdiff_t>(i));
        child->_parent = nullptr;
        Recycle_(*child);
    }
    if (sameComponents)
        _pools[origin].emplace_back(&object);
    else
        HierarchyDeleter{}(&object);
}

// ---------------------------------------------------------------- finding

GameObject* World::Find(std::string_view name) const {
    GameObject* found = nullptr;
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
    auto& list = _byTag.find(std::string_view(o._tag))->second;
    GameObject* last = list.back();
    list[static_cast<std::size_t>(o._tagIndex)] = last;
    last->_tagIndex = o._tagIndex;
    list.pop_back();
    o._tagIndex = -1;
}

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

Camera* World::mainCamera() const { return FindObjectOfType<Camera>(); }

std::int32_t World::LayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < _layerNames.size(); ++i)
        if (_layerNames[i] == name) return static_cast<std::int32_t>(i);
    return -1;
}

// ---------------------------------------------------------------- templates and scenes

GameObject& World::Template(std::string_view name) {
    const std::string path = _settings.assetsDir + "/templates/" + std::string(name) + ".json";
    if (const auto reading = std::find(_templatesReading.begin(), _templatesReading.end(), name);
        reading != _templatesReading.end()) {
        std::string cycle;
        for (auto step = reading; step != _templatesReading.end(); ++step) cycle += *step + " -> ";
        throw SceneDataError(_settings.assetsDir + "/templates/" + *reading +
                             ".json: the templates name each other in a cycle (" + cycle + std::string(name) +
                             "); their copies would make copies without end");
    }
    auto it = _templates.find(name);
    if (it != _templates.end()) return *it->second;
    SceneReader reader(*this, path, SceneReader::Kind::Template);
    ObjectPtr root = reader.BuildTemplate();
    GameObject& ref = *root;
    auto entry = _templates.emplace(std::string(name), std::move(root)).first;
    _templatesReading.emplace_back(name);
    try {
        reader.ResolveFields();  // reads the templates it names, which must not lead back to it
    } catch (...) {
        _templatesReading.pop_back();
        _templates.erase(entry);  // never hand out a half-read template
        throw;
    }
    _templatesReading.pop_back();
    return ref;
}

GameObject& World::CreateTemplate(std::string name, GameObject* parent) {
    ObjectPtr o = NewObject_(std::move(name));
    o->_isTemplate = true;
    GameObject& ref = *o;
    if (parent) {
        ref._parent = parent;
        parent->_children.push_back(o.release());
    } else {
        _codeTemplates.push_back(std::move(o));
    }
    return ref;
}

void World::LoadScene(std::string_view name) {
    if (_onSceneRequest) _onSceneRequest(name);
    _async.reset();
    _pendingScene = std::string(name);
}

std::shared_ptr<const AsyncOperation> World::LoadSceneAsync(std::string_view name) {
    if (_onSceneRequest) _onSceneRequest(name);
    _async = std::make_unique<AsyncLoad>();
    _async->op = std::make_shared<AsyncOperation>();
    _async->op->sceneName = std::string(name);
    return _async->op;
}

void World::StepSceneLoad_() {
    if (!_async) return;
    AsyncLoad& load = *_async;
    if (!load.reader) {
        // First frame: read and parse the file.
        load.reader = std::make_unique<SceneReader>(
            *this, _settings.assetsDir + "/scenes/" + load.op->sceneName + ".json", SceneReader::Kind::Scene);
        load.op->progress = 0.1f;
        return;
    }
    const std::size_t total = load.reader->RootCount();
    if (load.built < total) {
        // Spread the building over a few frames, a share of the roots each.
        const std::size_t perFrame = std::max<std::size_t>(1, (total + 3) / 4);
        for (std::size_t n = 0; n < perFrame && load.built < total; ++n) load.reader->BuildRoot(load.built++);
        load.op->progress = std::min(
            0.9f, 0.1f + 0.8f * static_cast<float>(load.built) / static_cast<float>(std::max<std::size_t>(1, total)));
        return;
    }
    if (load.framesAtFull++ == 0) {
        load.op->progress = 0.9f;
        return;
    }
    load.reader->ResolveFields();
    auto roots = load.reader->TakeRoots();
    auto op = load.op;
    const std::string name = op->sceneName;
    _async.reset();
    ReplaceScene_(std::move(roots), name);
    op->progress = 1.0f;
    op->isDone = true;
}

void World::LoadSceneNow(std::string_view name) {
    SceneReader reader(*this, _settings.assetsDir + "/scenes/" + std::string(name) + ".json", SceneReader::Kind::Scene);
    for (std::size_t i = 0; i < reader.RootCount(); ++i) reader.BuildRoot(i);
    reader.ResolveFields();
    ReplaceScene_(reader.TakeRoots(), std::string(name));
}

void World::ReplaceScene_(std::vector<ObjectPtr> newRoots, const std::string& name) {
    std::vector<GameObject*> old;
    for (GameObject* r : _roots)
        if (!r->_dontDestroyOnLoad) old.push_back(r);
    for (GameObject* r : old) DestroyNow_(*r);
    _routines.DropDeadOwners();
    _activeScene = name;
    for (auto& r : newRoots) Activate_(*r.release(), nullptr);
    std::vector<Component*> all;
    for (GameObject* r : _roots)
        ForEachInHierarchy(*r, [&](GameObject& o) {
            for (auto& c : o._components) all.push_back(c.get());
        });
    for (Component* c : all)
        if (ObjectTable::IsAlive(c->gameObject().id()) && c->isActiveAndEnabled()) c->OnSceneLoaded(name);
}

}  // namespace zo
