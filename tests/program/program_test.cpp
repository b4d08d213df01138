// zeltaorvo run as a process: what a bad option, a data folder in use and a damaged or read-only
// store give (one line, and the exit code).
#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include "program/program_run.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

// Starts the program as a child process, gives it a hostile option, path or store, and judges it
// by its exit code, by its two output streams read as one text, and by the files it leaves behind.
// Nearly every test makes its own temporary folder and passes it as the data folder, so no test
// sees another's state. Where one line is demanded, newline characters are counted, so a message
// without its final newline would count as none. Tests that damage a store first run the program
// to create it, then change the file on disk and run the program again.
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
    // The text is searched for inside the output, so a row needs only the telling part of the
    // message. The numbers are ones a lenient parser would let through: 1e999 is beyond the range
    // of a double, while strtod reads inf, nan and the hexadecimal 0x10 without complaint. The
    // --record path holds an extra "/./", so it differs from the --scenario path as text and yet
    // names the same file; comparing the strings alone would miss it.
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
        {{"--services-url", "http://example.org"}, "plain http is only for a server on this machine"},
        {{"--services-url", "ftp://127.0.0.1"}, "--services-url needs a server's address"},
        {{"--services-url", "http://127.0.0.1:1", "--services", "offline"}, "choose two platforms"},
        {{"--services-url", "http://127.0.0.1:1", "--services-dir", dir}, "--services-dir names the local"},
        {{"--services-ca", dir + "/ca.pem"}, "--services-ca needs --services-url"},
        {{"--services-timeout", "0"}, "--services-timeout needs a number of seconds from 0.1 to 600"},
        {{"services", "link-code"}, "services link-code needs --services-url"},
    };
    for (const Case& c : cases) {
        // The ordinary options come first and the case's own are added after them. With --frames 2
        // a wrongly accepted option ends in a short run and a wrong exit code, not in a game that
        // goes on.
        std::vector<std::string> args{"--headless", "--quiet", "--frames", "2", "--data-dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = Program(args);
        // Without this a failure would not tell which row it came from, since the expectations are
        // shared by the whole table.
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
    // Exit code 1 stands for a file that cannot be used, against 2 for a bad option. /dev/zero
    // never reaches an end and reports a size of 0, so the 16 MiB limit has to hold while reading,
    // not by the reported size. /dev/full opens normally and fails each write with "No space left
    // on device", so a check at opening alone would not notice it.
    const Case cases[] = {
        {{"--scenario", dir}, "is a folder"},
        {{"--scenario", "/dev/zero"}, "larger than 16 MiB"},
        {{"--log", "/dev/full"}, "cannot write the log file /dev/full: No space left on device"},
        {{"--log", dir + "/no/such/folder.log"}, "cannot write the log file"},
        {{"--screenshot-every", "1", "--screenshot-dir", dir + "/a_file/shots"},
         "cannot write screenshots into " + dir + "/a_file/shots: Not a directory"},
    };
    // The last case needs a plain file where its path expects a folder, which gives "Not a
    // directory". The temporary stream closes at the end of this statement, so the file is
    // complete before the first run.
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

TEST(Program, NamedPipesAndFoldersAreRefusedForTheRunsFilesInOneLine) {
    // A FIFO would block the program in open() until another program opened its other end.
    TempDir data("program");
    const std::string dir = data.path().string();
    const std::string fifo = dir + "/pipe";
    // Nobody opens the other end of this pipe during the test, so a program that opened it in the
    // blocking way would wait until its alarm.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* option : {"--log", "--record", "--stats", "--final-state", "--scenario"}) {
        for (const std::string& path : {fifo, dir}) {
            SCOPED_TRACE(std::string(option) + " " + path);
            // The limit is 60 seconds in place of the default 300. A blocked run is killed by its
            // alarm and comes back as code -1, which fails the check for 1. The store gets a
            // subfolder of its own, so the folder handed to the option is not also the data
            // folder.
            const ProgramRun run =
                Program({"--headless", "--quiet", "--frames", "2", "--data-dir", dir + "/store", option, path}, 60);
            EXPECT_EQ(run.code, 1) << run.output;
            EXPECT_EQ(Lines(run.output), 1u) << run.output;
            EXPECT_NE(run.output.find(path == fifo ? "is a named pipe" : "is a folder"), std::string::npos)
                << run.output;
        }
    }
    // A character device is a file to read and write.
    EXPECT_EQ(Program({"--headless", "--quiet", "--frames", "2", "--data-dir", dir + "/store", "--log", "/dev/null",
                       "--final-state", "/dev/null", "--stats", "/dev/null", "--record", "/dev/null"},
                      60)
                  .code,
              0);
}

TEST(Program, PathsThatCannotBeResolvedAreOneLineAndExitOneInTheGameAndEveryCommand) {
    TempDir data("program");
    const std::string dir = data.path().string();
    // The link's target is relative and is its own name, so following it never ends and the system
    // gives up with an error.
    std::filesystem::create_symlink("loop", data / "loop");
    // The import commands get a file that exists, so the unusable folder is what they fail on, not
    // a missing record.
    std::ofstream(data / "record.json") << "{}";
    std::string deep;
    while (deep.size() < 4096) deep += "/d";
    // Three ways for a path to fail: a link that leads to itself, one name of 4096 characters
    // where common file systems allow 255, and a path of short names that is too long as a whole.
    // For the last, "/d" is added 2048 times to reach 4096 characters, the limit on Linux even
    // before the folder in front is counted.
    const std::string paths[] = {dir + "/loop/x", dir + "/" + std::string(4096, 'a'), dir + deep};
    const std::vector<std::string> commands[] = {
        {"progress", "export"},
        {"settings", "export"},
        {"progress", "import", dir + "/record.json"},
        {"settings", "import", dir + "/record.json"},
        {"services", "show"},
        {"services", "rename", "Ana"},
        {"runs", "list"},
        {"runs", "export", "1", dir + "/run.txt"},
        {"--headless", "--quiet", "--frames", "2"},
    };
    // With --data-dir all 9 commands run on 3 paths, 27 runs. With --services-dir the six
    // progress, settings and runs commands are skipped, which leaves 3 commands on 3 paths, 9
    // more.
    for (const std::string& path : paths)
        for (const char* option : {"--data-dir", "--services-dir"})
            for (const std::vector<std::string>& command : commands) {
                const bool services = std::string_view(option) == "--services-dir";
                if (services && (command[0] == "progress" || command[0] == "settings" || command[0] == "runs"))
                    continue;  // not used
                std::vector<std::string> args{option, path};
                // A usable data folder goes along with the bad services folder, so only the path
                // under test can cause the failure.
                if (services) args.insert(args.end(), {"--data-dir", dir + "/data"});
                args.insert(args.end(), command.begin(), command.end());
                const ProgramRun run = Program(args, 60);
                SCOPED_TRACE(std::string(option) + " " + path.substr(0, 40) + "... " + command[0]);
                EXPECT_EQ(run.code, 1) << run.output.substr(0, 300);
                EXPECT_EQ(Lines(run.output), 1u) << run.output.substr(0, 300);
                // An exception that nobody catches makes the C++ runtime print a line with
                // "terminate" and abort. The std::filesystem calls that take no error_code throw
                // on paths like these, so this tells a handled error from a crash.
                EXPECT_EQ(run.output.find("terminate"), std::string::npos) << run.output.substr(0, 300);
            }
}

TEST(Program, AFileThatFailsAtTheEndLeavesTheOthersWrittenAndExitsOne) {
    TempDir data("program");
    const std::string dir = data.path().string();
    // Two pictures are asked for on frame 1 and the run quits on frame 2. One can be written and
    // the other cannot, which gives the "1 of the run's 2" expected below.
    std::ofstream(data / "shots.txt") << "frame 1 screenshot taken\nframe 1 screenshot blocked\nframe 2 quit\n";
    std::filesystem::create_directories(data / "shots" / "blocked.png");  // a folder where the picture goes
    const ProgramRun run =
        Program({"--headless", "--data-dir", dir + "/store", "--scenario", dir + "/shots.txt", "--screenshot-dir",
                 dir + "/shots", "--stats", "/dev/full", "--final-state", dir + "/state.txt"});
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("The statistics /dev/full could not be written completely"), std::string::npos);
    EXPECT_NE(run.output.find("1 of the run's 2 screenshots could not be written"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(data / "shots" / "taken.png"));
    // file_size throws when the file is missing, so this fails for an absent file as well as for
    // an empty one.
    EXPECT_GT(std::filesystem::file_size(data / "state.txt"), 0u) << "written although the statistics failed first";

    // --quiet keeps the log off the console, not the reason for the status.
    const ProgramRun quiet =
        Program({"--headless", "--quiet", "--frames", "2", "--data-dir", dir + "/store", "--stats", "/dev/full"});
    EXPECT_EQ(quiet.code, 1);
    // The whole output is compared, so one more line on either stream would fail the test.
    EXPECT_EQ(quiet.output, "zeltaorvo: The statistics /dev/full could not be written completely\n");
}

TEST(Program, ASecondGameOnAFolderInUseIsRefused) {
    TempDir data("program");
    std::string error;
    // The test process takes the lock itself and so plays the part of the running game.
    std::optional<DataDirectoryLock> running = DataDirectoryLock::Acquire(data.path(), &error);
    ASSERT_TRUE(running) << error;
    const ProgramRun second = Program({"--headless", "--quiet", "--frames", "2", "--data-dir", data.path().string()});
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.output,
              "zeltaorvo: the data folder " + data.path().string() + " is in use by another running zeltaorvo\n");
    // Exporting only reads the progress, and it must work while the lock is still held.
    const ProgramRun exported = Program({"--data-dir", data.path().string(), "progress", "export"});
    EXPECT_EQ(exported.code, 0) << exported.output;
    running.reset();
    EXPECT_EQ(Program({"--headless", "--quiet", "--frames", "2", "--data-dir", data.path().string()}).code, 0);

    // A game killed outright leaves no lock behind: the kernel releases it.
    const pid_t child = fork();
    // The child must never return into the test framework, or the remaining tests would run twice.
    // It waits in pause() with the lock in hand, and _exit leaves without running the parent's
    // exit handlers.
    if (child == 0) {
        std::optional<DataDirectoryLock> held = DataDirectoryLock::Acquire(data.path());
        pause();
        _exit(0);
    }
    for (int i = 0; i < 200 && DataDirectoryLock::Acquire(data.path()); ++i) usleep(5000);  // until it holds it
    EXPECT_FALSE(DataDirectoryLock::Acquire(data.path()));
    // SIGKILL cannot be caught, so no destructor in the child gets to release the lock. waitpid
    // returns once the process has ended, and only then is the lock tried again.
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
    // All 3012 bytes are compared, so the copy put aside must be the user's file unchanged, not a
    // shortened or repaired one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(3000, '\x01') + "random bytes");
}

