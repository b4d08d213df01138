#pragma once
/// The device's session with the services server: one token in a file of the data folder
/// ("services-session", mode 0600), read at start and replaced whole (a kill leaves the old token or
/// the new one). The token is a secret: nothing logs it.
#include <filesystem>
#include <optional>
#include <string>

namespace zo {

class SessionTokenFile {
public:
    static constexpr std::string_view kFileName = "services-session";

    explicit SessionTokenFile(std::filesystem::path path) : _path(std::move(path)) {}

    /// The stored token, or nothing when there is none (a file that holds no token counts as
    /// none). `error` is set when a file exists but cannot be read.
    std::optional<std::string> Read(std::string* error = nullptr) const;
    /// Replaces the stored token. False, with `error` set to one line, on a failure.
    bool Write(const std::string& token, std::string* error = nullptr) const;
    /// Forgets the token (the server no longer knows it).
    bool Remove(std::string* error = nullptr) const;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

/// Whether `text` has the form of a session token (64 lower-case hex digits).
bool IsSessionToken(std::string_view text);

}  // namespace zo
