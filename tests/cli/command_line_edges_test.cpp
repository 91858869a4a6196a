// The built binary at the edges a user or a hostile folder can hand it: lists
// that hold NUL bytes or break off, standard streams that are closed, named
// pipes where files are expected, two inputs with one output beside them.
// Each either works or fails with a clear message and a status that says so,
// leaving no temporary file and touching no other file.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "held_conversion.h"
#include "spawned_tavrine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::files_in;
using test::read_file;
using test::TempDir;
using test::without_time;

LasFileBuilder points(int count, int first = 0) {
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < count; ++i) builder.add_point({.x = first + i, .y = 2 * i, .z = 3 * i, .intensity = 7});
    return builder;
}

struct Finished {
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Runs tavrine in `dir`; `adjust` sets what else the spawn needs.
template <typename Adjust>
Finished run_tavrine(const TempDir& dir, const std::vector<std::string>& args, Adjust adjust) {
    TempDir streams;
    test::Spawn spawn{dir.path(), args, streams.file("out"), streams.file("err"), std::nullopt, true};
    adjust(spawn, streams);
    Finished run;
    run.exit_status = test::wait_for_exit_status(test::spawn_tavrine(spawn));
    run.out = read_file(streams.file("out"));
    run.err = read_file(streams.file("err"));
    return run;
}

Finished run_tavrine(const TempDir& dir, const std::vector<std::string>& args) {
    return run_tavrine(dir, args, [](test::Spawn&, const TempDir&) {});
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text `tavrine --force txt` writes for points(count, first): the
// builder's scale factors are 0.01.
std::string converted(int count, int first = 0) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%.2f %.2f %.2f 7\r\n", (first + i) / 100.0, 2 * i / 100.0, 3 * i / 100.0);
        text += line;
    }
    return text;
}

// `text` (ASCII) as UTF-16, as Notepad and PowerShell write a list.
std::string utf16(std::string_view text, bool little_endian) {
    std::string bytes;
    for (const char c : text) {
        bytes += little_endian ? c : '\0';
        bytes += little_endian ? '\0' : c;
    }
    return bytes;
}

