// Templates read from the assets, and scenes: loaded at once, at the end of a frame, or over
// several frames.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/scene_data.h"
#include "platform/core/world.h"
#include "platform/core/world_internal.h"

namespace zo {

// The cycle check comes before the cache lookup because a template still being read is already in
// _templates; a name leading back to it would otherwise get the half-read object. If a names b and
// b names a, the message shows a -> b -> a.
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

// A parent's raw _children entry takes ownership through release(); a root stays in
// _codeTemplates. Neither goes into _templates, so Template() does not find it by name.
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

// Only notes the request, which ReplaceRequestedScene_ carries out; the last name wins. An async
// load under way is dropped, so its operation never reaches isDone.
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

// Each call does one stage: read the file, build a share of the roots, hold once at 0.9, then
// resolve and swap. With 10 roots the share is (10 + 3) / 4 = 3, so four calls build 3, 3, 3 and
// 1, progress goes 0.34, 0.58, 0.82, 0.9, and the swap comes on the seventh call.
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
    // The operation and name are copied out because resetting _async destroys load. The reset
    // precedes the swap so that a LoadSceneAsync made from OnSceneLoaded is kept.
    auto op = load.op;
    const std::string name = op->sceneName;
    _async.reset();
    ReplaceScene_(std::move(roots), name);
    op->progress = 1.0f;
    op->isDone = true;
}

// Builds the new scene in full before ReplaceScene_ runs, so an exception from the reader leaves
// the old roots in place.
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
    // The exchange uses up _nextSceneSeed, so it counts for one scene only; without it
    // _sceneSeedSource is asked, and failing that the seed is drawn from _random.
    std::optional<std::uint64_t> given = std::exchange(_nextSceneSeed, std::nullopt);
    if (!given && _sceneSeedSource) given = _sceneSeedSource(name);
    if (given) {
        _sceneSeed = *given;
    } else {
        _sceneSeed = static_cast<std::uint64_t>(_random.NextU32()) << 32 | _random.NextU32();
    }
    // Seeding has to come before Activate_, so that draws made while the new objects start already
    // follow from the scene's seed.
    _random.Seed(_sceneSeed);
    _effectsRandom.Seed(_sceneSeed ^ kEffectsSeedMix);
    _activeScene = name;
    ++_scenesStarted;
    for (auto& r : newRoots) Activate_(*r.release(), nullptr);
    std::vector<Component*> all;
    for (GameObject* r : _roots)
        ForEachInHierarchy(*r, [&](GameObject& o) {
            for (auto& c : o._components) all.push_back(c.get());
        });
    for (Component* c : all)
        if (ObjectTable::IsAlive(c->gameObject().id()) && c->isActiveAndEnabled()) c->OnSceneLoaded(name);
}

// The name is cleared before loading so that a LoadScene made while the new scene starts stays
// pending, and a load that throws is not tried again.
void World::ReplaceRequestedScene_() {
    if (_pendingScene.empty()) return;
    std::string name = std::move(_pendingScene);
    _pendingScene.clear();
    LoadSceneNow(name);
}

}  // namespace zo
