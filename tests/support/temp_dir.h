#pragma once
/// A fresh, empty directory under the system's temporary directory, removed with everything in it
/// when the object is destroyed. For tests that need files.
#include <filesystem>
#include <string_view>

namespace zo::test {

class TempDir {
public:
    /// Creates the directory; `label` becomes part of its name. Fails the current test (and leaves
    /// path() empty) when it cannot be created.
    explicit TempDir(std::string_view label = "zo");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    /// `path() / name`.
    std::filesystem::path operator/(const std::filesystem::path& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

}  // namespace zo::test
