// Runs the built tavrine binary and compares exit status, standard output
// and standard error.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "las/information_record.h"
#include "convert/output_choice.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#ifdef TAVRINE_HAVE_PREVIEW
#include <png.h>

#include "tavrine/app/top_view.h"
#endif

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::files_in;
using test::read_file;
using test::TempDir;
using test::without_time;

// Starts the built program through the shell, as a user or a script would, and holds its exit
// status, its two output streams and the files it leaves against expected values. A test fills a
// temporary folder with small inputs from the builders, hands the arguments to run_tavrine and
// reads the answer from a Result. Where the right output is too long to spell out, a plain run
// comes first and its files become the reference for a second run that uses another option. The
// helpers that collect files by relative path make such comparisons independent of the folder's
// own order. Exit statuses follow one scheme: 0 when everything went well, 1 when an input failed,
// was skipped or was cut short, 2 when the command line was refused.
const std::string kUsage =
    "Usage: tavrine [--parse STRING] [--precision cm|mm|0.1mm|0.01mm|0.001mm|original]\n"
    "               [--force pts|txt|csv] [--overwrite] [--separator NAME]\n"
    "               [--line-end crlf|lf] [--stored-values] [--threads N] [--quiet]\n"
    "               [--output-dir DIR | --output FILE | --stdout] [--recursive]\n"
    "               [--files-from LIST [--null]] FILE...\n"
    "       tavrine --info [--json] [--recursive] [--files-from LIST [--null]] FILE...\n"
#ifdef TAVRINE_HAVE_PREVIEW
    "       tavrine --preview PNG [--preview-size WIDTHxHEIGHT] [--overwrite] FILE\n"
#endif
    "       tavrine --help | --version\n";

