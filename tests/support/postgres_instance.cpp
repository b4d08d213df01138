/*
 * Builds a temporary database cluster and drives it through PostgreSQL's own command-line tools,
 * each run in a forked child that waits for the tool to end. Start finds the tools, makes a
 * private folder, runs initdb and then tries ports until pg_ctl reports a running server. The
 * folder, password and port outlive a Stop, so Resume brings back the same cluster at the same
 * URL. The running flag follows what pg_ctl reported and decides whether Stop and Resume do
 * anything. Freeze bypasses the tools and signals the server's processes directly.
 */
#include "support/postgres_instance.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include "support/loopback_process.h"

namespace zo::test {

namespace {

namespace fs = std::filesystem;

// A non-empty ZO_PG_BINDIR wins unchecked. Otherwise the highest version folder that holds initdb
// is taken, and an empty path means none was found.
fs::path FindBinDir() {
    if (const char* env = std::getenv("ZO_PG_BINDIR"); env && *env) return env;
    fs::path best;
    int bestVersion = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string name = entry.path().filename().string();
        // Compared as numbers, since as text "9" would sort above "16"; a name that doesn't start
        // with a number gives 0 and is passed over.
        const int version = std::atoi(name.c_str());
        if (version > bestVersion && fs::exists(entry.path() / "bin" / "initdb", ec)) {
            bestVersion = version;
            best = entry.path() / "bin";
        }
    }
    return best;
}

// Keeps the end of the log, where the latest failure stands; a file that cannot be opened gives an
// empty string.
std::string Tail(const fs::path& file, std::size_t bytes = 2000) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

}  // namespace

// Runs one tool to its end and succeeds only on exit code 0. args[0] must be a full path, because
// execv does not search PATH.
bool PostgresInstance::Run_(const std::vector<std::string>& args, std::string* error, bool withPassword) const {
    const fs::path log = _folder / "commands.log";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        if (error) *error = "cannot fork to run " + args.front();
        return false;
    }
    if (child == 0) {
        // Opened before the user changes, so the child writes through a descriptor it already
        // holds. Appending keeps the output of earlier commands.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, 0);
        if (!DropToServerUser()) _exit(126);
        // The password travels in the environment, which keeps it out of the command line.
        if (withPassword) setenv("PGPASSWORD", _password.c_str(), 1);
        setenv("LC_ALL", "C", 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child without running the test process's
        // exit handlers and static destructors, which the fork copied.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (error) *error = args.front() + " failed: " + Tail(log);
    return false;
}

std::unique_ptr<PostgresInstance> PostgresInstance::Start(std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<PostgresInstance> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    std::unique_ptr<PostgresInstance> pg(new PostgresInstance());
    pg->_bin = FindBinDir();
    if (pg->_bin.empty()) return fail("no PostgreSQL server found in /usr/lib/postgresql (set ZO_PG_BINDIR)");
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "zo-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return fail("cannot make a folder from " + pattern);
    // From here on the destructor removes the folder, so each later failure return also cleans up.
    pg->_folder = pattern;
    // The folder belongs to the user the server runs as; only that user may read it.
    if (RunningAsRoot() && chown(pg->_folder.c_str(), kServerUid, kServerGid) != 0)
        return fail("cannot give " + pg->_folder.string() + " to nobody");
    chmod(pg->_folder.c_str(), 0700);
    pg->_password = RandomHex(16);
    const fs::path pwfile = pg->_folder / "pwfile";
    { std::ofstream(pwfile) << pg->_password << '\n'; }
    chmod(pwfile.c_str(), 0600);
    // initdb runs as the server user and must be able to read this file, which mode 0600 opens to
    // its owner alone.
    if (RunningAsRoot() && chown(pwfile.c_str(), kServerUid, kServerGid) != 0)
        return fail("cannot give the password file");
    std::string why;
    if (!pg->Run_({(pg->_bin / "initdb").string(), "-D", (pg->_folder / "data").string(), "-U", pg->_user,
                   "--pwfile=" + pwfile.string(), "--auth-local=trust", "--auth-host=scram-sha-256", "-N", "-E", "UTF8",
                   "--locale=C"},
                  &why))
        return fail(why);
    // Only initdb needs the file; later connections use the copy in _password.
    fs::remove(pwfile, ec);
    // A port can be taken between choosing it and binding it: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        pg->_port = FreeLoopbackPort();
        // Each attempt starts the same cluster on a newly chosen port, and `why` keeps the message
        // of the last failure.
        if (pg->_port != 0 && pg->StartServer_(&why)) return pg;
    }
    return fail(why);
}

