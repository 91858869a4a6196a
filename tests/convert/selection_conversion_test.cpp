// A selection keeps exactly the points every one of its tests passes, of
// every point format, uncompressed and coded, on one thread or many; the
// lines of the kept points are those the whole file's conversion prints.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "convert/conversion_run.h"
#include "las/information_record.h"
#include "lasread/las_file_reader.h"
#include "lasread/point_selection.h"
#include "lasread/spatial_index.h"
#include "recording_host.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"

namespace tavrine {
namespace {

using test::TempDir;

// Many expectations rest on this size: made_point() starts a new row every 8 points, so 48 gives
// six full rows, x from 0 to 17.5 and y from 0 to 12.5. Another size would shift the counts
// written out below, such as the ten points of class 2.
constexpr int kPoints = 48;

// A grid of 8 x 6 points 2.5 apart (scale 0.01: raw 250 apart), so that the
// areas' edges fall on points; classes, returns and flags that cycle at
// different periods, so that the tests combine in many ways.
struct Made {
    int x, y;  // raw
    int z;
    uint8_t classification;
    uint8_t return_number, number_of_returns;
    // Formats below 6 have no bit for overlap, so a case that tests it must also ask whether the
    // format is extended.
    bool withheld, synthetic, key_point, overlap;
    double gps_time;
};

// Derives point i from its number alone, so that the files and the predicates of the cases agree
// without sharing a list. Classes repeat after 5 points, returns after 6 and flags after 7; their
// common period is 210, so no two of the 48 points agree in all three. Point 12, for instance,
// lies at raw (1000, 250) with height 120, class 2, return 1 of 1, no flag and time 6.
Made made_point(int i, bool extended) {
    // Each list ends at the highest class its formats can store: 31 fills the five bits of the
    // older ones, 255 the whole byte of formats 6 and up.
    const uint8_t legacy_classes[] = {0, 1, 2, 6, 31};
    const uint8_t extended_classes[] = {0, 1, 2, 40, 255};
    // Return number, then number of returns. 0 of 0 counts as a last return, its two numbers being
    // equal, yet neither as a first nor as a single one.
    const uint8_t returns[][2] = {{1, 1}, {1, 3}, {2, 3}, {3, 3}, {0, 0}, {7, 7}};
    Made p{};
    p.x = (i % 8) * 250;
    p.y = (i / 8) * 250;
    p.z = i * 10;
    const size_t cycle = static_cast<size_t>(i % 5);
    p.classification = extended ? extended_classes[cycle] : legacy_classes[cycle];
    p.return_number = returns[i % 6][0];
    p.number_of_returns = returns[i % 6][1];
    // Formats 6 and up give a return number four bits where the older ones give three, so 7 of 7
    // becomes 15 of 15 to reach the top value.
    if (extended && i % 6 == 5) p.return_number = p.number_of_returns = 15;
    p.withheld = i % 7 == 1;
    p.synthetic = i % 7 == 2;
    p.key_point = i % 7 == 3;
    p.overlap = i % 7 == 4;
    p.gps_time = i * 0.5;
    return p;
}

// Keeps the order of i, so that record i of a file is made_point(i); the intensity repeats that
// number. extended has to be true exactly for formats 6 and up, as classes 40 and 255 do not fit
// the older records.
std::vector<LasBuilderPoint> builder_points(bool extended) {
    std::vector<LasBuilderPoint> points;
    for (int i = 0; i < kPoints; ++i) {
        const Made m = made_point(i, extended);
        points.push_back({.x = m.x,
                          .y = m.y,
                          .z = m.z,
                          .intensity = static_cast<uint16_t>(i),
                          .return_number = m.return_number,
                          .number_of_returns = m.number_of_returns,
                          .classification = m.classification,
                          .synthetic = m.synthetic,
                          .key_point = m.key_point,
                          .withheld = m.withheld,
                          .overlap = m.overlap,
                          .gps_time = m.gps_time});
    }
    return points;
}

// name is a file name inside the test's temporary directory. Its extension must have three
// letters, since the tests replace the last three characters to name the output.
struct Input {
    const char* name;
    uint8_t format;
    bool coded;
};

// The two format 1 files share a stem and therefore an output name; convert() removes the former
// output before each run.
const Input kInputs[] = {{"format1.las", 1, false}, {"format1.kvr", 1, true}, {"format3.kvr", 3, true},
                         {"format6.las", 6, false}, {"format7.las", 7, false}};

// One builder serves both kinds of file: its own build() gives the coded bytes, that of its las
// member the plain ones. Callers assert the result, so that a failed write is not taken for a
// wrong selection.
bool write_input(const TempDir& dir, const Input& input) {
    const bool extended = input.format >= 6;
    KvrFileBuilder b(input.format, 2, extended ? 4 : 2);
    b.las.points = builder_points(extended);
    // Chunks of 5 line up neither with the rows of 8 nor with the runs of 7 that convert() asks
    // for, so a boundary of one kind often falls inside another. The last chunk holds 3 points.
    b.descriptor.chunk_size = 5;
    const std::vector<uint8_t> bytes = input.coded ? b.build().bytes : b.las.build();
    std::ofstream out(dir.file(input.name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// output is empty both for an empty file and for none at all, so a test that expects nothing kept
// has to look at converted as well.
struct Converted {
    bool converted = false;
    std::string output;
    std::string messages;
    std::vector<std::string> status;  // the closing line's time as "T"
};

// Reads in binary so that the line ends reach the comparisons unchanged. A file that cannot be
// opened gives the empty string, not a failure.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs one input and gathers what the tests compare. options is taken by value, so the settings
// made here stay out of the caller's copy, which can be run again at another thread count.
Converted convert(const TempDir& dir, const std::string& input, const std::string& output,
                  ConversionOptions options, unsigned threads) {
    options.set_threads(threads);
    options.set_overwrite(true);
    options.run_points = 7;  // many units even in small files
    // With a higher limit the small files might be converted on one thread whatever count was
    // asked for, and comparing thread counts would prove nothing.
    options.min_parallel_points = 0;
    PathList list;
    list.add(dir.file(input));
    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    Converted converted;
    // When a run writes no file, an output left by an earlier call would be read back as its own.
    // Removing a file that is not there is no error.
    std::filesystem::remove(dir.file(output));
    {
        StderrCapture err;
        converted.converted = run_conversion(options, list, status, progress).all_converted();
        converted.messages = err.take();
    }
    // The elapsed time differs from run to run; with T in its place whole status lists can be
    // compared.
    for (const std::string& text : status.texts) converted.status.push_back(test::without_time(text));
    converted.output = read_all(dir.file(output));
    return converted;
}

// Goes through the option texts, so that the cases test their parsing too. The options are a list
// of pairs and not a map because one may come twice, as two areas do. A refused text fails the
// test by name, and the others are still applied.
PointSelection selection_of(const std::vector<std::pair<std::string, std::string>>& options) {
    PointSelection selection;
    for (const auto& [option, text] : options) {
        const std::optional<std::string> refusal = set_selection_option(selection, option, text);
        EXPECT_FALSE(refusal) << option << " " << text << ": " << refusal.value_or("");
    }
    return selection;
}

// Splits at CR LF and drops the ends. A closing CR LF adds no empty line, a last line without one
// is still kept, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        // Without a further line end, end - at is a huge length, which substr() cuts to what is
        // left.
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// States one selection twice: as option texts for the code under test and as a predicate for the
// expected result. Both have to be changed together, and every must repeat the number in the
// options, since passes knows nothing of it.
struct SelectionCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> options;
    // Whether point i (from 0) passes every test but --every, from the
    // points as they were made; the class and returns as stored.
    std::function<bool(const Made&, bool extended)> passes;
    int every = 1;
};

// Raw coordinates: the scale is 0.01, so that 250 is 2.5.
const SelectionCase kCases[] = {
    {"class", {{"class", "2"}}, [](const Made& p, bool) { return p.classification == 2; }},
    {"class_list_and_range", {{"class", "0,2-6"}},
     [](const Made& p, bool) { return p.classification == 0 || (p.classification >= 2 && p.classification <= 6); }},
    {"highest_class", {{"class", "31,255"}},
     [](const Made& p, bool) { return p.classification == 31 || p.classification == 255; }},
    {"drop_class", {{"drop-class", "0-1"}}, [](const Made& p, bool) { return p.classification > 1; }},
    {"class_and_drop_class", {{"class", "1-2,40"}, {"drop-class", "1"}},
     [](const Made& p, bool) { return p.classification == 2 || p.classification == 40; }},
    {"first_return", {{"return", "first"}}, [](const Made& p, bool) { return p.return_number == 1; }},
    {"last_return_counts_0_of_0", {{"return", "last"}},
     [](const Made& p, bool) { return p.return_number == p.number_of_returns; }},
    {"single_return", {{"return", "single"}}, [](const Made& p, bool) { return p.number_of_returns == 1; }},
    {"return_list_up_to_15", {{"return", "0,2,15"}},
     [](const Made& p, bool) { return p.return_number == 0 || p.return_number == 2 || p.return_number == 15; }},
    {"drop_withheld", {{"drop-flag", "withheld"}}, [](const Made& p, bool) { return !p.withheld; }},
    {"drop_two_flags", {{"drop-flag", "synthetic,key-point"}},
     [](const Made& p, bool) { return !p.synthetic && !p.key_point; }},
    {"drop_overlap_only_where_stored", {{"drop-flag", "overlap"}},
     [](const Made& p, bool extended) { return !(extended && p.overlap); }},
    {"rect_takes_its_edges", {{"area", "rect:2.5,2.5,10,7.5"}},
     [](const Made& p, bool) { return p.x >= 250 && p.x <= 1000 && p.y >= 250 && p.y <= 750; }},
    {"tile_leaves_its_far_edges", {{"area", "tile:0,0,5"}},
     [](const Made& p, bool) { return p.x < 500 && p.y < 500; }},
    {"two_tiles_side_by_side", {{"area", "tile:0,0,5"}, {"area", "tile:5,0,5"}},
     [](const Made& p, bool) { return p.x < 1000 && p.y < 500; }},
    {"circle_takes_its_edge",
     {{"area", "circle:5,5,2.5"}},
     [](const Made& p, bool) {
         // Whole raw units make the edge exact: (250, 500) gives 62500, equal to the squared
         // radius, and is kept; (750, 750) gives 125000 and is not. The centre and its four
         // neighbours remain.
         const int dx = p.x - 500, dy = p.y - 500;
         return dx * dx + dy * dy <= 250 * 250;
     }},
    {"circle_of_radius_0", {{"area", "circle:5,2.5,0"}}, [](const Made& p, bool) { return p.x == 500 && p.y == 250; }},
    {"z_range", {{"z-range", "1,2"}}, [](const Made& p, bool) { return p.z >= 100 && p.z <= 200; }},
    {"time_range", {{"time-range", "3,5e0"}}, [](const Made& p, bool) { return p.gps_time >= 3 && p.gps_time <= 5; }},
    {"every_third", {{"every", "3"}}, [](const Made&, bool) { return true; }, 3},
    {"every_fourth_of_a_class", {{"class", "2"}, {"every", "4"}}, [](const Made& p, bool) { return p.classification == 2; }, 4},
    {"every_beyond_the_file", {{"every", "1000"}}, [](const Made&, bool) { return true; }, 1000},
    {"nothing_kept", {{"class", "3"}}, [](const Made&, bool) { return false; }},
    {"everything_kept", {{"area", "rect:-1,-1e3,1e3,+20"}}, [](const Made&, bool) { return true; }},
    {"all_tests_at_once",
     {{"class", "0-2,31,255"},
      {"return", "first"},
      {"drop-flag", "withheld"},
      {"area", "circle:5,5,6"},
      {"area", "rect:15,10,17.5,12.5"},
      {"z-range", "0.1,4"},
      {"time-range", "0,20"},
      {"every", "2"}},
     [](const Made& p, bool) {
         // The two areas are joined by "or", the other tests by "and". Points 12, 19, 24 and 25
         // pass in both the older and the extended layout, and "every 2" then keeps 12 and 24.
         const int dx = p.x - 500, dy = p.y - 500;
         // Raw (1000, 750) gives 312500 against 360000 and is inside the circle. The rectangle's
         // upper edges need no test, as the grid ends on them at 1750 and 1250.
         const bool in_area = dx * dx + dy * dy <= 600 * 600 || (p.x >= 1500 && p.y >= 1000);
         const bool kept_class = p.classification <= 2 || p.classification == 31 || p.classification == 255;
         // Heights 0.1 to 4 are raw 10 to 400, which leaves out point 0 and points 41 to 47; the
         // time limit of 20 also ends at point 40.
         return kept_class && p.return_number == 1 && !p.withheld &&
                in_area && p.z >= 10 && p.z <= 400 && p.gps_time <= 20;
     },
     2},
};

// GoogleTest finds this function by its name and uses it to show the case in a failure; otherwise
// the case would be printed as raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class Selections : public testing::TestWithParam<SelectionCase> {};

// The expected text comes from a run without a selection: the predicate picks from its lines, and
// the run with the selection must give the picked lines byte for byte. So this tests which lines
// remain, not how a line is laid out.
TEST_P(Selections, KeepTheLinesOfThePointsThatPassAtEveryThreadCount) {
    const SelectionCase& c = GetParam();
    TempDir dir;
    for (const Input& input : kInputs) {
        SCOPED_TRACE(input.name);
        ASSERT_TRUE(write_input(dir, input));
        const bool extended = input.format >= 6;
        const std::string output = std::string(input.name).substr(0, std::string(input.name).size() - 3) + "txt";
        ConversionOptions options;
        options.set_forced_format("txt");
        // M prints the point's number in the file, from 1. No two lines are alike then, so a wrong
        // point with equal values cannot pass for the right one, and kept points that were
        // numbered anew would show.
        options.set_parse_string(input.format == 1 ? "MmxyzcrnitM" : "Mxyzcrnit");
        const std::vector<std::string> every_line = lines_of(convert(dir, input.name, output, options, 1).output);
        // The loop below takes line i as that of point i, so a wrong count has to end the test
        // before the vector is indexed.
        ASSERT_EQ(every_line.size(), size_t{kPoints});

        std::string expected;
        int passed = 0;
        int kept = 0;
        for (int i = 0; i < kPoints; ++i) {
            if (!c.passes(made_point(i, extended), extended)) continue;
            // passed counts the points that pass the other tests, whether kept or not, so the step
            // runs over those and not over positions in the file. Class 2 is held by points 2, 7,
            // 12 and so on to 47; a step of 4 keeps the first, fifth and ninth: 2, 22 and 42.
            if (passed++ % c.every != 0) continue;
            expected += every_line[static_cast<size_t>(i)] + "\r\n";
            ++kept;
        }
        // Set only now, because the reference run above uses the same options and must select
        // nothing.
        options.selection = selection_of(c.options);
        for (unsigned threads : {1u, 2u, 8u}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const Converted selected = convert(dir, input.name, output, options, threads);
            EXPECT_TRUE(selected.converted);
            EXPECT_EQ(selected.output, expected);
            EXPECT_EQ(selected.messages, "");
            ASSERT_FALSE(selected.status.empty());
            EXPECT_EQ(selected.status.back(),
                      std::to_string(kept) + " of " + std::to_string(kPoints) + " points kept - took T secs.");
        }
    }
}

// The case's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Selections, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// The count line states the points written, in the header's padded form,
// also when the text goes to a stream; and a file of fewer points than its
// header claims counts those it holds.
TEST(SelectionOutputs, PtsCountLineStatesThePointsKept) {
    TempDir dir;
    const Input input{"format1.kvr", 1, true};
    ASSERT_TRUE(write_input(dir, input));
    ConversionOptions options;
    options.set_forced_format("pts");
    options.set_parse_string("xyz");
    options.selection = selection_of({{"class", "2"}});
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const Converted converted = convert(dir, input.name, "format1.pts", options, threads);
        ASSERT_TRUE(converted.converted);
        const std::vector<std::string> lines = lines_of(converted.output);
        ASSERT_FALSE(lines.empty());
        // Points 2, 7 and so on to 47 have class 2, ten of the 48. The blanks after the count are
        // part of the comparison, and the count line itself makes the eleventh line.
        EXPECT_EQ(lines.front(), "10       ");
        EXPECT_EQ(lines.size(), size_t{11});
    }

    // A copy, so that the options used further down still write to a file.
    ConversionOptions to_stream = options;
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    to_stream.set_output_stream(stream);
    convert(dir, input.name, "none.pts", to_stream, 2);
    // Reading would start where the writing stopped. The stream stays the test's own: the test
    // opened it and closes it after the read.
    std::rewind(stream);
    char first[16] = {};
    ASSERT_NE(std::fgets(first, sizeof first, stream), nullptr);
    std::fclose(stream);
    EXPECT_STREQ(first, "10       \r\n");

    options.selection = selection_of({{"class", "3"}});
    // With nothing kept the count line is still written, and stands alone.
    EXPECT_EQ(convert(dir, input.name, "format1.pts", options, 1).output, "0       \r\n");
}

// With this record in the file, a run that forces no format treats it as a PTX scan. The payload
// is sized and zeroed first, since the writes by index need the bytes to exist.
LasBuilderVlr ptx_record() {
    LasBuilderVlr vlr{.user_id = "Vellorin", .record_id = kPtxRecordId};
    vlr.payload.assign(272, 0);
    vlr.payload[16] = 'x';
    vlr.payload[17] = 'y';
    vlr.payload[18] = 'z';
    vlr.payload[32] = 1;
    vlr.payload[40] = 1;
    return vlr;
}

TEST(SelectionOutputs, PtxScanIsRefusedUnlessForced) {
    TempDir dir;
    LasFileBuilder b(2, 1);
    b.points = builder_points(false);
    b.add_vlr(ptx_record());
    ASSERT_TRUE(b.write(dir.file("scan.las")));
    ConversionOptions options;
    options.selection = selection_of({{"every", "2"}});
    const Converted refused = convert(dir, "scan.las", "scan.ptx", options, 2);
    EXPECT_FALSE(refused.converted);
    EXPECT_FALSE(std::filesystem::exists(dir.file("scan.ptx")));
    // Lists the whole directory, so that a temporary or half-written file left by the refusal
    // would show as well.
    EXPECT_EQ(test::files_in(dir.path()), std::vector<std::string>{"scan.las"});
    ASSERT_GE(refused.status.size(), 2u);
    EXPECT_EQ(refused.status[1],
              "ERROR: a PTX scan keeps all of its points: --force txt or --force pts converts a selection of them.");
    // The refused file adds nothing to the points read either, hence 0 of 0.
    EXPECT_EQ(refused.status.back(), "0 of 1 file converted, 1 failed, 0 of 0 points kept - took T secs.");

    options.set_forced_format("txt");
    const Converted forced = convert(dir, "scan.las", "scan.txt", options, 2);
    EXPECT_TRUE(forced.converted);
    EXPECT_EQ(lines_of(forced.output).size(), size_t{kPoints / 2});
}

// A file whose points carry no time cannot be cut by time: it fails alone,
// nothing written, and the others of the run convert.
TEST(SelectionOutputs, TimeRangeOnPointsWithoutTimeFailsThatFile) {
    TempDir dir;
    // Records of point format 0 have no field for GPS time, so the times in the builder's points
    // do not reach this file.
    LasFileBuilder timeless(2, 0);
    timeless.points = builder_points(false);
    ASSERT_TRUE(timeless.write(dir.file("a.las")));
    ASSERT_TRUE(write_input(dir, {"b.las", 1, false}));
    ConversionOptions options;
    options.set_overwrite(true);
    options.set_forced_format("txt");
    options.selection = selection_of({{"time-range", "0,3"}});
    PathList list;
    list.add(dir.file("a.las"));
    list.add(dir.file("b.las"));
    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    StderrCapture err;
    const RunSummary summary = run_conversion(options, list, status, progress);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.converted, 1);
    // Times rise by 0.5 a point, so 0 to 3 takes points 0 to 6 of b.las, both ends included. The
    // 48 points read are also those of b.las alone.
    EXPECT_EQ(summary.points_kept, 7);
    EXPECT_EQ(summary.points_read, kPoints);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("b.txt")));
    EXPECT_NE(std::find(status.texts.begin(), status.texts.end(),
                        "ERROR: --time-range needs the points' GPS time, which this file's point format lacks."),
              status.texts.end());
}

