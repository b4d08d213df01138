#pragma once
/// The engine runtime: scene objects and their lifecycle, the frame step, time, routines, tweens,
/// templates, assets and scenes.
///
/// One frame (World::Step) runs these phases, in this order; nothing else runs game code:
///   1. window focus: OnApplicationFocus, when the focus changed since the last frame
///                                  (SendApplicationFocus)
///   2. scene loading work          (an asynchronous load reads a part of its scene; once all is
///                                  read, it replaces the running scene right here, as 9 does)
///   3. input                       (EngineSystems::input: events, pointer routing, clicks)
///   4. movement and contacts       (EngineSystems::physics: bodies move, new contacts delivered)
///   5. Start of new components, then Update of every active, enabled component
///   6. timed routines
///   7. tweens
///   8. delayed destructions that are due, then end-of-frame destruction
///   9. scene replacement           (a LoadScene asked for during the frame: the old scene's objects
///                                  are destroyed, the new ones woken, then OnSceneLoaded)
///  10. "left the camera's view" notices
///  11. drawing                     (EngineSystems::renderer)
///  12. platform results            (platformQueue(): the deliveries of the game-services client
///                                  and the ad network that are due in this frame)
/// Every frame advances real time by 1/60 s and the game clock by that times the time scale, before
/// phase 1. The program's frame loop calls Step once per frame (GameRuntime::Frame) and runs no
/// game code between two calls.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/haptics.h"
#include "platform/core/math.h"
#include "platform/core/platform_queue.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/core/tween.h"

namespace zo {

class World;
class SceneData;
class Camera;
class AdNetworkClient;

/// A subsystem that takes part in the frame at a fixed phase.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void Run(World& world) = 0;
};

class AudioDevice;
class ClipLibrary;

/// The platform modules of a world: the systems plugged into the frame, and the devices and
/// libraries its components reach. The program (GameRuntime) owns them and installs them here;
/// nothing reaches them another way. Any of them may be absent (no input in a unit test, no
/// renderer in a benchmark, no sound device in a test).
struct EngineSystems {
    FrameSystem* input = nullptr;
    FrameSystem* physics = nullptr;
    FrameSystem* renderer = nullptr;
    /// What audio sources play on; without it they are silent.
    AudioDevice* audio = nullptr;
    /// The synthesised clips scene data names; without it no clip can be named.
    const ClipLibrary* clips = nullptr;
    /// The ad network's client (platform/ads), reached by the ad components; null without ads.
    AdNetworkClient* ads = nullptr;
};

/// Deletes an object with all its children (the owner of a hierarchy).
struct HierarchyDeleter {
    void operator()(GameObject* object) const;
};
using ObjectPtr = std::unique_ptr<GameObject, HierarchyDeleter>;

/// The screen the game draws to: size in pixels and the safe area (inside notches and corners).
struct ScreenInfo {
    std::int32_t width = 540;
    std::int32_t height = 960;
    Rect safeArea{0, 0, 540, 960};
    /// Pixels from the top and from the bottom edge that an outside platform's bar covers (an ad
    /// banner), 0 without one. Interface panels with PlatformBarSpace keep clear of them.
    float coveredTop = 0.0f;
    float coveredBottom = 0.0f;
};

/// Progress of an asynchronous scene load: 0 to 0.9 while the scene is read, 1 with activation.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    std::string sceneName;
};

/// Where the engine finds its data.
struct WorldSettings {
    std::string assetsDir;  // the folder with scenes/, templates/ and the asset folders
    std::uint64_t seed = 1;
    /// The most objects a world keeps live: far beyond any game (a late wave holds a few
    /// thousand), it stops a template whose copies make copies from taking the machine.
    std::size_t maxLiveObjects = 100'000;
};

