/*
 * Checks the one-line JSON summary of a point cloud file by writing small files with known
 * headers, calling summary_json_line on them and parsing the result. Readable files must give back
 * their header's values without loss, with non-finite doubles as strings and invalid UTF-8
 * replaced. Files that cannot be read must give an object with just the path and the first error,
 * while the reader's messages still go to standard error. Most tests share header_sample for the
 * header and parsed for the call, which also checks the success flag.
 */
#include "cli/summary_json.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/file_system_traits.h"
#include "tests/support/temp_dir.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

using nlohmann::json;
using test::TempDir;

// Values picked to expose loss: 0.1 and 0.01 have no exact binary form, 1e-300 needs an exponent.
// The bounds do not enclose the points: x = 6 lies at 500000 + 6 * 0.01 = 500000.06, below min_x =
// 500012.3. A summary that computed bounds from the points instead of reading the header would
// therefore fail.
LasFileBuilder header_sample(uint8_t version_minor, uint8_t point_data_format) {
    LasFileBuilder builder(version_minor, point_data_format);
    LasBuilderHeader& h = builder.header;
    h.global_encoding = version_minor >= 3 ? 17 : 0;
    h.system_identifier = "scanner \"7\"\\north";  // JSON escapes
    h.generating_software = std::string(32, 'G');  // fills its field: no NUL
    h.file_creation_day = 45;
    h.file_creation_year = 2023;
    h.x_scale_factor = 0.01;
    h.y_scale_factor = 0.001;
    h.z_scale_factor = 0.1;
    h.x_offset = 500000;
    h.y_offset = 4000000.25;
    h.z_offset = -0.5;
    h.min_x = 500012.3;
    h.min_y = 4000001.5;
    h.min_z = -12.75;
    h.max_x = 500099.99;
    h.max_y = 4000099;
    h.max_z = 1e-300;
    for (int i = 0; i < 7; ++i) builder.add_point({.x = i});
    return builder;
}

json parsed(const std::string& path, bool expect_ok) {
    // Starts as the opposite of what is expected, so a call that leaves the flag unset fails the
    // check.
    bool ok = !expect_ok;
    // Keeps the reader's messages out of the test's own output; they are not examined here.
    StderrCapture messages;
    const std::string line = summary_json_line(path, false, ok);
    EXPECT_EQ(ok, expect_ok);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    return json::parse(line);
}

// Every member against the header the file was built from; doubles compare
// exactly: JSON numbers must carry them without loss.
void expect_header(const json& j, const std::string& path, const LasBuilderHeader& h, uint64_t points) {
    EXPECT_EQ(j.at("path"), path);
    EXPECT_FALSE(j.contains("error"));
    EXPECT_EQ(j.at("version_major"), h.version_major);
    EXPECT_EQ(j.at("version_minor"), h.version_minor);
    EXPECT_EQ(j.at("global_encoding"), h.global_encoding);
    EXPECT_EQ(j.at("system_identifier"), h.system_identifier);
    EXPECT_EQ(j.at("generating_software"), h.generating_software);
    EXPECT_EQ(j.at("file_creation_day"), h.file_creation_day);
    EXPECT_EQ(j.at("file_creation_year"), h.file_creation_year);
    // The low six bits hold the format; for the plain formats used here the mask changes nothing.
    EXPECT_EQ(j.at("point_data_format"), h.point_data_format & 0x3f);
    EXPECT_EQ(j.at("point_data_record_length"), LasFileBuilder::base_point_size(h.point_data_format & 0x3f));
    // Passed in separately, because the builder's header need not hold the number of points added
    // to it.
    EXPECT_EQ(j.at("number_of_point_records"), points);
    for (const char* name : {"version_major", "number_of_point_records", "x_scale_factor", "min_z", "max_z"}) {
        EXPECT_TRUE(j.at(name).is_number()) << name;
    }
    EXPECT_EQ(j.at("x_scale_factor").get<double>(), h.x_scale_factor);
    EXPECT_EQ(j.at("y_scale_factor").get<double>(), h.y_scale_factor);
    EXPECT_EQ(j.at("z_scale_factor").get<double>(), h.z_scale_factor);
    EXPECT_EQ(j.at("x_offset").get<double>(), h.x_offset);
    EXPECT_EQ(j.at("y_offset").get<double>(), h.y_offset);
    EXPECT_EQ(j.at("z_offset").get<double>(), h.z_offset);
    EXPECT_EQ(j.at("min_x").get<double>(), h.min_x);
    EXPECT_EQ(j.at("min_y").get<double>(), h.min_y);
    EXPECT_EQ(j.at("min_z").get<double>(), h.min_z);
    EXPECT_EQ(j.at("max_x").get<double>(), h.max_x);
    EXPECT_EQ(j.at("max_y").get<double>(), h.max_y);
    EXPECT_EQ(j.at("max_z").get<double>(), h.max_z);
    // The member must be there and be null: at() throws when a name is missing.
    EXPECT_TRUE(j.at("crs").is_null());
    // Guards against extra members: the 23 compared above, path included, and crs. A new member in
    // the summary needs a check here and a higher count.
    EXPECT_EQ(j.size(), 24u) << j.dump();
}

