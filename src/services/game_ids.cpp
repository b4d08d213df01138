/*
 * Builds the achievement list from a fixed table of thresholds and the identifiers supplied at
 * construction. The table names the identifier fields rather than their values, so one table
 * serves whatever set of identifiers is passed in.
 */
#include "services/game_ids.h"

#include <cstdint>

namespace zo {

namespace {
// `id` is a pointer to a member of GPGSIds, not an identifier itself; it yields one only when
// applied to an object.
struct Row {
    GPGSIds::Member id;
    AchievementType type;
    std::int64_t value;
};

// Row order is the order of Achievements(), so moving a row changes what callers see.
constexpr Row kTable[] = {
    {&GPGSIds::achievement_un_buen_inicio, AchievementType::Enemies, 1},
    {&GPGSIds::achievement_noob_killer, AchievementType::Enemies, 100},
    {&GPGSIds::achievement_common_killer, AchievementType::Enemies, 500},
    {&GPGSIds::achievement_assasin, AchievementType::Enemies, 1000},
    {&GPGSIds::achievement_super_assasin, AchievementType::Enemies, 5000},
    {&GPGSIds::achievement_super_mega_assasin, AchievementType::Enemies, 10000},
    {&GPGSIds::achievement_the_most_epir_super_mega_hyper_assasin, AchievementType::Enemies, 1000000},
    {&GPGSIds::achievement_pequea_fortuna, AchievementType::Coins, 100},
    {&GPGSIds::achievement_empresario, AchievementType::Coins, 1000},
    {&GPGSIds::achievement_millonario, AchievementType::Coins, 1000000},
    {&GPGSIds::achievement_10_waves, AchievementType::Waves, 10},
    {&GPGSIds::achievement_20_waves, AchievementType::Waves, 20},
    {&GPGSIds::achievement_30_waves, AchievementType::Waves, 30},
    {&GPGSIds::achievement_50_waves, AchievementType::Waves, 50},
    {&GPGSIds::achievement_waves_eater, AchievementType::Waves, 100},
    {&GPGSIds::achievement_yolo_waves, AchievementType::Waves, 1000},
};
}  // namespace

GameIds::GameIds(const GPGSIds& ids) {
    _achievements.reserve(std::size(kTable));
    // `ids.*row.id` reads the field the row points at; each entry keeps its own string, so `ids`
    // need not outlive the constructor.
    for (const Row& row : kTable) _achievements.emplace_back(ids.*row.id, row.type, row.value);
}

}  // namespace zo
