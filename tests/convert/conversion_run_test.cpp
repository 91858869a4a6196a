/*
 * Runs whole conversions on small LAS files built in a temporary folder and checks what they leave
 * behind: the output files, the status lines, the progress reports, the counts and what an
 * observer hears. Most tests build their input with sample(), convert it through run() or
 * run_conversion(), and read the output back, often split by lines_of(). The recording status line
 * and progress bar stand in for a user interface, so a test can compare exact texts and positions.
 * The two tests at the end call the functions that form output names directly and touch no files.
 */
#include "convert/conversion_run.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/output_choice.h"
#include "las/information_record.h"
#include "recording_host.h"
#include "tests/support/file_system_traits.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temporary_stream.h"
#include "tests/support/took_message.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::RecordingProgressBar;
using test::RecordingStatusLine;
using test::TempDir;

// The short kinds hold a PTS record of 20 bytes instead of 32. With `other_user` the record has
// the right id and size, but its user id differs in the case of the first letter.
enum class Records { none, pts, ptx, both, short_pts, short_pts_and_ptx, other_user };

// A PTS (32 bytes) or PTX (272 bytes) information record naming `parse`.
LasBuilderVlr information_record(uint16_t record_id, const std::string& parse, size_t size,
                                 const std::string& user_id = "Vellorin") {
    LasBuilderVlr vlr{.user_id = user_id, .record_id = record_id};
    vlr.payload.assign(size, 0);
    // The parse string starts at byte 16, and the zero fill ends it when there is room. The bound
    // on `size` keeps a short payload from being overrun: with 20 bytes only "xyzR" of "xyzRGB"
    // fits, and no zero follows it.
    for (size_t i = 0; i < parse.size() && 16 + i < size; ++i) vlr.payload[16 + i] = static_cast<uint8_t>(parse[i]);
    // The size check keeps both writes below inside the payload.
    if (record_id == kPtxRecordId && size >= 44) {
        vlr.payload[32] = 1;  // one column
        vlr.payload[40] = 1;  // one row
    }
    return vlr;
}

// Points at 1234.56 -7.89 0.05 with intensity 3000 and colour 10 20 30
// (the colour only in a format that carries it).
LasFileBuilder sample(uint8_t point_data_format, Records records, int point_count = 2) {
    // The builder's default scale must stay at 0.01 for the expected texts to hold: 123456 is then
    // printed as 1234.56.
    LasFileBuilder builder(2, point_data_format);
    for (int i = 0; i < point_count; ++i) {
        builder.add_point({.x = 123456, .y = -789, .z = 5, .intensity = 3000, .red = 10, .green = 20, .blue = 30});
    }
    // `both` adds the PTS record ahead of the PTX record, so a test that expects PTX to win also
    // shows that the first record found does not decide.
    const bool pts = records == Records::pts || records == Records::both;
    const bool ptx = records == Records::ptx || records == Records::both || records == Records::short_pts_and_ptx;
    if (pts) builder.add_vlr(information_record(kPtsRecordId, "xyzRGB", 32));
    if (records == Records::short_pts || records == Records::short_pts_and_ptx) {
        // The short record comes before the PTX one too, so a reader has to pass over it to reach
        // the string "xyz".
        builder.add_vlr(information_record(kPtsRecordId, "xyzRGB", 20));
    }
    if (ptx) builder.add_vlr(information_record(kPtxRecordId, "xyz", 272));
    if (records == Records::other_user) builder.add_vlr(information_record(kPtsRecordId, "xyzRGB", 32, "vellorin"));
    return builder;
}

// Splits at CR LF only, so a lone LF stays inside its line and spoils the comparison. "a\r\nb"
// gives "a" and "b<no CR LF>", and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // Text that ends properly leaves `start` at its size and adds nothing. An unfinished last line
    // is marked, so that it cannot equal an expected line.
    if (start < text.size()) lines.push_back(text.substr(start) + "<no CR LF>");
    return lines;
}

// The status line a run's last file left, before the closing line.
std::string message_of_last_file(const RecordingStatusLine& status) {
    // The closing line is the last text, so the file's own text is the one before it. With fewer
    // than two texts the unsigned subtraction would wrap, hence the early empty result.
    return status.texts.size() < 2 ? std::string() : status.texts[status.texts.size() - 2];
}

// Converts `paths` in order, without a stop token or an observer, and tells whether every file was
// converted. Tests that need either of those, or the list itself, call run_conversion() directly.
bool run(const ConversionOptions& options, const std::vector<std::string>& paths, RecordingStatusLine& status,
         RecordingProgressBar& progress) {
    PathList list;
    for (const std::string& path : paths) list.add(path);
    // The capture lives until the function returns, so it covers the whole run.
    StderrCapture quiet;  // the reader's and writer's own messages
    return run_conversion(options, list, status, progress).all_converted();
}

// For tests that look only at the result and the output files; the status texts and progress are
// dropped.
bool run(const ConversionOptions& options, const std::vector<std::string>& paths) {
    RecordingStatusLine status;
    RecordingProgressBar progress;
    return run(options, paths, status, progress);
}


TEST(ConversionRun, EmptyListChangesNothing) {
    PathList list;
    RecordingStatusLine status;
    RecordingProgressBar progress;
    const RunSummary summary = run_conversion(ConversionOptions{}, list, status, progress);
    // No file at all counts as all converted, so a caller cannot read a true result as proof that
    // something was written.
    EXPECT_TRUE(summary.all_converted());
    EXPECT_EQ(summary.files, 0);
    // Not even the closing line appears, unlike a run in which every file failed.
    EXPECT_TRUE(status.texts.empty());
    EXPECT_TRUE(progress.ranges.empty());
    EXPECT_TRUE(progress.positions.empty());
}

