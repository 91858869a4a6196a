// The built binary when a run does not go to plan: an output that cannot be
// written, a run stopped by a signal, inputs whose points end early. Nothing
// finished before is lost, no partial file takes an output's name, and the
// exit status tells a script what happened.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "held_conversion.h"
#include "spawned_tavrine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::files_in;
using test::TempDir;
using test::without_time;

constexpr const char* kEarlierOutput = "1 2 3 earlier output\r\n";

LasFileBuilder points(int count) {
    LasFileBuilder builder(2, 2);
    for (int i = 0; i < count; ++i) {
        builder.add_point({.x = 123456 + i, .y = -789, .z = 5, .intensity = 3000, .red = 10, .green = 20, .blue = 30});
    }
    return builder;
}

size_t line_count(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

struct Finished {
    int exit_status = -1;
    std::string err;
};

Finished run_tavrine(const TempDir& dir, const std::vector<std::string>& args,
                     std::optional<rlim_t> file_size_limit = std::nullopt, bool file_size_signal_ignored = true) {
    TempDir streams;
    const pid_t child = test::spawn_tavrine(
        {dir.path(), args, streams.file("out"), streams.file("err"), file_size_limit, file_size_signal_ignored});
    Finished run;
    run.exit_status = test::wait_for_exit_status(child);
    run.err = read_file(streams.file("err"));
    return run;
}

// With SIGXFSZ ignored, as a shell may start it, or at its default, which
// the program itself sets aside.
TEST(CommandLineOutcome, AnOutputThatCannotBeWrittenFailsAndTheRunGoesOn) {
    for (const bool signal_ignored : {true, false}) {
        SCOPED_TRACE(signal_ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
        TempDir dir;
        ASSERT_TRUE(points(5000).write(dir.file("big.las")));  // about 170 kB of text
        ASSERT_TRUE(points(3).write(dir.file("small.las")));
        test::write_file(dir.path() / "big.txt", kEarlierOutput);

        const std::vector<std::string> args = {"--overwrite", "--force", "txt", "big.las", "small.las"};
        const Finished r = run_tavrine(dir, args, 20000, signal_ignored);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(without_time(r.err),
                  "unzipping 'big.las' ...\n"
                  "ERROR: cannot write 'big.txt': File too large\n"
                  "unzipping 'small.las' ...\n"
                  "1 of 2 files converted, 1 failed - took T secs.\n");
        EXPECT_EQ(read_file(dir.path() / "big.txt"), kEarlierOutput);
        EXPECT_EQ(line_count(read_file(dir.path() / "small.txt")), 3u);
        EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"big.las", "big.txt", "small.las", "small.txt"}));

        // The same run without the limit replaces the earlier output.
        const Finished unlimited = run_tavrine(dir, args);
        EXPECT_EQ(unlimited.exit_status, 0) << unlimited.err;
        EXPECT_EQ(line_count(read_file(dir.path() / "big.txt")), 5000u);
    }
}

TEST(CommandLineOutcome, InputsWhosePointsEndEarlyKeepTheirOutputAndExitWithOne) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* message;
        size_t lines;
    };
    const Case cases[] = {
        {"file cut after 6 of 10 points", {}, "WARNING: end-of-file after 6 of 10 points\n", 6},
        {"point 4 too big for mm", {"--precision", "mm"},
         "ERROR: x coordinate of point 4 does not fit in 32 bits at the new scale factor. reading stops\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LasFileBuilder cut = points(10);
        if (c.options.empty()) {
            cut.truncate_at = cut.build().size() - 4 * 26 + 3;  // 6 whole points and a piece
        } else {
            cut.points[4].x = 2000000000;  // 20,000,000,000 at 0.001 does not fit in 32 bits
        }
        ASSERT_TRUE(cut.write(dir.file("cut.las")));
        ASSERT_TRUE(points(3).write(dir.file("whole.las")));

        std::vector<std::string> args = c.options;
        for (const char* arg : {"--force", "txt", "cut.las", "whole.las"}) args.push_back(arg);
        const Finished r = run_tavrine(dir, args);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(without_time(r.err),
                  std::string("unzipping 'cut.las' ...\n") + c.message +
                      "unzipping 'whole.las' ...\n1 of 2 files converted, 1 incomplete - took T secs.\n");
        EXPECT_EQ(line_count(read_file(dir.path() / "cut.txt")), c.lines);
        EXPECT_EQ(line_count(read_file(dir.path() / "whole.txt")), 3u);

        const Finished whole_alone = run_tavrine(dir, {"--overwrite", "--force", "txt", "whole.las"});
        EXPECT_EQ(whole_alone.exit_status, 0);
    }
}