TEST(SummaryJson, EveryLasVersionReadsBackAsItsHeader) {
    struct Case {
        uint8_t version_minor;
        uint8_t point_data_format;
    };
    const Case cases[] = {{0, 1}, {1, 0}, {2, 3}, {3, 4}, {4, 2}, {4, 6}};
    for (const Case& c : cases) {
        // Widened to int, since a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "1." << int{c.version_minor} << " format " << int{c.point_data_format});
        TempDir dir;
        const LasFileBuilder builder = header_sample(c.version_minor, c.point_data_format);
        const std::string path = dir.file("in.las");
        ASSERT_TRUE(builder.write(path));
        expect_header(parsed(path, true), path, builder.header, 7);
    }
}

// The expected format is the plain 3 of the sample header. If the bit that marks compressed
// points, 128, came through, the summary would show 131 instead.
TEST(SummaryJson, AKvrFileShowsItsPointFormatWithoutTheCodingBit) {
    KvrFileBuilder kvr(3, 2);
    kvr.las.header = header_sample(2, 3).header;
    kvr.las.points = KvrFileBuilder::walk_points(30, 5);
    TempDir dir;
    const std::string path = dir.file("in.kvr");
    const std::vector<uint8_t> bytes = kvr.build().bytes;
    test::write_file(path, std::string(bytes.begin(), bytes.end()));
    expect_header(parsed(path, true), path, kvr.las.header, 30);
}

// 2^53 + 1 is the first integer a double cannot hold; passing through one would give
// 9007199254740992. The file has just seven points, yet the summary succeeds, as it reports the
// header's count without looking for the points.
TEST(SummaryJson, LargeCountsStayExactIntegers) {
    LasFileBuilder builder = header_sample(4, 6);
    builder.header.extended_number_of_point_records = (uint64_t{1} << 53) + 1;  // past a double's integers
    TempDir dir;
    const std::string path = dir.file("in.las");
    ASSERT_TRUE(builder.write(path));
    StderrCapture messages;
    bool ok = false;
    const std::string line = summary_json_line(path, false, ok);
    ASSERT_TRUE(ok);
    // The raw text is searched as well as the parsed value; the comma after the digits rules out a
    // fraction or an exponent.
    EXPECT_NE(line.find("\"number_of_point_records\":9007199254740993,"), std::string::npos) << line;
    EXPECT_EQ(json::parse(line).at("number_of_point_records").get<uint64_t>(), (uint64_t{1} << 53) + 1);
}

// A header's doubles that JSON cannot write as numbers are named, not
// written as null, which would not say which of them the header holds.
TEST(SummaryJson, NotANumberAndInfinitiesAreNamedAsStrings) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    LasFileBuilder builder = header_sample(2, 0);
    LasBuilderHeader& h = builder.header;
    h.x_scale_factor = nan;
    h.y_scale_factor = inf;
    h.z_scale_factor = -inf;
    // The sign of a NaN is dropped: this one must read "nan" as well, while the sign of an
    // infinity is kept.
    h.x_offset = -nan;
    h.max_z = inf;
    h.min_y = -inf;
    TempDir dir;
    const std::string path = dir.file("in.las");
    ASSERT_TRUE(builder.write(path));
    StderrCapture messages;
    bool ok = false;
    const json j = json::parse(summary_json_line(path, false, ok));
    ASSERT_TRUE(ok);
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"x_scale_factor", "nan"}, {"y_scale_factor", "inf"}, {"z_scale_factor", "-inf"},
        {"x_offset", "nan"},       {"max_z", "inf"},          {"min_y", "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(j.at(c.name), c.text) << c.name;
    EXPECT_EQ(j.at("y_offset").get<double>(), 4000000.25);  // finite numbers stay numbers
}

