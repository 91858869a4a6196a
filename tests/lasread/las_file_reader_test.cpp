/*
 * Builds small LAS files with LasFileBuilder, opens them from disk or from memory, and checks what
 * the reader delivers as points, counts, stream positions and messages on standard error. Each
 * test makes its own bytes and reader, so no test depends on another. The flow is the same
 * throughout: add points, adjust the builder's header, build, open, then call read_point, which
 * overwrites reader.point in place. The byte vector is declared before the reader because the
 * in-memory stream needs its bytes kept alive while the reader may still use them. The last part
 * runs the rescaling reader through the same steps, with target scales given at construction.
 */
#include "lasread/las_file_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "las/byte_stream_in_file.h"
#include "lasread/rescaling_las_file_reader.h"
#include "tests/lasread/in_memory_open.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_file.h"

namespace tavrine {
namespace {

// Gives nearly every field a distinct nonzero value, so that a field read from the wrong offset or
// left unread shows up in the comparison. The values also fit the narrower legacy layout, where
// return numbers have 3 bits and the classification 5, so 2, 3 and 17 can be expected in all
// formats. Edge of flight line, synthetic and key point are left alone to show that neighbouring
// flag bits do not leak into them.
LasBuilderPoint rich_point() {
    LasBuilderPoint p;
    p.x = -123456;
    p.y = 7890;
    p.z = 2147483647;
    p.intensity = 40000;
    p.return_number = 2;
    p.number_of_returns = 3;
    p.scan_direction_flag = true;
    p.classification = 17;
    p.withheld = true;
    p.overlap = true;
    p.scanner_channel = 2;
    p.scan_angle_rank = -45;
    p.scan_angle = -7500;  // -45 degrees
    p.user_data = 99;
    p.point_source_ID = 65000;
    p.gps_time = 271828.125;
    p.red = 1;
    p.green = 2;
    p.blue = 3;
    p.nir = 4;
    p.wave_packet_descriptor_index = 5;
    p.byte_offset_to_waveform_data = 0x0102030405060708ull;
    p.waveform_packet_size = 77;
    p.return_point_waveform_location = 1.25f;
    p.x_t = 2.5f;
    p.y_t = -3.5f;
    p.z_t = 4.5f;
    p.extra_bytes = {0xE1, 0xE2, 0xE3};
    return p;
}

class LasFileReaderFormatTest : public testing::TestWithParam<int> {};

TEST_P(LasFileReaderFormatTest, DeliversEveryFieldOfTheFormatFromAFileOnDisk) {
    const uint8_t format = static_cast<uint8_t>(GetParam());
    // Point formats 6 and above exist only from LAS 1.4 on, hence the switch of version with the
    // format.
    LasFileBuilder builder(format >= 6 ? 4 : 2, format);
    builder.add_point(rich_point());
    LasBuilderPoint second;
    second.x = 1;
    // Three extra bytes again, as in the first point: all records of a file share one record
    // length.
    second.extra_bytes = {7, 8, 9};
    builder.add_point(second);
    const std::vector<uint8_t> bytes = builder.build();
    const TempFile file(bytes);

    LasFileReader reader;
    // One capture covers both the open and the first read, so a warning from either fails the
    // test.
    StderrCapture err;
    ASSERT_TRUE(reader.open(file.path().c_str()));
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(reader.format(), 1);
    EXPECT_EQ(reader.point_count, 2);

    // A reference, not a copy: after the next read_point the same name shows the second point.
    const LasPoint& p = reader.point;
    const bool extended = format >= 6;
    // These flags restate which optional parts each format carries. For example, format 2 has
    // colour but no GPS time, while format 10 has GPS time, colour, NIR and wave packet. Fields of
    // an absent part are expected to be zero below.
    const bool gps = format == 1 || format >= 3;
    const bool rgb = format == 2 || format == 3 || format == 5 || format == 7 || format == 8 || format == 10;
    const bool nir = format == 8 || format == 10;
    const bool wave = format == 4 || format == 5 || format == 9 || format == 10;
    EXPECT_EQ(p.has_gps_time, gps);
    EXPECT_EQ(p.has_rgb, rgb);
    EXPECT_EQ(p.has_nir, nir);
    EXPECT_EQ(p.has_wave_packet, wave);
    EXPECT_EQ(p.point_size, LasFileBuilder::base_point_size(format) + 3u);
    EXPECT_EQ(p.x, -123456);
    EXPECT_EQ(p.y, 7890);
    EXPECT_EQ(p.z, 2147483647);
    EXPECT_EQ(p.intensity, 40000);
    EXPECT_EQ(p.return_number(), 2);
    EXPECT_EQ(p.number_of_returns(), 3);
    EXPECT_EQ(p.scan_direction_flag(), 1);
    EXPECT_EQ(p.edge_of_flight_line(), 0);
    EXPECT_EQ(p.classification(), 17);
    EXPECT_EQ(p.synthetic(), 0);
    EXPECT_EQ(p.key_point(), 0);
    EXPECT_EQ(p.withheld(), 1);
    EXPECT_EQ(p.scan_angle_rank, -45);
    EXPECT_EQ(p.user_data, 99);
    EXPECT_EQ(p.point_source_ID, 65000);
    EXPECT_EQ(p.gps_time, gps ? 271828.125 : 0.0);
    EXPECT_EQ(p.rgb[0], rgb ? 1 : 0);
    EXPECT_EQ(p.rgb[2], rgb ? 3 : 0);
    EXPECT_EQ(p.rgb[3], nir ? 4 : 0);
    EXPECT_EQ(p.extended_layout(), extended ? 1 : 0);
    EXPECT_EQ(p.extended_scanner_channel(), extended ? 2 : 0);
    // Withheld is bit 2 and overlap is bit 3, so 4 + 8 = 0xC.
    EXPECT_EQ(p.extended_classification_flags(), extended ? 0xC : 0);  // withheld and overlap, whole
    EXPECT_EQ(p.extended_classification, extended ? 17 : 0);
    // Unlike the other extended fields, this one is expected to be 1, not 0, when the format is a
    // legacy one.
    EXPECT_EQ(p.extended_return_number(), extended ? 2 : 1);
    EXPECT_EQ(p.extended_scan_angle, extended ? -7500 : 0);
    uint64_t waveform_offset = 0;
    // The packet is a run of bytes in which the offset need not be aligned for a uint64_t, so it
    // is copied out rather than read through a cast pointer.
    std::memcpy(&waveform_offset, p.wave_packet + wave_packet_field::byte_offset_to_waveform_data, 8);
    float z_t = 0;
    std::memcpy(&z_t, p.wave_packet + wave_packet_field::z_t, 4);
    EXPECT_EQ(waveform_offset, wave ? 0x0102030405060708ull : 0);
    EXPECT_EQ(z_t, wave ? 4.5f : 0.0f);
    EXPECT_EQ(p.extra_bytes, (std::vector<uint8_t>{0xE1, 0xE2, 0xE3}));

    // Fields no item fills keep their values from one point to the next.
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.extra_bytes, (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_FALSE(reader.read_point());
    // With its default argument close also gives up the stream; close(false) is tested further
    // down.
    reader.close();
    EXPECT_EQ(reader.get_stream(), nullptr);
}

// The end of testing::Range is exclusive, so this runs formats 0 to 10.
INSTANTIATE_TEST_SUITE_P(AllFormats, LasFileReaderFormatTest, testing::Range(0, 11));

// Makes a file whose header may announce more or fewer points than it holds. The announced count
// is set after the points are added, so that it replaces whatever the builder counted. Each
// point's x is its index, which lets a test tell which record it got.
std::vector<uint8_t> numbered_points(int held, uint32_t announced) {
    LasFileBuilder builder(2, 1);
    for (int i = 0; i < held; ++i) builder.add_point({.x = i});
    builder.header.number_of_point_records = announced;
    return builder.build();
}

TEST(LasFileReaderTest, StopsSilentlyAfterTheAnnouncedPoints) {
    const std::vector<uint8_t> file = numbered_points(11, 10);
    LasFileReader reader;
    ASSERT_TRUE(open_in_memory(reader, file).opened);
    // Created only after the open, since open_in_memory uses a capture of its own while it runs.
    StderrCapture err;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(reader.read_point()) << i;
        EXPECT_EQ(reader.point.x, i);
    }
    EXPECT_FALSE(reader.read_point());
    EXPECT_EQ(reader.points_read, 10);
    EXPECT_EQ(err.take(), "");
}

TEST(LasFileReaderTest, WarnsWhenThePointDataEndsEarly) {
    std::vector<uint8_t> file = numbered_points(8, 10);
    // Format 1 records take 28 bytes, so 8 x 28 - 20 = 204 bytes remain: 7 records (196 bytes) and
    // 8 bytes of the next. The partial record must not be delivered or counted.
    file.resize(file.size() - 20);  // 7 whole points and part of the eighth
    LasFileReader reader;
    ASSERT_TRUE(open_in_memory(reader, file).opened);
    StderrCapture err;
    int delivered = 0;
    while (reader.read_point()) ++delivered;
    EXPECT_EQ(delivered, 7);
    EXPECT_EQ(err.take(), "WARNING: end-of-file after 7 of 10 points\n");
    EXPECT_EQ(reader.points_read, 7);
}

TEST(LasFileReaderTest, SeeksWithinTheAnnouncedPoints) {
    const std::vector<uint8_t> file = numbered_points(10, 10);
    LasFileReader reader;
    ASSERT_TRUE(open_in_memory(reader, file).opened);
    ASSERT_TRUE(reader.seek(7));
    EXPECT_EQ(reader.points_read, 7);
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 7);
    // Valid indices are 0 to 9, so the position just past the last point is refused too. A refused
    // seek leaves points_read at 8, where the read of point 7 put it.
    EXPECT_FALSE(reader.seek(10));
    EXPECT_FALSE(reader.seek(-1));
    EXPECT_EQ(reader.points_read, 8);
    ASSERT_TRUE(reader.seek(2));
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 2);
}