// One input and the output it must give. An empty `forced_format` leaves the option unset, and
// "original" as `parse_string` leaves the choice to the file's records or, without usable ones, to
// its point format.
struct FormatCase {
    const char* name;
    uint8_t point_data_format;
    Records records;
    std::optional<const char*> forced_format;
    const char* parse_string;
    const char* output;          // file name written next to in.las
    // The cases use 1 for PTS, 10 for PTX and 0 for plain text.
    size_t header_lines;         // before the first point line
    const char* first_point;
};

class OutputFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(OutputFormat, FollowsRecordsAndOptions) {
    const FormatCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(sample(c.point_data_format, c.records).write(dir.file("in.las")));
    ConversionOptions options;
    options.set_parse_string(c.parse_string);
    if (c.forced_format) options.set_forced_format(*c.forced_format);

    ASSERT_TRUE(run(options, {dir.file("in.las")}));
    // All three possible names are checked, so a second output written beside the right one fails
    // too.
    for (const char* other : {"in.pts", "in.ptx", "in.txt"}) {
        EXPECT_EQ(fs::exists(dir.path() / other), std::string(other) == c.output) << other;
    }
    const std::vector<std::string> lines = lines_of(test::read_file(dir.path() / c.output));
    // sample() writes two equal points by default, hence two lines after the header. The ASSERT
    // protects the indexing below.
    ASSERT_EQ(lines.size(), c.header_lines + 2);
    EXPECT_EQ(lines[c.header_lines], c.first_point);
    EXPECT_EQ(lines[c.header_lines + 1], c.first_point);
}

