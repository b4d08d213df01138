#pragma once
/// Runs a check as a user who does not own the test's files, so that file permissions count also
/// when the tests run as root (whom permissions do not stop).
#include <filesystem>
#include <functional>

namespace zo::test {

/// Runs `check` in a child process: as the user "nobody" when the tests run as root, else as this
/// user. Returns the child's exit code (`check`'s result), or -1 when the child could not run.
int RunAsAnotherUser(const std::function<int()>& check);

/// Makes `path` and the folders above it up to the root searchable by everyone, so that the
/// other user can reach the test's files; `path` itself is also made readable by everyone.
void LetOthersRead(const std::filesystem::path& path);

}  // namespace zo::test
