#include "platform/audio/clip_library.h"

#include <array>
#include <future>

#include "platform/audio/clip_recipes.h"
#include "platform/core/portability.h"

namespace zo {

namespace {

struct Recipe {
    std::string_view name;
    AudioClip (*make)(float sampleRate);
};

constexpr std::array<Recipe, 12> kRecipes{{
    {"laser", clips::Laser},
    {"enemy_laser", clips::EnemyLaser},
    {"hurt", clips::Hurt},
    {"explosion_small", clips::ExplosionSmall},
    {"explosion_large", clips::ExplosionLarge},
    {"coin", clips::Coin},
    {"heal", clips::Heal},
    {"gun_upgrade", clips::GunUpgrade},
    {"shield", clips::Shield},
    {"click", clips::Click},
    {"music_main", clips::MusicMain},
    {"music_game", clips::MusicGame},
}};

constexpr std::array<std::string_view, kRecipes.size()> kNames = [] {
    std::array<std::string_view, kRecipes.size()> names{};
    for (std::size_t i = 0; i < kRecipes.size(); ++i) names[i] = kRecipes[i].name;
    return names;
}();

/// Pitches of the player's shot's other takes: it plays several times a second, so it varies.
constexpr std::array<float, 3> kLaserTakes{0.94f, 1.05f, 0.97f};

std::shared_ptr<const AudioClip> Make(const Recipe& recipe, std::int32_t sampleRate) {
    const auto rate = static_cast<float>(sampleRate);
    AudioClip clip = recipe.make(rate);
    if (recipe.name == "laser")
        for (const float pitch : kLaserTakes)
            clip.AddTake(std::make_shared<const AudioClip>(clips::LaserAt(rate, pitch)));
    return std::make_shared<const AudioClip>(std::move(clip));
}

}  // namespace

std::span<const std::string_view> GameClipNames() { return kNames; }

std::shared_ptr<const AudioClip> SynthesizeClip(std::string_view name, std::int32_t sampleRate) {
    for (const Recipe& recipe : kRecipes)
        if (recipe.name == name) return Make(recipe, sampleRate);
    return nullptr;
}

ClipLibrary ClipLibrary::Synthesize(std::int32_t sampleRate) {
    // The two music loops are most of the work: each gets a thread of its own while this one
    // makes the short effects (without threads, each is made where it is collected). The recipes
    // share no state.
    ClipLibrary library;
    library._clips.resize(kRecipes.size());
    std::vector<std::pair<std::size_t, std::future<std::shared_ptr<const AudioClip>>>> music;
    for (std::size_t i = 0; i < kRecipes.size(); ++i)
        if (kRecipes[i].name.starts_with("music_"))
            music.emplace_back(i, std::async(kTaskLaunch, Make, kRecipes[i], sampleRate));
    for (std::size_t i = 0; i < kRecipes.size(); ++i)
        if (!kRecipes[i].name.starts_with("music_")) library._clips[i] = Make(kRecipes[i], sampleRate);
    for (auto& [index, clip] : music) library._clips[index] = clip.get();
    return library;
}

std::shared_ptr<const AudioClip> ClipLibrary::Find(std::string_view name) const {
    for (const auto& clip : _clips)
        if (clip->Name() == name) return clip;
    return nullptr;
}

}  // namespace zo
