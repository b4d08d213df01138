// The world itself and its frame. Objects and their lifecycle are in world_objects.cpp, copies
// and pools in world_copies.cpp, templates and scenes in world_scenes.cpp.
#include "platform/core/world.h"

#include "platform/core/camera.h"
#include "platform/core/renderer.h"
#include "platform/core/world_internal.h"

namespace zo {

// The generators read the seed from _settings because the parameter has been moved from by then.
// This relies on the class declaring _settings and _time ahead of the members built from them.
World::World(WorldSettings settings)
    : _settings(std::move(settings)),
      _random(_settings.seed),
      _effectsRandom(_settings.seed ^ kEffectsSeedMix),
      _routines(_time.time, _time.realtimeSinceStartup, _time.frameCount) {
    _layerNames.push_back("Default");
}

World::~World() {
    // Routines, tweens and platform deliveries hold callbacks into components: drop them before
    // the objects go.
    _platformQueue.Clear_();
    _async.reset();
    // The loop walks a copy, so it stays valid if destroying an object takes it out of _roots.
    std::vector<GameObject*> roots = _roots;
    for (GameObject* r : roots) DestroyNow_(*r);
    _roots.clear();
    _pools.clear();
    _templates.clear();
    _codeTemplates.clear();
}

// ---------------------------------------------------------------- frame

void World::Step(float frameSeconds) {
    // The clocks move before any phase, so the whole frame sees one frame number and one
    // deltaTime. A time scale changed during the frame first counts in the next one: at 0.5, a
    // 1/60 s frame then advances game time by 1/120 s.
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

void World::SendApplicationFocus(bool hasFocus) { _focus = hasFocus; }

void World::DeliverFocus_() {
    if (_focus == _focusHeard) return;
    // Recorded before the handlers run, so a focus change sent by one of them is noticed in the
    // next frame. The local copy gives every component in this round the same value.
    _focusHeard = _focus;
    const bool hasFocus = _focus;
    // Handlers may create or destroy objects, so the hierarchy is gathered before the first one
    // runs. Objects that are gone or inactive when their turn comes are skipped, and ones created
    // meanwhile don't hear of this change.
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
    // The size is read anew on each turn, so components that a Start appends to the list are
    // started in this same pass.
    for (std::size_t i = 0; i < _starts.size(); ++i) {
        Component* c = _starts[i];
        if (!c) continue;
        // The entry and the component's index into the list are cleared together before Start, so
        // the component holds no stale position if Start disables or destroys it.
        _starts[i] = nullptr;
        c->_startListIndex = -1;
        if (c->_started || !c->isActiveAndEnabled()) continue;  // re-queued when enabled again
        // Set before the call, so a component that is queued again from within its own Start does
        // not start twice.
        c->_started = true;
        c->Start();
    }
    _starts.clear();
}

void World::RunUpdates_() {
    // Closes the holes in place and keeps the order: [A, null, B] becomes [A, B], and B's stored
    // index changes from 2 to 1. Each index must follow its component, as it names the slot held
    // in this list.
    if (_updaterHoles) {
        std::size_t kept = 0;
        for (Component* c : _updaters) {
            if (!c) continue;
            c->_updateListIndex = static_cast<std::int32_t>(kept);
            _updaters[kept++] = c;
        }
        _updaters.resize(kept);
        _updaterHoles = false;
    }
    // Components added during the loop are not started yet and wait for the next frame; one
    // removed during it leaves a hole.
    for (std::size_t i = 0; i < _updaters.size(); ++i) {
        Component* c = _updaters[i];
        if (c && c->_started && c->_enabled && c->_object->_activeInHierarchy) c->Update();
    }
}

void World::CheckVisibility_() {
    Camera* camera = mainCamera();
    // Without a camera the stored visibility stays as it was, so the next check compares with the
    // last frame that had one.
    if (!camera) return;
    const Rect view = camera->WorldViewRect();
    ForEachOfType(Renderer::StaticType(), [&](Component* c) {
        auto* r = static_cast<Renderer*>(c);
        const auto bounds = r->WorldBounds();
        // Touching edges still count as visible: a view from x = 0 with width 10 sees bounds that
        // begin at 10. A renderer without bounds counts as not visible.
        const bool visible = bounds && bounds->x <= view.x + view.width && bounds->x + bounds->width >= view.x &&
                             bounds->y <= view.y + view.height && bounds->y + bounds->height >= view.y;
        // Only the change from visible to not visible gives notice, so an object that stays
        // outside hears of it once.
        if (r->_wasVisible && !visible) {
            GameObject& o = r->gameObject();
            for (std::size_t k = 0; k < o.components().size(); ++k) {
                Component* target = o.components()[k].get();
                // The renderer hears of its own exit even when it is disabled; its sibling
                // components must be active and enabled.
                if (target->isActiveAndEnabled() || target == r) target->OnBecameInvisible();
            }
        }
        // r is written after the handlers have run, so they must not destroy its object at once;
        // the deferred Destroy keeps it alive until here.
        r->_wasVisible = visible;
    });
}

}  // namespace zo