class World {
public:
    explicit World(WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Frame ----
    /// Runs one frame of `frameSeconds` of real time (normally 1/60 s).
    void Step(float frameSeconds = kFrameSeconds);
    EngineSystems& systems() { return _systems; }
    TimeState& time() { return _time; }
    const TimeState& time() const { return _time; }
    Random& random() { return _random; }
    /// A second generator, seeded from the same seed, for what only shows (particles): how an
    /// effect looks never shifts the game's own draws, so changing an explosion changes no game.
    Random& effectsRandom() { return _effectsRandom; }
    /// The seed both generators started from when the running scene started. Every scene that
    /// starts draws a new one from the game's generator and seeds both with it, so a scene's
    /// draws depend on that one number and not on what the scenes before it drew: a recorded game
    /// replays from its scene's seed alone.
    std::uint64_t sceneSeed() const { return _sceneSeed; }
    /// The next scene to start seeds the generators with `seed` instead of drawing one (a replay
    /// of a recorded game).
    void SetNextSceneSeed(std::uint64_t seed) { _nextSceneSeed = seed; }
    /// Asked, as each scene starts without a seed given by SetNextSceneSeed, for the seed of the
    /// scene named: nothing, and the scene draws its seed from the game's generator as usual.
    using SceneSeedSource = std::function<std::optional<std::uint64_t>(std::string_view scene)>;
    void SetSceneSeedSource(SceneSeedSource source) { _sceneSeedSource = std::move(source); }
    RoutineScheduler& routines() { return _routines; }
    TweenSystem& tweens() { return _tweens; }
    const WorldSettings& settings() const { return _settings; }
    AssetStore& assets() { return _assets; }
    ScreenInfo& screen() { return _screen; }
    const ScreenInfo& screen() const { return _screen; }
    /// The device's vibration.
    Haptics& haptics() { return _haptics; }
    /// Asks the program to end after this frame (the quit confirmation's button): the program's
    /// frame loop stops there, as it does when the window is closed. Nothing else happens.
    void RequestQuit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }
    /// Where the platform clients post their results (see platform_queue.h); delivered by phase 12.
    PlatformQueue& platformQueue() { return _platformQueue; }

    /// The window lost or regained focus: every active, enabled component hears of it
    /// (OnApplicationFocus) in phase 1 of the next frame. Only the last change before a frame
    /// counts, and none when the focus is back where the components last heard it was.
    void SendApplicationFocus(bool hasFocus);

    // ---- Objects ----
    /// A new, empty, active object at the scene root (or under `parent`). Its components wake as
    /// they are added.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Copies `original` (a template or a live object) with its children, components and authored
    /// values; the copy is named after it with "(Clone)". The copy's Awake and OnEnable run inside
    /// this call; its Start runs before its first Update.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Vec3 position, float rotation, GameObject* parent = nullptr);
    /// Copies of the template `original` waiting in its pool for the next Instantiate.
    std::size_t PooledCopies(const GameObject& original) const;
    /// Destroys at the end of this frame (with `delaySeconds`, once that much game time has passed).
    void Destroy(GameObject& object, float delaySeconds = 0.0f);
    /// Destroys at once. Engine internals and tests only; game code uses Destroy.
    void DestroyImmediate(GameObject& object);
    /// Keeps a root object alive across scene loads.
    void DontDestroyOnLoad(GameObject& object);

