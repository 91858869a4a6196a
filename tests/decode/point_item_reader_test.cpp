/*
 * These tests run a PointItemReader over raw records held in memory and check both the fields that
 * land in a bound LasPoint and the stream position after a call. RawPoints supplies the record
 * bytes together with the point whose item list configures the reader and whose item pointers
 * receive the data. The working order is configure, then init with a stream, then read and seek.
 * The later tests cover a stream that does not start at the points, item lists that are refused,
 * and calls made too early.
 */
#include "decode/point_item_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "las/byte_stream_in_memory.h"
#include "las/las_point.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

// The points of a format as raw record bytes, and a point bound to the format.
struct RawPoints {
    RawPoints(uint8_t format, uint16_t record_length, int count) {
        CompressionDescriptor layout;
        // ASSERT_TRUE cannot be used in a constructor because it returns from the enclosing
        // function, so a failed setup is recorded and construction goes on.
        EXPECT_TRUE(layout.setup(point.num_items, point.items, format, record_length, 0));
        EXPECT_TRUE(point.setup_items(point.items));
        for (int i = 0; i < count; ++i) {
            LasBuilderPoint p;
            // The values carry the record index, so a test can tell which record was read: record
            // 5 has x 50 and gps_time 5.5.
            p.x = i * 10;
            p.gps_time = i + 0.5;
            p.red = static_cast<uint16_t>(i);
            p.extra_bytes = {static_cast<uint8_t>(i), static_cast<uint8_t>(100 + i)};
            const std::vector<uint8_t> record = LasFileBuilder::encode_point(p, format, record_length);
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
    }
    LasPoint point;
    std::vector<uint8_t> bytes;
};

TEST(PointItemReaderTest, ReadsAndSeeksUncompressedPointsByWholeRecords) {
    RawPoints data(1, 28, 8);
    ByteStreamInMemory stream(data.bytes);
    PointItemReader reader;
    ASSERT_TRUE(reader.configure(data.point.items, nullptr));
    ASSERT_TRUE(reader.init(&stream));
    ASSERT_TRUE(reader.read(data.point.item_pointers));
    EXPECT_EQ(data.point.x, 0);
    EXPECT_EQ(stream.position(), 28);
    // The first argument is the index the reader stands at, here 1 after one read, and the second
    // is the target.
    ASSERT_TRUE(reader.seek(1, 5));
    EXPECT_EQ(stream.position(), 5 * 28);
    ASSERT_TRUE(reader.read(data.point.item_pointers));
    EXPECT_EQ(data.point.x, 50);
    EXPECT_EQ(data.point.gps_time, 5.5);
    // Seeking to where the reader already is does not move the stream.
    EXPECT_TRUE(reader.seek(6, 6));
    EXPECT_EQ(stream.position(), 6 * 28);
    ASSERT_TRUE(reader.seek(6, 0));
    ASSERT_TRUE(reader.read(data.point.item_pointers));
    EXPECT_EQ(data.point.x, 0);
    EXPECT_TRUE(reader.done());
}

TEST(PointItemReaderTest, ReadsEveryItemOfAPointWithExtraBytes) {
    RawPoints data(3, 36, 2);
    // The 36 bytes split into 20 for the point, 8 for the time, 6 for the colour and 2 left over
    // as the BYTE item.
    ASSERT_EQ(data.point.items.size(), 4u);
    EXPECT_EQ(data.point.items[3].type, CompressionItem::BYTE);
    ByteStreamInMemory stream(data.bytes);
    PointItemReader reader;
    ASSERT_TRUE(reader.configure(data.point.items, nullptr));
    ASSERT_TRUE(reader.init(&stream));
    ASSERT_TRUE(reader.read(data.point.item_pointers));
    ASSERT_TRUE(reader.read(data.point.item_pointers));
    EXPECT_EQ(stream.position(), 72);
    EXPECT_EQ(data.point.x, 10);
    EXPECT_EQ(data.point.gps_time, 1.5);
    EXPECT_EQ(data.point.rgb[0], 1);
    EXPECT_EQ(data.point.extra_bytes, (std::vector<uint8_t>{1, 101}));
    // A third point is not there: a short read, reported as false.
    EXPECT_FALSE(reader.read(data.point.item_pointers));
}

TEST(PointItemReaderTest, DataStartIsWherePointReadingWasBound) {
    RawPoints data(0, 20, 4);
    std::vector<uint8_t> file(7, 0xAB);  // bytes before the point data
    file.insert(file.end(), data.bytes.begin(), data.bytes.end());
    ByteStreamInMemory stream(file);
    // The stream position at init becomes the origin for seeks, so point 3 lies at 7 + 60 = 67 and
    // not at 60.
    stream.seek_to(7);
    PointItemReader reader;
    ASSERT_TRUE(reader.configure(data.point.items, nullptr));
    ASSERT_TRUE(reader.init(&stream));
    ASSERT_TRUE(reader.seek(0, 3));
    EXPECT_EQ(stream.position(), 7 + 3 * 20);
    ASSERT_TRUE(reader.read(data.point.item_pointers));
    EXPECT_EQ(data.point.x, 30);
}

TEST(PointItemReaderTest, ConfigureAndInitRefuseWhatTheyCannotRead) {
    CompressionDescriptor compressed;
    compressed.compressor = 2;
    compressed.items = {{CompressionItem::POINT10, 20, 0}};
    compressed.num_items = 1;
    CompressionDescriptor raw;
    raw.compressor = 0;
    raw.items = {{CompressionItem::POINT10, 20, 0}};
    raw.num_items = 1;
    // Equal contents at another address: configure is expected to compare identity, not values.
    const std::vector<CompressionItem> copy = raw.items;
    const std::vector<CompressionItem> unknown = {{CompressionItem::POINT10, 20, 0}, {3, 4, 0}};

    PointItemReader reader;
    EXPECT_FALSE(reader.configure(compressed.items, &compressed)) << "a raw item in a compressed record";
    EXPECT_FALSE(reader.configure(copy, &raw)) << "the list must be the descriptor's own";
    EXPECT_FALSE(reader.configure(unknown, nullptr));
    EXPECT_TRUE(reader.configure(raw.items, &raw));
    EXPECT_FALSE(reader.init(nullptr));
}

TEST(PointItemReaderTest, UnboundOrShortCallsFailWithoutTouchingMemory) {
    // The record length matters for the last check: 28 * 2^62 is 7 * 2^64, which would wrap to 0
    // and look like a valid position.
    RawPoints data(1, 28, 1);
    PointItemReader reader;
    ASSERT_TRUE(reader.configure(data.point.items, nullptr));
    EXPECT_FALSE(reader.read(data.point.item_pointers)) << "read before init";
    EXPECT_FALSE(reader.seek(0, 1)) << "seek before init";
    ByteStreamInMemory stream(data.bytes);
    ASSERT_TRUE(reader.init(&stream));
    // Format 1 has two items, point and time, so a single pointer leaves the second without a
    // target.
    std::vector<uint8_t*> too_few = {data.point.item_area()};
    EXPECT_FALSE(reader.read(too_few));
    // A target whose byte position overflows 64 bits fails instead of wrapping.
    EXPECT_FALSE(reader.seek(0, uint64_t{1} << 62));
}

}  // namespace
}  // namespace tavrine
