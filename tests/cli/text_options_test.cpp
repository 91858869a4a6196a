// The text options of the command line as a user types them: the CSV form,
// line ends, separators, the stored values, a named output, standard input
// and a quiet run. Exact files, standard streams and exit statuses.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"

namespace tavrine {
namespace {

using test::read_file;
using test::TempDir;
using test::without_time;

struct ProgramRun {
    // Stays -1 when std::system fails or the shell does not exit normally, so it cannot be
    // mistaken for a status the program returned.
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Makes one shell word of any argument, so that separators such as | and ; reach the program
// instead of the shell. Inside single quotes nothing is special but the quote itself: it closes
// the word, adds an escaped quote and opens again, so a'b becomes 'a'\''b'. An empty text becomes
// '', which is still an argument.
std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    q += '\'';
    return q;
}

// Runs the program in `dir` with `stdin_file` (relative to `dir`; empty: an
// empty file) on standard input.
ProgramRun run_in(const TempDir& dir, const std::vector<std::string>& args, const std::string& stdin_file = "") {
    // The captured streams get a folder of their own, so that a listing of dir shows only the
    // inputs and what the program wrote.
    TempDir streams;
    // An empty file as the default input keeps a run from waiting for the terminal of whoever
    // started the tests.
    test::write_file(streams.path() / "in", "");
    std::string command = "cd ";
    command += quoted(dir.path().string());
    command += " && ";
    command += quoted(TAVRINE_BINARY_DIR "/tavrine");
    for (const std::string& arg : args) {
        command += ' ';
        command += quoted(arg);
    }
    command += " >";
    command += quoted(streams.file("out"));
    command += " 2>";
    command += quoted(streams.file("err"));
    command += " <";
    // The redirections belong to the command after the cd, so the shell resolves a relative
    // stdin_file inside dir.
    command += quoted(stdin_file.empty() ? streams.file("in") : stdin_file);
    ProgramRun run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit status itself; WEXITSTATUS has a meaning
    // only once WIFEXITED is true.
    if (status != -1 && WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    run.out = read_file(streams.file("out"));
    run.err = read_file(streams.file("err"));
    return run;
}

// One 192-byte record of the LAS extra bytes description: the data type at byte 2 and the name in
// the 32 bytes from byte 4. The rest stays zero, which also ends a shorter name; a longer one is
// cut at 32.
std::vector<uint8_t> descriptor(uint8_t data_type, const std::string& name) {
    std::vector<uint8_t> d(192, 0);
    d[2] = data_type;
    std::memcpy(d.data() + 4, name.data(), std::min<size_t>(name.size(), 32));
    return d;
}

// Format 6 points whose classes and returns do not fit formats 0-5 (class
// 40, return 9 of 12, then class 2, return 1 of 1), with two one-byte extra
// attributes: one whose name needs quoting, one without a name.
LasFileBuilder whole_value_points(int count = 2) {
    LasFileBuilder builder(4, 6);
    // Type 1 is an unsigned byte and type 2 a signed one. The comma and the quotes in the name
    // force the CSV header to quote the field and double the inner quotes.
    std::vector<uint8_t> payload = descriptor(1, "gain \"raw\", dB");
    const std::vector<uint8_t> unnamed = descriptor(2, "");
    payload.insert(payload.end(), unnamed.begin(), unnamed.end());
    // User id LASF_Spec with record id 4 is where LAS keeps the descriptions of extra bytes; both
    // records go into this one payload, in the order of the bytes in each point.
    builder.add_vlr({.user_id = "LASF_Spec", .record_id = 4, .payload = payload});
    for (int i = 0; i < count; ++i) {
        // Even points carry the values too large for the old formats, odd points the small ones,
        // so every file of two or more points has both kinds.
        const bool odd = i % 2 == 1;
        // The expected texts show coordinates in hundredths: x = 150 prints as 1.50 and y = -5 as
        // -0.05. The first extra byte runs from 200 to 249 and so never leaves its range; the
        // second, 0xFF, reads as -1 because its type is signed.
        builder.add_point({.x = 150 + i,
                           .y = -5,
                           .z = 1,
                           .intensity = 77,
                           .return_number = static_cast<uint8_t>(odd ? 1 : 9),
                           .number_of_returns = static_cast<uint8_t>(odd ? 1 : 12),
                           .classification = static_cast<uint8_t>(odd ? 2 : 40),
                           .gps_time = 0.5 * i,
                           .extra_bytes = {static_cast<uint8_t>(200 + i % 50), 0xFF}});
    }
    return builder;
}

TEST(TextOptions, EachOptionGivesItsBytes) {
    struct Case {
        std::vector<std::string> args;
        const char* output;
        std::string bytes;
    };
    // CSV writes class 40 and return 9 of 12 as stored, with or without --stored-values. The other
    // text forms fold them into the ranges of the old formats, five bits for the class and three
    // for the returns: 40 becomes 8, and 9 of 12 becomes 6 of 7. The nameless attribute gets a
    // name from its index, attribute_1. Intensity 77 stays 77 in CSV but is -1971, that is 77 -
    // 2048, in PTS, whose first line is the point count padded with blanks.
    const Case cases[] = {
        {{"--force", "csv", "--parse", "xyzcrn01"}, "in.csv",
         "x,y,z,classification,return_number,number_of_returns,\"gain \"\"raw\"\", dB\",attribute_1\r\n"
         "1.50,-0.05,0.01,40,9,12,200,-1\r\n1.51,-0.05,0.01,2,1,1,201,-1\r\n"},
        {{"--force", "csv", "--parse", "xyzcrn01", "--separator", ";", "--line-end", "lf"}, "in.csv",
         "x;y;z;classification;return_number;number_of_returns;\"gain \"\"raw\"\", dB\";attribute_1\n"
         "1.50;-0.05;0.01;40;9;12;200;-1\n1.51;-0.05;0.01;2;1;1;201;-1\n"},
        {{"--force", "csv", "--parse", "ti", "--separator", "tab"}, "in.csv",
         "gps_time\tintensity\r\n0.000000\t77\r\n0.500000\t77\r\n"},
        {{"--force", "csv", "--parse", "xc", "--stored-values"}, "in.csv",
         "x,classification\r\n1.50,40\r\n1.51,2\r\n"},
        // TXT, PTS and PTX fold the values unless asked.
        {{"--force", "txt", "--parse", "crn"}, "in.txt", "8 6 7\r\n2 1 1\r\n"},
        {{"--force", "txt", "--parse", "crn", "--stored-values"}, "in.txt", "40 9 12\r\n2 1 1\r\n"},
        {{"--force", "txt", "--parse", "xy", "--separator", "|", "--line-end", "lf"}, "in.txt",
         "1.50|-0.05\n1.51|-0.05\n"},
        {{"--force", "txt", "--parse", "xy", "--separator", "'"}, "in.txt", "1.50'-0.05\r\n1.51'-0.05\r\n"},
        {{"--force", "pts", "--parse", "xyz", "--stored-values", "--line-end", "crlf"}, "in.pts",
         "2       \r\n1.50 -0.05 0.01\r\n1.51 -0.05 0.01\r\n"},
        {{"--parse", "xyzi", "--line-end", "lf"}, "in.pts", "2       \n1.50 -0.05 0.01 -1971\n1.51 -0.05 0.01 -1971\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + ' ';
        SCOPED_TRACE(shown);
        // A fresh folder for each case: without --overwrite, an output left by an earlier case
        // would make the program skip the file.
        TempDir dir;
        ASSERT_TRUE(whole_value_points().write(dir.file("in.las")));
        std::vector<std::string> args = c.args;
        args.push_back("in.las");
        const ProgramRun run = run_in(dir, args);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(read_file(dir.path() / c.output), c.bytes);
        std::vector<std::string> expected_files = {c.output, "in.las"};
        // The place of the output depends on its ending: in.csv sorts before in.las, in.pts after
        // it. Comparing the full listing also catches stray files left beside the output.
        std::sort(expected_files.begin(), expected_files.end());
        EXPECT_EQ(test::files_in(dir.path()), expected_files);
    }
}

// Enough points for the file to be cut into units and formatted on several
// threads; the text must not depend on it, nor on where it goes.
TEST(TextOptions, SameBytesAtEveryThreadCountThroughAFileStandardOutputAndStandardInput) {
    TempDir dir;
    ASSERT_TRUE(whole_value_points(150'000).write(dir.file("in.las")));
    // Both sets avoid the defaults for separator, and between them cover a changed line end, a CSV
    // header and unfolded values.
    const std::vector<std::vector<std::string>> option_sets = {
        {"--force", "csv", "--parse", "xyzMtcrn01", "--line-end", "lf", "--separator", ";"},
        {"--force", "txt", "--parse", "xyzcrn", "--stored-values", "--separator", "|"},
    };
    for (const std::vector<std::string>& options : option_sets) {
        SCOPED_TRACE(options[1]);
        std::string reference;
        for (const char* threads : {"1", "2", "8"}) {
            SCOPED_TRACE(threads);
            std::vector<std::string> args = options;
            // The same output name is used for every thread count, hence --overwrite. Its ending,
            // .text, plays no part, since --force sets the form.
            args.insert(args.end(), {"--threads", threads, "--overwrite", "--output", "out.text", "in.las"});
            const ProgramRun to_file = run_in(dir, args);
            ASSERT_EQ(to_file.exit_status, 0) << to_file.err;
            const std::string written = read_file(dir.path() / "out.text");
            // The file written with one thread becomes the reference; the runs with 2 and 8
            // threads, and all those through the standard streams, must match it.
            if (reference.empty()) reference = written;
            EXPECT_EQ(written, reference);

            args = options;
            args.insert(args.end(), {"--threads", threads, "--stdout", "in.las"});
            EXPECT_EQ(run_in(dir, args).out, reference);
            // Works because the input is the last argument: only in.las turns into -, and the same
            // file now arrives by redirection.
            args.back() = "-";
            const ProgramRun from_standard_input = run_in(dir, args, "in.las");
            EXPECT_EQ(from_standard_input.exit_status, 0) << from_standard_input.err;
            EXPECT_EQ(from_standard_input.out, reference);
        }
        // Guards against equal but empty or cut texts. The shortest line possible here, such as
        // 1.51|-0.05|0.01|2|1|1 with its CRLF, has 23 bytes, so 150,000 points must give more than
        // 3,000,000.
        EXPECT_GT(reference.size(), size_t{150'000} * 20);
    }
}

TEST(TextOptions, UsageErrorsExitWithTwoAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // the first line on standard error
    };
    // A separator given as a character is refused if it can be part of a number, if it is the CSV
    // quote or if it is not printable; a longer word must be one of the listed names. The last
    // cases count the uses of standard input: as a list of files, as an input, or twice as an
    // input, a second reader would find nothing left.
    const Case cases[] = {
        {{"--separator", "5", "in.las"}, "tavrine: --separator: '5' cannot separate columns: a number can hold it"},
        {{"--separator", "+", "in.las"}, "tavrine: --separator: '+' cannot separate columns: a number can hold it"},
        {{"--separator", "e", "in.las"}, "tavrine: --separator: 'e' cannot separate columns: a number can hold it"},
        {{"--separator", ".", "in.las"}, "tavrine: --separator: '.' cannot separate columns: a number can hold it"},
        {{"--separator", "\"", "in.las"},
         "tavrine: --separator: '\"' cannot separate columns: it quotes the fields of CSV"},
        {{"--separator", "\x01", "in.las"},
         "tavrine: --separator: \\x01 cannot separate columns: it is not a printable character"},
        {{"--separator", "pipe", "in.las"},
         "tavrine: --separator: pipe not in {comma,tab,dot,period,colon,semicolon,hyphen,minus,space}"},
        {{"--line-end", "cr", "in.las"}, "tavrine: --line-end: cr not in {crlf,lf}"},
        {{"--output", "o.txt", "in.las", "other.las"}, "tavrine: --output needs exactly one input file, not 2"},
        {{"--output", "o.txt", "-o", "out", "in.las"}, "tavrine: --output excludes --output-dir"},
        {{"--output", "o.txt", "--stdout", "in.las"}, "tavrine: --output excludes --stdout"},
        {{"--output", "", "in.las"}, "tavrine: --output: the file name is empty"},
        {{"-"}, "tavrine: - (standard input) needs --stdout or --output FILE"},
        {{"--force", "csv", "in.las", "-"}, "tavrine: - (standard input) needs --stdout or --output FILE"},
        {{"--stdout", "-", "-"}, "tavrine: - (standard input) can be read only once"},
        {{"--stdout", "--files-from", "-", "-"}, "tavrine: - (standard input) can be read only once"},
        {{"--info", "-", "-"}, "tavrine: - (standard input) can be read only once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        ASSERT_TRUE(whole_value_points().write(dir.file("in.las")));
        ASSERT_TRUE(whole_value_points().write(dir.file("other.las")));
        // Both inputs exist and standard input holds a readable file, so the refusal can come only
        // from the arguments.
        const ProgramRun run = run_in(dir, c.args, "in.las");
        // Status 2 stands for wrong usage; a run that starts but cannot convert its files ends
        // with 1.
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
        // The newline in the searched text makes sure that the usage starts a line of its own
        // after the message.
        EXPECT_NE(run.err.find("\nUsage: tavrine "), std::string::npos);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(test::files_in(dir.path()), (std::vector<std::string>{"in.las", "other.las"}));
    }
}

TEST(TextOptions, ANamedOutputFollowsTheRulesOfEveryOutput) {
    TempDir dir;
    ASSERT_TRUE(whole_value_points().write(dir.file("in.las")));
    const std::string pts = "2       \r\n1.50 -0.05 0.01\r\n1.51 -0.05 0.01\r\n";

    // The form is the one the file would get: its name says nothing of it.
    ProgramRun run = run_in(dir, {"--parse", "xyz", "--output", "mine.csv", "in.las"});
    EXPECT_EQ(run.exit_status, 0);
    // The missing VLR is worth a warning but does not fail the run. Without --force this input
    // becomes PTS, even though the output is called mine.csv.
    EXPECT_EQ(without_time(run.err), "unzipping 'in.las' ...\nWARNING: found no VLR with PTS or PTX info.\ntook T secs.\n");
    EXPECT_EQ(read_file(dir.path() / "mine.csv"), pts);

    test::write_file(dir.path() / "kept.txt", "earlier");
    run = run_in(dir, {"--force", "csv", "--parse", "x", "--output", "kept.txt", "in.las"});
    // A skipped file counts against the run: the status is 1, and the earlier content must survive
    // untouched.
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(without_time(run.err),
              "unzipping 'in.las' ...\nWARNING: file exists, enable overwrite.\n"
              "0 of 1 file converted, 1 skipped (existing output) - took T secs.\n");
    EXPECT_EQ(read_file(dir.path() / "kept.txt"), "earlier");

    run = run_in(dir, {"--force", "csv", "--parse", "x", "--overwrite", "--output", "kept.txt", "in.las"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(read_file(dir.path() / "kept.txt"), "x\r\n1.50\r\n1.51\r\n");

    // The second spelling names the same file by another path, so comparing the two names as text
    // would not notice it. Even --overwrite must not allow this.
    for (const char* input_itself : {"in.las", "./in.las"}) {
        run = run_in(dir, {"--force", "txt", "--overwrite", "--output", input_itself, "in.las"});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(without_time(run.err),
                  "unzipping 'in.las' ...\nERROR: output file would overwrite the input file.\n"
                  "0 of 1 file converted, 1 failed - took T secs.\n");
    }
    // Standard input redirected from the file the output would replace.
    run = run_in(dir, {"--force", "txt", "--overwrite", "--output", "in.las", "-"}, "in.las");
    // Here the input has no name to compare, only -; the clash has to be found from the open file
    // behind standard input.
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(without_time(run.err),
              "unzipping '-' ...\nERROR: output file would overwrite the input file.\n"
              "0 of 1 file converted, 1 failed - took T secs.\n");
    // The size shows that none of the refused runs truncated the input, which opening it for
    // writing would have done at once.
    EXPECT_EQ(read_file(dir.path() / "in.las").size(), whole_value_points().build().size());
    // A folder given as one input stands for one file here.
    std::filesystem::create_directory(dir.path() / "tiles");
    // With exactly one LAS file inside, the folder passes the rule that --output takes a single
    // input.
    ASSERT_TRUE(whole_value_points().write(dir.file("tiles/a.las")));
    run = run_in(dir, {"--parse", "xyz", "--output", "tile.pts", "tiles"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(read_file(dir.path() / "tile.pts"), pts);
    // Neither the skipped nor the refused runs may leave a partial or temporary file, and the
    // converted tile goes to the named place, not into the folder it came from.
    EXPECT_EQ(test::files_in(dir.path()), (std::vector<std::string>{"in.las", "kept.txt", "mine.csv", "tile.pts", "tiles"}));
    EXPECT_EQ(test::files_in(dir.path() / "tiles"), (std::vector<std::string>{"a.las"}));
}

TEST(TextOptions, StandardInputIsReadAsAFileIs) {
    TempDir dir;
    ASSERT_TRUE(whole_value_points().write(dir.file("in.las")));
    ProgramRun run = run_in(dir, {"--force", "csv", "--parse", "xc", "--output", "from_pipe.csv", "-"}, "in.las");
    EXPECT_EQ(run.exit_status, 0);
    // In messages, standard input goes by the name it has on the command line, a dash.
    EXPECT_EQ(without_time(run.err), "unzipping '-' ...\ntook T secs.\n");
    EXPECT_EQ(read_file(dir.path() / "from_pipe.csv"), "x,classification\r\n1.50,40\r\n1.51,2\r\n");

    run = run_in(dir, {"--force", "txt", "--parse", "xy", "--stdout", "-"}, "in.las");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, "1.50 -0.05\r\n1.51 -0.05\r\n");

    // Through a pipe, which cannot seek.
    const std::string through_pipe = dir.file("pipe.txt");
    // Built by hand because run_in always redirects from a regular file, which can seek. The
    // status of a pipeline is that of its last command, so the check below sees the program's own
    // result, not that of cat.
    const std::string command = "cd " + quoted(dir.path().string()) + " && cat in.las | " +
                                quoted(TAVRINE_BINARY_DIR "/tavrine") + " --force txt --parse xy --stdout - >" +
                                quoted(through_pipe) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // run still holds the result of the redirected run above, so the pipe is compared with the
    // same conversion from a file; keep the two next to each other.
    EXPECT_EQ(read_file(through_pipe), run.out);

    const ProgramRun summary_of_input = run_in(dir, {"--info", "-"}, "in.las");
    const ProgramRun summary_of_file = run_in(dir, {"--info", "in.las"});
    EXPECT_EQ(summary_of_input.exit_status, 0);
    // Must hold before the next line cuts this prefix off; on a shorter text substr would throw.
    // The two summaries may differ only in the name on their first line.
    ASSERT_TRUE(summary_of_file.out.starts_with("in.las\n"));
    EXPECT_EQ(summary_of_input.out, "-\n" + summary_of_file.out.substr(std::strlen("in.las\n")));

    // An empty standard input is a file that cannot be read.
    run = run_in(dir, {"--stdout", "-"});
    // No stdin_file is given, so run_in supplies its empty one. That is a failed input with status
    // 1, not wrong usage.
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
}

TEST(TextOptions, QuietKeepsWhatWentWrongAndNothingElse) {
    // One folder serves all the cases, so their order matters: the first leaves in.txt behind, and
    // the fifth, which lacks --overwrite, is skipped because of it.
    TempDir dir;
    ASSERT_TRUE(whole_value_points().write(dir.file("in.las")));
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        const char* err;
    };
    // Quiet drops the "unzipping" line and, when all went well, the closing "took" line. Warnings
    // and errors stay, and once a file fails or is skipped the summary with the counts appears
    // too. The last case runs without --quiet to show the lines that are otherwise missing.
    const Case cases[] = {
        {{"--quiet", "--force", "txt", "--overwrite", "in.las"}, 0, ""},
        {{"--quiet", "--overwrite", "--parse", "xyz", "in.las"}, 0, "WARNING: found no VLR with PTS or PTX info.\n"},
        {{"--quiet", "--force", "txt", "--overwrite", "--separator", "dot", "in.las"}, 0,
         "WARNING: separator 'dot' also stands in numbers: the columns cannot be told apart reliably.\n"},
        {{"--quiet", "--force", "txt", "--overwrite", "in.las", "missing.las"}, 1,
         "ERROR: cannot open file 'missing.las'\nERROR: cannot open file.\n"
         "1 of 2 files converted, 1 failed - took T secs.\n"},
        {{"--quiet", "--force", "txt", "in.las"}, 1,
         "WARNING: file exists, enable overwrite.\n0 of 1 file converted, 1 skipped (existing output) - took T secs.\n"},
        {{"--force", "txt", "--overwrite", "in.las"}, 0, "unzipping 'in.las' ...\ntook T secs.\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + ' ';
        SCOPED_TRACE(shown);
        const ProgramRun run = run_in(dir, c.args);
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_EQ(without_time(run.err), c.err);
    }
}

// Two files, one warning: the run says it once, before the first file's lines.
TEST(TextOptions, AnAmbiguousSeparatorNameWarnsOncePerRun) {
    TempDir dir;
    ASSERT_TRUE(whole_value_points().write(dir.file("a.las")));
    ASSERT_TRUE(whole_value_points().write(dir.file("b.las")));
    for (const char* name : {"dot", "period", "hyphen", "minus"}) {
        SCOPED_TRACE(name);
        const ProgramRun run = run_in(dir, {"--force", "txt", "--overwrite", "--parse", "xy", "--separator", name, "a.las", "b.las"});
        // A warning leaves the status at 0. It stands after the first file's "unzipping" line and
        // is not repeated for the second file.
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(without_time(run.err), "unzipping 'a.las' ...\nWARNING: separator '" + std::string(name) +
                                             "' also stands in numbers: the columns cannot be told apart reliably.\n"
                                             "unzipping 'b.las' ...\ntook T secs.\n");
    }
    // Pairs each name with its character by index. The character "." itself is refused as a
    // separator, but the names are accepted with a warning.
    const char separator[] = {'.', '.', '-', '-'};
    const char* names[] = {"dot", "period", "hyphen", "minus"};
    for (size_t i = 0; i < 4; ++i) {
        // The earlier loop has already written a.txt, so --overwrite is needed for the file to
        // change with each name. Only the file is checked here.
        run_in(dir, {"--force", "txt", "--overwrite", "--parse", "xy", "--separator", names[i], "a.las"});
        // Shows why the warning exists: with "dot" the first line reads 1.50.-0.05, and with
        // "minus" 1.50--0.05.
        EXPECT_EQ(read_file(dir.path() / "a.txt"), std::string("1.50") + separator[i] + "-0.05\r\n1.51" + separator[i] +
                                                       "-0.05\r\n");
    }
}

}  // namespace
}  // namespace tavrine
