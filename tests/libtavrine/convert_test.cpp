// tavrine::convert against the built command line: the same bytes for the
// same options, and each file's outcome where the command line prints it.

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "convert/run_summary.h"
#include "las/printable.h"
#include "tavrine/convert.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"
#include "tests/libtavrine/library_fixtures.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// One LAS file with colours, and KVR files small and large enough to be
// converted on several threads.
std::vector<fs::path> write_inputs(const fs::path& dir) {
    LasFileBuilder las(2, 3);
    las.header.x_scale_factor = 0.01;
    las.points = test::varied_points(700, 3);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. A
    // failed write is therefore recorded, but the calling test goes on.
    EXPECT_TRUE(las.write((dir / "colour.las").string()));

    KvrFileBuilder small(1, 2);
    small.las.points = test::varied_points(900, 5);
    small.descriptor.chunk_size = 200;
    EXPECT_TRUE(test::write_bytes((dir / "small.kvr").string(), small.build().bytes));

    // 70,000 points against the 900 of the small file, so both sizes go through each set of
    // options.
    KvrFileBuilder large(3, 2);
    large.las.points = KvrFileBuilder::walk_points(70'000, 11);
    large.descriptor.chunk_size = 5'000;
    EXPECT_TRUE(test::write_bytes((dir / "large.kvr").string(), large.build().bytes));
    // The tests pick inputs by position: 0 is the LAS file, 1 the small KVR file, 2 the large one.
    // Results are expected in this order too, which is not the order of the names.
    return {dir / "colour.las", dir / "small.kvr", dir / "large.kvr"};
}

// One set of options written twice, for the command line and for the library. Both forms must ask
// for the same thing, or the outputs differ for a reason that has nothing to do with the
// conversion.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;  // the command line's, before -o DIR
    ConvertOptions options;         // the library's, output_dir aside

    friend void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }
};

// The designated initializers must follow the order in which ConvertOptions declares its fields,
// or this does not compile. Options left out keep their defaults, as the arguments left out do on
// the other side.
const OptionCase kOptionCases[] = {
    {"defaults", {}, {}},
    {"parse_and_millimetres", {"--parse", "xyzRGB", "--precision", "mm"}, {.parse = "xyzRGB", .precision = "mm"}},
    {"plain_text_by_comma", {"--force", "txt", "--separator", "comma"}, {.force = "txt", .separator = "comma"}},
    {"points_with_time_on_one_thread_overflowing",
     {"--force", "pts", "--parse", "xyzit", "--precision", "0.001mm", "--threads", "1"},
     {.parse = "xyzit", .precision = "0.001mm", .force = "pts", .threads = 1}},
    {"tabs_on_three_threads", {"--separator", "tab", "--threads", "3", "--precision", "cm"},
     {.precision = "cm", .separator = "tab", .threads = 3}},
};