// The file being converted is read from a named pipe that the test fills
// with the header and the first 20,000 of 30,000 points and then keeps
// open: the conversion cannot end by itself, and once its temporary file
// holds text it is certainly midway. Only then does the signal go out.
TEST(CommandLineOutcome, AnInterruptedRunRemovesItsTemporaryFileAndKeepsEarlierOutputs) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that ends early must not end the test
    const LasFileBuilder announced = points(30000);
    const std::vector<uint8_t> bytes = announced.build();
    const size_t fed = bytes.size() - 10000 * 26;

    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string name = signal_number == SIGINT ? "SIGINT" : signal_number == SIGTERM ? "SIGTERM" : "SIGHUP";
        SCOPED_TRACE(name);
        TempDir dir;
        TempDir streams;
        ASSERT_TRUE(points(3).write(dir.file("first.las")));
        test::write_file(dir.path() / "in.txt", kEarlierOutput);
        const std::vector<std::string> known = {"first.las", "first.txt", "in.las", "in.txt"};

        test::HeldConversion run({dir.path(),
                                  {"--overwrite", "--force", "txt", "first.las", "in.las"},
                                  streams.file("out"),
                                  streams.file("err"),
                                  std::nullopt,
                                  true},
                                 dir.path() / "in.las", bytes, fed, dir.path());
        ASSERT_TRUE(run.ok()) << read_file(streams.file("err"));
        ASSERT_EQ(::kill(run.child(), signal_number), 0);
        const int exit_status = run.wait().exit_status;

        EXPECT_EQ(exit_status, 128 + signal_number);
        EXPECT_EQ(read_file(streams.file("err")),
                  "unzipping 'first.las' ...\n"
                  "unzipping 'in.las' ...\n"
                  "ERROR: run interrupted by " + name + ".\n");
        EXPECT_EQ(line_count(read_file(dir.path() / "first.txt")), 3u);
        EXPECT_EQ(read_file(dir.path() / "in.txt"), kEarlierOutput);
        EXPECT_EQ(files_in(dir.path()), known);
    }
}

