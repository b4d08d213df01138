// The scene data reader: any text, read as a scene, as a template and as a reflected asset, is
// either refused with a SceneDataError naming the file, or read into objects. Anything
// else (another exception, a crash, a sanitizer report) is a fault.
//
// The text is written to <temp>/scenes/fuzz.json, <temp>/templates/fuzz.json and
// <temp>/fuzz_assets/fuzz.json, so that {"template": "fuzz"} and {"Asset": "fuzz"} inside it read
// the same text again. The engine's own components and FuzzFields, which has one field of every
// kind the reader knows, may be named in it.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_quiet.h"
#include "platform/core/component_registry.h"
#include "platform/core/core_components.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_data.h"
#include "platform/core/world.h"

namespace {

using namespace zo;

class FuzzAsset : public Asset {
    ZO_ASSET(FuzzAsset, "fuzz_assets")
public:
    float Weight = 0.0f;
    std::string Label;
    std::vector<Vec2> Points;
    void Reflect(FieldVisitor& v) override {
        v.Field("Weight", Weight);
        v.Field("Label", Label);
        v.Vec2List("Points", Points);
    }
};

class FuzzFields : public Component {
    ZO_COMPONENT(FuzzFields, Component)
public:
    enum class Mode : std::int32_t { Calm, Angry, Gone };
    static constexpr std::array<std::string_view, 3> kModes{"Calm", "Angry", "Gone"};

    bool Flag = false;
    std::int32_t Count = 0;
    std::int64_t Total = 0;
    float Speed = 0.0f;
    std::string Text;
    Vec2 Offset{};
    Vec3 Place{};
    Color Tint{};
    Mode State = Mode::Calm;
    Ref<GameObject> Other;
    Ref<FuzzFields> Peer;
    std::vector<Ref<GameObject>> Others;
    std::shared_ptr<const FuzzAsset> Asset;
    std::vector<std::shared_ptr<const FuzzAsset>> Assets;
    std::vector<OperationBinding> OnClick;
    std::vector<float> Times;
    std::vector<Vec2> Path;

    void Reflect(FieldVisitor& v) override {
        v.Field("Flag", Flag);
        v.Field("Count", Count);
        v.Field("Total", Total);
        v.Field("Speed", Speed);
        v.Field("Text", Text);
        v.Field("Offset", Offset);
        v.Field("Place", Place);
        v.Field("Tint", Tint);
        v.EnumField("State", State, kModes);
        v.Field("Other", Other);
        v.Field("Peer", Peer);
        v.References("Others", Others);
        AssetFieldOf(v, "Asset", Asset);
        AssetListOf(v, "Assets", Assets);
        v.Binding("OnClick", OnClick);
        v.FloatList("Times", Times);
        v.Vec2List("Path", Path);
    }
    void Ping() {}
    void SetSpeed(float value) { Speed = value; }
    void SetFlag(bool value) { Flag = value; }
    void SetCount(std::int32_t value) { Count = value; }
    static void Operations(OperationTable<FuzzFields>& t) {
        t.Add<&FuzzFields::Ping>("Ping");
        t.Add<&FuzzFields::SetSpeed>("SetSpeed");
        t.Add<&FuzzFields::SetFlag>("SetFlag");
        t.Add<&FuzzFields::SetCount>("SetCount");
    }
};

// The folder the text is written to, made once per process and removed at its end.
struct Folder {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zo_scene_data_fuzz_" + std::to_string(::getpid()));
    Folder() {
        for (const char* sub : {"scenes", "templates", "fuzz_assets"}) std::filesystem::create_directories(root / sub);
        RegisterCoreComponents();
        RegisterComponent<FuzzFields>();
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void Write(const std::string& sub, std::string_view text) const {
        std::ofstream out(root / sub / "fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) fuzz::Fail("cannot write the fuzz input to the temporary folder");
    }
};

void CheckRefusal(const SceneDataError& e) {
    const std::string_view what = e.what();
    if (what.find("fuzz.json") == std::string_view::npos) fuzz::Fail("a SceneDataError does not name the file");
}

void ReadScene(const Folder& folder) {
    World world(WorldSettings{folder.root.string(), 1});
    world.layerNames().push_back("Player");
    SceneReader reader(world, (folder.root / "scenes" / "fuzz.json").string(), SceneReader::Kind::Scene);
    for (std::size_t i = 0; i < reader.RootCount(); ++i) reader.BuildRoot(i);
    reader.ResolveFields();
    const std::vector<ObjectPtr> roots = reader.TakeRoots();
    if (roots.size() != reader.RootCount()) fuzz::Fail("a scene has another number of roots than its file");
}

void ReadTemplate(const Folder& folder) {
    World world(WorldSettings{folder.root.string(), 1});
    const GameObject& root = world.Template("fuzz");
    if (!root.isTemplate()) fuzz::Fail("a template's root is not marked as one");
    // A template loaded once is kept: asking again gives the same object.
    if (&world.Template("fuzz") != &root) fuzz::Fail("a template is read twice");
}

template <class Read>
void Attempt(const Folder& folder, Read read) {
    try {
        read(folder);
    } catch (const SceneDataError& e) {
        CheckRefusal(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Fail("the scene reader threw something else than SceneDataError");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    static const Folder folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* sub : {"scenes", "templates", "fuzz_assets"}) folder.Write(sub, text);
    Attempt(folder, ReadScene);
    Attempt(folder, ReadTemplate);
    return 0;
}
