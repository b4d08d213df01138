#pragma once
/// Running the program as a process in the program's tests.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zo::test {

struct ProgramRun {
    int code = -1;
    std::string output;  // the standard output and error streams together
};

/// Runs the program with `args`. A run still going after `timeoutSeconds` is killed (code -1): a
/// program blocked for ever fails its test instead of hanging it.
inline ProgramRun Program(const std::vector<std::string>& args, unsigned timeoutSeconds = 300) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        alarm(timeoutSeconds);
        // A cross build's program runs under its emulator (qemu-user).
        const std::string_view emulator = ZO_PROGRAM_EMULATOR;
        std::vector<char*> argv;
        if (!emulator.empty()) argv.push_back(const_cast<char*>(ZO_PROGRAM_EMULATOR));
        argv.push_back(const_cast<char*>(ZO_PROGRAM));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (emulator.empty())
            execv(ZO_PROGRAM, argv.data());
        else
            execvp(ZO_PROGRAM_EMULATOR, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    ProgramRun run;
    std::array<char, 4096> buffer{};
    for (ssize_t n; (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0;) run.output.append(buffer.data(), n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace zo::test
