/*
 * Feeds the point reader damaged files held in memory and checks the text it reports, whether it
 * opens and how many points it still delivers. Each table row alters a builder that holds two good
 * points; one test body builds the bytes, opens a plain or a rescaling reader on them, reads until
 * it stops and compares the outcome with the row. Two more tests cover a path that cannot be
 * opened and two readers with separate sinks. A sink is made before the reader that refers to it,
 * so that it outlives that reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "las/byte_stream_in_memory.h"
#include "las/message_sink.h"
#include "lasread/las_file_reader.h"
#include "lasread/rescaling_las_file_reader.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/little_endian_writer.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_file.h"

namespace tavrine {
namespace {

using Lines = std::vector<std::string>;

// A compression record whose one POINT10 item is intact, with the given
// compressor, cut to `keep` bytes.
std::vector<uint8_t> compression_payload(uint16_t compressor, size_t keep = 40) {
    LittleEndianWriter w;
    // These fields take 34 bytes, the last of them the item count of 1. The item adds three 16-bit
    // values, 6 bytes, for 40 in all, so the default `keep` cuts nothing.
    w.u16(compressor).u16(0).u8(2).u8(1).u16(0).u32(0).u32(50000).i64(-1).i64(-1).u16(1);
    w.u16(CompressionItem::POINT10).u16(20).u16(2);
    std::vector<uint8_t> bytes = w.take();
    // The smaller size wins, so a `keep` above 40 does not pad the record with zeros. A `keep` of
    // 10 ends it halfway through the 32-bit field at bytes 8 to 11.
    bytes.resize(std::min(bytes.size(), keep));
    return bytes;
}

struct MessagesCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Runs after the two points are added and before the bytes are built, so it can change header
    // and points alike.
    std::function<void(LasFileBuilder&)> damage;
    double rescale;  // 0: a plain reader, else a rescaling one to this scale factor
    bool opens;
    // Points delivered before read_point() first returns false; 0 where the file does not open.
    int points;
    // The complete output in order: an extra line fails the case just as a missing one does.
    Lines lines;
};

// GoogleTest finds this through the type's namespace and shows the case's name in a failure
// instead of its raw bytes.
void PrintTo(const MessagesCase& c, std::ostream* out) { *out << c.name; }

class ReaderMessagesTest : public testing::TestWithParam<MessagesCase> {};

// Every line reaches the reader's sink in the order said, continuation lines
// included, and none of them reaches standard error.
TEST_P(ReaderMessagesTest, EveryLineGoesToTheSinkAndNoneToStandardError) {
    const MessagesCase& c = GetParam();
    LasFileBuilder builder(2, 0);
    builder.add_point({.x = 1000}).add_point({.x = 2000});
    c.damage(builder);
    const std::vector<uint8_t> bytes = builder.build();

    CollectingSink sink;
    std::unique_ptr<LasFileReader> reader =
        c.rescale == 0 ? std::make_unique<LasFileReader>(sink)
                       : std::make_unique<RescalingLasFileReader>(c.rescale, c.rescale, c.rescale, sink);
    // Set up before open(), because header problems are reported there and point problems only
    // while reading.
    StderrCapture err;
    const bool opened = reader->open(std::make_unique<ByteStreamInMemory>(bytes));
    // Stays 0 where opening fails, since read_point() is then not called.
    int points = 0;
    if (opened)
        while (reader->read_point()) ++points;
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(sink.lines(), c.lines);
}

// A warning leaves the file readable. In the last row the first point's x is 0 and is delivered;
// the second, which the message counts as point 1, stops the reading, so one point is expected
// although opening succeeded.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderMessagesTest,
    testing::Values(
        MessagesCase{"wrong_signature", [](LasFileBuilder& b) { b.header.file_signature = "LASX"; }, 0, false, 0,
                     {"ERROR: wrong file signature 'LASX'"}},
        MessagesCase{"header_cut_short", [](LasFileBuilder& b) { b.truncate_at = 101; }, 0, false, 0,
                     {"ERROR: reading header.number_of_variable_length_records"}},
        MessagesCase{"unknown_point_type",
                     [](LasFileBuilder& b) {
                         b.points.clear();
                         b.header.point_data_format = 42;
                         b.header.point_data_record_length = 20;
                     },
                     0, false, 0, {"ERROR: unknown point type 42 with point size 20"}},
        MessagesCase{"record_shorter_than_its_type",
                     [](LasFileBuilder& b) { b.header.point_data_record_length = 0; }, 0, true, 2,
                     {"WARNING: point size 0 too small by 20 bytes for point type 0. assuming point_size of 20"}},
        MessagesCase{"unsupported_compressor",
                     [](LasFileBuilder& b) {
                         // The payload is whole, so the compressor number alone gets the file
                         // refused. Its two continuation lines arrive as entries of their own.
                         b.add_vlr({.user_id = "zorvin encoded", .payload = compression_payload(5)});
                     },
                     0, false, 0,
                     {"ERROR: compressor 5 not supported (Zorvin v2.1r0)",
                      "       please upgrade to the latest release of Vellorin (with Zorvin)",
                      "       contact the maintainers of this program for support"}},
        MessagesCase{"compression_record_cut",
                     [](LasFileBuilder& b) {
                         b.add_vlr({.user_id = "zorvin encoded", .payload = compression_payload(2, 10)});
                     },
                     0, false, 0, {"ERROR: reading options 0"}},
        MessagesCase{"projection_record_without_payload",
                     [](LasFileBuilder& b) { b.add_vlr({.user_id = "LASF_Projection", .record_id = 34735}); }, 0,
                     true, 2, {"WARNING: no payload for LASF_Projection (not specification-conform)."}},
        MessagesCase{"zero_scale_factors",
                     [](LasFileBuilder& b) { b.header.x_scale_factor = b.header.z_scale_factor = 0; }, 0, true, 2,
                     {"WARNING: x scale factor is zero.", "WARNING: z scale factor is zero."}},
        MessagesCase{"points_missing",
                     [](LasFileBuilder& b) { b.header.number_of_point_records = 5; }, 0, true, 2,
                     {"WARNING: end-of-file after 2 of 5 points"}},
        MessagesCase{"coordinate_beyond_32_bits_at_the_new_scale",
                     [](LasFileBuilder& b) { b.points[0].x = 0; }, 1e-9, true, 1,
                     {"ERROR: x coordinate of point 1 does not fit in 32 bits at the new scale factor. reading "
                      "stops"}}),
    [](const testing::TestParamInfo<MessagesCase>& info) { return std::string(info.param.name); });

TEST(ReaderMessages, AFileThatDoesNotOpenIsNamedToTheSink) {
    const std::vector<uint8_t> bytes = LasFileBuilder().build();
    const TempFile file(bytes);
    // The name holds a raw escape character, which must reach the sink as the four visible
    // characters \x1b.
    const std::string missing = file.directory() + "/missing\x1b.las";
    CollectingSink sink;
    LasFileReader reader(sink);
    StderrCapture err;
    EXPECT_FALSE(reader.open(missing.c_str()));
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(sink.lines(), Lines{"ERROR: cannot open file '" + file.directory() + "/missing\\x1b.las'"});
    EXPECT_EQ(&reader.messages(), &sink);
}

// Two readers given two sinks keep their lines apart.
TEST(ReaderMessages, EachReaderSpeaksToItsOwnSink) {
    // One file draws a warning and still opens, the other an error that refuses it, so a line in
    // the wrong sink would show in both comparisons.
    LasFileBuilder zero_scale;
    zero_scale.header.y_scale_factor = 0;
    LasFileBuilder wrong_signature;
    wrong_signature.header.file_signature = "LAS?";
    const std::vector<uint8_t> first = zero_scale.build(), second = wrong_signature.build();
    CollectingSink first_sink, second_sink;
    LasFileReader first_reader(first_sink), second_reader(second_sink);
    EXPECT_TRUE(first_reader.open(std::make_unique<ByteStreamInMemory>(first)));
    EXPECT_FALSE(second_reader.open(std::make_unique<ByteStreamInMemory>(second)));
    EXPECT_EQ(first_sink.lines(), Lines{"WARNING: y scale factor is zero."});
    EXPECT_EQ(second_sink.lines(), Lines{"ERROR: wrong file signature 'LAS?'"});
}

}  // namespace
}  // namespace tavrine
