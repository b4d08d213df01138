/*
 * Runs redis-server as a direct child process and talks to it over plain loopback sockets. Start
 * fixes the folder, password and port, writes the URL file, and then launches the server; Restart
 * repeats only the launch, so the URL and its file stay valid. Launch_ returns once the port
 * accepts connections, or fails when the child ends or time runs out. The process id is the shared
 * state: a value above zero means there is a child to signal and reap.
 */
#include "support/redis_instance.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "support/loopback_process.h"

namespace zo::test {

namespace fs = std::filesystem;

std::unique_ptr<RedisInstance> RedisInstance::Start(std::string* error) {
    std::unique_ptr<RedisInstance> redis(new RedisInstance());
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "zo-redis-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a folder for Redis";
        return nullptr;
    }
    redis->_folder = pattern;
    if (RunningAsRoot() && chown(redis->_folder.c_str(), kServerUid, kServerGid) != 0) {
        if (error) *error = "cannot give the Redis folder to nobody";
        return nullptr;
    }
    redis->_password = RandomHex(16);
    // Port and password must both be set before the file is written, because Url() is built from
    // them.
    redis->_port = FreeLoopbackPort();
    redis->_urlFile = redis->_folder / "redis-url";
    {
        std::ofstream out(redis->_urlFile);
        out << redis->Url() << '\n';
    }
    // The folder and this file are handed to the server user, so a process running as that user
    // can read the URL.
    if (RunningAsRoot() && chown(redis->_urlFile.c_str(), kServerUid, kServerGid) != 0) {
        if (error) *error = "cannot give the Redis URL file to nobody";
        return nullptr;
    }
    // On failure the local pointer destroys the instance, which removes the folder.
    if (!redis->Launch_(error)) return nullptr;
    return redis;
}

// Uses the stored port, password and folder, and expects no earlier child to be running, since
// _pid is overwritten.
bool RedisInstance::Launch_(std::string* error) {
    const std::string port = std::to_string(_port);
    const std::vector<std::string> args = {"/usr/bin/redis-server",
                                           "--bind",
                                           "127.0.0.1",
                                           "--port",
                                           port,
                                           "--requirepass",
                                           _password,
                                           "--save",
                                           "",
                                           "--appendonly",
                                           "no",
                                           "--dir",
                                           _folder.string(),
                                           "--logfile",
                                           (_folder / "redis.log").string()};
    std::fflush(nullptr);
    _pid = fork();
    if (_pid < 0) {
        if (error) *error = "cannot fork to start Redis";
        return false;
    }
    if (_pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            // The standard streams are discarded; what the server has to say goes to redis.log in
            // the folder.
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        if (!DropToServerUser()) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Up to 200 tries 25 ms apart, so about 5 seconds before giving up.
    for (int i = 0; i < 200; ++i) {
        if (PortAccepts(_port)) return true;
        int status = 0;
        // WNOHANG only looks: it returns the id once the child has ended, for instance with 127
        // when the program is not there, and so cuts the wait short.
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            // The child is reaped here, so its id must be forgotten before Kill_ below could
            // signal it.
            _pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (error) *error = "redis-server did not start (is the redis-server package installed?)";
    Kill_();
    return false;
}

void RedisInstance::Kill_() {
    if (_pid <= 0) return;
    kill(_pid, SIGKILL);
    int status = 0;
    // SIGKILL cannot be ignored, so this wait is short; it reaps the child, which would otherwise
    // stay a zombie.
    waitpid(_pid, &status, 0);
    _pid = -1;
}

RedisInstance::~RedisInstance() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        // Gives the server about 2 seconds (200 times 10 ms) to end after SIGTERM; waitpid returns
        // 0 while it is still running.
        for (int i = 0; i < 200 && waitpid(_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Kill_();
    }
    std::error_code ec;
    fs::remove_all(_folder, ec);
}

std::string RedisInstance::Url() const {
    return "redis://:" + _password + "@127.0.0.1:" + std::to_string(_port) + "/0";
}

bool RedisInstance::Restart(std::string* error) {
    // The old server must be gone first, as the new one binds the same port.
    Kill_();
    return Launch_(error);
}

// Opens a new connection for each call, so nothing set on a connection, such as a selected
// database, carries over to the next.
std::string RedisInstance::Command(const std::string& words) const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(_port));
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // Inline commands: the tests' words hold no spaces of their own.
        const std::string request = "AUTH " + _password + "\r\n" + words + "\r\nQUIT\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    // The first line answers AUTH and the last QUIT; what lies between answers the command.
    const auto first = answer.find("\r\n");
    const auto last = answer.rfind("+OK\r\n");
    // A lone "+OK" or a refused login leaves nothing between the two marks and gives "".
    if (first == std::string::npos || last == std::string::npos || last <= first) return "";
    // For PING the answer is "+OK\r\n+PONG\r\n+OK\r\n": first is 3, last is 12, so 7 characters
    // from 5 give "+PONG\r\n". The type sign and line end stay in the result.
    return answer.substr(first + 2, last - first - 2);
}

}  // namespace zo::test