    /// The first active object with this name, or nullptr.
    GameObject* Find(std::string_view name) const;
    /// Active objects with this tag.
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    GameObject* FindWithTag(std::string_view tag) const;
    /// Components of type T (or derived) on active objects, enabled or not.
    template <class T>
    T* FindObjectOfType() const {
        return static_cast<T*>(FindObjectOfType(T::StaticType()));
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        out.clear();
        ForEachOfType(T::StaticType(), [&](Component* c) { out.push_back(static_cast<T*>(c)); });
    }
    /// Whether any active object carries a component of this type; cheap enough for every frame.
    template <class T>
    bool AnyOfType() const {
        return FindObjectOfType(T::StaticType()) != nullptr;
    }
    Component* FindObjectOfType(const TypeInfo& type) const;
    /// Calls f for every component of `type` (or derived) on an active object. f must not destroy
    /// objects at once (Destroy is deferred, so that is the normal case).
    template <class F>
    void ForEachOfType(const TypeInfo& type, F&& f) const {
        for (const std::uint32_t id : DerivedTypes_(type)) {
            if (id >= _byType.size()) continue;
            const auto& list = _byType[id];
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i]->gameObject().activeInHierarchy()) f(list[i]);
        }
    }
    /// Root objects of the running scene (and kept-alive ones), in creation order.
    const std::vector<GameObject*>& roots() const { return _roots; }
    std::size_t liveObjectCount() const { return _liveObjects; }

    // ---- Templates and scenes ----
    /// The template with this name (assets/templates/<name>.json), loaded on first use, with the
    /// templates its fields name. Throws SceneDataError on a broken file, and on a cycle of
    /// template references (a ship whose gun fires a bullet whose gun fires the ship): copies
    /// would make copies of themselves without end.
    GameObject& Template(std::string_view name);
    /// Adds a template made in code (tests, tools), or a child of one. The world owns it.
    GameObject& CreateTemplate(std::string name, GameObject* parent = nullptr);
    /// Loads a scene at the end of this frame, replacing the current one.
    void LoadScene(std::string_view name);
    /// Starts reading a scene over the following frames; it replaces the current one when ready.
    std::shared_ptr<const AsyncOperation> LoadSceneAsync(std::string_view name);
    /// Builds the named scene right now (used at start-up, before the first frame).
    void LoadSceneNow(std::string_view name);
    const std::string& activeScene() const { return _activeScene; }
    /// How many scenes have started in this world, the first one included: it changes the moment a
    /// new scene replaces the running one (what draws a change of scene watches it).
    std::uint64_t scenesStarted() const { return _scenesStarted; }
    /// Whether an asynchronous load is under way (from LoadSceneAsync until its scene takes over).
    bool sceneLoading() const { return _async != nullptr; }
    /// Called with the scene's name whenever a scene has been asked for (for --until-scene).
    void SetSceneRequestListener(std::function<void(std::string_view)> listener) {
        _onSceneRequest = std::move(listener);
    }

    /// The main camera, if the scene has one.
    Camera* mainCamera() const;

    /// Layer names for colliders; index = layer number.
    std::int32_t LayerIndex(std::string_view name) const;
    std::vector<std::string>& layerNames() { return _layerNames; }

