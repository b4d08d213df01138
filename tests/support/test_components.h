/*
 * Provides a component that writes the engine's calls, as they arrive, into one journal shared by
 * all its instances, so a test can check their order across objects. Its fields and operations are
 * also exposed by name, for tests of reflection and bindings. RegisterTestComponents makes the
 * type known to the registry.
 */
#pragma once
/// Small components for engine tests: they record what the engine calls on them.
#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/core_components.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace zo::test {

/// Appends "<name>:<step>" to a shared journal for every lifecycle step.
class Recorder : public Component {
    ZO_COMPONENT(Recorder, Component)
public:
    // The journal lasts as long as the process, so entries from an earlier test remain until
    // someone clears it.
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }
    // Prefixes each entry; give objects different labels to tell them apart.
    std::string Label = "r";
    std::int32_t Count = 0;
    Ref<GameObject> Other;
    Ref<Recorder> OtherRecorder;
    void Reflect(FieldVisitor& v) override {
        v.Field("Label", Label);
        v.Field("Count", Count);
        v.Field("Other", Other);
        v.Field("OtherRecorder", OtherRecorder);
    }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void OnDisable() override { Log("OnDisable"); }
    void Start() override { Log("Start"); }
    void Update() override {
        ++updates;
        Log("Update");
    }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnTriggerEnter2D(GameObject& other) override { Log("Trigger:" + other.name()); }
    void OnBecameInvisible() override { Log("Invisible"); }
    void OnSceneLoaded(std::string_view scene) override { Log("SceneLoaded:" + std::string(scene)); }
    void Ping() { Log("Ping"); }
    // Logs hundredths, cut toward zero, so 0.5 becomes "Value:50".
    void SetValue(float v) { Log("Value:" + std::to_string(static_cast<int>(v * 100))); }
    static void Operations(OperationTable<Recorder>& t) {
        t.Add<&Recorder::Ping>("Ping");
        t.Add<&Recorder::SetValue>("SetValue");
    }
    int updates = 0;

private:
    void Log(const std::string& step) { Journal().push_back(Label + ":" + step); }
};

/// Registers the test components once.
inline void RegisterTestComponents() {
    RegisterCoreComponents();
    RegisterComponent<Recorder>();
}

}  // namespace zo::test
