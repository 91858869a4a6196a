/*
 * Checks the text that summarize appends for one entry of a PathList, both for readable files and
 * for entries that fail. Most tests take the header from header_sample, change the fields they are
 * about, and pass the builder to summary_of, which writes a real file and returns the resulting
 * text. The failure test calls summarize directly, since it needs a list with several kinds of
 * entry.
 */
#include "convert/file_summary.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

using test::TempDir;

// One scale serves all three axes; a test that needs them to differ overwrites the fields
// afterwards. The three empty points match the count of 3 that the tests expect.
LasFileBuilder header_sample(uint8_t version_minor, double scale) {
    LasFileBuilder builder(version_minor, 3);
    LasBuilderHeader& h = builder.header;
    h.global_encoding = 1;
    h.system_identifier = "scanner";
    h.generating_software = "tavrine tests";
    h.file_creation_day = 45;
    h.file_creation_year = 2023;
    h.x_scale_factor = h.y_scale_factor = h.z_scale_factor = scale;
    h.x_offset = 500000;
    h.y_offset = 4000000.25;
    h.z_offset = -0.5;
    h.min_x = 500012.3;
    h.min_y = 4000001.5;
    h.min_z = -12.75;
    h.max_x = 500099.99;
    h.max_y = 4000099;
    h.max_z = 20;
    builder.add_point({}).add_point({}).add_point({});
    return builder;
}

// A failed write is recorded with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function
// that returns a value.
std::string summary_of(const LasFileBuilder& builder, bool* result = nullptr) {
    TempDir dir;
    EXPECT_TRUE(builder.write(dir.file("in.las")));
    PathList list;
    list.add(dir.file("in.las"));
    std::string text = "path\r\n";  // a summary appends to what the caller has
    const bool ok = summarize(list, 0, text);
    if (result) *result = ok;
    return text;
}

TEST(FileSummary, Las12WithCentimetres) {
    bool ok = false;
    // The scale sets the decimals of the bounds, so at 0.01 the value 500012.3 prints as
    // 500012.30, while scales and offsets carry no padding.
    EXPECT_EQ(summary_of(header_sample(2, 0.01), &ok),
              "path\r\n"
              "LAS version: 1.2\r\n"
              "global encoding: 1\r\n"
              "'scanner'\r\n"
              "'tavrine tests'\r\n"
              "file creation day/year: 45/2023\r\n"
              "point data format 3\r\n"
              "point data record length 34\r\n"
              "number of point records 3\r\n"
              "scale factor x y z 0.01 0.01 0.01\r\n"
              "offset x y z 500000 4000000.25 -0.5\r\n"
              "min x y z 500012.30 4000001.50 -12.75\r\n"
              "max x y z 500099.99 4000099.00 20.00\r\n");
    EXPECT_TRUE(ok);
}

TEST(FileSummary, Las14PrintsTheExtendedCount) {
    LasFileBuilder builder = header_sample(4, 0.001);
    // The two counts differ so that printing the older field would show 0 instead of 3.
    builder.header.number_of_point_records = 0;
    builder.header.extended_number_of_point_records = 3;
    const std::string text = summary_of(builder);
    EXPECT_NE(text.find("\r\nLAS version: 1.4\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nnumber of point records 3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nmin x y z 500012.300 4000001.500 -12.750\r\n"), std::string::npos) << text;
}

TEST(FileSummary, PerAxisScaleFactorsAndTheTenthRow) {
    LasFileBuilder builder = header_sample(2, 0.1);
    builder.header.y_scale_factor = 0.001;
    builder.header.z_scale_factor = 0.5;
    // The double nearest 12.3 is about 12.30000000000000071, which rounds to 12.300000000000001 at
    // fifteen decimals.
    builder.header.min_x = 12.3;
    const std::string text = summary_of(builder);
    EXPECT_NE(text.find("\r\nscale factor x y z 0.1 0.001 0.5\r\n"), std::string::npos) << text;
    // 0.1 has no row of its own here: the fifteen-decimal form shows the double.
    EXPECT_NE(text.find("\r\nmin x y z 12.300000000000001 4000001.500 -12.75\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nmax x y z 500099.989999999990687 4000099.000 20\r\n"), std::string::npos) << text;
}

TEST(FileSummary, FullIdentifiersStopAtTheirField) {
    LasFileBuilder builder = header_sample(2, 0.01);
    // 32 characters fill the field and leave no terminating zero, so reading up to a zero would
    // run on into the next field.
    builder.header.system_identifier = std::string(32, 'S');
    builder.header.generating_software = std::string(32, 'G');
    const std::string text = summary_of(builder);
    EXPECT_NE(text.find("\r\n'" + std::string(32, 'S') + "'\r\n'" + std::string(32, 'G') + "'\r\n"),
              std::string::npos)
        << text;
}

TEST(FileSummary, FailuresAppendOneLineWithoutLineEnd) {
    TempDir dir;
    ASSERT_TRUE(header_sample(2, 0.01).write(dir.file("in.las")));
    test::write_file(dir.path() / "bad.las", "not a point cloud");
    PathList list;
    list.add(dir.file("in.las"));
    list.add(dir.file("missing.las"));
    list.add(dir.file("bad.las"));
    list.add(dir.file("deleted.las"));
    // This file is never written, so the expected message also shows that the mark is reported
    // rather than a failed open. The entry keeps its place, making 4 the first index out of range.
    list.mark_deleted(3);

    struct Case {
        int32_t index;
        const char* text;
    };
    const Case cases[] = {
        {1, "ERROR: cannot open file."},
        {2, "ERROR: cannot open file."},
        {3, "ERROR: file was deleted"},
        {4, "ERROR: index out of range"},
        {-1, "ERROR: index out of range"},
    };
    for (const Case& c : cases) {
        std::string text = "x\r\n";
        StderrCapture quiet;
        EXPECT_FALSE(summarize(list, c.index, text)) << c.index;
        EXPECT_EQ(text, std::string("x\r\n") + c.text) << c.index;
    }
}

}  // namespace
}  // namespace tavrine