private:
    friend class GameObject;
    friend class Component;
    friend struct SceneReaderImpl;
    // Engine internals used by GameObject, Component and the scene reader.
    void OnComponentAdded_(GameObject& object, Component& component);
    void OnActiveChanged_(GameObject& object, bool nowActive);
    void OnReparented_(GameObject& object, bool wasRoot);
    /// Keeps the index of objects by tag (live objects with a tag).
    void Tag_(GameObject& object);
    void Untag_(GameObject& object);
    void SetComponentEnabled_(Component& component, bool enabled);
    /// Makes a staged hierarchy part of the running world (the world takes ownership of a root):
    /// lists, Awake and OnEnable.
    void Activate_(GameObject& root, GameObject* parent);
    /// A new object with an identity, not yet part of the running world.
    ObjectPtr NewObject_(std::string name);

    void RunStarts_();
    void RunUpdates_();
    void FlushDestroyed_();
    void DestroyNow_(GameObject& object);
    void CheckVisibility_();
    void DeliverFocus_();
    void StepSceneLoad_();
    void ReplaceRequestedScene_();
    void ReplaceScene_(std::vector<ObjectPtr> newRoots, const std::string& name);
    void Register_(Component& c);
    void Unregister_(Component& c);
    void Enable_(Component& c);
    void Disable_(Component& c);
    void Wake_(GameObject& o);
    void Sleep_(GameObject& o);
    GameObject* CloneHierarchy_(const GameObject& original,
                                std::vector<std::pair<const GameObject*, GameObject*>>& map);
    GameObject* TakeFromPool_(const GameObject& original, std::vector<std::pair<const GameObject*, GameObject*>>& map);
    /// A copy of `original` had to be made anew: once its copies are known to come back, puts
    /// spare copies in its pool so that the next few new highs of live copies need none.
    void GrowPool_(const GameObject& original);
    /// Room in the live component lists for `copies` more copies like `copy`, so that waking the
    /// pool's spares registers their components without growing a list.
    void ReserveLiveLists_(GameObject& copy, std::size_t copies);
    bool ResetFromTemplate_(GameObject& copy, const GameObject& original,
                            std::vector<std::pair<const GameObject*, GameObject*>>& map);
    void RemapReferences_(const std::vector<std::pair<const GameObject*, GameObject*>>& map);
    /// Instantiate's work: a pooled or new copy, named, its references remapped, placed when
    /// `position` is given, and woken.
    GameObject& Copy_(const GameObject& original, GameObject* parent, const Vec3* position, float rotation);
    /// Names a copy after its original, with "(Clone)" appended.
    static void NameCopy_(GameObject& copy, const GameObject& original);
    /// Keeps a destroyed copy of a template for reuse, or deletes it. Children that are not copies
    /// of the template's own children (a shield attached at run time) are recycled on their own.
    void Recycle_(GameObject& object);
    /// Takes out of `object`'s hierarchy, and recycles on their own, the children that are not
    /// copies of its template's own children (all of them unless `keepOwn`), at every depth.
    void SplitOffForeign_(GameObject& object, bool keepOwn);
    const std::vector<std::uint32_t>& DerivedTypes_(const TypeInfo& type) const;
    void AddRoot_(GameObject& o);
    void RemoveRoot_(GameObject& o);

    WorldSettings _settings;
    TimeState _time;
    Random _random;
    Random _effectsRandom;
    std::uint64_t _sceneSeed = 0;
    std::optional<std::uint64_t> _nextSceneSeed;
    SceneSeedSource _sceneSeedSource;
    RoutineScheduler _routines;
    TweenSystem _tweens;
    EngineSystems _systems;
    AssetStore _assets;
    ScreenInfo _screen;
    PlatformQueue _platformQueue{_time.frameCount};
    Haptics _haptics;
    bool _quitRequested = false;
    bool _focus = true;       // the window's, as last sent
    bool _focusHeard = true;  // what the components last heard

    std::vector<GameObject*> _roots;  // live root objects; the world owns them
    std::size_t _liveObjects = 0;
    std::vector<std::vector<Component*>> _byType;  // live components by exact type id
    mutable std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> _derived;
    std::vector<const TypeInfo*> _knownTypes;
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, TagHash, std::equal_to<>> _byTag;
    std::vector<Component*> _updaters;  // in the order they came; null where one has gone
    bool _updaterHoles = false;         // whether _updaters holds a null to close up
    std::vector<Component*> _starts;
    std::vector<ObjectId> _destroyQueue;
    struct Delayed {
        ObjectId id;
        double at;
    };
    std::vector<Delayed> _delayed;
    std::vector<ObjectId> _destroyScratch;
    std::vector<GameObject*> _hierarchyScratch;

    std::map<std::string, ObjectPtr, std::less<>> _templates;
    std::vector<std::string> _templatesReading;                // being read, each named by the one before
    std::set<std::string, std::less<>> _multiplyingTemplates;  // named in a live-object bound line
    struct Pool {
        std::vector<ObjectPtr> copies;  // destroyed (or spare) copies, ready to be reset and reused
        std::size_t made = 0;           // copies of the template made so far
        bool reused = false;            // a destroyed copy has come back
    };
    std::unordered_map<const GameObject*, Pool> _pools;
    std::vector<ObjectPtr> _codeTemplates;
    std::vector<std::pair<const GameObject*, GameObject*>> _cloneMap;

    std::string _activeScene;
    std::uint64_t _scenesStarted = 0;
    std::string _pendingScene;
    struct AsyncLoad;
    std::unique_ptr<AsyncLoad> _async;
    std::function<void(std::string_view)> _onSceneRequest;
    std::vector<std::string> _layerNames;
};

/// Shorthands for components: the world of the object.
inline World& Component::world() const { return _object->world(); }

}  // namespace zo
