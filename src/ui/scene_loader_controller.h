#pragma once
/// Scene changes behind a loading panel: the loader reads the next scene in the background while
/// the panel's bar follows the load, and the new scene replaces the current one the moment it is
/// ready. It makes sure that every scene it lives in has a loading panel, taking the scene's own
/// ("canvas/loading_panel") or creating one from DefaultLoadingPanel.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "services/scenes.h"

namespace zo {

/// The bar's fill for a load's progress: the engine reads a scene from 0 to 0.9 and reaches 1
/// only with the activation, so progress / 0.9, clamped to 0..1, is full once reading is done.
float LoadingBarFill(float loadProgress);

/// Loads `scene` through the live loader (SceneLoaderController::Instance) behind its loading
/// panel and returns true; returns false when no live loader exists. The game manager's link to
/// the scene loader.
bool LoadThroughSceneLoader(Scenes scene);

class SceneLoaderController : public Component {
    ZO_COMPONENT(SceneLoaderController, Component)
public:
    /// The loader created last.
    inline static Ref<SceneLoaderController> Instance;

    /// The loading panel to create when a scene has none (a template).
    Ref<GameObject> DefaultLoadingPanel;
    /// The loading panel of the current scene; found or created by the loader.
    Ref<GameObject> CurrentLoadingPanel;

    void Reflect(FieldVisitor& v) override;
    /// Becomes Instance (the last created wins).
    void Awake() override;
    /// Finds or creates the new scene's loading panel, ready before the next load.
    void OnSceneLoaded(std::string_view sceneName) override;

    /// Makes sure a loading panel exists, shows it and starts loading the scene named after
    /// `scene`'s enumerator ("endless_scene"). Returns at once; the load goes on over the following
    /// frames. A load still under way is given up for the new one.
    void LoadScene(Scenes scene);

private:
    /// Keeps a live CurrentLoadingPanel; otherwise takes "canvas"'s direct child "loading_panel"
    /// (active or not), or creates a copy of DefaultLoadingPanel under "canvas".
    void InstantiateLoadingPanel_();
    /// Shows the panel, starts the asynchronous load and feeds the bar once per frame until done.
    Routine LoadAsyncLevel_(std::string name);
};

}  // namespace zo