std::vector<std::string> lines_of(const std::string& printed) {
    // getline drops the newline and still returns a last line that lacks one. Empty text gives an
    // empty list, so a caller that takes back() needs text with at least one line.
    std::vector<std::string> lines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What the command line printed for each file, in order: the lines after
// the file's "unzipping" line, without the run's closing line (its last).
std::vector<std::string> lines_per_file(const std::string& printed) {
    // For example, "unzipping 'a'", "X", "unzipping 'b'", "Y" and a closing line give two entries,
    // "X\n" and "Y\n".
    std::vector<std::string> lines = lines_of(printed);
    if (!lines.empty()) lines.pop_back();
    std::vector<std::string> files;
    for (const std::string& line : lines) {
        if (line.starts_with("unzipping '")) {
            // The entry starts out empty and stays so if the file printed nothing more, which
            // keeps the entries in step with the inputs. Lines before the first such line are
            // dropped.
            files.emplace_back();
        } else if (!files.empty()) {
            // Puts back the newline that getline removed, since the library's messages end each
            // line with one.
            files.back() += line + "\n";
        }
    }
    return files;
}

// The closing line the command line prints for a run with these results.
std::string closing_line_of(const std::vector<ConvertResult>& results) {
    RunSummary summary;
    summary.files = static_cast<int32_t>(results.size());
    for (const ConvertResult& result : results) {
        switch (result.outcome) {
            case ConvertOutcome::converted: summary.count(FileOutcome::converted); break;
            case ConvertOutcome::incomplete: summary.count(FileOutcome::incomplete); break;
            case ConvertOutcome::failed: summary.count(FileOutcome::failed); break;
            case ConvertOutcome::skipped: summary.count(FileOutcome::skipped); break;
            case ConvertOutcome::cancelled: summary.count(FileOutcome::cancelled); break;
        }
    }
    return test::without_time(closing_line(summary));
}

class SameBytesAsTheCommandLine : public testing::TestWithParam<OptionCase> {};

TEST_P(SameBytesAsTheCommandLine, ForEveryFile) {
    const OptionCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<fs::path> inputs = write_inputs(dir.path());

    test::ChildRun cli_run;
    cli_run.dir = dir.path();
    cli_run.out_path = dir.file("cli.out");
    cli_run.err_path = dir.file("cli.err");
    cli_run.args = c.args;
    cli_run.args.insert(cli_run.args.end(), {"-o", dir.file("cli")});
    for (const fs::path& input : inputs) cli_run.args.push_back(input.string());
    const int cli_status = test::run_child(cli_run);
    ASSERT_TRUE(cli_status == 0 || cli_status == 1) << test::read_file(dir.file("cli.err"));

    ConvertOptions options = c.options;
    options.output_dir = dir.path() / "library";
    const std::vector<ConvertResult> results = convert(inputs, options);

    ASSERT_EQ(results.size(), inputs.size());
    EXPECT_EQ(test::files_in(dir.path() / "library"), test::files_in(dir.path() / "cli"));
    const std::vector<std::string> printed = lines_per_file(test::read_file(dir.file("cli.err")));
    ASSERT_EQ(printed.size(), inputs.size());
    bool all_ok = true;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ConvertResult& r = results[i];
        EXPECT_EQ(r.input, inputs[i]);
        all_ok = all_ok && r.ok;
        EXPECT_EQ(r.messages, printed[i]);
        // Also a file whose points ended early (re-quantized coordinates that
        // overflow): it keeps the points read.
        ASSERT_TRUE(r.output.has_value()) << r.messages;
        EXPECT_EQ(r.output->parent_path(), dir.path() / "library");
        const std::string written = test::read_file(*r.output);
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, test::read_file(dir.path() / "cli" / r.output->filename())) << r.output->filename();
    }
    EXPECT_EQ(all_ok, cli_status == 0);
    EXPECT_EQ(closing_line_of(results), test::without_time(lines_of(test::read_file(dir.file("cli.err"))).back()));
}

// The case name becomes part of the test name, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Options, SameBytesAsTheCommandLine, testing::ValuesIn(kOptionCases),
                         [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(Convert, WritesBesideTheInputWithoutAnOutputFolder) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<fs::path> inputs = write_inputs(dir.path());
    // Passes a view of the first input alone, so only the LAS file is converted. With no output
    // folder set, the result is expected next to it, with the forced extension.
    const std::vector<ConvertResult> results = convert(std::span(inputs).first(1), {.force = "txt"});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(results[0].output, dir.path() / "colour.txt");
    EXPECT_TRUE(fs::exists(dir.path() / "colour.txt"));
}

