// TLS end to end: a CA and a server certificate made here with openssl, nginx (as an unprivileged
// user, on a free loopback port, in a temporary folder) terminating TLS in front of the server, and
// the game's client verifying the certificate: trusted through --services-ca's CA, refused
// through another CA, through the system's store, and for a host the certificate does not name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "live_fixture.h"
#include "support/loopback_process.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

namespace fs = std::filesystem;

/// Runs `args`, its output into `log`; true on exit 0.
bool RunTool(const std::vector<std::string>& args, const fs::path& log) {
    // Empties the stdio buffers before the fork, so that the child does not start with a copy of
    // text the parent has still to print.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            // Output and errors both go to the log, appended because several openssl runs share
            // one file. If the log cannot be opened, the tool still runs and writes where the test
            // does.
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Looks the tool up on PATH and returns only on failure. The child then leaves through
        // _exit, which skips the exit handlers inherited from the test program, and the parent
        // sees 127 as a failure.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A tool ended by a signal has no exit code and counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Tail(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    const std::string all = text.str();
    // Keeps the end, where the latest errors stand: of 5000 bytes, those from offset 2000 on. A
    // file that cannot be opened gives an empty string.
    return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
}

/// A CA (key and certificate) in `dir` named `name`.
void MakeCa(const fs::path& dir, const std::string& name) {
    const fs::path log = dir / "openssl.log";
    // -x509 makes the certificate self-signed and -nodes leaves the key without a passphrase, so
    // nothing waits for input. A failed ASSERT returns from this helper alone, so the caller has
    // to look at HasFatalFailure.
    ASSERT_TRUE(RunTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                         "-nodes", "-keyout", (dir / (name + ".key")).string(), "-out",
                         (dir / (name + ".pem")).string(), "-days", "2", "-subj", "/CN=" + name},
                        log))
        << Tail(log);
}

/// A server certificate `name` that the CA `ca` signs for `hosts` (subjectAltName entries).
void MakeServerCertificate(const fs::path& dir, const std::string& ca, const std::string& name,
                           const std::string& hosts) {
    const fs::path log = dir / "openssl.log";
    // The host names enter at the signing step below, through this file. The stream is a
    // temporary, closed at the end of the statement, so openssl finds the whole text.
    std::ofstream(dir / (name + ".ext")) << "subjectAltName=" << hosts << "\n";
    ASSERT_TRUE(
        RunTool({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                 (dir / (name + ".key")).string(), "-out", (dir / (name + ".csr")).string(), "-subj", "/CN=" + name},
                log))
        << Tail(log);
    // Signs the request with the CA's key; -CAcreateserial makes the CA's serial file when there
    // is none yet.
    ASSERT_TRUE(
        RunTool({"openssl", "x509", "-req", "-in", (dir / (name + ".csr")).string(), "-CA",
                 (dir / (ca + ".pem")).string(), "-CAkey", (dir / (ca + ".key")).string(), "-CAcreateserial", "-out",
                 (dir / (name + ".pem")).string(), "-days", "2", "-extfile", (dir / (name + ".ext")).string()},
                log))
        << Tail(log);
}

