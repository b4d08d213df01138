// zeltaorvo run as a process: what a bad option, a data folder in use and a damaged or read-only
// store give (one line, and the exit code).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/data_directory_lock.h"
#include "platform/storage/key_value_store.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

struct ProgramRun {
    int code = -1;
    std::string output;  // the standard output and error streams together
};

/// Runs the program with `args` and a few frames' budget, in a headless run.
ProgramRun Program(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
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

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Program, BadOptionsAreOneLineAndExitTwo) {
    TempDir data("program");
    const std::string dir = data.path().string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--scene-screenshots", "9223372036854775807"}, "--scene-screenshots needs"},
        {{"--frames", "1000000000001"}, "--frames needs"},
        {{"--seconds", "1e999"}, "--seconds needs"},
        {{"--seconds", "inf"}, "--seconds needs"},
        {{"--seconds", "0x10"}, "--seconds needs"},
        {{"--seconds", "nan"}, "--seconds needs"},
        {{"--safe-area", "nan,0,0,0"}, "--safe-area needs"},
        {{"--window-size", "1280x720"}, "--window-size needs W,H"},
        {{"--window-size", "10,720"}, "--window-size needs W,H"},
        {{"--safe-area", "0,0,inf,0"}, "--safe-area needs"},
        {{"--safe-area", "200,0,100,0"}, "--safe-area 200,0,100,0 leaves too little of the 540 x 960 screen"},
        {{"--safe-area", "0,300,0,200"}, "leaves too little"},
        {{"--scene", "bogus_scene"}, "--scene needs splash_scene, main_scene or endless_scene"},
        {{"--scene", "game_scene"}, "--scene needs"},
        {{"--until-scene", "main"}, "--until-scene needs splash_scene, main_scene or endless_scene"},
        {{"--scenario", dir + "/play.txt", "--record", dir + "/./play.txt"},
         "--scenario and --record name the same file " + dir + "/./play.txt"},
        {{"--log", dir + "/run.txt", "--stats", dir + "/run.txt"}, "--log and --stats name the same file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--quiet", "--frames", "2", "--data-dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = Program(args);
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(Lines(run.output), 1u) << run.output;
    }
}

TEST(Program, FilesThatCannotBeUsedAreOneLineAndExitOne) {
    TempDir data("program");
    const std::string dir = data.path().string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--scenario", dir}, "is a folder"},
        {{"--scenario", "/dev/zero"}, "larger than 16 MiB"},
        {{"--log", "/dev/full"}, "cannot write the log file /dev/full: No space left on device"},
        {{"--log", dir + "/no/such/folder.log"}, "cannot write the log file"},
        {{"--screenshot-every", "1", "--screenshot-dir", dir + "/a_file/shots"},
         "cannot write screenshots into " + dir + "/a_file/shots: Not a directory"},
    };
    std::ofstream(data / "a_file") << "not a folder";
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--quiet", "--frames", "2", "--data-dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = Program(args);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(Lines(run.output), 1u) << run.output;
    }
}

TEST(Program, AFileThatFailsAtTheEndLeavesTheOthersWrittenAndExitsOne) {
    TempDir data("program");
    const std::string dir = data.path().string();
    std::ofstream(data / "shots.txt") << "frame 1 screenshot taken\nframe 1 screenshot blocked\nframe 2 quit\n";
    std::filesystem::create_directories(data / "shots" / "blocked.png");  // a folder where the picture goes
    const ProgramRun run =
        Program({"--headless", "--data-dir", dir + "/store", "--scenario", dir + "/shots.txt", "--screenshot-dir",
                 dir + "/shots", "--stats", "/dev/full", "--final-state", dir + "/state.txt"});
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("The statistics /dev/full could not be written completely"), std::string::npos);
    EXPECT_NE(run.output.find("1 of the run's 2 screenshots could not be written"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(data / "shots" / "taken.png"));
    EXPECT_GT(std::filesystem::file_size(data / "state.txt"), 0u) << "written although the statistics failed first";

    // --quiet keeps the log off the console, not the reason for the status.
    const ProgramRun quiet =
        Program({"--headless", "--quiet", "--frames", "2", "--data-dir", dir + "/store", "--stats", "/dev/full"});
    EXPECT_EQ(quiet.code, 1);
    EXPECT_EQ(quiet.output, "zeltaorvo: The statistics /dev/full could not be written completely\n");
}