// 3000 - 2048 = 952 is the PTS intensity; plain text prints 3000.
INSTANTIATE_TEST_SUITE_P(
    ConversionRun, OutputFormat,
    testing::Values(
        FormatCase{"NoRecordsGivesPtsXyzi", 0, Records::none, {}, "original", "in.pts", 1, "1234.56 -7.89 0.05 952"},
        FormatCase{"NoRecordsWithRgbGivesPtsXyziRGB", 2, Records::none, {}, "original", "in.pts", 1,
                   "1234.56 -7.89 0.05 952 10 20 30"},
        FormatCase{"PtsRecordGivesItsParseString", 2, Records::pts, {}, "original", "in.pts", 1,
                   "1234.56 -7.89 0.05 10 20 30"},
        FormatCase{"PtxRecordGivesPtx", 2, Records::ptx, {}, "original", "in.ptx", 10, "1234.56 -7.89 0.05"},
        FormatCase{"BothRecordsPreferPtx", 2, Records::both, {}, "original", "in.ptx", 10, "1234.56 -7.89 0.05"},
        FormatCase{"ForcedPtsPrefersThePtsRecord", 2, Records::both, "pts", "original", "in.pts", 1,
                   "1234.56 -7.89 0.05 10 20 30"},
        FormatCase{"ForcedPtsTakesThePtxRecordAlone", 2, Records::ptx, "pts", "original", "in.pts", 1,
                   "1234.56 -7.89 0.05"},
        FormatCase{"ForcedTxtTakesThePtsRecordString", 2, Records::both, "txt", "original", "in.txt", 0,
                   "1234.56 -7.89 0.05 10 20 30"},
        FormatCase{"ForcedTxtTakesThePtxRecordString", 2, Records::ptx, "txt", "original", "in.txt", 0,
                   "1234.56 -7.89 0.05"},
        FormatCase{"ForcedTxtWithoutRecords", 2, Records::none, "txt", "original", "in.txt", 0,
                   "1234.56 -7.89 0.05 3000 10 20 30"},
        FormatCase{"ForcedXyzIsPlainText", 0, Records::none, "xyz", "original", "in.txt", 0,
                   "1234.56 -7.89 0.05 3000"},
        FormatCase{"ChosenParseStringBeatsTheRecord", 2, Records::pts, "txt", "xyzi", "in.txt", 0,
                   "1234.56 -7.89 0.05 3000"},
        FormatCase{"ChosenParseStringWithoutRecords", 2, Records::none, {}, "xyz", "in.pts", 1,
                   "1234.56 -7.89 0.05"},
        FormatCase{"ForcedTxtSkipsAShortPtsRecord", 2, Records::short_pts_and_ptx, "txt", "original", "in.txt", 0,
                   "1234.56 -7.89 0.05"},
        FormatCase{"ForcedTxtWithOnlyAShortRecord", 2, Records::short_pts, "txt", "original", "in.txt", 0,
                   "1234.56 -7.89 0.05 3000 10 20 30"},
        FormatCase{"RecordOfAnotherUserIsIgnored", 0, Records::other_user, {}, "original", "in.pts", 1,
                   "1234.56 -7.89 0.05 952"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The order matters: a.las, whose record asks for "xyzRGB", comes first. If its string stayed in
// force, b.las and c.las would lose their intensity of 3000. The two also differ from each other,
// because format 0 carries no colour and format 2 does.
TEST(ConversionRun, ForcedTxtRecordStringAppliesToItsOwnFileOnly) {
    TempDir dir;
    ASSERT_TRUE(sample(2, Records::pts).write(dir.file("a.las")));
    ASSERT_TRUE(sample(0, Records::none).write(dir.file("b.las")));
    ASSERT_TRUE(sample(2, Records::none).write(dir.file("c.las")));
    ConversionOptions options;
    options.set_forced_format("txt");
    ASSERT_TRUE(run(options, {dir.file("a.las"), dir.file("b.las"), dir.file("c.las")}));
    EXPECT_EQ(lines_of(test::read_file(dir.path() / "a.txt"))[0], "1234.56 -7.89 0.05 10 20 30");
    EXPECT_EQ(lines_of(test::read_file(dir.path() / "b.txt"))[0], "1234.56 -7.89 0.05 3000");
    EXPECT_EQ(lines_of(test::read_file(dir.path() / "c.txt"))[0], "1234.56 -7.89 0.05 3000 10 20 30");
    // The string taken from a record must not be written back into the caller's options.
    EXPECT_EQ(options.parse_string, "original");
}

TEST(ConversionRun, PrecisionRequantizesAndSetsTheDecimals) {
    struct Case {
        double stored_scale;
        int32_t x;
        double precision;
        const char* expected_x;
    };
    // Each `x` is a stored integer: 123456 at 0.01 is 1234.56, which at 0.001 becomes 1234560 and
    // prints with three decimals. The third row is the exact tie: -1234565 at 0.001 is -1234.565
    // and must give -1234.57, not -1234.56. A precision of 0.0 asks for no change.
    const Case cases[] = {
        {0.01, 123456, 0.001, "1234.560"},       // mm on centimetre data
        {0.001, 1234567, 0.01, "1234.57"},       // cm rounds half away from zero
        {0.001, -1234565, 0.01, "-1234.57"},
        {0.0001, 12345678, 0.000001, "1234.567800"},
        {0.01, 123456, 0.0, "1234.56"},          // original keeps the file's scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_x);
        TempDir dir;
        LasFileBuilder builder(2, 0);
        builder.header.x_scale_factor = builder.header.y_scale_factor = builder.header.z_scale_factor = c.stored_scale;
        builder.add_point({.x = c.x});
        ASSERT_TRUE(builder.write(dir.file("in.las")));
        ConversionOptions options;
        options.set_precision(c.precision);
        // With only x in plain text the whole file is one number and a CR LF, so it can be
        // compared in full.
        options.set_parse_string("x");
        options.set_forced_format("txt");
        ASSERT_TRUE(run(options, {dir.file("in.las")}));
        EXPECT_EQ(test::read_file(dir.path() / "in.txt"), std::string(c.expected_x) + "\r\n");
    }
}

TEST(ConversionRun, ExistingOutputIsKeptUnlessOverwriteIsOn) {
    TempDir dir;
    ASSERT_TRUE(sample(0, Records::none).write(dir.file("a.las")));
    ASSERT_TRUE(sample(0, Records::none).write(dir.file("b.las")));
    // a.las would be written to a.pts, so this file stands in its way, while b.las has a free name
    // and must still be converted.
    test::write_file(dir.path() / "a.pts", "keep me");

    RecordingStatusLine status;
    RecordingProgressBar progress;
    EXPECT_FALSE(run(ConversionOptions{}, {dir.file("a.las"), dir.file("b.las")}, status, progress));
    EXPECT_EQ(test::read_file(dir.path() / "a.pts"), "keep me");
    // Each file leaves two texts, its announcement and its result, and the closing line makes
    // five.
    ASSERT_EQ(status.texts.size(), 5u);
    EXPECT_EQ(status.texts[0], "unzipping 'a.las' ...");
    EXPECT_EQ(status.texts[1], "WARNING: file exists, enable overwrite.");
    EXPECT_EQ(status.texts[2], "unzipping 'b.las' ...");
    // A file that succeeds clears the line, so its result is an empty text.
    EXPECT_EQ(status.texts[3], "");
    // without_time() replaces the measured time by T, since that differs from run to run.
    EXPECT_EQ(test::without_time(status.texts[4]), "1 of 2 files converted, 1 skipped (existing output) - took T secs.");
    // One PTS header line and the two points of sample().
    EXPECT_EQ(lines_of(test::read_file(dir.path() / "b.pts")).size(), 3u);

    ConversionOptions overwrite;
    overwrite.set_overwrite(true);
    EXPECT_TRUE(run(overwrite, {dir.file("a.las")}));
    EXPECT_EQ(lines_of(test::read_file(dir.path() / "a.pts")).size(), 3u);
}

// Each input already bears the name that its output would get. Overwriting is switched on, so the
// check for an existing file cannot be what stops the run: the input must be protected on its own
// account.
TEST(ConversionRun, NeverWritesOverItsInput) {
    struct Case {
        const char* input;
        std::optional<const char*> forced_format;
        Records records;
    };
    // The inputs are LAS data whatever their extension says. The format "xyz" is written to a .txt
    // name, so it meets cloud.txt just as "txt" does. The last two rows force nothing and reach
    // the clash through the default PTS and through the PTX record.
    const Case cases[] = {{"cloud.txt", "txt", Records::ptx}, {"cloud.txt", "xyz", Records::none},
                          {"scan.pts", "pts", Records::ptx},  {"scan.pts", {}, Records::none},
                          {"scan.ptx", {}, Records::ptx}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        ASSERT_TRUE(sample(0, c.records).write(dir.file(c.input)));
        const std::string before = test::read_file(dir.file(c.input));
        ConversionOptions options;
        options.set_overwrite(true);
        if (c.forced_format) options.set_forced_format(*c.forced_format);
        RecordingStatusLine status;
        RecordingProgressBar progress;
        EXPECT_FALSE(run(options, {dir.file(c.input)}, status, progress));
        EXPECT_EQ(message_of_last_file(status), "ERROR: output file would overwrite the input file.");
        // The bytes are compared because a file that was truncated or rewritten would still exist.
        EXPECT_EQ(test::read_file(dir.file(c.input)), before);
    }
}

TEST(ConversionRun, NeverWritesOverItsInputReachedByAnotherName) {
    // Symbolic links are left out where the platform's test support says they cannot be used; hard
    // links are tested everywhere.
    for (bool symbolic : {false, true}) {
        if (symbolic && !test::kSymbolicLinks) continue;
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        TempDir dir;
        ASSERT_TRUE(sample(0, Records::none).write(dir.file("data.bin")));
        const std::string before = test::read_file(dir.file("data.bin"));
        // The input is reached as in.las; its output name in.pts is the same file.
        fs::create_hard_link(dir.path() / "data.bin", dir.path() / "in.las");
        if (symbolic) {
            // The names in.las and in.pts differ as text, so comparing paths as strings would miss
            // the clash. Only a check of which file each name leads to can find it.
            fs::create_symlink(dir.path() / "data.bin", dir.path() / "in.pts");
        } else {
            fs::create_hard_link(dir.path() / "data.bin", dir.path() / "in.pts");
        }
        ConversionOptions options;
        options.set_overwrite(true);
        RecordingStatusLine status;
        RecordingProgressBar progress;
        EXPECT_FALSE(run(options, {dir.file("in.las")}, status, progress));
        EXPECT_EQ(message_of_last_file(status), "ERROR: output file would overwrite the input file.");
        // All the names lead to the same data, so reading it through data.bin shows a write made
        // through any of them.
        EXPECT_EQ(test::read_file(dir.file("data.bin")), before);
    }
}

TEST(ConversionRun, FailureBetweenTwoSuccessesEndsWithTheCountsAndTheTime) {
    TempDir dir;
    ASSERT_TRUE(sample(0, Records::none).write(dir.file("a.las")));
    ASSERT_TRUE(sample(0, Records::none).write(dir.file("c.las")));
    PathList list;
    // missing.las is never created. It stands in the middle to show that a failure neither ends
    // the run nor undoes the file before it.
    for (const char* name : {"a.las", "missing.las", "c.las"}) list.add(dir.file(name));
    RecordingStatusLine status;
    RecordingProgressBar progress;
    {
        StderrCapture quiet;
        EXPECT_FALSE(run_conversion(ConversionOptions{}, list, status, progress).all_converted());
    }
    // Two texts for each of three files and the closing line. Only the failed file keeps a message
    // in place of the empty text.
    ASSERT_EQ(status.texts.size(), 7u);
    EXPECT_EQ(status.texts[0], "unzipping 'a.las' ...");
    EXPECT_EQ(status.texts[1], "");
    EXPECT_EQ(status.texts[2], "unzipping 'missing.las' ...");
    EXPECT_EQ(status.texts[3], "ERROR: cannot open file.");
    EXPECT_EQ(status.texts[4], "unzipping 'c.las' ...");
    EXPECT_EQ(status.texts[5], "");
    EXPECT_EQ(test::without_time(status.texts[6]), "2 of 3 files converted, 1 failed - took T secs.");
    EXPECT_TRUE(fs::exists(dir.path() / "a.pts"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing.pts"));
    EXPECT_TRUE(fs::exists(dir.path() / "c.pts"));
    // The list is not changed by a run.
    EXPECT_EQ(list.count(), 3);
}

// Nothing converted is said as plainly as anything else.
TEST(ConversionRun, OnlyFailuresEndWithTheCountsToo) {
    TempDir dir;
    RecordingStatusLine status;
    RecordingProgressBar progress;
    EXPECT_FALSE(run(ConversionOptions{}, {dir.file("missing.las")}, status, progress));
    // The announcement, the error and the closing line.
    ASSERT_EQ(status.texts.size(), 3u);
    EXPECT_EQ(status.texts[0], "unzipping 'missing.las' ...");
    EXPECT_EQ(status.texts[1], "ERROR: cannot open file.");
    // The noun follows the total, not the number converted: "0 of 1 file" here, "2 of 3 files"
    // above.
    EXPECT_EQ(test::without_time(status.texts[2]), "0 of 1 file converted, 1 failed - took T secs.");
}

// What a run meets in a batch, each with what it must make of it.
enum class Input { whole, cut, missing, not_las, output_exists };

// The four counts stand in the order converted, incomplete, failed, skipped, and in each case they
// add up to the number of inputs.
struct SummaryCase {
    const char* name;
    std::vector<Input> inputs;
    int32_t converted, incomplete, failed, skipped;
    const char* closing_line;  // the time as T
};

class RunSummaryOf : public testing::TestWithParam<SummaryCase> {};

// The counts, the closing status line, and each file's outcome and messages
// as the observer hears them: a failure must never read as a success.
TEST_P(RunSummaryOf, CountsEachOutcomeAndSaysItLast) {
    const SummaryCase& c = GetParam();
    TempDir dir;
    PathList list;
    std::vector<std::string> paths;
    for (size_t i = 0; i < c.inputs.size(); ++i) {
        // The name carries the position in the batch, so f0.las is the first input and the order
        // of `paths` is the order of the list.
        const std::string path = dir.file("f" + std::to_string(i) + ".las");
        paths.push_back(path);
        list.add(path);
        LasFileBuilder builder = sample(2, Records::pts, 10);
        switch (c.inputs[i]) {
            case Input::whole: ASSERT_TRUE(builder.write(path)); break;
            case Input::cut:
                // A format 2 point takes 26 bytes. Cutting 3 * 26 + 5 = 83 bytes off the end
                // removes three points and damages a fourth, which leaves 6 of 10. A change of the
                // sample's point format would need another size here.
                builder.truncate_at = builder.build().size() - 3 * 26 - 5;  // 6 whole points remain
                ASSERT_TRUE(builder.write(path));
                break;
            // The path is in the list, but nothing is written to disk for it.
            case Input::missing: break;
            case Input::not_las: test::write_file(path, "not a point cloud at all"); break;
            case Input::output_exists:
                ASSERT_TRUE(builder.write(path));
                // The name must be the one the run would choose, since the sample's PTS record
                // leads to a .pts file.
                test::write_file(dir.path() / ("f" + std::to_string(i) + ".pts"), "keep me");
                break;
        }
    }
    RecordingStatusLine status;
    RecordingProgressBar progress;
    test::RecordingObserver observer;
    RunSummary summary;
    {
        StderrCapture quiet;
        // The empty token has no source behind it, so this run can never be stopped and
        // `cancelled` must stay false.
        summary = run_conversion(ConversionOptions{}, list, status, progress, {}, &observer);
    }

    EXPECT_EQ(summary.files, static_cast<int32_t>(c.inputs.size()));
    EXPECT_EQ(summary.converted, c.converted);
    EXPECT_EQ(summary.incomplete, c.incomplete);
    EXPECT_EQ(summary.failed, c.failed);
    EXPECT_EQ(summary.skipped, c.skipped);
    EXPECT_FALSE(summary.cancelled);
    // Incomplete and skipped files also keep the run from counting as all converted, not just
    // failed ones.
    EXPECT_EQ(summary.all_converted(), c.converted == summary.files);
    // When every file is converted the line holds only the time; otherwise the counts come first,
    // and those that are zero are left out.
    EXPECT_EQ(test::without_time(status.last()), c.closing_line);

    // The observer must hear of every input, those that could not be opened included. The ASSERT
    // also protects the indexing in the loop.
    ASSERT_EQ(observer.files.size(), c.inputs.size());
    for (size_t i = 0; i < c.inputs.size(); ++i) {
        const test::RecordingObserver::File& file = observer.files[i];
        SCOPED_TRACE(file.path);
        EXPECT_EQ(file.index, static_cast<int32_t>(i));
        EXPECT_EQ(file.path, paths[i]);
        using Messages = std::vector<std::string>;
        switch (c.inputs[i]) {
            case Input::whole:
                EXPECT_EQ(file.outcome, FileOutcome::converted);
                EXPECT_EQ(file.messages, Messages{});
                break;
            case Input::cut:
                EXPECT_EQ(file.outcome, FileOutcome::incomplete);
                // The file is opened from a header that still promises 10 points, so the loss
                // shows only while reading, and the message gives both numbers.
                EXPECT_EQ(file.messages, Messages{"WARNING: end-of-file after 6 of 10 points"});
                break;
            case Input::missing:
                EXPECT_EQ(file.outcome, FileOutcome::failed);
                // The observer gets more than the status line does: first the message that names
                // the path, then the short one shown to the user.
                EXPECT_EQ(file.messages,
                          (Messages{"ERROR: cannot open file '" + paths[i] + "'", "ERROR: cannot open file."}));
                break;
            case Input::not_las:
                EXPECT_EQ(file.outcome, FileOutcome::failed);
                // The text written for this input is 24 bytes long, and in a LAS header the major
                // version sits at offset 24, so that is the first field that cannot be read. A
                // text of another length could change this message.
                EXPECT_EQ(file.messages,
                          (Messages{"ERROR: reading header.version_major", "ERROR: cannot open file."}));
                break;
            case Input::output_exists:
                EXPECT_EQ(file.outcome, FileOutcome::skipped);
                EXPECT_EQ(file.messages, Messages{"WARNING: file exists, enable overwrite."});
                break;
        }
    }
}

// The mixed batch puts whole files before, between and after the others, so a result carried over
// from one file to the next would upset the counts or the messages.
INSTANTIATE_TEST_SUITE_P(
    ConversionRun, RunSummaryOf,
    testing::Values(
        SummaryCase{"EveryFileConverted", {Input::whole, Input::whole}, 2, 0, 0, 0, "took T secs."},
        SummaryCase{"OneFileThatFailed", {Input::missing}, 0, 0, 1, 0, "0 of 1 file converted, 1 failed - took T secs."},
        SummaryCase{"OneFileSkipped", {Input::output_exists}, 0, 0, 0, 1,
                    "0 of 1 file converted, 1 skipped (existing output) - took T secs."},
        SummaryCase{"OneFileCutShort", {Input::cut}, 0, 1, 0, 0,
                    "0 of 1 file converted, 1 incomplete - took T secs."},
        SummaryCase{"NothingConverted", {Input::not_las, Input::missing}, 0, 0, 2, 0,
                    "0 of 2 files converted, 2 failed - took T secs."},
        SummaryCase{"EveryKindInABatch",
                    {Input::whole, Input::cut, Input::missing, Input::whole, Input::output_exists, Input::not_las,
                     Input::cut, Input::whole},
                    3, 2, 2, 1,
                    "3 of 8 files converted, 2 incomplete, 2 failed, 1 skipped (existing output) - took T secs."}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

TEST(ConversionRun, RejectedParseStringFailsTheWriterAndKeepsItsFile) {
    TempDir dir;
    ASSERT_TRUE(sample(0, Records::none).write(dir.file("in.las")));
    ConversionOptions options;
    // The writer does not accept this string, although the input itself is good, so the error
    // speaks of the writer and not of the file.
    options.set_parse_string("xyzq");
    RecordingStatusLine status;
    RecordingProgressBar progress;
    EXPECT_FALSE(run(options, {dir.file("in.las")}, status, progress));
    EXPECT_EQ(message_of_last_file(status), "ERROR: cannot open writer.");
    // in.pts did not exist before the run, so the run itself created it, and it stays after the
    // failure. A stopped run differs: it leaves no output for the file in progress.
    EXPECT_TRUE(fs::exists(dir.path() / "in.pts"));
}

TEST(ConversionRun, SeparatorNameReachesTheWriter) {
    TempDir dir;
    ASSERT_TRUE(sample(0, Records::none).write(dir.file("in.las")));
    ConversionOptions options;
    options.set_forced_format("txt");
    // The option takes the separator by name; the output then holds the character itself between
    // the fields.
    options.set_separator("comma");
    ASSERT_TRUE(run(options, {dir.file("in.las")}));
    EXPECT_EQ(lines_of(test::read_file(dir.path() / "in.txt"))[0], "1234.56,-7.89,0.05,3000");
}

// The end-of-file warning and the re-quantizing error end the reading early:
// the output keeps the points read, and the file counts as incomplete.
TEST(ConversionRun, InputCutShortKeepsThePointsReadButIsNoCompleteConversion) {
    struct Case {
        const char* name;
        double precision;
        size_t lines;
    };
    // A precision of 0.0 also selects how the input is spoiled below: that case is cut short, the
    // other gets a point that cannot be re-quantized.
    const Case cases[] = {{"file ends after 6 of 10 points", 0.0, 6}, {"point 3 of 10 too big for mm", 0.001, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LasFileBuilder builder = sample(0, Records::none, 10);
        if (c.precision == 0.0) {
            // A format 0 point takes 20 bytes, so 65 bytes less means three points gone and a
            // fourth damaged.
            builder.truncate_at = builder.build().size() - 3 * 20 - 5;  // 6 whole points remain
        } else {
            // Index 3 is the fourth point, so three good ones come before it. At the stored scale
            // of 0.01 the value still fits; only the change to millimetres takes it past the
            // 32-bit limit of 2,147,483,647.
            builder.points[3].x = 2000000000;  // 20,000,000,000 at 0.001 does not fit in 32 bits
        }
        ASSERT_TRUE(builder.write(dir.file("in.las")));
        // Four points, unlike either expected count for in.las, show that the second file is read
        // afresh and in full after the first ended early.
        ASSERT_TRUE(sample(0, Records::none, 4).write(dir.file("whole.las")));
        ConversionOptions options;
        options.set_forced_format("txt");
        options.set_precision(c.precision);
        RecordingStatusLine status;
        RecordingProgressBar progress;
        EXPECT_FALSE(run(options, {dir.file("in.las"), dir.file("whole.las")}, status, progress));
        EXPECT_EQ(lines_of(test::read_file(dir.path() / "in.txt")).size(), c.lines);
        EXPECT_EQ(lines_of(test::read_file(dir.path() / "whole.txt")).size(), 4u);
        EXPECT_EQ(test::without_time(status.last()), "1 of 2 files converted, 1 incomplete - took T secs.");

        // Both outputs exist from the run above, so without this the two calls below would report
        // skipped files.
        options.set_overwrite(true);
        StderrCapture quiet;
        // Called for one file at a time, convert_file() must give the same verdict that the run
        // counted.
        EXPECT_EQ(convert_file(options, dir.file("in.las"), status, progress), FileOutcome::incomplete);
        EXPECT_EQ(convert_file(options, dir.file("whole.las"), status, progress), FileOutcome::converted);
    }
}

TEST(ConversionRun, ProgressMovesEveryHalfPercent) {
    struct Case {
        int points;
        int64_t range_high;
        size_t positions;  // including the reset to 0
        int64_t last_position;
    };
    // The step is the point count divided by 200, rounded down, but at least 1. 450 points give
    // steps of 2, so 225 moves and the reset make 226. 2500 points give steps of 12, so 208 moves
    // and the reset make 209, and the last 4 points move nothing. A file without points gives only
    // the reset.
    const Case cases[] = {
        {0, 0, 1, 0},
        {5, 0, 6, 0},          // below 200 points: after every point
        {199, 0, 200, 0},
        {450, 0, 226, 0},      // step 2
        {2500, 2, 209, 2},     // step 12: 12, 24, ... 2496
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        TempDir dir;
        ASSERT_TRUE(sample(0, Records::none, c.points).write(dir.file("in.las")));
        RecordingStatusLine status;
        RecordingProgressBar progress;
        // One thread: point by point. Threads move the bar a unit at a time.
        ConversionOptions options;
        options.set_threads(1);
        ASSERT_TRUE(run(options, {dir.file("in.las")}, status, progress));
        // The range is set once for the file and is coarser than the point count: 2500 points
        // reach only 2, and 450 stay at 0.
        EXPECT_EQ(progress.ranges, (std::vector<std::pair<int64_t, int64_t>>{{0, c.range_high}}));
        // The ASSERT comes first because front() and back() must not be called on an empty vector.
        ASSERT_EQ(progress.positions.size(), c.positions);
        EXPECT_EQ(progress.positions.front(), 0);
        EXPECT_EQ(progress.positions.back(), c.last_position);
    }
}

TEST(ConversionRun, ProgressAnnouncesEachFileAndExactCounts) {
    TempDir dir;
    ASSERT_TRUE(sample(0, Records::none, 450).write(dir.file("a.las")));
    ASSERT_TRUE(sample(0, Records::none, 3).write(dir.file("c.las")));
    RecordingStatusLine status;
    RecordingProgressBar progress;
    ConversionOptions one_thread;  // point by point
    one_thread.set_threads(1);
    // The missing file makes the result false, but the progress of its neighbours must be
    // complete.
    EXPECT_FALSE(run(one_thread, {dir.file("a.las"), dir.file("missing.las"), dir.file("c.las")}, status,
                     progress));
    // The missing file is announced as well, with its own index, so "file 3 of 3" stays right
    // after a failure.
    EXPECT_EQ(progress.files, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 3}, {2, 3}}));
    // a.las: 0, every step of 2 points, then the last count again; c.las: 0 and each point.
    ASSERT_EQ(progress.points.size(), 1u + 225 + 1 + 1 + 3 + 1);
    EXPECT_EQ(progress.points[0], (std::pair<int64_t, int64_t>{0, 450}));
    EXPECT_EQ(progress.points[1], (std::pair<int64_t, int64_t>{2, 450}));
    // Index 0 is the start and 1 to 225 are the steps, the last of them already at 450. Index 226
    // is the closing report, which repeats the final count. missing.las adds no reports, so c.las
    // starts at 227.
    EXPECT_EQ(progress.points[226], (std::pair<int64_t, int64_t>{450, 450}));
    EXPECT_EQ(progress.points[227], (std::pair<int64_t, int64_t>{0, 3}));
    EXPECT_EQ(progress.points.back(), (std::pair<int64_t, int64_t>{3, 3}));
}

// Progress shows which path a file took: point by point on one thread, a
// unit at a time on several. Small files and files of one unit stay on one.
TEST(ConversionRun, SmallFilesAndSingleUnitsStayOnOneThread) {
    TempDir dir;
    ASSERT_TRUE(sample(0, Records::none, 450).write(dir.file("a.las")));
    // Returns the point reports of one conversion. Overwriting is on because each call converts
    // the same file to the same name.
    auto progress_of = [&](unsigned threads, int64_t run_points, int64_t min_parallel_points) {
        ConversionOptions options;
        options.set_threads(threads);
        options.set_overwrite(true);
        options.run_points = run_points;
        options.min_parallel_points = min_parallel_points;
        RecordingStatusLine status;
        RecordingProgressBar progress;
        EXPECT_TRUE(run(options, {dir.file("a.las")}, status, progress));
        return progress.points;
    };
    // On one thread 450 points give 227 reports. Units of 7 points give fewer, so the number of
    // reports tells the two paths apart.
    const auto one_thread = progress_of(1, 7, 0);
    // A minimum equal to the file's 450 points still allows threads; at 451, below, the file is
    // too small.
    const auto parallel = progress_of(2, 7, 450);
    EXPECT_LT(parallel.size(), one_thread.size());
    EXPECT_EQ(progress_of(2, 7, 451), one_thread);  // below the least for threads
    EXPECT_EQ(progress_of(2, 450, 0), one_thread);  // a single unit
    // 449 points to a unit leave one point over, which makes a second unit and is enough for the
    // parallel path.
    EXPECT_LT(progress_of(2, 449, 0).size(), one_thread.size());  // two units
}

TEST(ConversionRun, OutputFolderKeepsTheRulesOfBesideTheInput) {
    TempDir dir;
    fs::create_directories(dir.path() / "in");
    ASSERT_TRUE(sample(2, Records::none).write(dir.file("in/a.las")));
    ASSERT_TRUE(sample(2, Records::none).write(dir.file("in/b.las")));
    // A LAS file under a .txt name, for the last part of this test: there a forced "txt" output
    // gets the very same name.
    ASSERT_TRUE(sample(2, Records::none).write(dir.file("in/c.txt")));
    ASSERT_TRUE(run(ConversionOptions{}, {dir.file("in/a.las")}));
    // The output beside the input serves as the model that the one in the folder must match byte
    // for byte.
    const std::string beside = test::read_file(dir.file("in/a.pts"));

    ConversionOptions options;
    options.set_output_dir(dir.file("out"));
    fs::create_directories(dir.path() / "out");
    // Only the output folder holds a b.pts. The skip below therefore shows that the check looks
    // where the output will go, not beside the input.
    test::write_file(dir.path() / "out" / "b.pts", "keep me");
    RecordingStatusLine status;
    RecordingProgressBar progress;
    EXPECT_FALSE(run(options, {dir.file("in/a.las"), dir.file("in/b.las")}, status, progress));
    EXPECT_EQ(test::read_file(dir.path() / "out" / "a.pts"), beside);
    EXPECT_EQ(test::read_file(dir.path() / "out" / "b.pts"), "keep me");
    // Texts 0 and 1 belong to a.las, 2 and 3 to b.las.
    EXPECT_EQ(status.texts[3], "WARNING: file exists, enable overwrite.");

    // The input's own folder as output folder: the input is still never written over.
    ConversionOptions into_input_folder;
    into_input_folder.set_output_dir(dir.file("in"));
    into_input_folder.set_forced_format("txt");
    into_input_folder.set_overwrite(true);
    const std::string input_before = test::read_file(dir.file("in/c.txt"));
    EXPECT_FALSE(run(into_input_folder, {dir.file("in/c.txt")}, status, progress));
    // The status line has been used by an earlier run. Counting from the end finds this run's
    // message without knowing how many texts came before.
    EXPECT_EQ(message_of_last_file(status), "ERROR: output file would overwrite the input file.");
    EXPECT_EQ(test::read_file(dir.file("in/c.txt")), input_before);
}

TEST(ConversionRun, OutputNameBelowTheFolderMakesItsSubFolders) {
    TempDir dir;
    fs::create_directories(dir.path() / "in" / "x" / "y");
    ASSERT_TRUE(sample(2, Records::pts).write(dir.file("in/x/y/t.las")));
    ConversionOptions options;
    options.set_output_dir(dir.file("out"));
    PathList list;
    const std::string input = dir.file("in/x/y/t.las");
    // The second argument is the offset at which the kept part of the path starts. Taking the
    // length of "x/y/t.las" off the whole length points at the "x", whatever the temporary folder
    // is called.
    list.add(input, input.size() - std::string("x/y/t.las").size());
    RecordingStatusLine status;
    RecordingProgressBar progress;
    {
        StderrCapture quiet;
        EXPECT_TRUE(run_conversion(options, list, status, progress).all_converted());
    }
    // The status line shows the bare file name, without the sub-folders kept for the output.
    EXPECT_EQ(status.texts.front(), "unzipping 't.las' ...");
    // The test never creates "out" or anything below it, so the run must make all three levels.
    EXPECT_EQ(lines_of(test::read_file(dir.path() / "out" / "x" / "y" / "t.pts")).size(), 3u);
}

TEST(ConversionRun, OutputStreamGetsWhatTheFileWouldHold) {
    for (Records records : {Records::none, Records::pts, Records::ptx}) {
        // The empty string stands for no forced format, which leaves the choice to the records.
        for (const char* forced : {"", "pts", "txt"}) {
            SCOPED_TRACE(std::string("forced ") + forced + " records " + std::to_string(static_cast<int>(records)));
            TempDir dir;
            ASSERT_TRUE(sample(2, records, 3).write(dir.file("in.las")));
            ConversionOptions options;
            if (*forced) options.set_forced_format(forced);
            ASSERT_TRUE(run(options, {dir.file("in.las")}));
            // A forced format beats the record, so a PTX record leads to a .ptx name only when
            // nothing is forced.
            const char* extension = *forced ? forced : (records == Records::ptx ? "ptx" : "pts");
            const fs::path file = dir.path() / (std::string("in.") + extension);
            const std::string expected = test::read_file(file);
            // An empty model would let a stream that received nothing pass the comparison.
            ASSERT_FALSE(expected.empty());
            // An output file that exists does not stop the stream, nor is it touched.
            test::write_file(file, "keep me");

            std::FILE* stream = test::temporary_stream();
            ASSERT_NE(stream, nullptr);
            // Overwriting stays off, so the run below can succeed only if the existing file is not
            // considered at all.
            options.set_output_stream(stream);
            EXPECT_TRUE(run(options, {dir.file("in.las")}));
            // One byte more than expected leaves room to notice output that is too long; with the
            // exact size a surplus would go unseen.
            std::string written(expected.size() + 1, '\0');
            // The run leaves the stream open, so it can be read here. Going back to the start is
            // needed to read from the first byte, and C requires a repositioning or a flush
            // between writing and reading one stream.
            std::rewind(stream);
            written.resize(std::fread(written.data(), 1, written.size(), stream));
            std::fclose(stream);
            EXPECT_EQ(written, expected);
            EXPECT_EQ(test::read_file(file), "keep me");
        }
    }
}

TEST(OutputBase, IsTheInputOrTheOutputFolderWithTheKeptName) {
    struct Case {
        std::optional<const char*> output_dir;
        const char* input;
        // The part of the path to keep below the output folder. When empty, only the input's last
        // component is kept.
        const char* output_name;
        const char* base;
    };
    const Case cases[] = {
        {{}, "/data/tile.kvr", "", "/data/tile.kvr"},
        {{}, "/data/sub/tile.kvr", "sub/tile.kvr", "/data/sub/tile.kvr"},
        {"out", "/data/tile.kvr", "", "out/tile.kvr"},
        {"out/", "/data/tile.kvr", "", "out/tile.kvr"},
        {"out", "tile.kvr", "", "out/tile.kvr"},
        {"out", "/data/sub/tile.kvr", "sub/tile.kvr", "out/sub/tile.kvr"},
        {"out", "/tile.kvr", "/tile.kvr", "out/tile.kvr"},  // never the root
        {"/", "/data/tile.kvr", "", "/tile.kvr"},
        {"out", "/data/ab", "", "out/ab.xxx"},  // gives out/ab.pts, as ab gives ab.pts
    };
    for (const Case& c : cases) {
        ConversionOptions options;
        if (c.output_dir) options.set_output_dir(*c.output_dir);
        EXPECT_EQ(output_base(options, c.input, c.output_name), c.base) << c.input << " " << c.output_name;
    }
}

TEST(OutputFileName, ReplacesTheLastThreeCharacters) {
    struct Case {
        const char* input;
        const char* extension;
        const char* output;
    };
    // Characters are counted and no dot is looked for, so "abc" is replaced entirely and gives
    // just "txt". Names shorter than three characters get a dot and the extension added instead,
    // and an empty name becomes ".pts".
    const Case cases[] = {
        {"/data/tile.kvr", "pts", "/data/tile.pts"},
        {"C:\\data\\tile.las", "ptx", "C:\\data\\tile.ptx"},
        {"abc", "txt", "txt"},
        {"ab", "pts", "ab.pts"},  // too short to carry an extension
        {"a", "txt", "a.txt"},
        {"", "pts", ".pts"},
    };
    for (const Case& c : cases) EXPECT_EQ(output_file_name(c.input, c.extension), c.output) << c.input;
}

}  // namespace
}  // namespace tavrine