// Needs _port set and initdb done. Durability is switched off for speed, as the data need not
// survive a crash. The Unix socket goes into the instance's own folder.
bool PostgresInstance::StartServer_(std::string* error) {
    const std::string options = "-p " + std::to_string(_port) + " -k " + _folder.string() +
                                " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off"
                                " -c full_page_writes=off -c max_connections=100 -c shared_buffers=16MB";
    _running = Run_({(_bin / "pg_ctl").string(), "-D", (_folder / "data").string(), "-w", "-t", "30", "-l",
                     (_folder / "server.log").string(), "-o", options, "start"},
                    error);
    // Run_ has already set the message from the command log; the server's own log is added because
    // pg_ctl sends the server's output there.
    if (!_running && error) *error += Tail(_folder / "server.log");
    return _running;
}

PostgresInstance::~PostgresInstance() {
    // The server must end before its data folder is removed.
    Stop();
    std::error_code ec;
    if (!_folder.empty()) fs::remove_all(_folder, ec);
}

bool PostgresInstance::Stop(std::string* error) {
    if (!_running) return true;
    const bool stopped = Run_(
        {(_bin / "pg_ctl").string(), "-D", (_folder / "data").string(), "-w", "-t", "30", "-m", "fast", "stop"}, error);
    // After a failed stop the flag stays true, so a later call tries again.
    if (stopped) _running = false;
    return stopped;
}

bool PostgresInstance::Resume(std::string* error) { return _running || StartServer_(error); }

// Leaves _running alone. Unfreeze before Stop, since a stopped process cannot carry out the
// shutdown that pg_ctl waits up to 30 seconds for.
bool PostgresInstance::Freeze(bool frozen) {
    pid_t postmaster = 0;
    {
        std::ifstream pidFile(_folder / "data" / "postmaster.pid");
        // The first line of postmaster.pid is the main server process's id; without the file there
        // is nothing to signal.
        if (!(pidFile >> postmaster) || postmaster <= 0) return false;
    }
    std::vector<pid_t> pids = {postmaster};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the command may hold spaces, the part after its ')' does not.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // For "71 (a b) S 70 ..." the rest is " S 70 ...", giving state S and parent 70.
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == postmaster) pids.push_back(std::stoi(name));
    }
    bool ok = true;
    // kill stands before `&& ok` so that one failure does not keep the remaining processes from
    // being signalled.
    for (pid_t pid : pids) ok = kill(pid, frozen ? SIGSTOP : SIGCONT) == 0 && ok;
    return ok;
}

std::string PostgresInstance::Url(const std::string& database) const {
    return "postgresql://" + _user + ":" + _password + "@127.0.0.1:" + std::to_string(_port) + "/" + database;
}

bool PostgresInstance::CreateDatabase(const std::string& name, std::string* error) const {
    // Connecting over TCP takes the password-checked route, hence withPassword.
    return Run_({(_bin / "createdb").string(), "-h", "127.0.0.1", "-p", std::to_string(_port), "-U", _user, name},
                error, /*withPassword=*/true);
}

PostgresInstance* SharedPostgres() {
    // The lambda runs once, so a failed start is not retried: later callers also get null, without
    // a new test failure.
    static std::unique_ptr<PostgresInstance> shared = [] {
        std::string error;
        auto pg = PostgresInstance::Start(&error);
        if (!pg) ADD_FAILURE() << "cannot start PostgreSQL: " << error;
        return pg;
    }();
    return shared.get();
}

}  // namespace zo::test