TEST(Program, AStoreFileThatCannotBeWrittenStopsTheStart) {
    TempDir data("program");
    // These runs have to come before the permissions change: fs::permissions throws for a path
    // that does not exist, and both the store and the lock file are named below.
    ASSERT_EQ(Program({"--data-dir", data.path().string(), "progress", "export"}).code, 0);
    ASSERT_EQ(Program({"--headless", "--quiet", "--frames", "2", "--data-dir", data.path().string()}).code, 0);
    namespace fs = std::filesystem;
    const auto file = data / KeyValueStore::kFileName;
    // The mode is replaced, not added to, so nobody keeps the right to write, not even the owner.
    // The folder and the lock file are opened up next, which leaves the store file as the one
    // obstacle.
    fs::permissions(file, fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(data.path(), fs::perms::others_all, fs::perm_options::add);  // the lock file may be made
    fs::permissions(data / DataDirectoryLock::kFileName, fs::perms::all);
    LetOthersRead(data.path());
    // Permission bits do not stop root, so a run as root would write the store regardless.
    const int result = RunAsAnotherUser([&] {
        const ProgramRun run = Program({"--headless", "--quiet", "--frames", "2", "--data-dir", data.path().string()});
        const bool oneLine = Lines(run.output) == 1 && run.output.find("may not be written") != std::string::npos;
        // The number shows what went wrong: 10 means the game ran normally, 11 that it exited with
        // 1 but without the expected single line, and 9 that it was killed or timed out (code -1).
        return run.code == 1 && oneLine ? 0 : 10 + run.code;
    });
    EXPECT_EQ(result, 0);
    fs::permissions(file, fs::perms::owner_all);
}

TEST(Program, ADamagedServicesStoreIsKeptAsideAndTheGameStartsWithAFreshOne) {
    TempDir data("program");
    const std::string dir = data.path().string();
    const auto file = data / "services" / "services.sqlite3";
    ASSERT_EQ(Program({"--headless", "--quiet", "--frames", "30", "--data-dir", dir}).code, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    // The first half stays, so the file still begins like a database while the rest of its content
    // is gone. The second damage below replaces even the beginning.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);  // cut short
    const ProgramRun truncated = Program({"--headless", "--frames", "30", "--data-dir", dir});
    EXPECT_EQ(truncated.code, 0) << truncated.output;
    EXPECT_NE(truncated.output.find("is not a readable database; it is kept as " + file.string() + ".damaged"),
              std::string::npos)
        << truncated.output;
    EXPECT_EQ(Program({"--data-dir", dir, "services", "show"}).code, 0) << "a fresh store in its place";

    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(5000, 'z');
    const ProgramRun overwritten = Program({"--headless", "--frames", "2", "--data-dir", dir});
    EXPECT_EQ(overwritten.code, 0) << overwritten.output;
    // The name ending in ".damaged" is already taken by the first copy, so the second gets a
    // number and neither is lost.
    EXPECT_NE(overwritten.output.find("kept as " + file.string() + ".damaged.2"), std::string::npos);
    std::ifstream kept(file.string() + ".damaged.2", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(5000, 'z'));
}

TEST(Program, AServicesStoreThatCannotBeWrittenPlaysSignedOutAndShowStillReadsIt) {
    TempDir data("program");
    const std::string dir = data.path().string();
    ASSERT_EQ(Program({"--headless", "--quiet", "--frames", "30", "--data-dir", dir}).code, 0);
    ASSERT_EQ(Program({"--data-dir", dir, "services", "rename", "Ana"}).code, 0);
    namespace fs = std::filesystem;
    const auto services = data / "services";
    const auto file = services / "services.sqlite3";
    std::ifstream in(file, std::ios::binary);
    // The content is read before any permission changes, to compare with at the end.
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    fs::permissions(data.path(), fs::perms::all);  // the other user keeps the game's own files
    LetOthersRead(file);
    // Others may enter and list the folder but create nothing in it, and the file itself becomes
    // read-only for everyone. Reading must therefore work without making any helper file beside
    // the store.
    fs::permissions(services, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const int result = RunAsAnotherUser([&] {
        // The game gets a data folder of its own that it can write, so only the services store
        // stands in its way.
        const ProgramRun game =
            Program({"--headless", "--frames", "30", "--data-dir", dir + "/device", "--services-dir", services});
        const bool signedOut =
            game.output.find("warning: Game services are off, the game plays signed out") != std::string::npos;
        const ProgramRun shown = Program({"--services-dir", services, "services", "show"});
        const bool showed = shown.code == 0 && shown.output.find("\"display_name\": \"Ana\"") != std::string::npos;
        // Each failure adds its own power of two, so one number reports them all: 6 means the
        // signed-out line was missing and show failed, though the game itself started.
        return (game.code == 0 ? 0 : 1) + (signedOut ? 0 : 2) + (showed ? 0 : 4);
    });
    EXPECT_EQ(result, 0) << "1: the game did not start, 2: no line of being signed out, 4: show failed";
    std::ifstream after(file, std::ios::binary);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(after), {}) == bytes) << "nothing written";
    fs::permissions(services, fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_all);
}

// Writing to a peer that has gone fails, as it does when a server closes an idle connection under
// the program's feet; it does not end the program with SIGPIPE.
TEST(Program, AWriteToAPeerThatHasGoneDoesNotKillIt) {
    // Program() cannot be used here, because it keeps the reading end open to collect the output,
    // and this test needs a pipe with no reader.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // This has to come before the fork. A child that inherited the reading end would itself count
    // as a reader, and its writes would succeed.
    close(fds[0]);  // nobody reads
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Only standard output goes to the broken pipe; the error stream stays that of the test.
        dup2(fds[1], 1);
        const std::string_view emulator = ZO_PROGRAM_EMULATOR;
        // With an emulator, the list is the emulator, the program's path and --help; without one
        // it starts at the program. The null pointer at the end is how exec finds the end of the
        // list.
        std::vector<char*> argv;
        if (!emulator.empty()) argv.push_back(const_cast<char*>(ZO_PROGRAM_EMULATOR));
        argv.push_back(const_cast<char*>(ZO_PROGRAM));
        argv.push_back(const_cast<char*>("--help"));
        argv.push_back(nullptr);
        if (emulator.empty())
            execv(ZO_PROGRAM, argv.data());
        else
            execvp(ZO_PROGRAM_EMULATOR, argv.data());
        _exit(127);
    }
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The default action of SIGPIPE ends the process, which waitpid reports as ended by a signal
    // and not as an exit.
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status));
}

TEST(Program, DrawingOnlySomeFramesShowsTheSamePictureOnThem) {
    // A long run may draw only every N-th frame; what it does draw must be what a run that draws
    // every frame shows on that frame (the moving sky included).
    TempDir data("program");
    const std::string dir = data.path().string();
    const auto shot = [&](const std::string& name, std::vector<std::string> extra) {
        // The fixed seed and the missing ads make both runs play alike, and a data folder for each
        // name keeps the second from starting with what the first saved. 31 frames are enough to
        // reach the picture of frame 30.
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
    // A missing picture reads as an empty string, and two empty strings would compare equal below.
    ASSERT_FALSE(everyFrame.empty());
    // 600 is more than the 31 frames of the run, so frame 30 is not due by that count and has to
    // be drawn for the sake of its screenshot.
    EXPECT_TRUE(shot("some", {"--draw-every", "600"}) == everyFrame);
}

}  // namespace
}  // namespace zo::test
