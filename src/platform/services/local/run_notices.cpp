// What the leaderboard view tells a player of their own runs that did not rank.
#include <string>

#include "platform/services/local/local_services_presenter.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

namespace {
// "4:07": how far into the run frame `frame` ends, at 60 frames a second.
std::string RunTime(std::int64_t frame) {
    const std::int64_t seconds = frame > 0 ? frame / 60 : 0;
    const std::int64_t s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}
}  // namespace

std::string RunNotice(const StoredRun& run) {
    const std::string score = "Your score of " + GroupedDigits(run.Score);
    switch (run.Status) {
        case RunStatus::Unverifiable:
            return score + " could not be verified: it was played by another version of the game";
        case RunStatus::Rejected:
            if (run.FirstBadFrame)
                return score + " was refused: the replay parted from it at " + RunTime(*run.FirstBadFrame);
            return score + " was refused: its replay did not earn it";
        case RunStatus::Pending:
            return score + " is being checked: it ranks once its replay agrees";
        case RunStatus::Accepted:
            break;
    }
    return {};
}

std::vector<std::string> RunNotices(const std::vector<StoredRun>& runs, std::size_t most) {
    std::vector<std::string> notices;
    for (const StoredRun& run : runs) {
        if (notices.size() >= most) break;
        if (std::string notice = RunNotice(run); !notice.empty()) notices.push_back(std::move(notice));
    }
    return notices;
}

}  // namespace zo
