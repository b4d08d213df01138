#include "platform/audio/clip_library.h"

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/audio/clip_recipes.h"
#include "platform/audio/clip_stream.h"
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
    // A streamed clip (the music) makes its first piece now, so that it starts without waiting.
    if (clip.Stream()) clip.Stream()->Prepare();
    return std::make_shared<const AudioClip>(std::move(clip));
}

/// The clips are made in three groups, one after another: the short effects, then each music
/// loop's first piece, in the order the screens need them.
constexpr std::size_t kGroups = 3;
constexpr std::size_t GroupOf(std::string_view name) {
    if (name == "music_main") return 1;
    if (name == "music_game") return 2;
    return 0;
}

using Clips = std::vector<std::shared_ptr<const AudioClip>>;

/// The clips of `group`, in kRecipes order, once the group before it (if any) is made. Once
/// `stop` is set (the library is going away) it makes no more: what is left is never asked for.
Clips MakeGroup(std::size_t group, std::int32_t sampleRate, std::shared_future<Clips> before,
                const std::atomic<bool>* stop) {
    if (before.valid()) before.wait();
    Clips made;
    for (const Recipe& recipe : kRecipes) {
        if (stop->load()) break;
        if (GroupOf(recipe.name) == group) made.push_back(Make(recipe, sampleRate));
    }
#if defined(__GLIBC__)
    // The working buffers were freed into the allocator's pools of the threads that made them:
    // give those pages back to the system rather than keep them resident for the whole run.
    if (group + 1 == kGroups) malloc_trim(0);
#endif
    return made;
}

}  // namespace

struct ClipLibrary::Synthesis {
    std::int32_t sampleRate = kSynthSampleRate;
    std::once_flag launched;
    std::atomic<bool> stop{false};
    std::array<std::shared_future<Clips>, kGroups> groups;

    Synthesis() = default;
    Synthesis(const Synthesis&) = delete;
    Synthesis& operator=(const Synthesis&) = delete;
    /// A program that quits early (on its first frame, say) does not wait for clips it will never
    /// play: the groups still to come stop at their next clip.
    ~Synthesis() {
        stop.store(true);
        for (std::size_t g = kGroups; g-- > 0;) {
            if (groups[g].valid() && groups[g].wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
                groups[g].wait();
        }
    }

    void Launch() {
        std::call_once(launched, [this] {
            for (std::size_t g = 0; g < kGroups; ++g)
                groups[g] = std::async(kTaskLaunch, MakeGroup, g, sampleRate,
                                       g == 0 ? std::shared_future<Clips>() : groups[g - 1], &stop);
        });
    }

    std::shared_ptr<const AudioClip> Clip(std::size_t index) {
        Launch();
        const std::size_t group = GroupOf(kRecipes[index].name);
        std::size_t place = 0;  // the clip's place among its group's
        for (std::size_t i = 0; i < index; ++i) place += GroupOf(kRecipes[i].name) == group ? 1 : 0;
        return groups[group].get()[place];
    }
};

std::span<const std::string_view> GameClipNames() { return kNames; }

std::shared_ptr<const AudioClip> SynthesizeClip(std::string_view name, std::int32_t sampleRate) {
    for (const Recipe& recipe : kRecipes)
        if (recipe.name == name) return Make(recipe, sampleRate);
    return nullptr;
}

ClipLibrary ClipLibrary::Prepare(std::int32_t sampleRate) {
    ClipLibrary library;
    library._synthesis = std::make_shared<Synthesis>();
    library._synthesis->sampleRate = sampleRate;
    return library;
}

ClipLibrary ClipLibrary::Synthesize(std::int32_t sampleRate) {
    ClipLibrary library = Prepare(sampleRate);
    library.All();
    return library;
}

void ClipLibrary::Launch() const { _synthesis->Launch(); }

std::shared_ptr<const AudioClip> ClipLibrary::Find(std::string_view name) const {
    for (std::size_t i = 0; i < kRecipes.size(); ++i)
        if (kRecipes[i].name == name) return _synthesis->Clip(i);
    return nullptr;
}

std::vector<std::shared_ptr<const AudioClip>> ClipLibrary::All() const {
    std::vector<std::shared_ptr<const AudioClip>> all;
    all.reserve(kRecipes.size());
    for (std::size_t i = 0; i < kRecipes.size(); ++i) all.push_back(_synthesis->Clip(i));
    return all;
}

}  // namespace zo