TEST(Convert, AFileThatCannotBeReadFailsAloneAndWritesNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<fs::path> inputs = write_inputs(dir.path());
    // These 24 characters are exactly as long as the LAS header fields before the major version (4
    // + 2 + 2 + 16 bytes), so reading fails at that field. A longer or shorter text could change
    // the message expected below.
    test::write_file(dir.path() / "junk.las", "not a point cloud at all");
    // The two bad files go in front, so that the good ones after them show that a failure does not
    // end the batch.
    inputs.insert(inputs.begin(), {dir.path() / "missing.las", dir.path() / "junk.las"});

    const std::vector<ConvertResult> results = convert(inputs, {.output_dir = dir.path() / "out"});

    ASSERT_EQ(results.size(), inputs.size());
    // The reader's own line, then the status line: what the command line
    // prints for each of them.
    const std::string expected[] = {
        "ERROR: cannot open file '" + (dir.path() / "missing.las").string() + "'\nERROR: cannot open file.\n",
        "ERROR: reading header.version_major\nERROR: cannot open file.\n",
    };
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(results[i].ok);
        EXPECT_EQ(results[i].outcome, ConvertOutcome::failed);
        EXPECT_FALSE(results[i].output.has_value());
        EXPECT_EQ(results[i].messages, expected[i]);
    }
    for (size_t i = 2; i < inputs.size(); ++i) EXPECT_TRUE(results[i].ok) << results[i].messages;
    // The names are listed in alphabetical order, not in the order of the inputs.
    EXPECT_EQ(test::files_in(dir.path() / "out"),
              (std::vector<std::string>{"colour.pts", "large.pts", "small.pts"}));
}

TEST(Convert, AnExistingOutputStaysUnlessOverwriteIsAsked) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<fs::path> inputs = write_inputs(dir.path());
    const std::span<const fs::path> las = std::span(inputs).first(1);
    const fs::path output = dir.path() / "colour.pts";
    // Recognisable content that no conversion would write, so a changed file can be told from an
    // untouched one.
    test::write_file(output, "earlier");

    const std::vector<ConvertResult> kept = convert(las);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].ok);
    EXPECT_EQ(kept[0].outcome, ConvertOutcome::skipped);
    // A skipped file names no output, even though a file of that name exists.
    EXPECT_FALSE(kept[0].output.has_value());
    EXPECT_EQ(kept[0].messages, "WARNING: file exists, enable overwrite.\n");
    EXPECT_EQ(test::read_file(output), "earlier");

    // The same input again, with the earlier file still in place: only the overwrite option
    // differs between the two calls.
    const std::vector<ConvertResult> replaced = convert(las, {.overwrite = true});
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_TRUE(replaced[0].ok);
    EXPECT_EQ(replaced[0].outcome, ConvertOutcome::converted);
    EXPECT_EQ(replaced[0].output, output);
    EXPECT_NE(test::read_file(output), "earlier");
}

TEST(Convert, AFileNamedTwiceAndAFolderConvertOnce) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    write_inputs(dir.path());
    // The folder holds the small file as well, so four mentions come down to three files.
    const std::vector<fs::path> inputs = {dir.path() / "small.kvr", dir.path()};
    const std::vector<ConvertResult> results = convert(inputs, {.output_dir = dir.path() / "out"});
    ASSERT_EQ(results.size(), 3u);
    // The file named first keeps its place; those found in the folder follow by name, without the
    // one already taken.
    EXPECT_EQ(results[0].input, dir.path() / "small.kvr");
    EXPECT_EQ(results[1].input, dir.path() / "colour.las");
    EXPECT_EQ(results[2].input, dir.path() / "large.kvr");
}

// A batch of every outcome: the library's results count as the command
// line's closing line does, file by file as it prints them.
TEST(Convert, ClassifiesEachFileAsTheCommandLineCountsIt) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<fs::path> inputs = write_inputs(dir.path());
    LasFileBuilder cut(2, 0);
    cut.points = test::varied_points(10, 0);
    cut.truncate_at = cut.build().size() - 3 * 20 - 5;  // 6 whole points remain
    ASSERT_TRUE(cut.write((dir.path() / "cut.las").string()));
    test::write_file(dir.path() / "junk.las", "not a point cloud at all");
    inputs.insert(inputs.begin() + 1, {dir.path() / "cut.las", dir.path() / "missing.las", dir.path() / "junk.las"});
    for (const char* folder : {"cli", "library"}) {
        fs::create_directory(dir.path() / folder);
        test::write_file(dir.path() / folder / "small.pts", "earlier");
    }

    test::ChildRun cli_run;
    cli_run.dir = dir.path();
    cli_run.out_path = dir.file("cli.out");
    cli_run.err_path = dir.file("cli.err");
    cli_run.args = {"-o", dir.file("cli")};
    for (const fs::path& input : inputs) cli_run.args.push_back(input.string());
    ASSERT_EQ(test::run_child(cli_run), 1);
    const std::vector<ConvertResult> results = convert(inputs, {.output_dir = dir.path() / "library"});

    const ConvertOutcome expected[] = {ConvertOutcome::converted, ConvertOutcome::incomplete, ConvertOutcome::failed,
                                       ConvertOutcome::failed,    ConvertOutcome::skipped,    ConvertOutcome::converted};
    ASSERT_EQ(results.size(), std::size(expected));
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].outcome, expected[i]) << results[i].input;
        EXPECT_EQ(results[i].ok, expected[i] == ConvertOutcome::converted) << results[i].input;
    }
    const std::string printed = test::read_file(dir.file("cli.err"));
    EXPECT_EQ(closing_line_of(results), test::without_time(lines_of(printed).back()));
    EXPECT_EQ(closing_line_of(results),
              "2 of 6 files converted, 1 incomplete, 2 failed, 1 skipped (existing output) - took T secs.");
    const std::vector<std::string> per_file = lines_per_file(printed);
    ASSERT_EQ(per_file.size(), results.size());
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].messages, per_file[i]) << results[i].input;
}