// The error says what failed: the system's reason where the file did not
// open, else the reader's own first error line.
TEST(SummaryJson, FilesThatCannotBeReadCarryWhatFailed) {
    TempDir dir;
    // 17 bytes. The header fields before project_ID_GUID_data_4 take 16, so reading breaks off one
    // byte into that field. The error names it and not the signature, though that is wrong too.
    test::write_file(dir.path() / "short.las", "not a point cloud");
    LasFileBuilder wrong_signature = header_sample(2, 0);
    wrong_signature.header.file_signature = "LAS\x1b";
    ASSERT_TRUE(wrong_signature.write(dir.file("signature.las")));
    LasFileBuilder unknown_format = header_sample(2, 0);
    // Below 64, so masking to six bits leaves 42 as it is. The size of 20 is that of format 0;
    // both numbers appear in the expected error.
    unknown_format.header.point_data_format = 42;
    unknown_format.header.point_data_record_length = 20;
    ASSERT_TRUE(unknown_format.write(dir.file("format.las")));
    // A valid signature and nothing more, so where the permissions do not prevent opening, the
    // next field, file_source_id, is the one that fails.
    test::write_file(dir.path() / "unreadable.las", "LASF");
    fs::permissions(dir.path() / "unreadable.las", fs::perms::none);
    // Root reads it all the same, and so does everyone on Windows, where the
    // permissions make a file read-only at most.
    const bool readable = std::ifstream(dir.path() / "unreadable.las").is_open();

    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir.file("missing.las"), "cannot open file: No such file or directory"},
        {dir.path().string(), "cannot open file: Is a directory"},
        {dir.file("short.las"), "reading header.project_ID_GUID_data_4"},
        {dir.file("signature.las"), "wrong file signature 'LAS\\x1b'"},
        {dir.file("format.las"), "unknown point type 42 with point size 20"},
        {dir.file("unreadable.las"), readable ? "reading header.file_source_id" : "cannot open file: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const json j = parsed(c.path, false);
        // Compares whole objects: a failed file gives these two members and no header values, not
        // even those read before the error.
        EXPECT_EQ(j, (json{{"path", c.path}, {"error", c.error}}));
    }
}

// The reader's lines still reach standard error, all of them and in order,
// while the JSON takes the first error among them.
TEST(SummaryJson, TheReaderLinesGoToStandardErrorAsWell) {
    TempDir dir;
    LasFileBuilder zero_scale = header_sample(2, 0);
    // A zero scale factor brings a warning only: the summary still succeeds and has no "error"
    // member.
    zero_scale.header.y_scale_factor = 0;
    ASSERT_TRUE(zero_scale.write(dir.file("scale.las")));
    LasFileBuilder unsupported = header_sample(2, 0);
    // Puts a warning ahead of the error on standard error, to show that the JSON takes the first
    // error and not simply the first line.
    unsupported.header.z_scale_factor = 0;
    CompressionDescriptor descriptor;
    descriptor.compressor = 7;
    descriptor.num_items = 1;
    // One item of 20 bytes, the record size of format 0, so the descriptor agrees with the points
    // and the compressor number is what gets refused.
    descriptor.items = {{CompressionItem::POINT10, 20, 2}};
    unsupported.add_vlr({.user_id = "zorvin encoded", .payload = LasFileBuilder::compression_payload(descriptor)});
    ASSERT_TRUE(unsupported.write(dir.file("compressor.las")));

    const struct {
        std::string path;
        bool ok;
        std::string error;  // empty: no "error" member
        std::string standard_error;
    } cases[] = {
        {dir.file("scale.las"), true, "", "WARNING: y scale factor is zero.\n"},
        {dir.file("compressor.las"), false, "compressor 7 not supported (Zorvin v2.1r0)",
         "WARNING: z scale factor is zero.\n"
         "ERROR: compressor 7 not supported (Zorvin v2.1r0)\n"
         "       please upgrade to the latest release of Vellorin (with Zorvin)\n"
         "       contact the maintainers of this program for support\n"},
        {dir.file("missing.las"), false, "cannot open file: No such file or directory",
         "ERROR: cannot open file '" + dir.file("missing.las") + "'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool ok = !c.ok;
        // A new capture for each case, so take() returns the lines of this call alone. For the
        // missing file the two texts differ: standard error names the path, the JSON gives the
        // system's reason.
        StderrCapture err;
        const json j = json::parse(summary_json_line(c.path, false, ok));
        EXPECT_EQ(err.take(), c.standard_error);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(j.contains("error"), !c.error.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(j.at("error"), c.error);
        }
    }
}

// In UTF-8, 0xe9 opens a three-byte sequence that never follows here, and 0xff is never valid.
// Each becomes one U+FFFD, the bytes ef bf bd. Left as they are, they would make json::parse throw
// inside parsed.
TEST(SummaryJson, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    TempDir dir;
    LasFileBuilder builder = header_sample(2, 0);
    builder.header.system_identifier = "caf\xe9";  // Latin-1
    // A name of such bytes where names are bytes; on Windows the header alone.
    const std::string path = dir.file(test::kNamesAreBytes ? "\xff.las" : "x.las");
    ASSERT_TRUE(builder.write(path));
    const json j = parsed(path, true);
    EXPECT_EQ(j.at("system_identifier"), "caf\xef\xbf\xbd");
    // The file was opened by its raw name; only the path shown in the JSON is altered, so on such
    // systems it does not lead back to the file.
    EXPECT_EQ(j.at("path"), dir.file(test::kNamesAreBytes ? "\xef\xbf\xbd.las" : "x.las"));
}

}  // namespace
}  // namespace tavrine
