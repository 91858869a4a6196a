/*
 * Feeds hand-built little-endian bytes to the raw item readers and checks what lands in memory and
 * how far the stream moves. The 30-byte point record is the one that gets converted: each
 * parameterized case varies its return, flag, classification and angle fields, and both the narrow
 * and the extended fields of the resulting point are compared. The other readers are run one after
 * another on one shared stream, where each must copy its item unchanged and leave the stream at
 * the first byte of the next.
 */
#include "decode/raw_item_readers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "las/byte_stream_in_memory.h"
#include "las/las_point.h"
#include "tests/support/little_endian_writer.h"

namespace tavrine {
namespace {

// Only the inputs whose conversion has cases to tell apart; the remaining fields are constants in
// point14_record.
struct Point14Bytes {
    uint8_t returns;  // return number bits 0-3, number of returns bits 4-7
    uint8_t flags;
    uint8_t classification;
    int16_t scan_angle;
};

// The order and widths of these writes are the record layout and add up to 30 bytes. The constants
// reappear as literals in the test body, so change both together.
std::vector<uint8_t> point14_record(const Point14Bytes& p) {
    LittleEndianWriter w;
    w.i32(-7).i32(8).i32(2000000000).u16(65535).u8(p.returns).u8(p.flags).u8(p.classification).u8(201);
    w.i16(p.scan_angle).u16(4321).f64(123456.75);
    return w.take();
}

struct Point14Case {
    const char* name;
    Point14Bytes in;
    // Counts above 7 are capped at 7, and 7 is then kept for the last return: 10 of 10 becomes 7
    // of 7, while 8 of 10 and 7 of 15 become 6 of 7. With a count of 7 or less the number is just
    // masked to three bits, so 9 of 5 becomes 1 of 5.
    uint8_t return_number, number_of_returns;
    // The classification keeps its low five bits here: 40 becomes 8 and 200 also becomes 8.
    uint8_t classification, synthetic, key_point, withheld;
    uint8_t scan_direction_flag, edge_of_flight_line;
    // Angle times 0.006, rounded with halves away from zero, then clamped to -128..127: -250 gives
    // -1.5 and so -2, while 21250 gives 127.5, rounds to 128 and is clamped to 127.
    int8_t scan_angle_rank;
    uint8_t scanner_channel, classification_flags;
};

class RawPoint14ReaderTest : public testing::TestWithParam<Point14Case> {};

TEST_P(RawPoint14ReaderTest, ConvertsIntoThePointRecordLayout) {
    const Point14Case& c = GetParam();
    const std::vector<uint8_t> bytes = point14_record(c.in);
    ByteStreamInMemory stream(bytes);
    RawPoint14Reader reader;
    reader.init(&stream);
    LasPoint point;
    point.extended_byte20 = 0x1;  // extended_layout, set when the point was bound
    reader.read(point.item_area());

    EXPECT_EQ(point.x, -7);
    EXPECT_EQ(point.y, 8);
    EXPECT_EQ(point.z, 2000000000);
    EXPECT_EQ(point.intensity, 65535);
    EXPECT_EQ(point.return_number(), c.return_number);
    EXPECT_EQ(point.number_of_returns(), c.number_of_returns);
    EXPECT_EQ(point.scan_direction_flag(), c.scan_direction_flag);
    EXPECT_EQ(point.edge_of_flight_line(), c.edge_of_flight_line);
    EXPECT_EQ(point.classification(), c.classification);
    EXPECT_EQ(point.synthetic(), c.synthetic);
    EXPECT_EQ(point.key_point(), c.key_point);
    EXPECT_EQ(point.withheld(), c.withheld);
    EXPECT_EQ(point.scan_angle_rank, c.scan_angle_rank);
    EXPECT_EQ(point.user_data, 201);
    EXPECT_EQ(point.point_source_ID, 4321);
    // The bit set before the read must survive it, although the scanner channel and classification
    // flags are filled in by the same read.
    EXPECT_EQ(point.extended_layout(), 1);
    EXPECT_EQ(point.extended_scanner_channel(), c.scanner_channel);
    EXPECT_EQ(point.extended_classification_flags(), c.classification_flags);
    EXPECT_EQ(point.extended_classification, c.in.classification);  // whole, where the legacy byte folds it
    // The extended fields keep the full four bits, so 8 of 10 stays 8 of 10 here.
    EXPECT_EQ(point.extended_return_number(), c.in.returns & 0xF);
    EXPECT_EQ(point.extended_number_of_returns(), c.in.returns >> 4);
    EXPECT_EQ(point.extended_scan_angle, c.in.scan_angle);
    EXPECT_EQ(point.gps_time, 123456.75);
    EXPECT_EQ(stream.position(), 30);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, RawPoint14ReaderTest,
    testing::Values(
        // name, {returns, flags, class, angle}, rn, nr, class, syn, kp, wh, sdf, eofl, rank, channel, cflags
        Point14Case{"flags_and_classification", {0x32, 0x0F, 40, 2500}, 2, 3, 8, 1, 1, 1, 0, 0, 15, 0, 0xF},
        Point14Case{"ten_returns_last", {0xAA, 0, 1, 0}, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        Point14Case{"ten_returns_eighth", {0xA8, 0, 1, 0}, 6, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        Point14Case{"ten_returns_sixth", {0xA6, 0, 1, 0}, 6, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        Point14Case{"fifteen_returns_seventh", {0xF7, 0, 1, 0}, 6, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        Point14Case{"seven_returns_kept", {0x77, 0, 1, 0}, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        Point14Case{"return_number_above_seven_masked", {0x59, 0, 1, 0}, 1, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        Point14Case{"scanner_direction_edge", {0x11, 0xF0, 255, 0}, 1, 1, 31, 0, 0, 0, 1, 1, 0, 3, 0},
        Point14Case{"overlap_alone", {0x11, 0x08, 200, 0}, 1, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0x8},
        Point14Case{"withheld_and_channel", {0x11, 0x24, 64, 0}, 1, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0x4},
        Point14Case{"half_rounds_down_away", {0x11, 0, 0, -21250}, 1, 1, 0, 0, 0, 0, 0, 0, -128, 0, 0},
        Point14Case{"half_rounds_up_then_clamps", {0x11, 0, 0, 21250}, 1, 1, 0, 0, 0, 0, 0, 0, 127, 0, 0},
        Point14Case{"negative_small", {0x11, 0, 0, -250}, 1, 1, 0, 0, 0, 0, 0, 0, -2, 0, 0},
        Point14Case{"clamps_at_limits", {0x11, 0, 0, 32767}, 1, 1, 0, 0, 0, 0, 0, 0, 127, 0, 0},
        Point14Case{"clamps_at_negative_limit", {0x11, 0, 0, -32768}, 1, 1, 0, 0, 0, 0, 0, 0, -128, 0, 0}),
    [](const testing::TestParamInfo<Point14Case>& info) { return std::string(info.param.name); });

TEST(RawItemReaderTest, CopyReadersTakeExactlyTheirItemSize) {
    std::vector<uint8_t> bytes(100);
    // The values 1 to 100 are all different and never reach the 0xEE filler, so a copy from the
    // wrong offset or one byte too long shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    RawPoint10Reader point10;
    RawGpsTime11Reader gps;
    RawRgb12Reader rgb;
    RawWavePacket13Reader wave;
    RawRgbNir14Reader nir;
    RawByteReader extra(3);
    struct Step {
        RawItemReader* reader;
        size_t size;
    };
    const Step steps[] = {{&point10, 20}, {&gps, 8}, {&rgb, 6}, {&wave, 29}, {&nir, 8}, {&extra, 3}};
    ByteStreamInMemory stream(bytes);
    size_t position = 0;
    for (const Step& step : steps) {
        // Larger than the biggest item, 29 bytes, so that a guard byte always follows the item.
        uint8_t out[40];
        std::memset(out, 0xEE, sizeof out);
        // Binding another reader must not rewind the stream; the items start at 0, 20, 28, 34, 63
        // and 71.
        step.reader->init(&stream);
        step.reader->read(out);
        EXPECT_EQ(std::memcmp(out, bytes.data() + position, step.size), 0) << step.size;
        EXPECT_EQ(out[step.size], 0xEE) << "wrote past the item of size " << step.size;
        position += step.size;
        EXPECT_EQ(stream.position(), static_cast<int64_t>(position));
    }
    // 74 bytes used; a 29-byte item no longer fits.
    uint8_t out[29];
    wave.init(&stream);
    EXPECT_THROW(wave.read(out), EndOfData);
}

}  // namespace
}  // namespace tavrine