TEST(LasFileReaderTest, OpenByNameReportsWhatItCannotOpen) {
    LasFileReader reader;
    StderrCapture err;
    // The cast selects the overload that takes a file name; the empty unique_ptr below goes to the
    // one that takes a stream. Each has its own message.
    EXPECT_FALSE(reader.open(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(reader.open("/nonexistent/tavrine/missing.las"));
    EXPECT_FALSE(reader.open(std::unique_ptr<ByteStreamIn>()));
    EXPECT_EQ(err.take(),
              "ERROR: fine name pointer is zero\n"
              "ERROR: cannot open file '/nonexistent/tavrine/missing.las'\n"
              "ERROR: ByteStreamIn* pointer is zero\n");
    // After failed opens only, reading must return false rather than touch a stream that is not
    // there.
    EXPECT_FALSE(reader.read_point());
}

TEST(LasFileReaderTest, CloseWithoutTheFlagKeepsTheStreamUntilDestruction) {
    const std::vector<uint8_t> bytes = numbered_points(3, 3);
    const TempFile file(bytes);
    LasFileReader reader;
    ASSERT_TRUE(reader.open(file.path().c_str(), 4096));
    ASSERT_TRUE(reader.read_point());
    reader.close(false);
    ASSERT_NE(reader.get_stream(), nullptr);
    // The stream still reads the file where point reading left it.
    EXPECT_EQ(reader.get_stream()->position(), 227 + 28);
    EXPECT_FALSE(reader.seek(1)) << "no item reader after close";
}

TEST(LasFileReaderTest, OpenLeavesTheStreamAtTheFirstPointRecord) {
    LasFileBuilder builder(4, 0);
    builder.add_point({.x = 1});
    builder.add_vlr({.user_id = "someone", .payload = {1, 2, 3}});
    builder.user_data_after_header = {9, 9};
    builder.add_evlr({.user_id = "someone else", .payload = {4, 5}});
    const std::vector<uint8_t> file = builder.build();
    LasFileReader reader;
    ASSERT_TRUE(open_in_memory(reader, file).opened);
    // The 1.4 header takes 375 bytes, the VLR 54 for its header plus 3 of payload, and the user
    // data 2, which makes 434. The EVLR lies after the points and does not count.
    EXPECT_EQ(reader.get_stream()->position(), 375 + 57 + 2);
}

// One variation on a good format 3 file. build edits the builder after its point has been added;
// messages must match standard error exactly, so an empty string demands silence.
struct OpenCheckCase {
    const char* name;
    std::function<void(LasFileBuilder&)> build;
    bool opens;
    std::string messages;
    // Expected from reader.format() even when the open fails. In these cases it is 2 if the
    // descriptor names a nonzero compressor, otherwise 1.
    int format;
};

class LasFileReaderOpenCheckTest : public testing::TestWithParam<OpenCheckCase> {};

CompressionDescriptor descriptor(uint16_t compressor, std::vector<CompressionItem> items) {
    CompressionDescriptor d;
    d.compressor = compressor;
    d.items = std::move(items);
    // Counted from d.items, because items has just been moved from.
    d.num_items = static_cast<uint16_t>(d.items.size());
    return d;
}

// Adds only the descriptor record. The points stay as plain bytes, so a case can go on to read its
// point only with compressor 0.
void add_compression(LasFileBuilder& b, const CompressionDescriptor& d) {
    b.add_vlr({.user_id = "zorvin encoded", .record_id = 22204, .payload = LasFileBuilder::compression_payload(d)});
}

TEST_P(LasFileReaderOpenCheckTest, ChecksCompressionAndPointFormat) {
    const OpenCheckCase& c = GetParam();
    LasFileBuilder builder(2, 3);
    builder.add_point({.x = 3});
    c.build(builder);
    const std::vector<uint8_t> file = builder.build();
    LasFileReader reader;
    const OpenOutcome outcome = open_in_memory(reader, file);
    EXPECT_EQ(outcome.opened, c.opens);
    EXPECT_EQ(outcome.messages, c.messages);
    EXPECT_EQ(reader.format(), c.format);
    if (c.opens) {
        ASSERT_TRUE(reader.read_point());
        EXPECT_EQ(reader.point.x, 3);
    }
}

// The items of an uncompressed format 3 record: 20 + 8 + 6 = 34 bytes, the record length of that
// format.
const std::vector<CompressionItem> kRawFormat3 = {
    {CompressionItem::POINT10, 20, 0}, {CompressionItem::GPSTIME11, 8, 0}, {CompressionItem::RGB12, 6, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, LasFileReaderOpenCheckTest,
    testing::Values(
        OpenCheckCase{"bad_descriptor",
                      [](LasFileBuilder& b) { add_compression(b, descriptor(3, kRawFormat3)); }, false,
                      "ERROR: compressor 3 not supported (Zorvin v2.1r0)\n"
                      "       please upgrade to the latest release of Vellorin (with Zorvin)\n"
                      "       contact the maintainers of this program for support\n",
                      2},
        OpenCheckCase{"compressed_bits_without_descriptor",
                      [](LasFileBuilder& b) { b.header.point_data_format = 131; }, false,
                      "ERROR: this file was compressed with an experimental version of zorvin\n"
                      "ERROR: contact the maintainers of this program for support\n",
                      1},
        OpenCheckCase{"bit_6_without_descriptor", [](LasFileBuilder& b) { b.header.point_data_format = 64; }, false,
                      "ERROR: this file was compressed with an experimental version of zorvin\n"
                      "ERROR: contact the maintainers of this program for support\n",
                      1},
        OpenCheckCase{"compressed_bits_with_descriptor",
                      [](LasFileBuilder& b) {
                          add_compression(b, descriptor(0, kRawFormat3));
                          // 131 is 128 + 3. The same value is refused without a descriptor; with
                          // one, the upper bit is accepted and the point is read as format 3.
                          b.header.point_data_format = 131;
                      },
                      true, "", 1},
        OpenCheckCase{"point_format_11",
                      [](LasFileBuilder& b) {
                          b.header.point_data_format = 11;
                          b.header.point_data_record_length = 34;
                      },
                      false, "ERROR: unknown point type 11 with point size 34\n", 1},
        OpenCheckCase{"short_record_warns",
                      [](LasFileBuilder& b) { b.header.point_data_record_length = 30; }, true,
                      "WARNING: point size 30 too small by 4 bytes for point type 3. assuming point_size of 34\n", 1},
        OpenCheckCase{"compressed_point14_refused",
                      [](LasFileBuilder& b) { add_compression(b, descriptor(2, {{CompressionItem::POINT14, 30, 0}})); },
                      false, "", 2},
        OpenCheckCase{"compressed_unknown_item_for_the_point",
                      [](LasFileBuilder& b) {
                          CompressionDescriptor d = descriptor(0, kRawFormat3);
                          d.items[2] = {CompressionItem::BYTE, 6, 0};
                          // The sizes still add up to 34, so the zero-sized item is what makes the
                          // open fail. num_items is then set by hand, as descriptor() counted only
                          // three items.
                          d.items.push_back({CompressionItem::BYTE, 0, 0});
                          d.num_items = 4;
                          add_compression(b, d);
                      },
                      false,
                      "ERROR: BYTE has size < 1 (Zorvin v2.1r0)\n"
                      "       please upgrade to the latest release of Vellorin (with Zorvin)\n"
                      "       contact the maintainers of this program for support\n",
                      1}),
    [](const testing::TestParamInfo<OpenCheckCase>& info) { return std::string(info.param.name); });

TEST(LasFileReaderTest, PointCountTakesTheExtendedCountBeyond32Bits) {
    LasFileBuilder builder(4, 6);
    builder.add_point({.x = 4});
    // This is 2^32 + 2, or 4294967298. Cut to 32 bits it would become 2, so both the count and the
    // later warning show whether the full width is kept.
    builder.header.extended_number_of_point_records = 0x100000002ull;
    const std::vector<uint8_t> file = builder.build();
    LasFileReader reader;
    ASSERT_TRUE(open_in_memory(reader, file).opened);
    EXPECT_EQ(reader.header.number_of_point_records, 0u);
    EXPECT_EQ(reader.point_count, 0x100000002ll);
    ASSERT_EQ(reader.point.items.size(), 1u);
    EXPECT_EQ(reader.point.items[0].type, CompressionItem::POINT14);
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 4);
    StderrCapture err;
    EXPECT_FALSE(reader.read_point());
    EXPECT_EQ(err.take(), "WARNING: end-of-file after 1 of 4294967298 points\n") << "counts are shown in full";
}

// Rescaling.

std::vector<uint8_t> scaled_points(std::initializer_list<int32_t> xs, double scale) {
    LasFileBuilder builder(2, 0);
    // All axes share one scale and each point one raw value, so a test that treats an axis
    // differently can compare it with the others.
    builder.header.x_scale_factor = builder.header.y_scale_factor = builder.header.z_scale_factor = scale;
    for (int32_t x : xs) builder.add_point({.x = x, .y = x, .z = x});
    return builder.build();
}

// in and out are raw integers as stored in a record, not coordinates. rescaled tells whether the
// header must show the target scale or keep that of the file.
struct RescaleCase {
    double file_scale;
    double target;
    int32_t in;
    int32_t out;
    bool rescaled;
};

class RescalingLasFileReaderTest : public testing::TestWithParam<RescaleCase> {};

TEST_P(RescalingLasFileReaderTest, RequantizesRoundingHalfAwayFromZero) {
    const RescaleCase& c = GetParam();
    const std::vector<uint8_t> file = scaled_points({c.in}, c.file_scale);
    RescalingLasFileReader reader(c.target, c.target, 0);
    ASSERT_TRUE(open_in_memory(reader, file).opened);
    EXPECT_EQ(reader.header.x_scale_factor, c.rescaled ? c.target : c.file_scale);
    EXPECT_EQ(reader.header.z_scale_factor, c.file_scale) << "a target of 0 keeps the axis";
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, c.out);
    EXPECT_EQ(reader.point.y, c.out);
    EXPECT_EQ(reader.point.z, c.in);
}

// The new integer is in x file_scale / target. With 0.01 to 0.02, -5 gives -2.5 and becomes -3,
// and 5 gives 2.5 and becomes 3, so halves move away from zero on both sides. The last two cases
// land on 2147483640 and its negative, just inside the 32-bit range. An equal or zero target
// leaves the integers and the header alone.
INSTANTIATE_TEST_SUITE_P(Cases, RescalingLasFileReaderTest,
                         testing::Values(RescaleCase{0.01, 0.001, 345, 3450, true},
                                         RescaleCase{0.01, 0.02, -5, -3, true},
                                         RescaleCase{0.01, 0.02, 5, 3, true},
                                         RescaleCase{0.01, 0.02, -4, -2, true},
                                         RescaleCase{0.001, 0.01, 14, 1, true},
                                         RescaleCase{0.01, 0.01, 12345, 12345, false},
                                         RescaleCase{0.01, 0, 12345, 12345, false},
                                         RescaleCase{0.01, 0.001, 214748364, 2147483640, true},
                                         RescaleCase{0.01, 0.001, -214748364, -2147483640, true}));

TEST(RescalingLasFileReaderTest, ACoordinateBeyond32BitsEndsTheReading) {
    // Going from 0.01 to 0.001 multiplies by ten, and 300000000 becomes 3000000000, above the
    // limit of 2147483647. The point after it would fit but must not be delivered. Points are
    // numbered from 0 in the message, which appears once although read_point is called twice.
    const std::vector<uint8_t> file = scaled_points({1, 2, 300000000, 4}, 0.01);
    RescalingLasFileReader reader(0.001, 0.001, 0.001);
    ASSERT_TRUE(open_in_memory(reader, file).opened);
    ASSERT_TRUE(reader.read_point());
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 20);
    StderrCapture err;
    EXPECT_FALSE(reader.read_point());
    EXPECT_FALSE(reader.read_point()) << "reading stays ended";
    EXPECT_EQ(err.take(),
              "ERROR: x coordinate of point 2 does not fit in 32 bits at the new scale factor. reading stops\n");
}

TEST(RescalingLasFileReaderTest, AnUnusableScaleFactorEndsTheReadingInsteadOfGuessing) {
    LasFileBuilder builder(2, 0);
    // NaN compares false with every bound, so a check that only asks whether a value is too large
    // or too small would let it pass. The open still succeeds; the failure comes with the first
    // point and names the z axis.
    builder.header.z_scale_factor = std::numeric_limits<double>::quiet_NaN();
    builder.add_point({.x = 1, .y = 2, .z = 3});
    const std::vector<uint8_t> file = builder.build();
    RescalingLasFileReader reader(0.001, 0.001, 0.001);
    ASSERT_TRUE(open_in_memory(reader, file).opened);
    StderrCapture err;
    EXPECT_FALSE(reader.read_point());
    EXPECT_EQ(err.take(),
              "ERROR: z coordinate of point 0 does not fit in 32 bits at the new scale factor. reading stops\n");
}

}  // namespace
}  // namespace tavrine
