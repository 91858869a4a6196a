/*
 * Checks how LasFileReader parses a LAS header, by building files in memory, opening them and
 * comparing the result, the exact diagnostic text and the parsed header fields. One group cuts a
 * valid file at field boundaries, using a table of names and widths whose running sum gives each
 * offset. A parameterized group changes one valid LAS 1.2 file per case, then checks whether the
 * open goes on with a warning or stops with an error. The last test opens two files with the same
 * reader, so state left over from the first would show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "lasread/las_file_reader.h"
#include "tests/lasread/in_memory_open.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

// One read the parser makes: the whole message expected when the data ends inside it, and the
// number of bytes it takes.
struct HeaderField {
    std::string message;
    uint32_t width;
};

// Every field of a LAS 1.4 header in file order, with the message of its read.
std::vector<HeaderField> header_fields() {
    // Order and widths must match the parser's reads, because the truncation test finds each field
    // by adding up the widths before it. A wrong width shifts the fields after it.
    std::vector<HeaderField> fields;
    auto add = [&fields](const std::string& name, uint32_t width) {
        fields.push_back({"ERROR: reading header." + name + "\n", width});
    };
    add("file_signature", 4);
    add("file_source_id", 2);
    add("global_encoding", 2);
    add("project_ID_GUID_data_1", 4);
    add("project_ID_GUID_data_2", 2);
    add("project_ID_GUID_data_3", 2);
    add("project_ID_GUID_data_4", 8);
    add("version_major", 1);
    add("version_minor", 1);
    add("system_identifier", 32);
    add("generating_software", 32);
    add("file_creation_day", 2);
    add("file_creation_year", 2);
    add("header_size", 2);
    add("offset_to_point_data", 4);
    add("number_of_variable_length_records", 4);
    add("point_data_format", 1);
    add("point_data_record_length", 2);
    add("number_of_point_records", 4);
    // The two by-return tables are reported in different forms, a space and the index here but
    // brackets for the extended counts below. The strings are compared whole, so that difference
    // matters.
    for (int i = 0; i < 5; ++i) add("number_of_points_by_return " + std::to_string(i), 4);
    // The twelve doubles end at byte 227, the size of a 1.2 header. The waveform start takes the
    // sum to 235, and the fields after the loop bring it to 375. Each maximum comes before its
    // minimum.
    for (const char* name : {"x_scale_factor", "y_scale_factor", "z_scale_factor", "x_offset", "y_offset",
                             "z_offset", "max_x", "min_x", "max_y", "min_y", "max_z", "min_z",
                             "start_of_waveform_data_packet_record",
                             "start_of_first_extended_variable_length_record"})
        add(name, 8);
    add("number_of_extended_variable_length_records", 4);
    add("extended_number_of_point_records", 8);
    for (int i = 0; i < 15; ++i) add("extended_number_of_points_by_return[" + std::to_string(i) + "]", 8);
    return fields;
}

TEST(LasHeaderParserTest, TruncationInsideEveryFieldNamesThatField) {
    // Minor version 4 makes the parser read the whole list above. The ten bytes of user data give
    // it one more read after the last fixed field, which the end of the test cuts.
    LasFileBuilder builder(4, 1);
    builder.user_data_in_header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    builder.add_point({});
    const std::vector<uint8_t> file = builder.build();
    size_t offset = 0;
    // file_signature is cut at 0 and 3 and file_source_id at 4 and 5. For a one-byte field both
    // cuts are the same: version_major is cut at 24 twice. The cut at 0 also covers an empty file.
    for (const HeaderField& field : header_fields()) {
        // Cut where the field starts and just before it ends.
        for (size_t cut : {offset, offset + field.width - 1}) {
            const std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            LasFileReader reader;
            const OpenOutcome outcome = open_in_memory(reader, prefix);
            EXPECT_FALSE(outcome.opened) << cut;
            EXPECT_EQ(outcome.messages, field.message) << "cut at " << cut;
        }
        offset += field.width;
    }
    // Guards the table itself: if the widths no longer add up to the 1.4 header size, the cut at
    // 380 below would not fall inside the user data.
    ASSERT_EQ(offset, 375u);
    // 380 bytes leave 5 of the 10 user data bytes. The message gives the size asked for, not the
    // number of bytes found.
    const std::vector<uint8_t> prefix(file.begin(), file.begin() + 380);
    LasFileReader reader;
    const OpenOutcome outcome = open_in_memory(reader, prefix);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.messages, "ERROR: reading 10 bytes of data into header.user_data_in_header\n");
}

TEST(LasHeaderParserTest, AHundredByteFileFailsAtTheVlrCount) {
    std::vector<uint8_t> file = LasFileBuilder(2, 0).build();
    // The fields up to and including offset_to_point_data fill exactly 100 bytes, so the next
    // read, the VLR count, finds nothing at all.
    file.resize(100);
    LasFileReader reader;
    const OpenOutcome outcome = open_in_memory(reader, file);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.messages, "ERROR: reading header.number_of_variable_length_records\n");
}

// One change to the valid file and what must follow. An empty messages string means that the open
// prints nothing, and check may be null when the message tells enough.
struct HeaderCase {
    const char* name;
    std::function<void(LasFileBuilder&)> build;
    bool opens;
    std::string messages;
    std::function<void(const LasHeader&)> check;
};

class LasHeaderCheckTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(LasHeaderCheckTest, ReportsAndGoesOnAsTheHeaderDeserves) {
    const HeaderCase& c = GetParam();
    // These defaults are set before the case's build function runs, so a case can override them.
    // They give a box with min below max in x, which keeps the bounding box warning out of the
    // other cases.
    LasFileBuilder builder(2, 0);
    builder.header.min_x = 1;
    builder.header.max_x = 2;
    builder.add_point({.x = 1});
    c.build(builder);
    const std::vector<uint8_t> file = builder.build();
    LasFileReader reader;
    const OpenOutcome outcome = open_in_memory(reader, file);
    EXPECT_EQ(outcome.opened, c.opens);
    EXPECT_EQ(outcome.messages, c.messages);
    // Runs after a failed open too, so a case such as header_size_200 can look at what the parser
    // left in the header.
    if (c.check) c.check(reader.header);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, LasHeaderCheckTest,
    testing::Values(
        HeaderCase{"v12_without_user_data", [](LasFileBuilder&) {}, true, "",
                   [](const LasHeader& h) {
                       EXPECT_EQ(h.header_size, 227);
                       EXPECT_EQ(h.user_data_in_header_size, 0u);
                       EXPECT_EQ(h.start_of_waveform_data_packet_record, 0u);
                       EXPECT_EQ(h.extended_number_of_point_records, 0u);
                       EXPECT_EQ(h.min_x, 1);
                       EXPECT_EQ(h.max_x, 2);
                   }},
        HeaderCase{"v12_user_data_in_header",
                   [](LasFileBuilder& b) {
                       // Eight extra bytes make header_size 227 + 8 = 235, the size of a 1.3
                       // header. The version must decide, not the size: the bytes come back as
                       // user data and the waveform start stays 0.
                       b.user_data_in_header = {9, 8, 7, 6, 5, 4, 3, 2};
                       b.header.start_of_waveform_data_packet_record = 77;
                   },
                   true, "",
                   [](const LasHeader& h) {
                       EXPECT_EQ(h.header_size, 235);
                       EXPECT_EQ(h.user_data_in_header, (std::vector<uint8_t>{9, 8, 7, 6, 5, 4, 3, 2}));
                       EXPECT_EQ(h.start_of_waveform_data_packet_record, 0u);
                   }},
        HeaderCase{"v13_reads_waveform_start",
                   [](LasFileBuilder& b) {
                       b.header.version_minor = 3;
                       b.header.start_of_waveform_data_packet_record = 77;
                       // For version 1.3 the user data is counted from byte 235. Counted from 227,
                       // the size would come out as 10 instead of 2.
                       b.user_data_in_header = {1, 2};
                   },
                   true, "",
                   [](const LasHeader& h) {
                       EXPECT_EQ(h.start_of_waveform_data_packet_record, 77u);
                       EXPECT_EQ(h.user_data_in_header_size, 2u);
                   }},
        HeaderCase{"v13_short_header_warns",
                   [](LasFileBuilder& b) {
                       b.header.version_minor = 3;
                       // The header claims 1.3 but is laid out as 1.2, 227 bytes long. The open
                       // goes on without reading the waveform start, and the user data size must
                       // be 0 rather than the negative result of 227 - 235.
                       b.layout_minor = 2;
                   },
                   true, "WARNING: for LAS 1.3 header_size should at least be 235 but it is only 227\n",
                   [](const LasHeader& h) {
                       EXPECT_EQ(h.start_of_waveform_data_packet_record, 0u);
                       EXPECT_EQ(h.user_data_in_header_size, 0u);
                   }},
        HeaderCase{"v14_header_350",
                   [](LasFileBuilder& b) {
                       b.header.version_minor = 4;
                       // 350 is above the 235 needed for the waveform start, so only the 1.4 size
                       // check speaks, and that one ends the open.
                       b.header.header_size = 350;
                   },
                   false, "ERROR: for LAS 1.4 header_size should at least be 375 but it is only 350\n", nullptr},
        HeaderCase{"v14_header_below_235",
                   [](LasFileBuilder& b) {
                       b.header.version_minor = 4;
                       // 230 is below both limits, so the 235 warning is printed first and the 375
                       // error follows it.
                       b.header.header_size = 230;
                   },
                   false,
                   "WARNING: for LAS 1.4 header_size should at least be 235 but it is only 230\n"
                   "ERROR: for LAS 1.4 header_size should at least be 375 but it is only 230\n",
                   nullptr},
        HeaderCase{"v14_extended_count_fills_legacy",
                   [](LasFileBuilder& b) {
                       b.header.version_minor = 4;
                       // A legacy total of 0 is filled from the extended one when that fits, here
                       // with 5000. The by-return counts follow the same rule one by one: [0]
                       // becomes 11, [1] keeps its 3, [4] stays 0 because 0xFFFFFFFF is not
                       // copied, and [5] has no legacy counterpart.
                       b.header.number_of_point_records = 0;
                       b.header.extended_number_of_point_records = 5000;
                       b.header.number_of_points_by_return[1] = 3;
                       b.header.extended_number_of_points_by_return[0] = 11;
                       b.header.extended_number_of_points_by_return[1] = 12;
                       b.header.extended_number_of_points_by_return[4] = 0xFFFFFFFFu;
                       b.header.extended_number_of_points_by_return[5] = 16;
                   },
                   true, "",
                   [](const LasHeader& h) {
                       EXPECT_EQ(h.number_of_point_records, 5000u);
                       EXPECT_EQ(h.number_of_points_by_return[0], 11u);
                       EXPECT_EQ(h.number_of_points_by_return[1], 3u) << "a legacy count is never replaced";
                       EXPECT_EQ(h.number_of_points_by_return[4], 0u);
                       EXPECT_EQ(h.extended_number_of_points_by_return[5], 16u);
                   }},
        HeaderCase{"v14_extended_count_too_large_for_legacy",
                   [](LasFileBuilder& b) {
                       b.header.version_minor = 4;
                       b.header.number_of_point_records = 0;
                       // The limit is exclusive: 0xFFFFFFFF would fit in 32 bits, yet the legacy
                       // count stays 0.
                       b.header.extended_number_of_point_records = 0xFFFFFFFFu;
                   },
                   true, "", [](const LasHeader& h) { EXPECT_EQ(h.number_of_point_records, 0u); }},
        HeaderCase{"version_2_0_reads_legacy_layout", [](LasFileBuilder& b) { b.header.version_major = 2; b.header.version_minor = 0; },
                   true, "WARNING: unknown version 2.0 (should be 1.0 or 1.1 or 1.2 or 1.3 or 1.4)\n",
                   [](const LasHeader& h) { EXPECT_EQ(h.header_size, 227); }},
        HeaderCase{"version_1_5_reads_1_4_layout",
                   [](LasFileBuilder& b) {
                       // An unknown minor version above 4 is warned about and then read with the
                       // 375-byte layout, as the extended count read back below proves.
                       b.header.version_minor = 5;
                       b.header.extended_number_of_point_records = 1;
                   },
                   true, "WARNING: unknown version 1.5 (should be 1.0 or 1.1 or 1.2 or 1.3 or 1.4)\n",
                   [](const LasHeader& h) {
                       EXPECT_EQ(h.header_size, 375);
                       EXPECT_EQ(h.extended_number_of_point_records, 1u);
                   }},
        HeaderCase{"header_size_200", [](LasFileBuilder& b) { b.header.header_size = 200; }, false,
                   "ERROR: header size is 200 but should be at least 227\n",
                   [](const LasHeader& h) { EXPECT_TRUE(h.user_data_in_header.empty()); }},
        HeaderCase{"wrong_signature", [](LasFileBuilder& b) { b.header.file_signature = "LASX"; }, false,
                   "ERROR: wrong file signature 'LASX'\n", nullptr},
        HeaderCase{"offset_below_header_size", [](LasFileBuilder& b) { b.header.offset_to_point_data = 226; },
                   false, "ERROR: offset to point data 226 is smaller than header size 227\n", nullptr},
        HeaderCase{"zero_y_scale", [](LasFileBuilder& b) { b.header.y_scale_factor = 0; }, true,
                   "WARNING: y scale factor is zero.\n", nullptr},
        HeaderCase{"nan_and_zero_scales",
                   [](LasFileBuilder& b) {
                       // Warnings come in axis order, with a separate text for zero and for
                       // non-finite values. The y scale is left alone and must print nothing.
                       b.header.x_scale_factor = kNaN;
                       b.header.z_scale_factor = 0;
                   },
                   true, "WARNING: x scale factor is not a finite number.\nWARNING: z scale factor is zero.\n",
                   nullptr},
        HeaderCase{"infinite_y_scale",
                   [](LasFileBuilder& b) { b.header.y_scale_factor = -std::numeric_limits<double>::infinity(); },
                   true, "WARNING: y scale factor is not a finite number.\n", nullptr},
        HeaderCase{"inverted_boxes_warn_once",
                   [](LasFileBuilder& b) {
                       // All three axes are inverted, but one warning covers them, listing the
                       // minimums before the slash and the maximums after it. 1e7 is printed as
                       // 1e+07.
                       b.header.min_x = 5;
                       b.header.max_x = 3;
                       b.header.min_y = 2.5;
                       b.header.max_y = -1;
                       b.header.min_z = 1e7;
                       b.header.max_z = 0;
                   },
                   true, "WARNING: invalid bounding box [ 5 2.5 1e+07 / 3 -1 0 ]\n", nullptr},
        HeaderCase{"nan_bound", [](LasFileBuilder& b) { b.header.max_z = kNaN; }, true,
                   "WARNING: invalid bounding box [ 1 0 0 / 2 0 nan ]\n", nullptr}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// The first file leaves a VLR and three bytes of user data in the reader. The second has neither,
// so anything found after the second open would be left over from the first.
TEST(LasHeaderParserTest, ReopeningResetsTheHeader) {
    LasFileBuilder first(2, 0);
    first.user_data_in_header = {1, 2, 3};
    first.add_vlr({.user_id = "someone", .record_id = 1, .payload = {1}});
    const std::vector<uint8_t> first_file = first.build();
    const std::vector<uint8_t> second_file = LasFileBuilder(2, 0).build();
    LasFileReader reader;
    // ASSERT stops the test here, since the checks below mean nothing unless the open succeeded.
    ASSERT_TRUE(open_in_memory(reader, first_file).opened);
    EXPECT_EQ(reader.header.vlrs.size(), 1u);
    ASSERT_TRUE(open_in_memory(reader, second_file).opened);
    EXPECT_TRUE(reader.header.vlrs.empty());
    EXPECT_TRUE(reader.header.user_data_in_header.empty());
    EXPECT_EQ(reader.header.user_data_in_header_size, 0u);
}

}  // namespace
}  // namespace tavrine
