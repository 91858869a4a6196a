// Runs the built tavrine binary and compares exit status, standard output
// and standard error.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "temp_dir.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;

// Each test writes small LAS files into its own temporary directory, starts the real binary there
// through a shell and checks what came back, so the argument parsing, the conversion and the
// messages are covered together. run_tavrine returns the exit status and both streams as a Result;
// converted files are read straight from the directory. The expected texts are exact, so a changed
// word in a message, a number format or the usage text has to be changed here too. Messages end
// their lines in \n, converted files in \r\n, which is what first_line and last_line split on.
const std::string kUsage =
    "Usage: tavrine [--parse STRING] [--precision cm|mm|0.1mm|0.01mm|0.001mm|original]\n"
    "               [--force pts|txt] [--overwrite] [--separator NAME] [--threads N]\n"
    "               [--quiet] FILE...\n"
    "       tavrine --info [--json] FILE...\n"
    "       tavrine --help | --version\n";

struct Result {
    // Stays -1 when the shell could not be started or did not exit normally, so such a run matches
    // none of the expected 0, 1 or 2.
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Single quotes keep the shell from interpreting anything in the text except a single quote
// itself, which has to close the string, appear escaped and open it again: it's becomes 'it'\''s'.
// An empty text becomes '', still an argument of its own.
std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the binary in `dir` (relative file arguments resolve there).
Result run_tavrine(const TempDir& dir, const std::vector<std::string>& args) {
    // The captured streams get a directory of their own, because a test that counts the files in
    // `dir` would otherwise count them as well.
    TempDir streams;
    std::string command = "cd " + quoted(dir.path().string()) + " && " + quoted(TAVRINE_BINARY_DIR "/tavrine");
    for (const std::string& arg : args) {
        // Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
        command += ' ';
        command += quoted(arg);
    }
    // The redirections belong to the binary alone, not to the cd before it. Standard input is
    // empty, so a run can't sit waiting for the terminal.
    command += " >" + quoted(streams.file("out")) + " 2>" + quoted(streams.file("err")) + " </dev/null";
    Result result;
    const int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code; WEXITSTATUS has a meaning only once
    // WIFEXITED has confirmed a normal exit.
    if (status != -1 && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    result.out = read_file(streams.file("out"));
    result.err = read_file(streams.file("err"));
    return result;
}

// The elapsed time is the one part of the messages that varies.
std::string without_time(const std::string& text) {
    // The pattern wants exactly one decimal: "took 0.3 secs." becomes "took T secs.", while "took
    // 3 secs." is left as it is and fails the comparison.
    return std::regex_replace(text, std::regex(R"(took \d+\.\d secs\.)"), "took T secs.");
}

// Without a \r\n find gives npos, and substr then returns the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find("\r\n")); }

std::string last_line(std::string text) {
    // The closing line break goes first, or rfind would find that one and the result would be
    // empty. "a\r\nb\r\n" is cut to "a\r\nb", which gives "b".
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    const size_t start = text.rfind("\r\n");
    return start == std::string::npos ? text : text.substr(start + 2);
}

LasFileBuilder sample(int points = 3) {
    LasFileBuilder builder(2, 2);
    for (int i = 0; i < points; ++i) {
        // The coordinates are stored integers; at the scale of 0.01 they read 1234.56, -7.89 and
        // 0.05 in the output.
        builder.add_point({.x = 123456, .y = -789, .z = 5, .intensity = 3000, .red = 10, .green = 20, .blue = 30});
    }
    return builder;
}

TEST(CommandLine, ConvertsAndReportsOnStandardError) {
    TempDir dir;
    ASSERT_TRUE(sample(2500).write(dir.file("in.las")));
    const Result r = run_tavrine(dir, {"--force", "txt", "in.las"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
    // Not a terminal: no progress bar.
    EXPECT_EQ(without_time(r.err), "unzipping 'in.las' ...\ntook T secs.\n");
    EXPECT_EQ(first_line(read_file(dir.path() / "in.txt")), "1234.56 -7.89 0.05 3000 10 20 30");
}

TEST(CommandLine, OptionsReachTheConversion) {
    struct Case {
        std::vector<std::string> args;
        const char* output;
        const char* last_line;
    };
    // Without --force the output is in.pts, and its intensity is 952 where the txt output gives
    // the stored 3000, which is 2048 less. "original" prints two decimals, like "cm", because the
    // sample's scale is 0.01; the finer precisions pad with zeros.
    const Case cases[] = {
        {{}, "in.pts", "1234.56 -7.89 0.05 952 10 20 30"},
        {{"--parse", "xyz"}, "in.pts", "1234.56 -7.89 0.05"},
        {{"--force", "pts", "--parse", "xyzRGB"}, "in.pts", "1234.56 -7.89 0.05 10 20 30"},
        {{"--force", "txt", "--parse", "xyz", "--precision", "cm"}, "in.txt", "1234.56 -7.89 0.05"},
        {{"--force", "txt", "--parse", "xyz", "--precision", "mm"}, "in.txt", "1234.560 -7.890 0.050"},
        {{"--force", "txt", "--parse", "xyz", "--precision", "0.1mm"}, "in.txt", "1234.5600 -7.8900 0.0500"},
        {{"--force", "txt", "--parse", "xyz", "--precision", "0.01mm"}, "in.txt", "1234.56000 -7.89000 0.05000"},
        {{"--force", "txt", "--parse", "xyz", "--precision", "0.001mm"}, "in.txt",
         "1234.560000 -7.890000 0.050000"},
        {{"--force", "txt", "--parse", "xyz", "--precision", "original"}, "in.txt", "1234.56 -7.89 0.05"},
        {{"--force", "txt", "--parse", "xyz", "--separator", "tab"}, "in.txt", "1234.56\t-7.89\t0.05"},
        {{"--force", "txt", "--parse", "xyz", "--separator", "semicolon", "--quiet"}, "in.txt",
         "1234.56;-7.89;0.05"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& arg : c.args) trace += arg + " ";
        SCOPED_TRACE(trace);
        // A new directory for each case: several write the same output name, and an existing
        // output is not replaced without --overwrite.
        TempDir dir;
        ASSERT_TRUE(sample().write(dir.file("in.las")));
        std::vector<std::string> args = c.args;
        args.push_back("in.las");
        const Result r = run_tavrine(dir, args);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        // The last line is compared because a pts file starts with its point count, while a txt
        // file starts with a point.
        EXPECT_EQ(last_line(read_file(dir.path() / c.output)), c.last_line);
    }
}

TEST(CommandLine, AnyFailedFileExitsWithOne) {
    TempDir dir;
    ASSERT_TRUE(sample().write(dir.file("a.las")));
    ASSERT_TRUE(sample().write(dir.file("c.las")));
    // An output that exists beforehand, with contents no conversion would write, shows below
    // whether it was left alone.
    test::write_file(dir.path() / "c.pts", "keep");

    Result r = run_tavrine(dir, {"a.las", "missing.las", "c.las", "a.las"});  // a.las once only
    EXPECT_EQ(r.exit_status, 1);
    // The missing file does not end the run: c.las still gets its turn after it, and the time is
    // reported once, for the whole run.
    EXPECT_EQ(without_time(r.err),
              "unzipping 'a.las' ...\n"
              "WARNING: found no VLR with PTS or PTX info.\n"
              "unzipping 'missing.las' ...\n"
              "ERROR: cannot open file 'missing.las'\n"
              "ERROR: cannot open file.\n"
              "unzipping 'c.las' ...\n"
              "WARNING: file exists, enable overwrite.\n"
              "took T secs.\n");
    EXPECT_TRUE(fs::exists(dir.path() / "a.pts"));
    EXPECT_EQ(read_file(dir.path() / "c.pts"), "keep");

    r = run_tavrine(dir, {"--overwrite", "--parse", "xyz", "c.las"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The first line of a pts file is the number of points, padded with spaces; finding it here
    // shows that "keep" was replaced.
    EXPECT_EQ(first_line(read_file(dir.path() / "c.pts")), "3       ");

    // A LAS file under a .txt name: with --force txt the output name equals the input name, which
    // is refused even though --overwrite is given.
    ASSERT_TRUE(sample().write(dir.file("cloud.txt")));
    r = run_tavrine(dir, {"--overwrite", "--force", "txt", "cloud.txt"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "unzipping 'cloud.txt' ...\nERROR: output file would overwrite the input file.\n");
}

TEST(CommandLine, UsageErrorsExitWithTwoAndConvertNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // A null message stands for a case whose wording is not pinned down; its exit status and the
    // shape of its output are still checked.
    const Case cases[] = {
        {{}, "tavrine: FILE is required\n"},
        {{"--quiet"}, "tavrine: FILE is required\n"},
        {{"--bogus", "in.las"}, "tavrine: The following argument was not expected: --bogus\n"},
        {{"--precision", "km", "in.las"}, "tavrine: --precision: km not in {0.001mm,0.01mm,0.1mm,cm,mm,original}\n"},
        {{"--force", "ptx", "in.las"}, "tavrine: --force: ptx not in {pts,txt}\n"},
        {{"--force", "xyz", "in.las"}, "tavrine: --force: xyz not in {pts,txt}\n"},
        {{"--separator", "pipe", "in.las"}, nullptr},
        {{"--info", "--parse", "xyz", "in.las"}, nullptr},
        {{"--info", "--overwrite", "in.las"}, nullptr},
        {{"--json", "in.las"}, "tavrine: --json requires --info\n"},
        {{"in.las", "--parse"}, nullptr},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& arg : c.args) trace += arg + " ";
        SCOPED_TRACE(trace);
        TempDir dir;
        ASSERT_TRUE(sample().write(dir.file("in.las")));
        const Result r = run_tavrine(dir, c.args);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.out, "");
        // Must stop the test here: with a shorter text the unsigned subtraction below would wrap
        // around and substr would throw.
        ASSERT_GE(r.err.size(), kUsage.size());
        EXPECT_EQ(r.err.substr(r.err.size() - kUsage.size()), kUsage);
        const std::string message = r.err.substr(0, r.err.size() - kUsage.size());
        // What precedes the usage text has to be a single line that starts with the program's
        // name.
        EXPECT_EQ(message.rfind("tavrine: ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        if (c.message) {
            EXPECT_EQ(message, c.message);
        }
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
        // The one file is in.las itself.
        EXPECT_EQ(files, 1) << "something was written";
    }
}

TEST(CommandLine, VersionAndHelp) {
    TempDir dir;
    Result r = run_tavrine(dir, {"--version"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "tavrine 1.0\n");
    EXPECT_EQ(r.err, "");

    for (const char* flag : {"--help", "-h"}) {
        r = run_tavrine(dir, {flag});
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_NE(r.out.find(kUsage), std::string::npos) << r.out;
        for (const char* option : {"--parse", "--precision", "--force", "--overwrite", "--separator", "--threads",
                                   "--quiet", "--info", "--json", "--version"}) {
            // The line break, the indent and the space after the name make this match an entry in
            // the list of options, not a mention in the usage lines.
            EXPECT_NE(r.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
        }
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, InfoPrintsPathAndSummaryPerFile) {
    TempDir dir;
    LasFileBuilder builder = sample();
    builder.header.system_identifier = "scanner";
    builder.header.generating_software = "tests";
    builder.header.file_creation_day = 7;
    builder.header.file_creation_year = 2022;
    builder.header.x_offset = 1000.5;
    builder.header.min_x = 1001.25;
    builder.header.max_x = 1002;
    ASSERT_TRUE(builder.write(dir.file("in.las")));

    const Result r = run_tavrine(dir, {"--info", "in.las", "missing.las"});
    EXPECT_EQ(r.exit_status, 1);
    // The offsets print in short form (1000.5 0 0), the bounds with two decimals (1002 as
    // 1002.00). A file that can't be opened keeps its place on standard output with its path and a
    // short error, while standard error names the file.
    EXPECT_EQ(r.out,
              "in.las\n"
              "LAS version: 1.2\n"
              "global encoding: 0\n"
              "'scanner'\n"
              "'tests'\n"
              "file creation day/year: 7/2022\n"
              "point data format 2\n"
              "point data record length 26\n"
              "number of point records 3\n"
              "scale factor x y z 0.01 0.01 0.01\n"
              "offset x y z 1000.5 0 0\n"
              "min x y z 1001.25 0.00 0.00\n"
              "max x y z 1002.00 0.00 0.00\n"
              "missing.las\n"
              "ERROR: cannot open file.\n");
    EXPECT_EQ(r.err, "ERROR: cannot open file 'missing.las'\n");
    EXPECT_FALSE(fs::exists(dir.path() / "in.pts"));

    // The readable file alone gives 0, so the 1 above came from the missing one.
    EXPECT_EQ(run_tavrine(dir, {"--info", "in.las"}).exit_status, 0);
}

TEST(CommandLine, InfoJsonPrintsOneObjectPerFileAndLine) {
    TempDir dir;
    ASSERT_TRUE(sample().write(dir.file("a.las")));
    LasFileBuilder las14(4, 6);
    las14.add_point({});
    ASSERT_TRUE(las14.write(dir.file("b.las")));

    Result r = run_tavrine(dir, {"--info", "--json", "a.las", "missing.las", "b.las", "a.las"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "ERROR: cannot open file 'missing.las'\n");
    // The loop below takes only text that ends in a line break, so an unfinished last line would
    // go unnoticed without this check.
    ASSERT_TRUE(r.out.ends_with("\n"));
    std::vector<nlohmann::json> lines;
    size_t start = 0;
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(nlohmann::json::parse(r.out.substr(start, end - start)));
    }
    // Has to stop the test on failure, since the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u) << r.out;  // a.las once
    EXPECT_EQ(lines[0].at("path"), "a.las");
    EXPECT_EQ(lines[0].at("version_minor"), 2);
    EXPECT_EQ(lines[0].at("number_of_point_records"), 3);
    // Comparing the whole object also rules out further keys for a file that failed.
    EXPECT_EQ(lines[1], (nlohmann::json{{"path", "missing.las"}, {"error", "cannot open file"}}));
    EXPECT_EQ(lines[2].at("path"), "b.las");
    EXPECT_EQ(lines[2].at("version_minor"), 4);
    EXPECT_EQ(lines[2].at("number_of_point_records"), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "a.pts"));

    // --json may come before the --info it requires.
    r = run_tavrine(dir, {"--json", "--info", "b.las"});
    EXPECT_EQ(r.exit_status, 0);
    // Parsing the whole output at once throws if anything but white space follows the object.
    EXPECT_EQ(nlohmann::json::parse(r.out).at("point_data_format"), 6);
}

}  // namespace
}  // namespace tavrine