// A file that appears under the output name while the input is still being
// read: without --overwrite it is another run's or the user's and survives
// byte for byte; with --overwrite the conversion's output takes its place.
TEST(CommandLineOutcome, AFileThatAppearsUnderTheOutputNameDuringARunSurvivesIt) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::vector<uint8_t> bytes = points(30000).build();
    const size_t fed = bytes.size() - 10000 * 26;
    TempDir reference;
    ASSERT_TRUE(points(30000).write(reference.file("in.las")));
    ASSERT_EQ(run_tavrine(reference, {"--force", "txt", "in.las"}).exit_status, 0);
    const std::string converted = read_file(reference.path() / "in.txt");

    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "--overwrite" : "without --overwrite");
        TempDir dir;
        TempDir streams;
        std::vector<std::string> args = {"--force", "txt", "in.las"};
        if (overwrite) args.insert(args.begin(), "--overwrite");
        // Once the temporary file holds text, the run is past its check for an
        // existing output.
        test::HeldConversion run({dir.path(), args, streams.file("out"), streams.file("err"), std::nullopt, true},
                                 dir.path() / "in.las", bytes, fed, dir.path());
        ASSERT_TRUE(run.ok()) << read_file(streams.file("err"));
        test::write_file(dir.path() / "in.txt", kEarlierOutput);
        run.finish_input();
        const int exit_status = run.wait().exit_status;
        const std::string err = without_time(read_file(streams.file("err")));

        EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las", "in.txt"})) << "no temporary file";
        if (overwrite) {
            EXPECT_EQ(exit_status, 0) << err;
            EXPECT_EQ(read_file(dir.path() / "in.txt"), converted);
        } else {
            EXPECT_EQ(exit_status, 1);
            EXPECT_EQ(err,
                      "unzipping 'in.las' ...\nWARNING: file exists, enable overwrite.\n"
                      "0 of 1 file converted, 1 skipped (existing output) - took T secs.\n");
            EXPECT_EQ(read_file(dir.path() / "in.txt"), kEarlierOutput);
        }
    }
}

// Threads the system refuses to start (a user's process limit) mean fewer
// workers, down to the one reader: the output is the same and nothing aborts.
TEST(CommandLineOutcome, ThreadsTheSystemRefusesMeanFewerWorkers) {
    TempDir reference;
    const LasFileBuilder file = points(100000);  // enough for the parallel path
    ASSERT_TRUE(file.write(reference.file("in.las")));
    ASSERT_EQ(run_tavrine(reference, {"--force", "txt", "--threads", "1", "in.las"}).exit_status, 0);
    const std::string converted = read_file(reference.path() / "in.txt");

    // The limit binds no root process: as root, run as a user of no one else.
    constexpr uid_t kUnusedUser = 47017;
#ifdef TAVRINE_SANITIZED_BINARY
    // The leak checker needs a thread of its own at exit, which the limit refuses.
    const char* previous = std::getenv("ASAN_OPTIONS");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("ASAN_OPTIONS", (saved + ":detect_leaks=0").c_str(), 1);
    struct Restore {
        const std::string& saved;
        bool had;
        ~Restore() { had ? ::setenv("ASAN_OPTIONS", saved.c_str(), 1) : ::unsetenv("ASAN_OPTIONS"); }
    } restore{saved, previous != nullptr};
#endif
    // That user may not reach the build (a checkout in a private folder): the
    // program goes where the test's folders are, open to all.
    TempDir bin;
    const std::string program = bin.file("tavrine");
    fs::copy_file(TAVRINE_BINARY_DIR "/tavrine", program);
    fs::permissions(bin.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    for (const rlim_t threads_allowed : {rlim_t{1}, rlim_t{2}, rlim_t{3}}) {
        SCOPED_TRACE(threads_allowed);
        TempDir dir;
        ASSERT_TRUE(file.write(dir.file("in.las")));
        fs::permissions(dir.path(), fs::perms::all);
        if (::geteuid() == 0 && !test::can_use(kUnusedUser, program, dir.path())) {
            GTEST_SKIP() << "user " << kUnusedUser << " cannot reach " << program << " or write into " << dir.path()
                         << " (a temporary folder inside a private one?)";
        }
        TempDir streams;
        test::Spawn spawn{dir.path(), {"--force", "txt", "--threads", "64", "in.las"}, streams.file("out"),
                          streams.file("err"), std::nullopt, true};
        spawn.program = program;
        spawn.process_limit = threads_allowed;
        if (::geteuid() == 0) spawn.user = kUnusedUser;
        const int exit_status = test::wait_for_exit_status(test::spawn_tavrine(spawn));
        EXPECT_EQ(exit_status, 0) << read_file(streams.file("err"));
        EXPECT_EQ(read_file(dir.path() / "in.txt"), converted);
        EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las", "in.txt"}));
    }
}

}  // namespace
}  // namespace tavrine
