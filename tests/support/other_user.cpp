/*
 * Runs a check in a forked child, with root's rights dropped first, and opens up paths so that the
 * child can reach them. The result travels back as an exit code, so only its low 8 bits survive.
 */
#include "support/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace zo::test {

namespace {
constexpr uid_t kNobody = 65534;
}  // namespace

int RunAsAnotherUser(const std::function<int()>& check) {
    // The child inherits unflushed output and could write it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Groups must go first: after `setuid` the process may no longer change them.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(99);
        _exit(check());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void LetOthersRead(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(path, fs::perms::others_read | fs::perms::group_read, fs::perm_options::add, ec);
    // Permissions are only added, and errors are ignored.
    for (fs::path p = path; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        if (fs::is_directory(p, ec))
            fs::permissions(p, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add, ec);
    }
}

}  // namespace zo::test