// The status stays at -1 when the shell could not be started or did not exit normally. No test
// expects -1, so such a run cannot pass for a real exit status.
struct Result {
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Wraps the text in single quotes, inside which the shell leaves everything but the quote itself
// alone. A quote in the text closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. An empty text becomes '', so an empty argument still reaches the program as
// an argument, and a line break in a file name survives as well.
std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the binary in `dir` (relative file arguments resolve there), with
// `input` on standard input.
Result run_tavrine(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "") {
    // The captured streams live in a folder of their own. Several tests compare the complete
    // listing of `dir`, which must hold nothing but the inputs and what the program wrote.
    TempDir streams;
    // The input file is written even when it is empty, because the redirection below needs it to
    // exist. The program then sees an immediate end of input and cannot wait on the terminal of
    // whoever runs the tests.
    test::write_file(streams.path() / "in", input);
    // With && the program does not start if the folder cannot be entered, so it cannot write its
    // outputs into the folder the tests were started from.
    std::string command = "cd " + quoted(dir.path().string()) + " && " + quoted(TAVRINE_BINARY_DIR "/tavrine");
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string here.
    for (const std::string& arg : args) {
        command += ' ';
        command += quoted(arg);
    }
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // other two can then be plain braces. The redirections follow the last command and therefore
    // apply to the program, not to cd.
    for (const auto& [redirection, name] : {std::pair{" >", "out"}, {" 2>", "err"}, {" <", "in"}}) {
        command += redirection;
        command += quoted(streams.file(name));
    }
    Result result;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit status: on Linux an exit with 2 arrives as
    // 512. It has to be taken apart before it can be compared.
    if (status != -1 && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    result.out = read_file(streams.file("out"));
    result.err = read_file(streams.file("err"));
    return result;
}

// For a text without a line end, find gives npos and the whole text comes back. Only CR LF counts
// as a line end, so a file written with bare LF would come back whole and fail the comparison.
std::string first_line(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// The final line end goes first, otherwise the search from the back would stop there and give an
// empty line. For "a\r\nb\r\n" the text shrinks to "a\r\nb", the line end is found at 1 and the
// rest from 3 is "b". The parameter is a copy, so the caller's text stays whole.
std::string last_line(std::string text) {
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    const size_t start = text.rfind("\r\n");
    return start == std::string::npos ? text : text.substr(start + 2);
}

// LAS 1.2 with point format 2. The stored integers are printed at the scale of 0.01: 123456
// becomes 1234.56, -789 becomes -7.89 and 5 becomes 0.05. The points are identical, so any point
// line of an output can stand for the others.
LasFileBuilder sample(int points = 3) {
    LasFileBuilder builder(2, 2);
    for (int i = 0; i < points; ++i) {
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
    // The txt form has no count line, so the first line is already a point. It also shows the
    // intensity of 3000 unchanged, unlike the PTS form in the next test.
    EXPECT_EQ(first_line(read_file(dir.path() / "in.txt")), "1234.56 -7.89 0.05 3000 10 20 30");
}

// One run per option or group of options, judged by the last line of the output. The PTS form
// begins with a count line while the last line is a point in both forms, so one check serves for
// .pts and .txt.
TEST(CommandLine, OptionsReachTheConversion) {
    struct Case {
        std::vector<std::string> args;
        const char* output;
        const char* last_line;
    };
    // Without options the output is PTS, where the intensity 3000 is expected as 952, that is 3000
    // - 2048. The precisions differ in the number of decimals: 2 for cm, 3 for mm and so on up to
    // 6 for 0.001mm, while original keeps the two decimals of the file's scale of 0.01.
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
        TempDir dir;
        ASSERT_TRUE(sample().write(dir.file("in.las")));
        std::vector<std::string> args = c.args;
        args.push_back("in.las");
        const Result r = run_tavrine(dir, args);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(last_line(read_file(dir.path() / c.output)), c.last_line);
    }
}

TEST(CommandLine, AnyFailedFileExitsWithOne) {
    TempDir dir;
    ASSERT_TRUE(sample().write(dir.file("a.las")));
    ASSERT_TRUE(sample().write(dir.file("c.las")));
    // The content is not a valid PTS file on purpose: if the program touched the file, the
    // comparison with "keep" below would show it.
    test::write_file(dir.path() / "c.pts", "keep");

    // Four arguments make three files, since the repeated a.las is dropped. One is converted, one
    // is missing and one has an output already, which gives the three numbers of the closing line.
    // The missing file in the middle must not stop c.las from having its turn.
    Result r = run_tavrine(dir, {"a.las", "missing.las", "c.las", "a.las"});  // a.las once only
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(without_time(r.err),
              "unzipping 'a.las' ...\n"
              "WARNING: found no VLR with PTS or PTX info.\n"
              "unzipping 'missing.las' ...\n"
              "ERROR: cannot open file 'missing.las'\n"
              "ERROR: cannot open file.\n"
              "unzipping 'c.las' ...\n"
              "WARNING: file exists, enable overwrite.\n"
              "1 of 3 files converted, 1 failed, 1 skipped (existing output) - took T secs.\n");
    EXPECT_TRUE(fs::exists(dir.path() / "a.pts"));
    EXPECT_EQ(read_file(dir.path() / "c.pts"), "keep");

    r = run_tavrine(dir, {"--overwrite", "--parse", "xyz", "c.las"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The first line of a PTS file is the number of points, padded with spaces. Finding the 3 of
    // sample() here proves that "keep" was replaced.
    EXPECT_EQ(first_line(read_file(dir.path() / "c.pts")), "3       ");

    // A LAS file under a .txt name: with --force txt the output name is the input's own. The
    // refusal has to hold even though --overwrite is given, or the input would be destroyed while
    // it is read.
    ASSERT_TRUE(sample().write(dir.file("cloud.txt")));
    r = run_tavrine(dir, {"--overwrite", "--force", "txt", "cloud.txt"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(without_time(r.err),
              "unzipping 'cloud.txt' ...\nERROR: output file would overwrite the input file.\n"
              "0 of 1 file converted, 1 failed - took T secs.\n");
}

// A refused command line has to give exit status 2, an empty standard output, exactly one message
// line followed by the usage text, and no new file.
TEST(CommandLine, UsageErrorsExitWithTwoAndConvertNothing) {
    struct Case {
        std::vector<std::string> args;
        // A null message means that the wording is left open; the form of the error is still
        // checked.
        const char* message;
    };
    // Most cases name in.las, which exists, so the refusal must come from the options and not from
    // the input. Where the list is read from standard input, run_tavrine supplies an empty one,
    // hence "not 0" in the message for --stdout.
    const Case cases[] = {
        {{}, "tavrine: FILE is required\n"},
        {{"--quiet"}, "tavrine: FILE is required\n"},
        {{"--bogus", "in.las"}, "tavrine: The following argument was not expected: --bogus\n"},
        {{"--precision", "km", "in.las"}, "tavrine: --precision: km not in {0.001mm,0.01mm,0.1mm,cm,mm,original}\n"},
        {{"--force", "ptx", "in.las"}, "tavrine: --force: ptx not in {pts,txt,csv}\n"},
        {{"--force", "xyz", "in.las"}, "tavrine: --force: xyz not in {pts,txt,csv}\n"},
        {{"--separator", "pipe", "in.las"}, nullptr},
        {{"--info", "--parse", "xyz", "in.las"}, nullptr},
        {{"--info", "--overwrite", "in.las"}, nullptr},
        {{"--json", "in.las"}, "tavrine: --json requires --info\n"},
        {{"--values", "bogus"},
         "tavrine: --values: no option named 'bogus' has values to list "
         "(precision, force, separator, line-end, parse, return, drop-flag, area)\n"},
        {{"--values", "threads", "in.las"},
         "tavrine: --values: no option named 'threads' has values to list "
         "(precision, force, separator, line-end, parse, return, drop-flag, area)\n"},
        {{"in.las", "--parse"}, nullptr},
        {{"--recursive", "--files-from"}, nullptr},
        {{"--stdout", "--output-dir", "out", "in.las"}, "tavrine: --output-dir excludes --stdout\n"},
        {{"--stdout", "in.las", "other.las"}, "tavrine: --stdout needs exactly one input file, not 2\n"},
        {{"--stdout", "--files-from", "-"}, "tavrine: --stdout needs exactly one input file, not 0\n"},
        {{"-o", "", "in.las"}, "tavrine: --output-dir: the folder name is empty\n"},
        {{"--info", "-o", "out", "in.las"}, nullptr},
        {{"--info", "--stdout", "in.las"}, nullptr},
        {{"--class", "256", "in.las"}, "tavrine: --class: '256' is not a class (0 to 255)\n"},
        {{"--class", "", "in.las"}, "tavrine: --class: the list is empty\n"},
        {{"--drop-class", "1,,2", "in.las"}, "tavrine: --drop-class: '' is not a number or a range of numbers\n"},
        {{"--class", "5-3", "in.las"}, "tavrine: --class: '5-3' is a range whose start is above its end\n"},
        {{"--class", "-2", "in.las"}, nullptr},
        {{"--class", "0x2", "in.las"}, nullptr},
        {{"--class", "2", "--class", "3", "in.las"}, nullptr},
        {{"--return", "16", "in.las"},
         "tavrine: --return: '16' is not a return number (0 to 15); or first, last, single\n"},
        {{"--return", "lst", "in.las"}, nullptr},
        {{"--drop-flag", "hidden", "in.las"},
         "tavrine: --drop-flag: 'hidden' is not a flag (withheld, synthetic, key-point, overlap)\n"},
        {{"--drop-flag", "", "in.las"}, "tavrine: --drop-flag: the list is empty\n"},
        {{"--area", "rect:1,1,0,2", "in.las"}, "tavrine: --area: 'rect:1,1,0,2' has a minimum above its maximum\n"},
        {{"--area", "tile:0,0,0", "in.las"}, "tavrine: --area: 'tile:0,0,0' has a size that is not above 0\n"},
        {{"--area", "circle:0,0,-1", "in.las"}, "tavrine: --area: 'circle:0,0,-1' has a negative radius\n"},
        {{"--area", "rect:0,0,1,1", "--area", "square:0,0,1", "in.las"}, nullptr},
        {{"--area", "rect:0,0,1", "in.las"}, "tavrine: --area: '0,0,1' is not 4 numbers separated by commas\n"},
        {{"--area", "rect:0x10,0,1,1", "in.las"}, "tavrine: --area: '0x10' is not a decimal number\n"},
        {{"--area", "rect: 0,0,1,1", "in.las"}, nullptr},
        {{"--area", "circle:0,0,1e999", "in.las"}, "tavrine: --area: '1e999' is not a decimal number\n"},
        {{"--z-range", "nan,1", "in.las"}, "tavrine: --z-range: 'nan' is not a decimal number\n"},
        {{"--z-range", "-inf,1", "in.las"}, nullptr},
        {{"--time-range", "5,3", "in.las"}, "tavrine: --time-range: '5,3' has its minimum above its maximum\n"},
        {{"--time-range", "5", "in.las"}, nullptr},
        {{"--every", "0", "in.las"}, "tavrine: --every: '0' is not a whole number of 1 or more\n"},
        {{"--every", "+2", "in.las"}, nullptr},
        {{"--every", "2.0", "in.las"}, nullptr},
        {{"--every", "99999999999999999999", "in.las"}, nullptr},
        {{"--every", "2", "--every", "2", "in.las"}, nullptr},
        {{"--info", "--class", "2", "in.las"}, "tavrine: --info excludes --class\n"},
        {{"--info", "--area", "rect:0,0,1,1", "in.las"}, nullptr},
        {{"--info", "--every", "2", "in.las"}, nullptr},
        {{"--index", "--area", "rect:0,0,1,1", "in.las"}, nullptr},
        {{"--index", "--info", "in.las"}, nullptr},
        {{"--index", "--stdout", "in.las"}, nullptr},
#ifdef TAVRINE_HAVE_PREVIEW
        {{"--preview", "p.png", "in.las", "other.las"}, "tavrine: --preview needs exactly one input file, not 2\n"},
        {{"--preview", "p.png"}, "tavrine: FILE is required\n"},
        {{"--preview", "", "in.las"}, "tavrine: --preview: the file name is empty\n"},
        {{"--preview-size", "10x10", "in.las"}, "tavrine: --preview-size requires --preview\n"},
        {{"--preview", "p.png", "--info", "in.las"}, nullptr},
        {{"--preview", "p.png", "--force", "txt", "in.las"}, nullptr},
        {{"--preview", "p.png", "-o", "out", "in.las"}, nullptr},
        {{"--preview", "p.png", "--preview-size", "0x10", "in.las"},
         "tavrine: --preview-size: 0x10 is not WIDTHxHEIGHT, each from 1 to 8192\n"},
        {{"--preview", "p.png", "--preview-size", "8193x1", "in.las"},
         "tavrine: --preview-size: 8193x1 is not WIDTHxHEIGHT, each from 1 to 8192\n"},
        {{"--preview", "p.png", "--preview-size", "10", "in.las"}, nullptr},
        {{"--preview", "p.png", "--preview-size", "10x", "in.las"}, nullptr},
        {{"--preview", "p.png", "--preview-size", "x10", "in.las"}, nullptr},
        {{"--preview", "p.png", "--preview-size", "10x10x1", "in.las"}, nullptr},
        {{"--preview", "p.png", "--preview-size", "010x10", "in.las"}, nullptr},
        {{"--preview", "p.png", "--preview-size", "+1x10", "in.las"}, nullptr},
#endif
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
        // This must end the test on failure: with a shorter text the unsigned subtraction below
        // would wrap around and substr would throw, hiding what the program really printed.
        ASSERT_GE(r.err.size(), kUsage.size());
        EXPECT_EQ(r.err.substr(r.err.size() - kUsage.size()), kUsage);
        const std::string message = r.err.substr(0, r.err.size() - kUsage.size());
        // rfind with position 0 can match at the very start only, so this is a test for the
        // prefix.
        EXPECT_EQ(message.rfind("tavrine: ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        if (c.message) {
            EXPECT_EQ(message, c.message);
        }
        // The one entry expected is in.las. Folders count too, so an output folder created before
        // the refusal, such as "out", would be noticed.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
        EXPECT_EQ(files, 1) << "something was written";
    }
}

// The lines of the points kept, on standard output too, with a count line
// that states them; the closing line says how many of how many; a scan is
// refused, with nothing written, until it is forced to another form.
TEST(CommandLine, SelectionKeepsPointsAndSaysHowMany) {
    TempDir dir;
    LasFileBuilder builder(2, 1);
    // Point i lies at x = i.00 with class i % 3, so class 2 holds the points 2, 5 and 8. The area
    // used below reaches from 0 to 5 in x and drops the 8. Point 5 lies exactly on the edge and is
    // kept, as are the points at y = 0: the edges belong to the area.
    for (int i = 0; i < 10; ++i) {
        builder.add_point({.x = i * 100, .y = 0, .z = i, .classification = static_cast<uint8_t>(i % 3)});
    }
    ASSERT_TRUE(builder.write(dir.file("in.las")));
    Result r = run_tavrine(dir, {"--stdout", "--parse", "xc", "--class", "2", "--area", "rect:0,0,5,1", "in.las"});
    EXPECT_EQ(r.exit_status, 0);
    // The count line states the 2 points kept and not the 10 that the header announces. A reader
    // of PTS relies on that number to know how many lines follow.
    EXPECT_EQ(r.out, "2       \r\n2.00 2\r\n5.00 2\r\n");
    EXPECT_EQ(without_time(r.err),
              "unzipping 'in.las' ...\nWARNING: found no VLR with PTS or PTX info.\n"
              "WARNING: the parse string for PTS should be 'xyz', 'xyzi', 'xyziRGB', or 'xyzRGB'\n"
              "2 of 10 points kept - took T secs.\n");

    // From a pipe, read once: the text waits for its count.
    const std::vector<uint8_t> bytes = builder.build();
    // The argument "-" stands for standard input. The string is built from a range because the
    // file holds zero bytes, at which a conversion from a C string would stop.
    const Result piped = run_tavrine(dir, {"--stdout", "--parse", "xc", "--class", "2", "--area", "rect:0,0,5,1", "-"},
                                     std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(piped.out, r.out);

    r = run_tavrine(dir, {"--force", "txt", "--parse", "M", "--every", "4", "--threads", "2", "in.las"});
    EXPECT_EQ(r.exit_status, 0);
    // Every fourth point means the points 0, 4 and 8, and they come out as 1, 5 and 9. The numbers
    // therefore count from one over the points of the file, not over the points kept, which would
    // give 1, 2, 3.
    EXPECT_EQ(read_file(dir.path() / "in.txt"), "1\r\n5\r\n9\r\n");

    // Nothing kept is still every point read.
    r = run_tavrine(dir, {"--force", "txt", "--overwrite", "--class", "7", "in.las"});
    EXPECT_EQ(r.exit_status, 0);
    // Class 7 does not occur among the classes 0 to 2. The output still exists but is empty,
    // because a txt file has no count line to carry a zero.
    EXPECT_EQ(read_file(dir.path() / "in.txt"), "");
    EXPECT_EQ(without_time(r.err), "unzipping 'in.las' ...\n0 of 10 points kept - took T secs.\n");
}

// --index writes the sidecar and converts nothing; --info then tells of it,
// and of one that no longer fits its file; an area query reads the same.
TEST(CommandLine, IndexIsWrittenAndInfoTellsOfIt) {
    TempDir dir;
    LasFileBuilder builder(2, 1);
    // x runs from 0.00 to 49.99 and y stays below 1. The rectangle from 45 to 46 thus holds the
    // points 4500 to 4600, both edges included: 101 of 5000.
    for (int i = 0; i < 5000; ++i) builder.add_point({.x = i, .y = i % 100, .z = i % 7});
    ASSERT_TRUE(builder.write(dir.file("in.las")));
    // This answer is taken before an index exists. It is the reference for the same query once the
    // index is there.
    const Result plain = run_tavrine(dir, {"--stdout", "--area", "rect:45,0,46,1", "in.las"});
    ASSERT_EQ(plain.exit_status, 0);
    // The missing file makes the exit status 1, yet the index of the file before it has to be
    // written and kept. The listing below also shows that --index leaves no converted output
    // behind.
    Result r = run_tavrine(dir, {"--index", "in.las", "missing.las"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("missing.las"), std::string::npos) << r.err;
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las", "in.las.tvx"}));

    r = run_tavrine(dir, {"--info", "in.las"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.out.ends_with("\nspatial index valid (2 runs)\n")) << r.out;
    const Result indexed = run_tavrine(dir, {"--stdout", "--area", "rect:45,0,46,1", "in.las"});
    // An index may change how the points are found, never which points come out or in what order.
    // A difference here means that the index leaves out or reorders points.
    EXPECT_EQ(indexed.out, plain.out);
    EXPECT_EQ(indexed.err, plain.err);

    // Replaces the index by bytes that are none. --info has to say that the index is not used, and
    // the rest of its summary still comes before that last line.
    test::write_file(dir.path() / "in.las.tvx", "no index");
    r = run_tavrine(dir, {"--info", "in.las"});
    EXPECT_TRUE(r.out.ends_with("\nspatial index cannot be read: not used\n")) << r.out;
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
        // The help must contain the usage text word for word, the same text that ends a usage
        // error. Its preview line depends on the build, as does the option list below.
        EXPECT_NE(r.out.find(kUsage), std::string::npos) << r.out;
        for (const char* option : {"--parse", "--precision", "--force", "--overwrite", "--separator", "--threads",
                                   "--quiet", "--info", "--json", "--version", "--stdout", "--recursive",
                                   "--files-from"
#ifdef TAVRINE_HAVE_PREVIEW
                                   , "--preview"
#endif
                                   }) {
            // The option has to start a line of its own, after two spaces, and be followed by a
            // space. A mention in the usage text or inside another description does not satisfy
            // this, nor does a longer option that begins with the same letters.
            EXPECT_NE(r.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
        }
        // Looked for separately, since its line begins with the short form and the pattern above
        // would not match it.
        EXPECT_NE(r.out.find("\n  -o, --output-dir DIR\n"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, InfoPrintsPathAndSummaryPerFile) {
    TempDir dir;
    // The header fields are set by hand because --info reports what the header says and not what
    // the points hold: the bounds expected below have nothing to do with the coordinates from
    // sample().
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
    // The offset is printed as the number it is, 1000.5, while the bounds take the two decimals of
    // the scale, so 1002 shows as 1002.00. The missing file keeps its place in the listing, with
    // an error instead of a summary. Its name is repeated in the message on standard error, for
    // those who read only that stream.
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

    EXPECT_EQ(run_tavrine(dir, {"--info", "in.las"}).exit_status, 0);
}

TEST(CommandLine, InfoJsonPrintsOneObjectPerFileAndLine) {
    TempDir dir;
    ASSERT_TRUE(sample().write(dir.file("a.las")));
    LasFileBuilder las14(4, 6);
    las14.add_point({});
    ASSERT_TRUE(las14.write(dir.file("b.las")));

    // The repeated a.las gives no second object, and the missing file gets one in its place
    // between the others. A script can therefore match the lines with its inputs in the order
    // given.
    Result r = run_tavrine(dir, {"--info", "--json", "a.las", "missing.las", "b.las", "a.las"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "ERROR: cannot open file 'missing.las'\n");
    // The loop below takes a line only when it finds its line end. Without this check a last line
    // that is not ended would be dropped unseen.
    ASSERT_TRUE(r.out.ends_with("\n"));
    std::vector<nlohmann::json> lines;
    size_t start = 0;
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(nlohmann::json::parse(r.out.substr(start, end - start)));
    }
    ASSERT_EQ(lines.size(), 3u) << r.out;  // a.las once
    EXPECT_EQ(lines[0].at("path"), "a.las");
    EXPECT_EQ(lines[0].at("version_minor"), 2);
    EXPECT_EQ(lines[0].at("number_of_point_records"), 3);
    // Compares the whole object, so an additional field for a failed file would fail the test too,
    // unlike the checks of single fields around it.
    EXPECT_EQ(lines[1], (nlohmann::json{{"path", "missing.las"}, {"error", "cannot open file: No such file or directory"}}));
    EXPECT_EQ(lines[2].at("path"), "b.las");
    EXPECT_EQ(lines[2].at("version_minor"), 4);
    EXPECT_EQ(lines[2].at("number_of_point_records"), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "a.pts"));

    r = run_tavrine(dir, {"--json", "--info", "b.las"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out).at("point_data_format"), 6);
}

// Three inputs of a survey: LAS without records (PTS), KVR with a PTS record,
// LAS with a PTX record.
void write_inputs(const fs::path& folder, const std::string& a = "a.las", const std::string& b = "b.kvr",
                  const std::string& c = "c.las") {
    // Does not fail when the folder exists already, so a caller can write inputs into a folder
    // made by an earlier call for one of its sub-folders. The ASSERT checks here end just this
    // function, not the test that called it.
    fs::create_directories(folder);
    ASSERT_TRUE(sample(5).write((folder / a).string()));

    KvrFileBuilder kvr(3, 2);
    // With 50 points to a chunk the 120 points fill two chunks and leave a third with 20, so the
    // input covers full chunks and a shorter last one.
    kvr.descriptor.chunk_size = 50;
    kvr.las.points = KvrFileBuilder::walk_points(120, 7);
    LasBuilderVlr pts{.user_id = "Vellorin", .record_id = 2000};
    // The payload is zeroed first and the parse string then goes in from byte 16. The zeros left
    // behind its six letters mark its end.
    pts.payload.assign(32, 0);
    for (size_t i = 0; i < 6; ++i) pts.payload[16 + i] = static_cast<uint8_t>("xyzRGB"[i]);
    kvr.las.add_vlr(pts);
    const std::vector<uint8_t> bytes = kvr.build().bytes;
    test::write_file(folder / b, std::string(bytes.begin(), bytes.end()));

    LasFileBuilder with_ptx = sample(4);
    LasBuilderVlr ptx{.user_id = "Vellorin", .record_id = 2001};
    ptx.payload.assign(272, 0);
    for (size_t i = 0; i < 4; ++i) ptx.payload[16 + i] = static_cast<uint8_t>("xyzi"[i]);
    // One column of four points matches the four points of sample(4) above. If that number
    // changes, the payload has to change with it.
    ptx.payload[32] = 1;  // one column
    ptx.payload[40] = 4;  // of four points
    with_ptx.add_vlr(ptx);
    ASSERT_TRUE(with_ptx.write((folder / c).string()));
}

// Every regular file below `folder`, by its path below it, with its bytes.
std::map<std::string, std::string> files_below(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Paths are kept relative and with forward slashes, so the results for two folders can be
        // compared directly. Folders are left out, which means that an empty one goes unnoticed
        // here. The map sorts by name, whatever order the directory iterator gives.
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = read_file(entry);
    }
    return files;
}

// The outputs among them: .pts, .ptx and .txt files.
std::map<std::string, std::string> outputs_below(const fs::path& folder) {
    // For folders in which inputs and outputs lie side by side. The comparison of the extension is
    // exact, so an output written as .PTS would be missing from the result, and .csv is not
    // covered.
    std::map<std::string, std::string> outputs = files_below(folder);
    std::erase_if(outputs, [](const auto& file) {
        const std::string extension = fs::path(file.first).extension().string();
        return extension != ".pts" && extension != ".ptx" && extension != ".txt";
    });
    return outputs;
}

std::vector<std::string> keys(const std::map<std::string, std::string>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    return names;
}

TEST(CommandLine, OutputDirHoldsWhatBesideTheInputsWouldHold) {
    const std::vector<std::string> option_sets[] = {
        {},
        {"--force", "txt"},
        {"--force", "pts", "--parse", "xyz"},
        {"--force", "txt", "--precision", "mm", "--separator", "comma"},
    };
    for (const auto& options : option_sets) {
        std::string trace;
        for (const std::string& option : options) trace += option + " ";
        SCOPED_TRACE(trace);
        TempDir dir;
        // The folder is new for each option set. Outputs left by the set before would otherwise be
        // found as existing files and skipped.
        write_inputs(dir.path() / "in");
        std::vector<std::string> args = options;
        for (const char* input : {"in/a.las", "in/b.kvr", "in/c.las"}) args.push_back(input);
        const Result beside = run_tavrine(dir, args);
        ASSERT_EQ(beside.exit_status, 0) << beside.err;

        // Neither "new" nor "new/out" exists at this point, so the program has to create both
        // levels. The options from before stay in place behind the two new arguments.
        args.insert(args.begin(), {"--output-dir", "new/out"});
        const Result into = run_tavrine(dir, args);
        EXPECT_EQ(into.exit_status, 0) << into.err;
        EXPECT_EQ(without_time(into.err), without_time(beside.err));
        const auto expected = outputs_below(dir.path() / "in");
        // Guards the comparison that follows: two empty maps would be equal as well.
        EXPECT_EQ(keys(expected).size(), 3u);
        // This side lists files of any kind, not just outputs, so a temporary file left in the
        // output folder would fail the test.
        EXPECT_EQ(files_below(dir.path() / "new" / "out"), expected);

        // Outputs that exist are kept there too, unless overwriting is on.
        const Result again = run_tavrine(dir, args);
        EXPECT_EQ(again.exit_status, 1);
        const std::string err = without_time(again.err);
        // Two lines for each of the three inputs, the name and the warning, plus the closing line
        // make seven. The notice about a missing PTS or PTX record does not appear, because a
        // skipped file does not get that far.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 7) << err;
        EXPECT_NE(err.find("unzipping 'c.las' ...\nWARNING: file exists, enable overwrite.\n"), std::string::npos)
            << err;
        EXPECT_TRUE(err.ends_with("\n0 of 3 files converted, 3 skipped (existing output) - took T secs.\n")) << err;
        args.insert(args.begin(), "--overwrite");
        EXPECT_EQ(run_tavrine(dir, args).exit_status, 0);
        EXPECT_EQ(files_below(dir.path() / "new" / "out"), expected);
    }
}

TEST(CommandLine, OutputDirNeverWritesOverAnInput) {
    TempDir dir;
    write_inputs(dir.path() / "in", "a.las", "b.kvr", "cloud.txt");
    const std::string before = read_file(dir.path() / "in" / "cloud.txt");
    // The output folder is the input's own and the forced extension is the one it has, so both
    // paths lead to in/cloud.txt. --overwrite is on to show that it permits replacing an earlier
    // output but not the input.
    const Result r = run_tavrine(dir, {"-o", "in", "--force", "txt", "--overwrite", "in/cloud.txt"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(without_time(r.err),
              "unzipping 'cloud.txt' ...\nERROR: output file would overwrite the input file.\n"
              "0 of 1 file converted, 1 failed - took T secs.\n");
    EXPECT_EQ(read_file(dir.path() / "in" / "cloud.txt"), before);
}

// One file named by several spellings or a link is converted once, under
// the first; an output name taken by a folder is refused before converting.
TEST(CommandLine, SameFileOnceAndAFolderInTheOutputsPlace) {
    TempDir dir;
    fs::create_directories(dir.path() / "dup");
    ASSERT_TRUE(sample().write(dir.file("dup/x.las")));
    // The target of a symbolic link is resolved from the folder the link lies in, here the test's
    // folder, which is why it is written without `dir`.
    fs::create_symlink("dup/x.las", dir.path() / "link.las");
    Result r = run_tavrine(dir, {"dup/x.las", "./dup/x.las", "link.las"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(without_time(r.err), "unzipping 'x.las' ...\nWARNING: found no VLR with PTS or PTX info.\ntook T secs.\n");
    // The output takes its place and name from the spelling given first. Had the link won, the
    // result would be link.pts in the folder above.
    EXPECT_TRUE(fs::exists(dir.path() / "dup" / "x.pts"));
    EXPECT_FALSE(fs::exists(dir.path() / "link.pts"));

    // A folder cannot be replaced by a file, so --overwrite does not help here. The listing at the
    // end also shows that the refused run left no temporary file.
    fs::create_directories(dir.path() / "folder.pts");
    ASSERT_TRUE(sample().write(dir.file("folder.las")));
    r = run_tavrine(dir, {"--overwrite", "folder.las"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(without_time(r.err),
              "unzipping 'folder.las' ...\nERROR: cannot write 'folder.pts': Is a directory\n"
              "0 of 1 file converted, 1 failed - took T secs.\n");
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.pts"));
    EXPECT_EQ(test::files_in(dir.path()), (std::vector<std::string>{"dup", "folder.las", "folder.pts", "link.las"}));
}

TEST(CommandLine, OutputNameClashIsRefusedBeforeAnythingIsConverted) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // A clash concerns the output and not the input. In the second case a.KVR and a.las are
    // different names until --force txt turns both into a.txt. A null message marks the cases that
    // have to succeed although one file is named more than once, directly or through its folder.
    const Case cases[] = {
        {{"-o", "out", "x/a.las", "x/b.kvr", "y/a.las"},
         "tavrine: 'x/a.las' and 'y/a.las' would have the same output name in 'out'\n"},
        {{"-o", "out", "--force", "txt", "y"}, "tavrine: 'y/a.KVR' and 'y/a.las' would have the same output name in 'out'\n"},
        // One file by two names is one input, converted once under the first.
        {{"-o", "out", "x/b.kvr", "./x"}, nullptr},
        {{"-o", "out", "x/a.las", "x/a.las", "y/c.txt"}, nullptr},  // one name twice is one input
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& arg : c.args) trace += arg + " ";
        SCOPED_TRACE(trace);
        TempDir dir;
        write_inputs(dir.path() / "x", "a.las", "b.kvr", "c.las");
        write_inputs(dir.path() / "y", "a.las", "a.KVR", "c.txt");
        const Result r = run_tavrine(dir, c.args);
        if (c.message) {
            EXPECT_EQ(r.exit_status, 2);
            // The comparison is exact, so unlike a usage error this message comes without the
            // usage text after it.
            EXPECT_EQ(r.err, c.message);
            // The clash has to be found before the output folder is created. Found later, it would
            // leave the user with a part of the batch converted.
            EXPECT_FALSE(fs::exists(dir.path() / "out"));
        } else {
            EXPECT_EQ(r.exit_status, 0) << r.err;
        }
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, StdoutCarriesTheFileForm) {
    struct Case {
        std::vector<std::string> args;
        const char* output;
    };
    // The first three inputs bring out the form that the file itself leads to: PTS without a
    // record, PTS from a PTS record, PTX from a PTX record. The others force a form, including PTS
    // for the file with the PTX record.
    const Case cases[] = {
        {{"in/a.las"}, "in/a.pts"},
        {{"in/b.kvr"}, "in/b.pts"},
        {{"in/c.las"}, "in/c.ptx"},
        {{"--force", "txt", "in/b.kvr"}, "in/b.txt"},
        {{"--force", "txt", "--parse", "xyzi", "--separator", "tab", "in/c.las"}, "in/c.txt"},
        {{"--force", "pts", "--precision", "0.1mm", "in/c.las"}, "in/c.pts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        TempDir dir;
        write_inputs(dir.path() / "in");
        const Result to_file = run_tavrine(dir, c.args);
        ASSERT_EQ(to_file.exit_status, 0) << to_file.err;
        const std::string expected = read_file(dir.path() / c.output);
        // An empty reference would let a run pass that writes nothing to standard output.
        ASSERT_FALSE(expected.empty());
        // An output file that exists neither stops the stream nor is touched.
        test::write_file(dir.path() / c.output, "keep");

        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--stdout");
        const Result to_stdout = run_tavrine(dir, args);
        EXPECT_EQ(to_stdout.exit_status, 0) << to_stdout.err;
        EXPECT_EQ(to_stdout.out, expected);
        // The messages go to standard error in both cases and have to be the same, apart from the
        // time taken. Any of them on standard output would end up in the middle of the data.
        EXPECT_EQ(without_time(to_stdout.err), without_time(to_file.err));
        EXPECT_EQ(read_file(dir.path() / c.output), "keep");
        // The one output left is the file holding "keep", so the run with --stdout wrote no second
        // file under another name.
        EXPECT_EQ(keys(outputs_below(dir.path())).size(), 1u);
    }
}

TEST(CommandLine, ClosedPipeEndsTheConversionAtOnceAndQuietly) {
    TempDir dir;
    // Far more text than a pipe and the output buffers hold: the reader is
    // gone long before the last line.
    ASSERT_TRUE(sample(100000).write(dir.file("big.las")));
    ASSERT_EQ(run_tavrine(dir, {"--force", "txt", "big.las"}).exit_status, 0);
    const std::string whole = read_file(dir.path() / "big.txt");
    // A line takes 34 bytes with its line end, so 100,000 points give 3.4 MB. The bound makes sure
    // that the text stays far larger than what can wait in a pipe; otherwise the program could
    // finish without noticing that its reader is gone.
    ASSERT_GT(whole.size(), 2000000u);

    // Whether the parent leaves SIGPIPE alone or ignores it.
    for (const char* parent : {"", "trap '' PIPE; "}) {
        SCOPED_TRACE(parent);
        // The status of a pipeline is that of its last command, head, so the subshell has to save
        // the program's own status in a file. An ignored signal is passed on to the programs a
        // shell starts, which is how the trap in the second round reaches the program.
        const std::string command = "cd " + quoted(dir.path().string()) + " && (" + parent +
                                    quoted(TAVRINE_BINARY_DIR "/tavrine") +
                                    " --stdout --force txt big.las 2>err; echo $? >status) | head -c 100 >head";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(read_file(dir.path() / "status"), "141\n");  // 128 + SIGPIPE, as the shell reports it
        // No closing line and no error follow the name: a reader that has seen enough is not a
        // failed conversion.
        EXPECT_EQ(read_file(dir.path() / "err"), "unzipping 'big.las' ...\n");
        EXPECT_EQ(read_file(dir.path() / "head"), whole.substr(0, 100));
    }
}

TEST(CommandLine, FolderStandsForItsInputsInNameOrder) {
    TempDir dir;
    // The names mix upper and lower case to check two things: extensions are recognised in either
    // case, and the order goes by character code, so A.KVR comes before a.LaS and b.las last.
    write_inputs(dir.path() / "tiles", "b.las", "A.KVR", "a.LaS");
    write_inputs(dir.path() / "tiles" / "sub", "d.las", "e.kvr", "f.las");
    test::write_file(dir.path() / "tiles" / "notes.md", "not an input");
    fs::create_directories(dir.path() / "copy");
    // The copy has to be made before the first run, while the folder holds nothing but inputs.
    // Outputs copied along would be skipped as existing files in the reference run.
    fs::copy(dir.path() / "tiles", dir.path() / "copy", fs::copy_options::recursive);

    const Result r = run_tavrine(dir, {"tiles"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(without_time(r.err),
              "unzipping 'A.KVR' ...\n"
              "unzipping 'a.LaS' ...\n"
              "unzipping 'b.las' ...\n"
              "WARNING: found no VLR with PTS or PTX info.\n"
              "took T secs.\n");
    ASSERT_EQ(run_tavrine(dir, {"copy/b.las", "copy/A.KVR", "copy/a.LaS"}).exit_status, 0);
    // Both sides include sub-folders, so this also shows that nothing in "sub" was converted: in
    // the copy its files were never named.
    EXPECT_EQ(outputs_below(dir.path() / "tiles"), outputs_below(dir.path() / "copy"));
    EXPECT_EQ(keys(outputs_below(dir.path() / "tiles")), (std::vector<std::string>{"A.pts", "a.ptx", "b.pts"}));
}

TEST(CommandLine, RecursiveOutputsKeepTheirPathBelowTheOutputDir) {
    TempDir dir;
    write_inputs(dir.path() / "survey" / "x");
    write_inputs(dir.path() / "survey" / "y" / "z");
    // x/a.las and y/a.las lead to the same output name. With the path below the output folder kept
    // they do not clash, as they would if named one by one.
    write_inputs(dir.path() / "survey" / "y", "a.las", "q.kvr", "r.las");

    Result r = run_tavrine(dir, {"--recursive", "survey"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const auto beside = outputs_below(dir.path() / "survey");
    EXPECT_EQ(keys(beside), (std::vector<std::string>{"x/a.pts", "x/b.pts", "x/c.ptx", "y/a.pts", "y/q.pts",
                                                       "y/r.ptx", "y/z/a.pts", "y/z/b.pts", "y/z/c.ptx"}));
    r = run_tavrine(dir, {"--recursive", "-o", "out", "survey/"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The paths start below the folder that was named, so the result is out/x/a.pts and not
    // out/survey/x/a.pts. The slash after "survey" must not change that.
    EXPECT_EQ(files_below(dir.path() / "out"), beside);

    // Without --recursive the sub-folders are left out.
    r = run_tavrine(dir, {"-o", "flat", "survey/y"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(keys(files_below(dir.path() / "flat")), (std::vector<std::string>{"a.pts", "q.pts", "r.ptx"}));
}

TEST(CommandLine, FilesFromAListFileOrStandardInput) {
    // The list holds what lists in practice hold: a name that does not exist, an empty line, a CR
    // LF line end and a folder. The folder adds nothing, since its three files have been named by
    // then, two in the list and b.kvr on the command line.
    const std::string list = "in/a.las\nmissing.las\n\nin/c.las\r\nin\n";
    for (bool from_stdin : {false, true}) {
        SCOPED_TRACE(from_stdin ? "standard input" : "list file");
        TempDir dir;
        write_inputs(dir.path() / "in");
        test::write_file(dir.path() / "list.txt", list);
        const Result r = from_stdin ? run_tavrine(dir, {"-o", "out", "--files-from", "-", "in/b.kvr"}, list)
                                    : run_tavrine(dir, {"-o", "out", "--files-from", "list.txt", "in/b.kvr"});
        // The named files first, then the list's; in/b.kvr once only.
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(without_time(r.err),
                  "unzipping 'b.kvr' ...\n"
                  "unzipping 'a.las' ...\n"
                  "WARNING: found no VLR with PTS or PTX info.\n"
                  "unzipping 'missing.las' ...\n"
                  "ERROR: cannot open file 'missing.las'\n"
                  "ERROR: cannot open file.\n"
                  "unzipping 'c.las' ...\n"
                  "3 of 4 files converted, 1 failed - took T secs.\n");
        // The reference comes from a run on the folder itself, made after the one under test so
        // that its outputs cannot influence it.
        ASSERT_EQ(run_tavrine(dir, {"in"}).exit_status, 0);
        EXPECT_EQ(files_below(dir.path() / "out"), outputs_below(dir.path() / "in"));
    }

    TempDir dir;
    // A list that cannot be read stops the run with status 2 before any input is looked at. That
    // differs from a missing input named in the list, which fails by itself with status 1.
    Result r = run_tavrine(dir, {"--files-from", "nothing.txt"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "tavrine: cannot read the list 'nothing.txt': No such file or directory\n");
    r = run_tavrine(dir, {"--files-from", "."});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "tavrine: cannot read the list '.': Is a directory\n");
    // An empty list converts nothing, successfully: a share of a batch can be empty.
    r = run_tavrine(dir, {"--files-from", "-", "-o", "out"}, "\n");
    EXPECT_EQ(r.exit_status, 0);
    // Not even a closing line appears, so a script that looks for messages does not find one for
    // an empty share.
    EXPECT_EQ(r.err, "");
}

// Bytes of a file or a file name reach the terminal only as text: an ESC
// would act on the screen, a line break would fake a second message.
TEST(CommandLine, ControlCharactersFromFilesAndNamesComeOutEscaped) {
    TempDir dir;
    LasFileBuilder signature(2, 0);
    signature.add_point({.x = 1});
    // Four bytes, the length of a proper signature, so the file is rejected for its content and
    // the bytes have to be quoted in the message. Sent raw to a terminal, this sequence clears the
    // screen.
    signature.header.file_signature = "\x1b[2J";
    ASSERT_TRUE(signature.write(dir.file("signature.las")));
    LasFileBuilder record(2, 0);
    record.add_point({.x = 1});
    LasBuilderVlr pts{.user_id = "Vellorin", .record_id = kPtsRecordId};
    pts.payload.assign(32, 0);
    // The hexadecimal escape ends at the z, which is not a hexadecimal digit. With a letter from a
    // to f behind it, the compiler would read on and the byte would be a different one.
    const std::string parse = "xy\x1bz";
    std::copy(parse.begin(), parse.end(), pts.payload.begin() + 16);
    record.add_vlr(pts);
    ASSERT_TRUE(record.write(dir.file("record.las")));
    LasFileBuilder named(2, 0);
    named.add_point({.x = 1});
    named.header.generating_software = "two\nlines";
    // The file name itself has a line break in it, while the header carries another one in its
    // software field. The cases below look at the two separately.
    ASSERT_TRUE(named.write(dir.file("a\nb.las")));

    const struct {
        std::vector<std::string> args;
        std::string shown;  // on standard error, or standard output for --info
    } cases[] = {
        {{"signature.las"}, "ERROR: wrong file signature '\\x1b[2J'\n"},
        {{"record.las"}, "ERROR: unknown symbol '\\x1b' in parse string. valid are\n"},
        {{"a\nb.las"}, "unzipping 'a\\nb.las' ...\n"},
        {{"--info", "a\nb.las"}, "a\\nb.las\n"},
        {{"--info", "a\nb.las"}, "'two\\nlines'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result r = run_tavrine(dir, c.args);
        // --info prints what it reads from the file on standard output, a conversion reports on
        // standard error, so the text to search depends on the case.
        const std::string& shown = c.args.front() == "--info" ? r.out : r.err;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    }
}

#ifdef TAVRINE_HAVE_PREVIEW
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    test::write_file(path, std::string(bytes.begin(), bytes.end()));
    // The size is compared so that a short write shows up in the calling test and not as a
    // puzzling failure to read the file later on.
    return fs::file_size(path) == bytes.size();
}

// `ok` turns true only when the complete picture has been decoded. A file that is missing or
// damaged gives false, and the other fields are then not to be used.
struct DecodedPng {
    bool ok = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

DecodedPng decoded_png(const std::string& path) {
    DecodedPng decoded;
    png_image image{};
    // libpng requires the structure to be zeroed and its version set before the first call. The
    // format must be chosen before the buffer size is computed, since PNG_IMAGE_SIZE depends on
    // it: 40 x 30 pixels at 4 bytes take 4800 bytes. A row stride of 0 asks for rows without gaps.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return decoded;
    image.format = PNG_FORMAT_RGBA;
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr) != 0;
    decoded.width = image.width;
    decoded.height = image.height;
    png_image_free(&image);
    return decoded;
}

// The file's IHDR: its size, 8 bits of red, green, blue and alpha.
void expect_rgba_header(const std::string& bytes, uint32_t width, uint32_t height) {
    // 8 bytes of signature, 4 of length, 4 of type, 13 of data and 4 of checksum make the 33 bytes
    // up to the end of IHDR. The header is read by hand because decoded_png converts to RGBA
    // whatever the file stores, so decoding would not show a different format.
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    const auto big_endian = [&](size_t at) {
        uint32_t value = 0;
        // The cast keeps a byte of 128 or more from being widened as a negative number, which
        // would set the upper bits. Example: the bytes 0, 0, 1, 0 give 256.
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
        return value;
    };
    EXPECT_EQ(big_endian(16), width);
    EXPECT_EQ(big_endian(20), height);
    EXPECT_EQ(bytes[24], 8);  // bits per channel
    EXPECT_EQ(bytes[25], 6);  // red, green, blue, alpha
}

// --preview writes the library's top view of the file, of the size asked,
// and converts nothing.
TEST(CommandLine, PreviewWritesTheTopViewAsPng) {
    TempDir dir;
    KvrFileBuilder kvr(3, 2);
    kvr.las.points = KvrFileBuilder::walk_points(3000, 31);
    kvr.descriptor.chunk_size = 200;
    ASSERT_TRUE(write_bytes(dir.file("tile.kvr"), kvr.build().bytes));
    ASSERT_TRUE(sample(500).write(dir.file("tile.las")));
    // Without a size the picture is 256 x 256. The last case goes to both limits at once, 1 and
    // 8192, and takes the LAS input instead of the KVR one.
    const struct {
        std::vector<std::string> size;
        uint32_t width, height;
        const char* input;
    } cases[] = {
        {{}, 256, 256, "tile.kvr"},
        {{"--preview-size", "40x30"}, 40, 30, "tile.kvr"},
        {{"--preview-size", "1x8192"}, 1, 8192, "tile.las"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.width << "x" << c.height);
        fs::remove(dir.path() / "view.png");  // an earlier picture stays without --overwrite
        std::vector<std::string> args{"--preview", "view.png"};
        args.insert(args.end(), c.size.begin(), c.size.end());
        args.push_back(c.input);
        const Result r = run_tavrine(dir, args);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        expect_rgba_header(read_file(dir.path() / "view.png"), c.width, c.height);
        const DecodedPng png = decoded_png(dir.file("view.png"));
        ASSERT_TRUE(png.ok);
        // The expected picture comes from the library function with the same size, so the test
        // checks that the program passes on file and size and stores the pixels without loss. It
        // does not check the drawing itself.
        const TopView expected = top_view(dir.file(c.input), {.width = c.width, .height = c.height});
        EXPECT_TRUE(png.rgba == expected.rgba);
        // Two blank pictures would be equal too. At least one byte of 255 has to be present, so
        // something was drawn.
        EXPECT_NE(std::count(png.rgba.begin(), png.rgba.end(), uint8_t{255}), 0) << "an empty picture";
    }
    EXPECT_EQ(test::files_in(dir.path()), (std::vector<std::string>{"tile.kvr", "tile.las", "view.png"}));
}

TEST(CommandLine, PreviewOfAFileThatCannotBeReadOrAPictureThatCannotBeWritten) {
    TempDir dir;
    ASSERT_TRUE(sample(20).write(dir.file("in.las")));
    KvrFileBuilder kvr(3, 2);
    kvr.las.points = KvrFileBuilder::walk_points(300, 32);
    kvr.descriptor.chunk_size = 50;
    const KvrLayout layout = kvr.build();
    // Keeps two complete chunks of 50 points and 5 bytes of the third. That is where the 100 of
    // 300 points in the expected warning come from.
    ASSERT_TRUE(write_bytes(dir.file("cut.kvr"), std::vector<uint8_t>(layout.bytes.begin(),
                                                                     layout.bytes.begin() + layout.chunk_starts[2] + 5)));
    const struct {
        std::vector<std::string> args;
        std::string err;
        // Tells whether p.png has to exist afterwards. A cut input still gives a picture of the
        // points that could be read, though the exit status is 1, whereas a missing input gives
        // none. The folder "none" is not created, unlike the one named with --output-dir.
        bool written;
    } cases[] = {
        {{"--preview", "p.png", "missing.las"}, "ERROR: cannot open file 'missing.las'\n", false},
        {{"--preview", "none/p.png", "in.las"}, "ERROR: cannot write 'none/p.png': No such file or directory\n", false},
        {{"--preview", "p.png", "cut.kvr"}, "WARNING: end-of-file after 100 of 300 points\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result r = run_tavrine(dir, c.args);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(fs::exists(dir.path() / "p.png"), c.written);
        // Clears the way for a case that follows, whose check for p.png would otherwise see the
        // old picture. Removing a file that does not exist is no error.
        fs::remove(dir.path() / "p.png");
    }
}
#endif

}  // namespace
}  // namespace tavrine
