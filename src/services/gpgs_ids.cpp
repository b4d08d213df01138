/*
 * Pairs each identifier field with its name in one table of member pointers, and checks a whole
 * set of identifiers by walking that table. Valid reads the fields only through Members, so a
 * field left out of the table is never checked. The table's order also decides which fault is
 * reported first.
 */
#include "services/gpgs_ids.h"

#include <algorithm>
#include <cctype>

namespace zo {

namespace {
constexpr std::size_t kIdLength = 18;
constexpr std::size_t kSharedPrefix = 16;

// The cast keeps isalnum defined for negative char values. An empty text passes, which is why
// Valid checks the length as well.
bool LettersAndDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}
}  // namespace

const std::array<std::pair<std::string_view, GPGSIds::Member>, 17>& GPGSIds::Members() {
// Name and pointer come from one token, so they cannot disagree, and a renamed field stops the
// table compiling.
#define ZO_GPGS_MEMBER(name) \
    std::pair<std::string_view, Member> { #name, &GPGSIds::name }
    static const std::array<std::pair<std::string_view, Member>, 17> members{
        ZO_GPGS_MEMBER(achievement_un_buen_inicio),
        ZO_GPGS_MEMBER(achievement_noob_killer),
        ZO_GPGS_MEMBER(achievement_common_killer),
        ZO_GPGS_MEMBER(achievement_assasin),
        ZO_GPGS_MEMBER(achievement_super_assasin),
        ZO_GPGS_MEMBER(achievement_super_mega_assasin),
        ZO_GPGS_MEMBER(achievement_the_most_epir_super_mega_hyper_assasin),
        ZO_GPGS_MEMBER(achievement_pequea_fortuna),
        ZO_GPGS_MEMBER(achievement_empresario),
        ZO_GPGS_MEMBER(achievement_millonario),
        ZO_GPGS_MEMBER(achievement_10_waves),
        ZO_GPGS_MEMBER(achievement_20_waves),
        ZO_GPGS_MEMBER(achievement_30_waves),
        ZO_GPGS_MEMBER(achievement_50_waves),
        ZO_GPGS_MEMBER(achievement_waves_eater),
        ZO_GPGS_MEMBER(achievement_yolo_waves),
        ZO_GPGS_MEMBER(leaderboard_el_mejor_de_los_mejores),
    };
#undef ZO_GPGS_MEMBER
    return members;
}

bool GPGSIds::Valid(std::string* why) const {
    const auto fail = [why](std::string_view name, std::string_view what) {
        if (why) *why = std::string(name) + ": " + std::string(what);
        return false;
    };
    // The first entry sets the prefix for the rest. If it is itself the odd one out, the fault is
    // reported against the second entry.
    const std::string& first = this->*Members().front().second;
    for (const auto& [name, member] : Members()) {
        const std::string& id = this->*member;
        if (id.size() != kIdLength || !LettersAndDigits(id)) return fail(name, "expected 18 letters and digits");
        // Compares characters 0 to 15 and leaves the last two of the 18 free to differ.
        if (first.compare(0, kSharedPrefix, id, 0, kSharedPrefix) != 0)
            return fail(name, "does not share its first 16 characters with the other identifiers");
    }
    return true;
}

}  // namespace zo