// Points that end before the header's count: the points read are kept
// or not as the whole file's would be, and the file is incomplete.
TEST(SelectionOutputs, TruncatedFileKeepsFromThePointsRead) {
    TempDir dir;
    KvrFileBuilder b(1, 2);
    b.las.points = builder_points(false);
    std::vector<uint8_t> bytes = b.las.build();
    // A record of format 1 takes 28 bytes. Ten whole records and 5 bytes of an eleventh go, so 37
    // of the 48 stay complete, followed by 23 bytes of the next.
    bytes.resize(bytes.size() - 28 * 10 - 5);  // ten and a bit records short
    {
        // The block closes the stream, so that all the bytes are in the file before a run opens
        // it.
        std::ofstream out(dir.file("cut.las"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ConversionOptions options;
    options.set_forced_format("txt");
    options.set_parse_string("M");
    options.selection = selection_of({{"every", "5"}});
    const Converted one = convert(dir, "cut.las", "cut.txt", options, 1);
    // Of points 0 to 36, every fifth is 0, 5 and so on to 35, printed from 1. This run is checked
    // against fixed text and then serves as the measure for the other thread counts.
    EXPECT_EQ(one.output, "1\r\n6\r\n11\r\n16\r\n21\r\n26\r\n31\r\n36\r\n");
    for (unsigned threads : {2u, 8u}) {
        const Converted many = convert(dir, "cut.las", "cut.txt", options, threads);
        EXPECT_EQ(many.output, one.output);
        EXPECT_EQ(many.messages, one.messages);
        EXPECT_EQ(many.status, one.status);
    }
    ASSERT_FALSE(one.status.empty());
    // Both numbers count the records present: 8 of 37, not of the 48 in the header.
    EXPECT_EQ(one.status.back(), "0 of 1 file converted, 1 incomplete, 8 of 37 points kept - took T secs.");

    // The count of a cut file is that of the points it holds, however many
    // threads count them.
    options.set_forced_format("pts");
    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const Converted counted = convert(dir, "cut.las", "cut.pts", options, threads);
        EXPECT_EQ(counted.output, "8       \r\n1\r\n6\r\n11\r\n16\r\n21\r\n26\r\n31\r\n36\r\n");
    }
}

// Areas and heights test the coordinates the file gives, before --precision
// re-quantizes them: 2.504 is outside a rectangle that ends at 2.502, though
// it prints as 2.50 in centimetres, and 2.501 inside.
TEST(SelectionOutputs, AreasTestTheStoredCoordinatesAtAnotherPrecision) {
    TempDir dir;
    KvrFileBuilder b(1, 2);
    b.las.header.x_scale_factor = b.las.header.y_scale_factor = b.las.header.z_scale_factor = 0.001;
    // Both kinds of point print as 2.50 1.00, so only M tells which were kept: the odd ones,
    // numbered 2, 4 and so on to 40. A test on the rounded values would let all 40 through.
    for (int i = 0; i < 40; ++i) b.las.points.push_back({.x = i % 2 == 0 ? 2504 : 2501, .y = 0, .z = i % 2 == 0 ? 1004 : 1001});
    b.descriptor.chunk_size = 5;
    ASSERT_TRUE(test::write_bytes(dir.file("fine.kvr"), b.build().bytes));
    for (const auto& options : {std::vector<std::pair<std::string, std::string>>{{"area", "rect:2.5,-1,2.502,1"}},
                                std::vector<std::pair<std::string, std::string>>{{"z-range", "0,1.002"}}}) {
        ConversionOptions conversion;
        conversion.set_forced_format("txt");
        conversion.set_parse_string("xzM");
        conversion.set_precision(0.01);
        conversion.selection = selection_of(options);
        std::string expected;
        for (int i = 1; i < 40; i += 2) expected += "2.50 1.00 " + std::to_string(i + 1) + "\r\n";
        for (unsigned threads : {1u, 2u, 8u}) {
            SCOPED_TRACE(testing::Message() << options.front().first << ", " << threads << " threads");
            EXPECT_EQ(convert(dir, "fine.kvr", "fine.txt", conversion, threads).output, expected);
        }
    }
}

// Without a selection nothing of the closing line changes.
TEST(SelectionOutputs, ClosingLineWithoutSelectionIsTheTimeAlone) {
    RunSummary summary;
    summary.files = summary.converted = 1;
    // The counts are the same for both lines below, so it is the selection flag that brings them
    // into the text.
    summary.points_read = summary.points_kept = 5;
    EXPECT_EQ(test::without_time(closing_line(summary)), "took T secs.");
    summary.selection = true;
    EXPECT_EQ(test::without_time(closing_line(summary)), "5 of 5 points kept - took T secs.");
}

}  // namespace
}  // namespace tavrine