TEST(Program, ASecondGameOnAFolderInUseIsRefused) {
    TempDir data("program");
    std::string error;
    std::optional<DataDirectoryLock> running = DataDirectoryLock::Acquire(data.path(), &error);
    ASSERT_TRUE(running) << error;
    const ProgramRun second = Program({"--headless", "--quiet", "--frames", "2", "--data-dir", data.path().string()});
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.output,
              "zeltaorvo: the data folder " + data.path().string() + " is in use by another running zeltaorvo\n");
    const ProgramRun exported = Program({"--data-dir", data.path().string(), "progress", "export"});
    EXPECT_EQ(exported.code, 0) << exported.output;
    running.reset();
    EXPECT_EQ(Program({"--headless", "--quiet", "--frames", "2", "--data-dir", data.path().string()}).code, 0);

    // A game killed outright leaves no lock behind: the kernel releases it.
    const pid_t child = fork();
    if (child == 0) {
        std::optional<DataDirectoryLock> held = DataDirectoryLock::Acquire(data.path());
        pause();
        _exit(0);
    }
    for (int i = 0; i < 200 && DataDirectoryLock::Acquire(data.path()); ++i) usleep(5000);  // until it holds it
    EXPECT_FALSE(DataDirectoryLock::Acquire(data.path()));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(DataDirectoryLock::Acquire(data.path()));
}

TEST(Program, AStoreThatIsNotADatabaseIsKeptAsideAndTheGameStarts) {
    TempDir data("program");
    const auto file = data / KeyValueStore::kFileName;
    std::ofstream(file, std::ios::binary) << std::string(3000, '\x01') << "random bytes";
    const ProgramRun run = Program({"--headless", "--frames", "2", "--data-dir", data.path().string()});
    EXPECT_EQ(run.code, 0) << run.output;
    const std::string aside = file.string() + ".damaged";
    EXPECT_NE(run.output.find("kept as " + aside), std::string::npos) << run.output;
    std::ifstream kept(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(3000, '\x01') + "random bytes");
}

TEST(Program, AStoreFileThatCannotBeWrittenStopsTheStart) {
    TempDir data("program");
    ASSERT_EQ(Program({"--data-dir", data.path().string(), "progress", "export"}).code, 0);
    ASSERT_EQ(Program({"--headless", "--quiet", "--frames", "2", "--data-dir", data.path().string()}).code, 0);
    namespace fs = std::filesystem;
    const auto file = data / KeyValueStore::kFileName;
    fs::permissions(file, fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(data.path(), fs::perms::others_all, fs::perm_options::add);  // the lock file may be made
    fs::permissions(data / DataDirectoryLock::kFileName, fs::perms::all);
    LetOthersRead(data.path());
    const int result = RunAsAnotherUser([&] {
        const ProgramRun run = Program({"--headless", "--quiet", "--frames", "2", "--data-dir", data.path().string()});
        const bool oneLine = Lines(run.output) == 1 && run.output.find("may not be written") != std::string::npos;
        return run.code == 1 && oneLine ? 0 : 10 + run.code;
    });
    EXPECT_EQ(result, 0);
    fs::permissions(file, fs::perms::owner_all);
}

TEST(Program, DrawingOnlySomeFramesShowsTheSamePictureOnThem) {
    // A long run may draw only every N-th frame; what it does draw must be what a run that draws
    // every frame shows on that frame (the moving sky included).
    TempDir data("program");
    const std::string dir = data.path().string();
    const auto shot = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless",
                                      "--quiet",
                                      "--seed",
                                      "3",
                                      "--ads",
                                      "off",
                                      "--scene",
                                      "main_scene",
                                      "--frames",
                                      "31",
                                      "--screenshot-every",
                                      "30",
                                      "--screenshot-dir",
                                      dir + "/" + name,
                                      "--data-dir",
                                      dir + "/" + name + "-data"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramRun run = Program(args);
        EXPECT_EQ(run.code, 0) << run.output;
        std::ifstream in(data / name / "frame_30.png", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string everyFrame = shot("every", {});
    ASSERT_FALSE(everyFrame.empty());
    EXPECT_TRUE(shot("some", {"--draw-every", "600"}) == everyFrame);
}

}  // namespace
}  // namespace zo::test