struct RefusedCase {
    ConvertOptions options;
    const char* message;
};

TEST(Convert, RefusesWhatTheCommandLineRefusesBeforeWriting) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<fs::path> inputs = write_inputs(dir.path());
    const RefusedCase cases[] = {
        {{.precision = "km"}, "--precision: km not in {0.001mm,0.01mm,0.1mm,cm,mm,original}"},
        {{.force = "xyz"}, "--force: xyz not in {pts,txt,csv}"},
        {{.separator = "pipe"},
         "--separator: pipe not in {comma,tab,dot,period,colon,semicolon,hyphen,minus,space}"},
        {{.threads = 4097}, "--threads: Value 4097 not in range 1 to 4096"},
        {{.output_dir = fs::path()}, "--output-dir: the folder name is empty"},
        // One stream cannot tell where one file's text ends and the next begins.
        {{.output_stream = stdout}, "--stdout needs exactly one input file, not 3"},
    };
    for (const RefusedCase& c : cases) {
        try {
            convert(inputs, c.options);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }

    // Two inputs with one output name in the folder: refused as a whole.
    fs::create_directory(dir.path() / "other");
    fs::copy_file(inputs[0], dir.path() / "other" / "colour.las");
    const std::vector<fs::path> clashing = {inputs[1], inputs[0], dir.path() / "other" / "colour.las"};
    try {
        convert(clashing, {.output_dir = dir.path() / "out"});
        ADD_FAILURE() << "accepted a clash";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), "'" + inputs[0].string() + "' and '" + clashing[2].string() +
                                                 "' would have the same output name in '" +
                                                 (dir.path() / "out").string() + "'");
    }
    EXPECT_EQ(test::files_in(dir.path()), (std::vector<std::string>{"colour.las", "large.kvr", "other", "small.kvr"}));
}

// A named pipe made with mkfifo: POSIX only.
#ifndef _WIN32
// An input that is a pipe (a FIFO) is read once: its result names the
// output without the header being read a second time, which would wait for
// a writer that never comes.
TEST(Convert, APipeConvertsOnceAndNamesItsOutput) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<fs::path> inputs = write_inputs(dir.path());
    const fs::path fifo = dir.path() / "piped.las";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = test::read_file(inputs[0]);
    // Open for writing before the conversion opens the pipe, which it does
    // without waiting for a writer: a pipe nobody writes to reads as empty.
    // A pipe's bytes live only while one of its ends is open: a reader held
    // here keeps what the writer wrote and closed before the conversion
    // opened its own end, whichever thread runs first.
    const int holder = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    const int pipe_in = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(pipe_in, 0);
    std::jthread writer([&] {
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(pipe_in, bytes.data() + at, bytes.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::close(pipe_in);
    });
    const std::vector<ConvertResult> results = convert(std::vector<fs::path>{fifo}, {.output_dir = dir.path() / "out"});
    writer.join();
    ::close(holder);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok) << results[0].messages;
    EXPECT_EQ(results[0].output, dir.path() / "out" / "piped.pts");
    const std::vector<ConvertResult> plain = convert(std::vector<fs::path>{inputs[0]}, {.output_dir = dir.path() / "plain"});
    EXPECT_EQ(test::read_file(dir.path() / "out" / "piped.pts"), test::read_file(dir.path() / "plain" / "colour.pts"));
}
#endif

