/*
 * Turns a comma-style fault list given as text into a ServicesFaults value, which holds what each
 * operation of the local platform should answer and how many frames it should take. ParseFaultList
 * splits the text into name and value pairs; Parse then takes latencies first, then failures by
 * operation, looking the failure words up in the two tables. The first entry it cannot accept ends
 * the parse with a message, so a list is taken whole or not at all.
 */
#include "platform/services/local/services_faults.h"

#include <utility>

#include "platform/core/fault_list.h"

namespace zo {

namespace {

constexpr std::pair<std::string_view, SignInStatus> kSignInFaults[] = {
    {"network-error", SignInStatus::NetworkError},
    {"internal-error", SignInStatus::InternalError},
    {"developer-error", SignInStatus::DeveloperError},
    {"cancelled", SignInStatus::Canceled},
    {"failed", SignInStatus::Failed},
    {"sign-in-required", SignInStatus::UiSignInRequired},
    {"not-authenticated", SignInStatus::NotAuthenticated},
};

constexpr std::pair<std::string_view, SavedGameRequestStatus> kRequestFaults[] = {
    {"fail", SavedGameRequestStatus::InternalError},
    {"timeout", SavedGameRequestStatus::TimeoutError},
    {"auth-error", SavedGameRequestStatus::AuthenticationError},
    {"bad-input", SavedGameRequestStatus::BadInputError},
};

// Scans the table for an exact, case-sensitive match. An unknown word gives nothing, which Parse
// turns into an error for that entry.
template <class T, std::size_t N>
std::optional<T> Lookup(const std::pair<std::string_view, T> (&table)[N], std::string_view word) {
    for (const auto& [name, value] : table)
        if (name == word) return value;
    return std::nullopt;
}

}  // namespace

// These words are also the prefixes Parse accepts before "-latency", so changing one changes the
// accepted syntax.
std::string_view EnumName(ServicesOperation operation) {
    switch (operation) {
        case ServicesOperation::SignIn:
            return "sign-in";
        case ServicesOperation::Open:
            return "open";
        case ServicesOperation::Read:
            return "read";
        case ServicesOperation::Commit:
            return "commit";
        case ServicesOperation::Score:
            return "score";
        case ServicesOperation::Achievement:
            return "achievement";
    }
    return "unknown";
}

std::optional<ServicesFaults> ServicesFaults::Parse(std::string_view text, std::string* error) {
    std::string why;
    const auto entries = ParseFaultList(text, &why);
    // Lets each error path report and return in one statement; a null `error` just drops the
    // message.
    auto fail = [&](std::string message) -> std::optional<ServicesFaults> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!entries) return fail(why);
    ServicesFaults faults;
    for (const FaultEntry& e : *entries) {
        // Built before any check so that each message can quote the entry, as in "bad services
        // fault 'open=late': ".
        const std::string bad = "bad services fault '" + e.name + (e.value.empty() ? "" : "=" + e.value) + "': ";
        if (e.name == "latency" || e.name.ends_with("-latency")) {
            const auto frames = ParseLatencyFrames(e.value);
            if (!frames) return fail(bad + "expected whole frames from 0 to 36000");
            if (e.name == "latency") {
                // Fills every slot, so order matters: "open-latency=10,latency=5" leaves open at
                // 5, while the reverse order leaves it at 10.
                faults.latency.fill(*frames);
                continue;
            }
            // Cuts the 8 characters of "-latency": "sign-in-latency" has 15, which leaves
            // "sign-in".
            const std::string_view op = std::string_view(e.name).substr(0, e.name.size() - 8);
            bool known = false;
            // The cast relies on the operations being numbered from 0 without gaps and on
            // kServicesOperationCount matching them.
            for (std::size_t i = 0; i < kServicesOperationCount; ++i)
                if (EnumName(static_cast<ServicesOperation>(i)) == op) {
                    faults.latency[i] = *frames;
                    known = true;
                }
            if (!known) return fail(bad + "no such operation");
            continue;
        }
        if (e.value.empty()) return fail(bad + "expected OPERATION=FAULT or latency=FRAMES");
        if (e.name == "sign-in") {
            faults.signIn = Lookup(kSignInFaults, e.value);
            if (!faults.signIn) return fail(bad + "not a sign-in failure");
        } else if (e.name == "open" || e.name == "commit" || e.name == "read") {
            // "corrupt" and "empty" are flags beside `read`, not statuses, so they are taken
            // before the table lookup, which would reject them.
            if (e.name == "read" && e.value == "corrupt") {
                faults.readCorrupt = true;
                continue;
            }
            if (e.name == "read" && e.value == "empty") {
                faults.readEmpty = true;
                continue;
            }
            const auto status = Lookup(kRequestFaults, e.value);
            if (!status) return fail(bad + "not a saved-game failure");
            (e.name == "open" ? faults.open : e.name == "commit" ? faults.commit : faults.read) = status;
        } else if ((e.name == "score" || e.name == "achievement") && e.value == "fail") {
            (e.name == "score" ? faults.scoreFails : faults.achievementFails) = true;
        } else {
            return fail(bad + "unknown operation or fault");
        }
    }
    return faults;
}

std::string ServicesFaults::Help(std::string_view indent) {
    // Written out by hand: a word added to the tables or to Parse has to be added here too.
    const std::string_view lines[] = {
        "sign-in=network-error|internal-error|developer-error|cancelled|failed|",
        "        sign-in-required|not-authenticated",
        "open=F, commit=F, read=F|corrupt|empty  (F: fail|timeout|auth-error|bad-input)",
        "score=fail, achievement=fail",
        "latency=FRAMES (every operation), OPERATION-latency=FRAMES (one of them)",
    };
    std::string text;
    for (std::string_view line : lines) text.append(indent).append(line).append("\n");
    return text;
}

}  // namespace zo