// The last line of standard error, its time as "T".
std::string closing_line_of(const std::string& err) {
    const std::string text = without_time(err);
    const size_t end = text.ends_with('\n') ? text.size() - 1 : text.size();
    const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// A list names its files by lines or, with --null, by NUL-ended entries. An
// entry that cannot be a path, and a list that breaks off, fail the batch
// with a message, and the closing line counts the entry as a file that
// failed; the other entries are converted.
TEST(ListEntries, EachEntryIsConvertedOrRefusedWithItsReason) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> options;
        std::vector<std::string> outputs;  // besides the inputs
        int exit_status;
        std::string message;  // a line of standard error
        std::string closing;  // the last line, its time as "T"
    };
    const std::string too_long(200'000, 'x');
    const std::string all_converted = "took T secs.";
    const std::string one_refused = "1 of 2 files converted, 1 failed - took T secs.";
    const Case cases[] = {
        {"lines", "a.las\nb.las\n", {}, {"a.txt", "b.txt"}, 0, "", all_converted},
        {"a NUL inside a line names no file",
         std::string("a.las\0b.las\nc.las\n", 18),
         {},
         {"c.txt"},
         1,
         "ERROR: line 1 of the list 'standard input' holds a NUL byte, which no path holds: 'a.las\\x00b.las' "
         "(a list of names ended by NUL bytes needs --null)\n",
         one_refused},
        {"nothing but a NUL inside a line",
         std::string("a.las\0b.las\n", 12),
         {},
         {},
         1,
         "(a list of names ended by NUL bytes needs --null)\n",
         "0 of 1 file converted, 1 failed - took T secs."},
        {"NUL-ended entries with --null", std::string("a.las\0b.las\0", 12), {"--null"}, {"a.txt", "b.txt"}, 0, "",
         all_converted},
        {"-0 is --null", std::string("a.las\0\0c.las", 12), {"-0"}, {"a.txt", "c.txt"}, 0, "", all_converted},
        {"a line break inside a NUL-ended name",
         std::string("new\nline.las\0", 13),
         {"--null"},
         {"new\nline.txt"},
         0,
         "",
         all_converted},
        {"a UTF-8 mark is no part of the first name", "\xEF\xBB\xBF" "a.las\r\nb.las\r\n", {}, {"a.txt", "b.txt"}, 0,
         "", all_converted},
        {"UTF-16LE after its mark", "\xFF\xFE" + utf16("a.las\r\nb.las\r\n", true), {}, {"a.txt", "b.txt"}, 0, "",
         all_converted},
        {"UTF-16LE without a mark", utf16("a.las\nc.las", true), {}, {"a.txt", "c.txt"}, 0, "", all_converted},
        {"UTF-16BE after its mark", "\xFE\xFF" + utf16("b.las\r\nc.las\r\n", false), {}, {"b.txt", "c.txt"}, 0, "",
         all_converted},
        {"UTF-16BE without a mark", utf16("c.las\r\na.las\r\n", false), {}, {"a.txt", "c.txt"}, 0, "", all_converted},
        {"a line longer than any path", too_long + "\nb.las\n", {}, {"b.txt"}, 1,
         "ERROR: line 1 of the list 'standard input' is longer than any path (over 131072 bytes)\n", one_refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* name : {"a.las", "b.las", "c.las", "new\nline.las"}) {
            ASSERT_TRUE(points(3).write(dir.file(name)));
        }
        TempDir list_dir;
        test::write_file(list_dir.path() / "list", c.list);
        std::vector<std::string> args = {"--force", "txt", "--files-from", "-"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Finished run = run_tavrine(dir, args, [&](test::Spawn& spawn, const TempDir&) {
            spawn.in_path = list_dir.file("list");
        });
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        if (!c.message.empty()) {
            EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        }
        EXPECT_EQ(closing_line_of(run.err), c.closing) << run.err;
        std::vector<std::string> expected = {"a.las", "b.las", "c.las", "new\nline.las"};
        expected.insert(expected.end(), c.outputs.begin(), c.outputs.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_in(dir.path()), expected);
        for (const std::string& output : c.outputs) EXPECT_EQ(read_file(dir.path() / output), converted(3));
    }
}

TEST(ListEntries, AListThatCannotBeReadToItsEndFailsTheBatch) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void(test::Spawn&, const TempDir&)> adjust;
        std::string message;
    };
    const Case cases[] = {
        {"a read error", {"--files-from", "/proc/self/mem", "a.las"}, [](test::Spawn&, const TempDir&) {},
         "ERROR: cannot read the list '/proc/self/mem': Input/output error\n"},
        {"a folder as standard input", {"--files-from", "-", "a.las"},
         [](test::Spawn& spawn, const TempDir& streams) { spawn.in_path = streams.path().string(); },
         "ERROR: cannot read the list 'standard input': Is a directory\n"},
        {"standard input closed", {"--files-from", "-", "a.las"},
         [](test::Spawn& spawn, const TempDir&) { spawn.close_in = true; },
         "ERROR: cannot read the list 'standard input': Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(points(3).write(dir.file("a.las")));
        std::vector<std::string> args = {"--force", "txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Finished run = run_tavrine(dir, args, c.adjust);
        EXPECT_EQ(run.exit_status, 1) << run.err;
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        // What the arguments named is converted all the same.
        EXPECT_EQ(read_file(dir.path() / "a.txt"), converted(3));
    }
}

TEST(ListEntries, NullNeedsAList) {
    TempDir dir;
    const Finished run = run_tavrine(dir, {"--null", "a.las"});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_TRUE(contains(run.err, "--null requires --files-from")) << run.err;
}

// Started with descriptors 0 to 2 closed, the program must not take them for
// its own files: messages would be written into an output.
TEST(StandardStreams, ClosedOnesAreNeitherOutputsNorSilentlyLost) {
    TempDir dir;
    ASSERT_TRUE(points(3).write(dir.file("a.las")));
    ASSERT_TRUE(points(3).write(dir.file("warned.las")));
    const Finished run = run_tavrine(dir, {"--force", "txt", "--parse", "xyzi", "a.las", "warned.las"},
                                     [](test::Spawn& spawn, const TempDir&) {
                                         spawn.close_in = true;
                                         spawn.close_out = true;
                                         spawn.close_err = true;
                                     });
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.path() / "a.txt"), converted(3));
    EXPECT_EQ(read_file(dir.path() / "warned.txt"), converted(3));
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"a.las", "a.txt", "warned.las", "warned.txt"}));

    // What would go to a closed standard output is lost: a failure.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--stdout", "a.las"}, {"--info", "a.las"}, {"--info", "--json", "a.las"},
          {"--version"}}) {
        SCOPED_TRACE(args.front());
        const Finished closed = run_tavrine(
            dir, args, [](test::Spawn& spawn, const TempDir&) { spawn.close_out = true; });
        EXPECT_EQ(closed.exit_status, 1);
        EXPECT_TRUE(contains(closed.err, "tavrine: standard output is closed\n")) << closed.err;
    }
}

