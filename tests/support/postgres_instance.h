#pragma once
/// A throwaway PostgreSQL server for tests: a fresh cluster made with initdb in a temporary folder,
/// listening on a loopback port chosen free when it starts, with password authentication for TCP.
/// When the tests run as root the cluster is made and run as "nobody" (PostgreSQL refuses root).
/// Destroying the object stops the server and removes the folder.
///
/// Start one per test binary, not one per test (each start costs about a second): register the
/// binary with CTest as a whole (add_test) rather than test by test, and share one instance.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zo::test {

class PostgresInstance {
public:
    /// Makes and starts a cluster. Nothing on a failure, with `error` naming the step and holding
    /// the end of its output. ZO_PG_BINDIR names the folder of initdb and pg_ctl when they are not
    /// in the newest /usr/lib/postgresql/N/bin.
    static std::unique_ptr<PostgresInstance> Start(std::string* error);
    ~PostgresInstance();
    PostgresInstance(const PostgresInstance&) = delete;
    PostgresInstance& operator=(const PostgresInstance&) = delete;

    int Port() const { return _port; }
    const std::string& User() const { return _user; }
    const std::string& Password() const { return _password; }
    /// A libpq connection URI for `database` over TCP on loopback, with the password.
    std::string Url(const std::string& database = "postgres") const;
    /// Makes an empty database; false (with `error`) when it cannot.
    bool CreateDatabase(const std::string& name, std::string* error = nullptr) const;

    /// Stops the server (fast shutdown: open connections are cut). The cluster stays.
    bool Stop(std::string* error = nullptr);
    /// Starts a stopped server again on the same port.
    bool Resume(std::string* error = nullptr);
    bool IsRunning() const { return _running; }
    /// Stops (SIGSTOP) or continues (SIGCONT) the server and every process of it: a database that
    /// takes connections and answers nothing, as behind a broken network.
    bool Freeze(bool frozen);

    /// The folder that holds the cluster and its log.
    const std::filesystem::path& Folder() const { return _folder; }

private:
    PostgresInstance() = default;
    bool Run_(const std::vector<std::string>& args, std::string* error, bool withPassword = false) const;
    bool StartServer_(std::string* error);

    std::filesystem::path _folder;
    std::filesystem::path _bin;
    std::string _user = "zo";
    std::string _password;
    int _port = 0;
    bool _running = false;
};

/// One instance shared by every test of the binary, started at its first use and stopped at exit.
/// Null (and the test fails) when it cannot start.
PostgresInstance* SharedPostgres();

}  // namespace zo::test
