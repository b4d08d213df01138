#include "ui/scene_loader_controller.h"

#include <algorithm>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "ui/loading_panel_controller.h"

namespace zo {

namespace {
constexpr std::string_view kCanvasName = "canvas";
constexpr std::string_view kLoadingPanelName = "loading_panel";
/// Where the engine's load progress stands once the scene has been read.
constexpr float kReadComplete = 0.9f;
}  // namespace

float LoadingBarFill(float loadProgress) { return std::clamp(loadProgress / kReadComplete, 0.0f, 1.0f); }

bool LoadThroughSceneLoader(Scenes scene) {
    SceneLoaderController* loader = SceneLoaderController::Instance.get();
    if (!loader) return false;
    loader->LoadScene(scene);
    return true;
}

void SceneLoaderController::Reflect(FieldVisitor& v) { v.Field("DefaultLoadingPanel", DefaultLoadingPanel); }

void SceneLoaderController::Awake() { Instance = this; }

void SceneLoaderController::OnSceneLoaded(std::string_view /*sceneName*/) { InstantiateLoadingPanel_(); }

void SceneLoaderController::InstantiateLoadingPanel_() {
    if (CurrentLoadingPanel) return;  // a panel destroyed with its scene reads empty here
    GameObject* canvas = world().Find(kCanvasName);
    if (!canvas) {
        Log::Warning("SceneLoaderController: the scene has no active \"canvas\" for a loading panel");
        return;
    }
    if (GameObject* panel = canvas->FindChild(kLoadingPanelName)) {
        CurrentLoadingPanel = panel;
        return;
    }
    if (const GameObject* panelTemplate = DefaultLoadingPanel.get()) {
        CurrentLoadingPanel = &world().Instantiate(*panelTemplate, canvas);
        return;
    }
    Log::Warning("SceneLoaderController: no loading panel in the scene and no DefaultLoadingPanel to make one");
}

void SceneLoaderController::LoadScene(Scenes scene) {
    InstantiateLoadingPanel_();
    // One load at a time: the engine gives up a load still being read when another begins, and
    // its routine would go on feeding the bar with the abandoned load's progress.
    StopAllCoroutines();
    StartCoroutine(LoadAsyncLevel_(std::string(EnumName(scene))));
}

Routine SceneLoaderController::LoadAsyncLevel_(std::string name) {
    // The panel of this scene; the one created last normally is it.
    LoadingPanelController* panel = LoadingPanelController::Instance.get();
    if (!panel && CurrentLoadingPanel) panel = CurrentLoadingPanel->GetComponent<LoadingPanelController>();
    if (panel) panel->Show();
    const std::shared_ptr<const AsyncOperation> load = world().LoadSceneAsync(name);
    while (!load->isDone) {
        if (LoadingPanelController* current = LoadingPanelController::Instance.get())
            current->UpdateProgress(LoadingBarFill(load->progress));
        co_await NextFrame();
    }
}

}  // namespace zo