// A NUL byte ends a name for the system: an input or an output folder
// holding one is refused before anything is written, never cut there, where
// "x/a.kvr\0.las" would have put its text over an existing y/a.kvr.
TEST(Convert, RefusesPathsHoldingNulBeforeWriting) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<fs::path> inputs = write_inputs(dir.path());
    fs::create_directory(dir.path() / "y");
    // The file that a path cut at the NUL byte would overwrite. Its four bytes are compared at the
    // end.
    ASSERT_TRUE(test::write_bytes((dir.path() / "y" / "small.kvr").string(), {'k', 'e', 'e', 'p'}));
    // The length 5 is needed: without it the string would end at the leading NUL and add nothing
    // to the path. As a whole the name ends in .las, but up to the NUL it ends in small.kvr.
    const fs::path nul_input = inputs[1].string() + std::string("\0.las", 5);
    struct NulCase {
        std::vector<fs::path> inputs;
        ConvertOptions options;
        fs::path refused;
    };
    // The bad path comes second after a good input, alone, and as the output folder. Cut at the
    // NUL, that folder would be "y", which exists.
    const NulCase cases[] = {
        {{inputs[0], nul_input}, {.output_dir = dir.path() / "y", .overwrite = true}, nul_input},
        {{nul_input}, {.overwrite = true}, nul_input},
        {{inputs[0]}, {.output_dir = (dir.path() / "y").string() + std::string("\0z", 2)},
         (dir.path() / "y").string() + std::string("\0z", 2)},
    };
    for (const NulCase& c : cases) {
        SCOPED_TRACE(c.refused.string());
        try {
            convert(c.inputs, c.options);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            // The message must show the whole path in printable form, including what follows the
            // NUL byte.
            EXPECT_EQ(std::string(error.what()), "tavrine: the path '" + printable(c.refused.string()) + "' holds a NUL byte");
        }
    }
    // No colour.pts here or in "y" shows that the good input ahead of the bad one was not
    // converted either.
    EXPECT_EQ(test::files_in(dir.path()), (std::vector<std::string>{"colour.las", "large.kvr", "small.kvr", "y"}));
    EXPECT_EQ(test::files_in(dir.path() / "y"), std::vector<std::string>{"small.kvr"});
    EXPECT_EQ(test::read_file(dir.path() / "y" / "small.kvr"), "keep");
}

// An output folder whose name Windows would change, or take for a device,
// is refused there before anything is made; on POSIX each is a name like
// any other, and the folder is made under it.
TEST(Convert, AnOutputFolderNamedAsWindowsWouldNotTakeIt) {
    struct Case {
        const char* folder;
        const char* windows;  // the reason on Windows
    };
    const Case cases[] = {
        {"out2 ", "'out2 ' ends in a space, which Windows drops from names"},
        {"out.", "'out.' ends in a dot, which Windows drops from names"},
        {"aux", "'aux' is a device name on Windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::vector<fs::path> inputs = write_inputs(dir.path());
        const fs::path folder = dir.path() / c.folder;
#ifdef _WIN32
        try {
            convert(std::vector<fs::path>{inputs[0]}, {.output_dir = folder});
            ADD_FAILURE() << "accepted";
        } catch (const fs::filesystem_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.windows), std::string::npos) << error.what();
            EXPECT_EQ(error.path1(), folder);
        }
        EXPECT_EQ(test::files_in(dir.path()), (std::vector<std::string>{"colour.las", "large.kvr", "small.kvr"}));
#else
        const std::vector<ConvertResult> results = convert(std::vector<fs::path>{inputs[0]}, {.output_dir = folder});
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].ok) << results[0].messages;
        EXPECT_TRUE(fs::exists(folder / "colour.pts"));
#endif
    }
}

}  // namespace
}  // namespace tavrine
