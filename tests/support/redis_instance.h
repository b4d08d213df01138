#pragma once
/// A throwaway Redis for tests: redis-server on a free loopback port with a random password and no
/// persistence, in a temporary folder, run as "nobody" when the tests run as root. Destroying the
/// object stops it and removes the folder.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace zo::test {

class RedisInstance {
public:
    /// Nothing on a failure, with `error` saying why.
    static std::unique_ptr<RedisInstance> Start(std::string* error);
    ~RedisInstance();
    RedisInstance(const RedisInstance&) = delete;
    RedisInstance& operator=(const RedisInstance&) = delete;

    int Port() const { return _port; }
    /// redis://:PASSWORD@127.0.0.1:PORT/0
    std::string Url() const;
    /// A file holding Url(), for the server's --redis-url-file.
    const std::filesystem::path& UrlFile() const { return _urlFile; }
    /// Runs one command (its words) and gives Redis's answer as text ("" on a failure).
    std::string Command(const std::string& words) const;
    /// Kills the server (SIGKILL) and starts it again, empty, on the same port.
    bool Restart(std::string* error = nullptr);

private:
    RedisInstance() = default;
    bool Launch_(std::string* error);
    void Kill_();

    std::filesystem::path _folder;
    std::filesystem::path _urlFile;
    std::string _password;
    int _port = 0;
    pid_t _pid = -1;
};

}  // namespace zo::test
