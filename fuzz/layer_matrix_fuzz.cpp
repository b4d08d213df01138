// The layer matrix file: any text is either refused with a SceneDataError naming the file, or read
// into layers that the world and the contacts name alike, one name a layer, with every pair the
// file lists meeting (and only those pairs).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz_quiet.h"
#include "platform/core/scene_data.h"
#include "platform/physics/physics_system.h"

namespace {

// The file the text is written to, removed at the end of the process.
struct LayersFile {
    // The process id in the name keeps fuzzers running side by side from overwriting each other's
    // input.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zo_layer_matrix_fuzz_" + std::to_string(::getpid()) + ".json");
    ~LayersFile() {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// Runs only on text that LoadLayers accepted, and parses it again with nlohmann to get an
// independent expectation.
void Check(zo::World& world, zo::ContactWorld& contacts, std::string_view text) {
    using zo::fuzz::Fail;
    const auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) Fail("a layer file that is not JSON was accepted");
    const auto& names = world.layerNames();
    if (names != j["layers"].get<std::vector<std::string>>()) Fail("the world's layer names are not the file's");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto layer = static_cast<std::int32_t>(i);
        // This also catches duplicate names: with "a" at 0 and 1, a lookup returns a single index,
        // so one of the two rounds fails.
        if (world.LayerIndex(names[i]) != layer || contacts.FindLayer(names[i]) != layer)
            Fail("a layer is not found under its own name");
    }
    // Meeting is symmetric, so each pair goes in both ways round: layers 0 and 2 give {0,2} and
    // {2,0}. Without "meet" the set stays empty and no pair may meet.
    std::set<std::pair<std::int32_t, std::int32_t>> listed;
    if (j.contains("meet"))
        for (const auto& pair : j["meet"]) {
            const std::int32_t a = contacts.FindLayer(pair[0].get<std::string>());
            const std::int32_t b = contacts.FindLayer(pair[1].get<std::string>());
            listed.insert({a, b});
            listed.insert({b, a});
        }
    // Goes through every possible index, not just the named layers, so a stray bit on an unnamed
    // layer fails too.
    for (std::int32_t a = 0; a < zo::kMaxCollisionLayers; ++a)
        for (std::int32_t b = 0; b < zo::kMaxCollisionLayers; ++b)
            if (contacts.LayersMeet(a, b) != listed.contains({a, b}))
                Fail("the layers that meet are not the file's pairs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    // One file serves every input of the process. Fail aborts, which skips static destructors, so
    // the file then stays on disk.
    static const LayersFile file;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        // Truncation drops the tail of a longer earlier input, and the enclosing block closes the
        // stream, flushing it before LoadLayers reads the file.
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) fuzz::Fail("cannot write the fuzz input to a temporary file");
    }
    // Built anew for each input, so layers from an earlier text cannot affect this one.
    World world;
    PhysicsSystem physics(world);
    try {
        physics.LoadLayers(file.path.string());
    } catch (const SceneDataError& e) {
        if (std::string_view(e.what()).find(file.path.filename().string()) == std::string_view::npos)
            fuzz::Fail("a SceneDataError does not name the file");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Fail("the layer reader threw something else than SceneDataError");
    }
    Check(world, physics.contacts(), text);
    return 0;
}