namespace tavrine {
namespace {

// The index lies beside the input, under its name plus ".tvx". The function returns void because
// the ASSERT macros need it; when one fails, it leaves this helper and not the calling test.
void write_index_of(const TempDir& dir, const std::string& name) {
    std::unique_ptr<LasFileReader> reader = std::make_unique<LasFileReader>();
    ASSERT_TRUE(reader->open_input(dir.file(name), true));
    const std::optional<std::string> failure = write_spatial_index(dir.file(name), *reader);
    ASSERT_FALSE(failure) << *failure;
}

// An area query reads the same points with a fresh index as without one; a
// stale or damaged index is said to be unused and changes no byte.
TEST(SpatialIndexUse, SameBytesWithAFreshStaleOrDamagedIndex) {
    TempDir dir;
    // The second selection adds a step, which counts passing points, so leaving chunks unread must
    // not disturb that count. The third lies beyond the grid, whose corner is at 17.5, 12.5, and
    // keeps nothing.
    const std::vector<std::pair<std::string, std::string>> selections[] = {
        {{"area", "rect:2.5,2.5,10,7.5"}},
        {{"area", "tile:0,10,5"}, {"area", "circle:15,0,2.5"}, {"every", "2"}},
        {{"area", "rect:100,100,200,200"}},
    };
    for (const Input& input : {Input{"format1.kvr", 1, true}, Input{"format1.las", 1, false}}) {
        SCOPED_TRACE(input.name);
        ASSERT_TRUE(write_input(dir, input));
        const std::string name = input.name;
        const std::string output = name.substr(0, name.size() - 3) + "pts";
        const std::string index = dir.file(name) + ".tvx";
        for (const auto& options : selections) {
            SCOPED_TRACE(options.front().second);
            ConversionOptions conversion;
            conversion.set_parse_string("xyzM");
            conversion.selection = selection_of(options);
            // The round before left its index here, and the reference run must work without one.
            std::filesystem::remove(index);
            const Converted without = convert(dir, name, output, conversion, 1);
            ASSERT_TRUE(without.converted);

            write_index_of(dir, name);
            for (unsigned threads : {1u, 2u, 8u}) {
                SCOPED_TRACE(testing::Message() << threads << " threads");
                const Converted with = convert(dir, name, output, conversion, threads);
                EXPECT_EQ(with.output, without.output);
                EXPECT_EQ(with.messages, without.messages);
                EXPECT_EQ(with.status, without.status);
            }

            const std::string shown = "WARNING: the index '" + index + "' ";
            const auto bytes = test::read_file(index);
            // The flipped and the shortened index are made from these bytes, taken before the
            // first entry moves the input's time. The flipped one is thus out of date as well, and
            // the warning expected for it requires damage to be told first.
            const struct {
                const char* what;
                std::function<void()> spoil;
                std::string warning;
            } spoiled[] = {
                {"input touched",
                 [&] {
                     const auto time = std::filesystem::last_write_time(dir.file(name));
                     std::filesystem::last_write_time(dir.file(name), time + std::chrono::hours(1));
                 },
                 shown + "is not that of the file as it is now: not used"},
                {"bit flipped", [&] { test::write_file(index, bytes.substr(0, 60) + char(bytes[60] ^ 1) + bytes.substr(61)); },
                 shown + "is damaged: not used"},
                {"cut short", [&] { test::write_file(index, bytes.substr(0, bytes.size() - 3)); },
                 shown + "cannot be read: not used"},
                {"empty", [&] { test::write_file(index, ""); }, shown + "cannot be read: not used"},
            };
            for (const auto& spoil : spoiled) {
                SCOPED_TRACE(spoil.what);
                // Each entry starts from an index that fits the input as it is now, so the first
                // one differs from the good case by the file's time alone.
                write_index_of(dir, name);
                spoil.spoil();
                const Converted with = convert(dir, name, output, conversion, 2);
                EXPECT_EQ(with.output, without.output);
                // The warning comes once, ahead of whatever the run says without an index.
                EXPECT_EQ(with.messages, spoil.warning + "\n" + without.messages);
            }
        }
    }
}

// What the index lets a query leave unread: the chunks, and runs of
// records, whose points all lie outside every area.
TEST(SpatialIndexUse, RunsOutsideEveryAreaAreLeftOut) {
    TempDir dir;
    for (const Input& input : {Input{"format1.kvr", 1, true}, Input{"format1.las", 1, false}}) {
        SCOPED_TRACE(input.name);
        ASSERT_TRUE(write_input(dir, input));
        write_index_of(dir, input.name);
        LasFileReader reader;
        ASSERT_TRUE(reader.open_input(dir.file(input.name), true));
        std::string warning;
        const std::optional<SpatialIndex> index = load_spatial_index(dir.file(input.name), reader, warning);
        ASSERT_TRUE(index);
        EXPECT_EQ(warning, "");
        int64_t covered = 0;
        for (const IndexRun& run : index->runs) covered += run.point_count;
        // A sum short of the file's points would mean records that no run accounts for.
        EXPECT_EQ(covered, kPoints);

        // Rows of 8 points 2.5 apart: the first row lies below y 2.5.
        const PointSelection band = selection_of({{"area", "rect:2.5,2.5,10,7.5"}});
        const PointsOutside outside(*index, band.areas, reader.header);
        const PointsOutside nowhere(*index, selection_of({{"area", "rect:100,100,200,200"}}).areas, reader.header);
        if (input.coded) {
            EXPECT_TRUE(outside.covers(0, 5));     // the first chunk: y 0 alone
            // Points 5 to 9 share a chunk, and point 9 lies at (2.5, 2.5), the rectangle's own
            // corner, so the chunk has to be read. The second argument is the end of the range,
            // itself left out.
            EXPECT_FALSE(outside.covers(5, 10));   // reaches the second row
            EXPECT_TRUE(outside.covers(40, 48));   // the last rows, y 10 and 12.5
            // The answer is the start of the first chunk to be read, not the first point inside,
            // which is 9.
            EXPECT_EQ(outside.next_inside(0), 5);
        } else {
            EXPECT_FALSE(outside.covers(0, 5));    // one run of every record
        }
        EXPECT_TRUE(nowhere.covers(0, kPoints));
        // When nothing further can lie inside, the answer is the end of the file, 48.
        EXPECT_EQ(nowhere.next_inside(3), kPoints);
    }
}

// Every prefix of an index, and every byte of it changed, is refused with
// a warning: never trusted, never a crash.
TEST(SpatialIndexUse, EveryCutOrChangedIndexIsRefused) {
    TempDir dir;
    ASSERT_TRUE(write_input(dir, {"format1.kvr", 1, true}));
    write_index_of(dir, "format1.kvr");
    const std::string index = dir.file("format1.kvr") + ".tvx";
    const std::string bytes = test::read_file(index);
    LasFileReader reader;
    ASSERT_TRUE(reader.open_input(dir.file("format1.kvr"), true));
    std::string warning;
    // The untouched index must load, so that the refusals below come from the changes and not from
    // the set-up.
    ASSERT_TRUE(load_spatial_index(dir.file("format1.kvr"), reader, warning));
    // Stops one byte short of the full length, which would be the valid index again.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        test::write_file(index, bytes.substr(0, cut));
        EXPECT_FALSE(load_spatial_index(dir.file("format1.kvr"), reader, warning)) << cut;
        EXPECT_NE(warning, "") << cut;
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        // One bit of one byte changes, in a new copy each time, and the length stays the same, so
        // a check of the size alone would not notice.
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        test::write_file(index, changed);
        EXPECT_FALSE(load_spatial_index(dir.file("format1.kvr"), reader, warning)) << at;
        EXPECT_NE(warning, "") << at;
    }
}

}  // namespace
}  // namespace tavrine