// A named pipe is never waited on: found in a folder it is refused as no
// regular file; under an output's name it is an existing file; named itself
// with nobody writing to it, it reads as empty.
TEST(NamedPipes, NeverStallARun) {
    TempDir dir;
    fs::create_directory(dir.path() / "tiles");
    ASSERT_TRUE(points(3).write(dir.file("tiles/a.las")));
    ASSERT_EQ(::mkfifo(dir.file("tiles/b.las").c_str(), 0600), 0);

    Finished run = run_tavrine(dir, {"--force", "txt", "tiles"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(contains(run.err, "ERROR: cannot open file 'tiles/b.las': not a regular file\n")) << run.err;
    EXPECT_EQ(read_file(dir.path() / "tiles/a.txt"), converted(3));
    EXPECT_EQ(files_in(dir.path() / "tiles"), (std::vector<std::string>{"a.las", "a.txt", "b.las"}));

    run = run_tavrine(dir, {"--info", "tiles"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(contains(run.out, "tiles/b.las\nERROR: cannot open file.\n")) << run.out;
    run = run_tavrine(dir, {"--info", "--json", "tiles"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(contains(run.out, R"({"path":"tiles/b.las","error":"cannot open file: not a regular file"})"))
        << run.out;

    // Under the output's name: an existing output, left as it is.
    fs::remove(dir.path() / "tiles/a.txt");
    ASSERT_EQ(::mkfifo(dir.file("tiles/a.txt").c_str(), 0600), 0);
    run = run_tavrine(dir, {"--force", "txt", "tiles/a.las"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(contains(run.err, "WARNING: file exists, enable overwrite.\n")) << run.err;
    EXPECT_TRUE(fs::is_fifo(dir.path() / "tiles/a.txt"));
    run = run_tavrine(dir, {"--force", "txt", "--overwrite", "tiles/a.las"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(read_file(dir.path() / "tiles/a.txt"), converted(3));

    // Named itself, with no writer: no header to read.
    run = run_tavrine(dir, {"--force", "txt", "tiles/b.las"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(contains(run.err, "ERROR: cannot open file.\n")) << run.err;
    run = run_tavrine(dir, {"--info", "--json", "tiles/b.las"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(files_in(dir.path() / "tiles"), (std::vector<std::string>{"a.las", "a.txt", "b.las"}));
}

// Beside their inputs, as in an output folder, two inputs whose outputs
// would take one name are refused before anything is converted, however
// their folder is spelled.
TEST(OutputClashBesideInputs, IsRefusedBeforeAnythingIsConverted) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // none: no clash
    };
    const Case cases[] = {
        {{"x"}, "tavrine: 'x/a.kvr' and 'x/a.las' would have the same output name in 'x'\n"},
        {{"x/a.las", "./x/a.kvr"}, "tavrine: 'x/a.las' and './x/a.kvr' would have the same output name in 'x'\n"},
        {{"x/b.las", "y/b.las"}, nullptr},
        {{"x/b.las", "x/B.las"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir dir;
        fs::create_directories(dir.path() / "x");
        fs::create_directories(dir.path() / "y");
        for (const char* name : {"x/a.las", "x/a.kvr", "x/b.las", "x/B.las", "y/b.las"}) {
            ASSERT_TRUE(points(3).write(dir.file(name)));
        }
        std::vector<std::string> args = {"--overwrite", "--force", "txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Finished run = run_tavrine(dir, args);
        if (c.message != nullptr) {
            EXPECT_EQ(run.exit_status, 2);
            EXPECT_EQ(run.err, c.message);
            EXPECT_FALSE(fs::exists(dir.path() / "x/a.txt"));
        } else {
            EXPECT_EQ(run.exit_status, 0) << run.err;
        }
    }
}

// The input of a held conversion: 30,000 points, of which the test feeds
// the first 20,000 (format 0 records take 20 bytes).
std::vector<uint8_t> held_input() { return points(30000).build(); }
size_t held_part(const std::vector<uint8_t>& bytes) { return bytes.size() - 10000 * 20; }

// Every signal whose default action ends the program removes the unfinished
// output first, then ends it as the signal would have, with its status.
TEST(EndingSignals, RemoveTheUnfinishedOutputAndEndTheProgramAsTheyWould) {
    std::vector<int> signals = {SIGUSR1,   SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE,       SIGQUIT,
                                SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGRTMIN + 2, SIGRTMAX};
#ifndef TAVRINE_SANITIZED_BINARY
    // A sanitizer reports these itself, and ends the program its own way.
    signals.insert(signals.end(), {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT});
#endif
    for (const int signal_number : signals) {
        SCOPED_TRACE(::strsignal(signal_number));
        TempDir dir;
        TempDir streams;
        ASSERT_TRUE(points(3).write(dir.file("first.las")));
        test::Spawn spawn{dir.path(), {"--force", "txt", "first.las", "in.las"}, streams.file("out"),
                          streams.file("err"), std::nullopt, true};
        test::HeldConversion run(spawn, dir.path() / "in.las", held_input(), held_part(held_input()), dir.path());
        ASSERT_TRUE(run.ok()) << read_file(streams.file("err"));
        ASSERT_EQ(::kill(run.child(), signal_number), 0);
        const test::Ended ended = run.wait();
        EXPECT_EQ(ended.signal, signal_number) << "exit status " << ended.exit_status;
        EXPECT_EQ(read_file(dir.path() / "first.txt"), converted(3));
        EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"first.las", "first.txt", "in.las"}));
    }
}

// A reader of standard error that goes away (tavrine ... 2>&1 | head -1):
// the next message ends the program by SIGPIPE, without its temporary file.
TEST(EndingSignals, AGoneReaderOfStandardErrorLeavesNoTemporaryFile) {
    TempDir dir;
    TempDir streams;
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    test::Spawn spawn{dir.path(), {"--force", "txt", "in.las"}, streams.file("out"), "", std::nullopt, true};
    spawn.err_fd = ends[1];
    const std::vector<uint8_t> bytes = held_input();
    test::HeldConversion run(spawn, dir.path() / "in.las", bytes, held_part(bytes), dir.path());
    ::close(ends[1]);
    ASSERT_TRUE(run.ok());
    ::close(ends[0]);
    // The points end early: the reader's warning goes to standard error.
    run.close_pipe();
    const test::Ended ended = run.wait();
    EXPECT_EQ(ended.signal, SIGPIPE) << "exit status " << ended.exit_status;
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las"}));
}

// The hidden names in `folder`: temporary files.
std::vector<std::string> hidden_in(const fs::path& folder) {
    std::vector<std::string> names = files_in(folder);
    std::erase_if(names, [](const std::string& name) { return !name.starts_with("."); });
    return names;
}

// A run killed outright (SIGKILL: no handler runs) leaves its temporary
// file. The next run into the folder removes it before its own output and
// says so once; a run held midway there meanwhile keeps its temporary file
// from a third run, which removes nothing, and finishes its output.
TEST(KilledRun, ItsTemporaryFileGoesWithTheNextRunIntoTheFolderAndALiveRunsStays) {
    TempDir dir;
    TempDir streams;
    fs::create_directory(dir.path() / "od");
    ASSERT_TRUE(points(3).write(dir.file("a.las")));
    const std::vector<uint8_t> bytes = held_input();
    std::vector<std::string> left;
    {
        test::Spawn spawn{dir.path(), {"--force", "txt", "-o", "od", "killed.las"}, streams.file("killed.out"),
                          streams.file("killed.err"), std::nullopt, true};
        test::HeldConversion killed(spawn, dir.path() / "killed.las", bytes, held_part(bytes), dir.path() / "od");
        ASSERT_TRUE(killed.ok()) << read_file(streams.file("killed.err"));
        ASSERT_EQ(::kill(killed.child(), SIGKILL), 0);
        EXPECT_EQ(killed.wait().signal, SIGKILL);
        left = hidden_in(dir.path() / "od");
        ASSERT_EQ(left.size(), 1u);
    }
    test::Spawn spawn{dir.path(), {"--force", "txt", "-o", "od", "live.las"}, streams.file("live.out"),
                      streams.file("live.err"), std::nullopt, true};
    test::HeldConversion live(spawn, dir.path() / "live.las", bytes, held_part(bytes), dir.path() / "od");
    ASSERT_TRUE(live.ok()) << read_file(streams.file("live.err"));
    const std::vector<std::string> held = hidden_in(dir.path() / "od");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(held, left);

    const Finished third = run_tavrine(dir, {"--force", "txt", "-o", "od", "a.las"});
    EXPECT_EQ(third.exit_status, 0) << third.err;
    EXPECT_FALSE(contains(third.err, "removed")) << third.err;
    EXPECT_EQ(hidden_in(dir.path() / "od"), held);

    live.finish_input();
    EXPECT_EQ(live.wait().exit_status, 0) << read_file(streams.file("live.err"));
    const std::string said = read_file(streams.file("live.err"));
    const std::string line = "WARNING: removed 1 temporary file left in folder 'od' by a run that ended early\n";
    ASSERT_TRUE(contains(said, line)) << said;
    EXPECT_FALSE(contains(said.substr(said.find(line) + line.size()), "removed")) << said;
    EXPECT_EQ(files_in(dir.path() / "od"), (std::vector<std::string>{"a.txt", "live.txt"}));
    EXPECT_EQ(read_file(dir.path() / "od/live.txt"), converted(30000));
}

// The output folder renamed while a file is converted into it: the
// temporary file stays in the folder under its new name, and is removed or
// becomes the output there, never left behind.
TEST(OutputFolder, RenamedMidwayLosesNoTemporaryFile) {
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "interrupted" : "finished");
        TempDir dir;
        TempDir streams;
        fs::create_directory(dir.path() / "od");
        test::Spawn spawn{dir.path(), {"--force", "txt", "-o", "od", "in.las"}, streams.file("out"),
                          streams.file("err"), std::nullopt, true};
        const std::vector<uint8_t> bytes = held_input();
        test::HeldConversion run(spawn, dir.path() / "in.las", bytes, held_part(bytes), dir.path() / "od");
        ASSERT_TRUE(run.ok()) << read_file(streams.file("err"));
        fs::rename(dir.path() / "od", dir.path() / "od.old");
        if (interrupted) {
            ASSERT_EQ(::kill(run.child(), SIGTERM), 0);
            EXPECT_EQ(run.wait().exit_status, 128 + SIGTERM);
            EXPECT_EQ(files_in(dir.path() / "od.old"), std::vector<std::string>{});
        } else {
            run.finish_input();
            EXPECT_EQ(run.wait().exit_status, 0) << read_file(streams.file("err"));
            EXPECT_EQ(files_in(dir.path() / "od.old"), std::vector<std::string>{"in.txt"});
            EXPECT_EQ(read_file(dir.path() / "od.old/in.txt"), converted(30000));
        }
        EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las", "od.old"}));
    }
}

#ifndef TAVRINE_SANITIZED_BINARY  // a sanitizer reserves terabytes of address space
// An address-space limit that one thread converts a file in lets every thread
// count convert it, into the same bytes: memory refused anywhere on the
// parallel path (a thread's stack, a worker's decoders, the text in flight)
// means fewer workers, down to the one reader. The limit is found for this
// build: the least that one thread needs, and some more.
TEST(MemoryLimit, ThatOneThreadFitsInConvertsAtEveryThreadCount) {
    KvrFileBuilder kvr(3, 2);
    kvr.las.points = KvrFileBuilder::walk_points(200'000, 11);
    const std::vector<uint8_t> kvr_bytes = kvr.build().bytes;
    const std::vector<uint8_t> las_bytes = kvr.las.build();
    for (const auto& [name, bytes] : {std::pair{"tile.kvr", kvr_bytes}, std::pair{"tile.las", las_bytes}}) {
        SCOPED_TRACE(name);
        TempDir dir;
        TempDir streams;
        test::write_file(dir.path() / name, std::string(bytes.begin(), bytes.end()));
        auto convert = [&](const char* threads, std::optional<rlim_t> limit) {
            test::Spawn spawn{dir.path(), {"--stdout", "--threads", threads, name}, streams.file("out"),
                              streams.file("err"), std::nullopt, true};
            spawn.address_space_limit = limit;
            const int status = test::wait_for_exit_status(test::spawn_tavrine(spawn));
            return status == 0 ? std::optional<std::string>(read_file(streams.file("out"))) : std::nullopt;
        };
        const std::optional<std::string> reference = convert("1", std::nullopt);
        ASSERT_TRUE(reference);

        constexpr rlim_t kStep = rlim_t{64} << 10;
        rlim_t too_little = rlim_t{1} << 20;
        rlim_t enough = rlim_t{1} << 30;
        ASSERT_TRUE(convert("1", enough));
        while (enough - too_little > kStep) {
            const rlim_t middle = too_little + (enough - too_little) / 2;
            (convert("1", middle) ? enough : too_little) = middle;
        }
        // Just at the edge, where the allocator's layout alone decides, the
        // margin keeps the verdict about threads.
        for (const rlim_t more : {rlim_t{256} << 10, rlim_t{1} << 20, rlim_t{4} << 20, rlim_t{16} << 20,
                                  rlim_t{64} << 20}) {
            for (const char* threads : {"2", "8", "64"}) {
                SCOPED_TRACE(std::to_string((enough + more) >> 10) + " KiB, --threads " + threads);
                const std::optional<std::string> text = convert(threads, enough + more);
                ASSERT_TRUE(text) << read_file(streams.file("err"));
                EXPECT_TRUE(*text == *reference);
            }
        }
    }
}
#endif

}  // namespace
}  // namespace tavrine