/// nginx terminating TLS on a free loopback port and passing requests to `upstreamPort`; stopped
/// (and its folder left to the TempDir) when the object goes.
class TlsFront {
public:
    TlsFront(const fs::path& dir, const std::string& certificate, int upstreamPort) : _dir(dir) {
        // One folder for each temp path in the configuration, so that nginx needs no system folder
        // its user may not write.
        for (const char* sub : {"body", "proxy", "fastcgi", "uwsgi", "scgi"}) fs::create_directories(_dir / sub);
        // The candidate is just a number, so another process may bind it before nginx does. nginx
        // then exits, and the next attempt writes a new configuration with another port.
        for (int attempt = 0; attempt < 3 && !port; ++attempt) {
            const int candidate = FreeLoopbackPort();
            const fs::path d = _dir;
            // "daemon off" keeps nginx in the foreground, so that the forked pid stays the process
            // to wait for and to signal.
            std::ofstream(d / "nginx.conf")
                << "daemon off;\nworker_processes 1;\npid " << (d / "nginx.pid").string() << ";\nerror_log "
                << (d / "error.log").string()
                << " warn;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
                << "  client_body_temp_path " << (d / "body").string() << ";\n  proxy_temp_path "
                << (d / "proxy").string() << ";\n  fastcgi_temp_path " << (d / "fastcgi").string()
                << ";\n  uwsgi_temp_path " << (d / "uwsgi").string() << ";\n  scgi_temp_path " << (d / "scgi").string()
                << ";\n  client_max_body_size 5m;\n  server {\n    listen 127.0.0.1:" << candidate << " ssl;\n"
                << "    ssl_certificate " << (d / (certificate + ".pem")).string() << ";\n    ssl_certificate_key "
                << (d / (certificate + ".key")).string()
                << ";\n    location / {\n      proxy_pass http://127.0.0.1:" << upstreamPort
                << ";\n      proxy_http_version 1.1;\n      proxy_set_header Connection \"\";\n"
                << "      proxy_set_header X-Forwarded-For $remote_addr;\n    }\n  }\n}\n";
            // Comes after the configuration is written, so that it and the copied keys change
            // owner too. Without root, nginx runs as the test's own user and can read them as they
            // are.
            if (RunningAsRoot())
                for (const auto& entry : fs::recursive_directory_iterator(_dir))
                    if (chown(entry.path().c_str(), kServerUid, kServerGid) != 0) ADD_FAILURE() << entry.path();
            // The iterator visits what is in the folder but not the folder itself, where nginx
            // creates its pid file and error log.
            if (RunningAsRoot() && chown(_dir.c_str(), kServerUid, kServerGid) != 0) ADD_FAILURE() << _dir;
            std::fflush(nullptr);
            _pid = fork();
            if (_pid == 0) {
                const int out = open((d / "nginx.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                if (out >= 0) {
                    dup2(out, 1);
                    dup2(out, 2);
                    close(out);
                }
                // Privileges go before nginx starts; if that fails the child stops with 126
                // instead of running nginx as root.
                if (!DropToServerUser()) _exit(126);
                const std::string prefix = d.string() + "/", conf = (d / "nginx.conf").string(),
                                  err = (d / "error.log").string();
                // -e names the error log for messages that come before the configuration is read.
                execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), "-e", err.c_str(),
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline) {
                if (PortAccepts(candidate)) {
                    port = candidate;
                    break;
                }
                int status = 0;
                // With WNOHANG the call gives 0 while nginx runs and its pid once it has exited.
                // The exit is then collected, so _pid is cleared to keep Stop_ from signalling a
                // number the system may have given to another process.
                if (waitpid(_pid, &status, WNOHANG) == _pid) {
                    _pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // An nginx that runs but did not accept within the ten seconds is stopped here, before
            // the next fork overwrites _pid.
            if (!port) Stop_();
        }
        if (!port) ADD_FAILURE() << "nginx did not start: " << Tail(_dir / "error.log") << Tail(_dir / "nginx.out");
    }
    ~TlsFront() { Stop_(); }
    // A copy would hold the same pid and stop the process a second time.
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    // Stays 0 until nginx accepts connections, so 0 after construction means that no attempt
    // worked.
    int port = 0;

private:
    void Stop_() {
        // kill with 0 or -1 would signal a whole group of processes, not one.
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);  // nginx's fast shutdown; its worker goes with it
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(_pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // If the loop already collected the exit, this call fails with -1 and the kill is skipped;
        // 0 means nginx outlived the ten seconds.
        if (waitpid(_pid, &status, WNOHANG) == 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
        }
        _pid = -1;
    }
    fs::path _dir;
    pid_t _pid = -1;
};

TEST(LiveTls, TheClientTrustsTheServicesCaAndRefusesEveryOtherCertificate) {
    ASSERT_TRUE(SharedServer().Listening());
    TempDir dir("live_tls");
    const fs::path d = dir.path();
    // nginx's user passes through (but does not list) the folder to the fronts' own.
    fs::permissions(d, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    MakeCa(d, "ca");
    MakeCa(d, "other_ca");
    MakeServerCertificate(d, "ca", "server", "DNS:localhost,IP:127.0.0.1");
    MakeServerCertificate(d, "ca", "elsewhere", "DNS:services.example.org");
    // The helpers' ASSERTs do not end this test by themselves.
    if (HasFatalFailure()) return;
    // Each front needs its own folder, because its nginx.conf, pid file and logs have fixed names.
    const fs::path front = d / "front", wrongHost = d / "wrong_host";
    for (const fs::path& f : {front, wrongHost}) {
        fs::create_directories(f);
        for (const char* file : {"server.pem", "server.key", "elsewhere.pem", "elsewhere.key"})
            fs::copy_file(d / file, f / file);
    }
    // Both fronts pass to the same server, so the cases differ in TLS alone. They are declared
    // after the TempDir and so are destroyed first, which stops nginx before its folder goes.
    TlsFront tls(front, "server", SharedServer().Port());
    TlsFront misnamed(wrongHost, "elsewhere", SharedServer().Port());
    ASSERT_TRUE(tls.port && misnamed.port);

    auto store = [&](const std::string& url, const std::string& ca) {
        HttpServicesSettings s;
        std::string error;
        const auto parsed = ServicesUrl::Parse(url, &error);
        EXPECT_TRUE(parsed) << error;
        s.url = parsed.value_or(ServicesUrl{});
        s.caFile = ca;
        return std::make_unique<RemoteServicesStore>(s, std::nullopt);
    };
    const std::string url = "https://localhost:" + std::to_string(tls.port);
    const std::string ca = (d / "ca.pem").string();

    // The accepted case comes first: it shows that the front answers, so the refusals below are
    // not those of a front that is down.
    auto trusted = store(url, ca);
    const auto profile = trusted->Profile("Ana");
    ASSERT_TRUE(profile) << trusted->LastError();
    EXPECT_EQ(profile->DisplayName, "Ana");
    EXPECT_TRUE(store("https://127.0.0.1:" + std::to_string(tls.port), ca)->Profile("Bea"))
        << "the certificate names the address too";

    struct Refused {
        std::string url, ca, why;
    };
    // Each row changes one thing from the accepted case. The third keeps the right CA, which also
    // signed the `elsewhere` certificate, so the host name alone is wrong.
    for (const Refused& r :
         {Refused{url, (d / "other_ca.pem").string(), "another CA"},
          Refused{url, "", "the system's store, which has no test CA"},
          Refused{"https://localhost:" + std::to_string(misnamed.port), ca, "a certificate of another host"}}) {
        auto refused = store(r.url, r.ca);
        EXPECT_FALSE(refused->Profile("Cai")) << r.why;
        EXPECT_EQ(refused->LastStatus(), 0) << r.why << ": no answer was read";
        EXPECT_FALSE(refused->HasSession()) << r.why << ": not even a session was made";
    }
}

}  // namespace
}  // namespace zo::test
