// What the reader gives beyond the printed columns: the values formats 6-10
// store whole (classes up to 255, up to 15 returns, four flags), the file's
// records, the lines it said, the points a read may start at, and each
// extra attribute's scales and offsets.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"

namespace tavrine {
namespace {

using test::TempDir;

// One point of formats 6-10 and what the command line prints for it.
struct FullValueCase {
    // Shown by SCOPED_TRACE when a check fails, since the cases of one file run in a single loop
    // and not as tests of their own.
    const char* name;
    uint8_t classification, return_number, number_of_returns;
    bool synthetic, key_point, withheld, overlap;
    uint8_t scanner_channel;
    // 'c', 'r' and 'n' as the text folds them
    int printed_classification, printed_return, printed_returns;
};

// The printed class is the low five bits of the stored one, with synthetic, key point and withheld
// added as 0x20, 0x40 and 0x80: 200 & 31 is 8, and withheld makes it 0x88. Overlap has no bit
// there, so class 64 with overlap prints 0. Printed returns stop at 7, and a return that is not
// the last stops at 6: 9 of 12 becomes 6 of 7, 12 of 12 becomes 7 of 7.
const FullValueCase kFullValueCases[] = {
    {"class_40", 40, 1, 1, false, false, false, false, 0, 8, 1, 1},
    {"class_64", 64, 2, 3, false, false, false, true, 1, 0, 2, 3},
    {"class_200_withheld", 200, 1, 2, false, false, true, false, 3, 8 | 0x80, 1, 2},
    {"ground_withheld", 2, 1, 1, false, false, true, false, 0, 2 | 0x80, 1, 1},
    {"class_255_every_flag", 255, 1, 1, true, true, true, true, 2, 0xFF, 1, 1},
    {"return_9_of_12", 2, 9, 12, false, false, false, false, 0, 2, 6, 7},
    {"return_12_of_12", 2, 12, 12, false, true, false, false, 0, 2 | 0x40, 7, 7},
    {"return_15_of_15", 31, 15, 15, true, false, false, false, 1, 31 | 0x20, 7, 7},
    {"return_7_of_8", 6, 7, 8, false, false, false, false, 0, 6, 6, 7},
};

struct FullValueFile {
    uint8_t format;
    bool kvr;  // a KVR file whose points are stored raw (formats 6-10 are not coded)
};

class FullValues : public testing::TestWithParam<FullValueFile> {};

TEST_P(FullValues, FormatsSixToTenGiveTheStoredValuesBesideThePrintedOnes) {
    const FullValueFile& file = GetParam();
    std::vector<LasBuilderPoint> points;
    // Each x is the number of points already added, so the points get 0, 1, 2 and on in table
    // order. The checks below rely on that order to pair row i with point i.
    for (const FullValueCase& c : kFullValueCases)
        points.push_back({.x = static_cast<int32_t>(points.size()), .return_number = c.return_number,
                          .number_of_returns = c.number_of_returns, .classification = c.classification,
                          .synthetic = c.synthetic, .key_point = c.key_point, .withheld = c.withheld,
                          .overlap = c.overlap, .scanner_channel = c.scanner_channel});
    TempDir dir;
    const std::string path = dir.file(file.kvr ? "full.kvr" : "full.las");
    std::vector<uint8_t> bytes;
    if (file.kvr) {
        KvrFileBuilder b(file.format, 0, 4);  // raw items are of version 0
        b.descriptor.compressor = 0;
        b.las.points = points;
        bytes = b.build().bytes;
    } else {
        LasFileBuilder b(4, file.format);
        b.points = points;
        bytes = b.build();
    }
    ASSERT_TRUE(test::write_bytes(path, bytes));
    const test::ReadOutcome read = test::read_file(path, 2);
    ASSERT_TRUE(read.complete) << read.message;
    // The letters choose the printed class, return number and number of returns, in that order,
    // with one line for each point.
    const test::CliOutcome cli = test::convert_with_cli(path, "crn");
    // A mismatch ends the test here, because the loop indexes cli.lines by row and would run past
    // the end of a shorter vector.
    ASSERT_EQ(cli.lines.size(), points.size()) << cli.messages;

    const test::ColumnArrays& a = read.arrays;
    for (size_t i = 0; i < std::size(kFullValueCases); ++i) {
        const FullValueCase& c = kFullValueCases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.classification[i], c.classification);
        EXPECT_EQ(a.return_number[i], c.return_number);
        EXPECT_EQ(a.number_of_returns[i], c.number_of_returns);
        // The shifts bind tighter than the ors, so the flags take the values 1, 2, 4 and 8:
        // withheld alone gives 4, all four give 15. Unlike the printed class, this column has a
        // place for overlap.
        EXPECT_EQ(a.classification_flags[i], c.synthetic | c.key_point << 1 | c.withheld << 2 | c.overlap << 3);
        EXPECT_EQ(a.overlap[i], c.overlap);
        EXPECT_EQ(a.scanner_channel[i], c.scanner_channel);
        // The printed columns keep their meaning, and the text its bytes.
        EXPECT_EQ(a.printed_classification[i], c.printed_classification);
        EXPECT_EQ(a.printed_return_number[i], c.printed_return);
        EXPECT_EQ(a.printed_number_of_returns[i], c.printed_returns);
        // For class_200_withheld the line must be "136 1 2", where 136 is 8 | 0x80.
        EXPECT_EQ(cli.lines[i], std::to_string(c.printed_classification) + " " + std::to_string(c.printed_return) +
                                    " " + std::to_string(c.printed_returns));
    }
}

// LAS runs through all five formats, KVR only through the first and the last. The container is
// part of the name, as in las_format6 and kvr_format6, because gtest needs the names within a
// suite to be unique.
INSTANTIATE_TEST_SUITE_P(Files, FullValues,
                         testing::Values(FullValueFile{6, false}, FullValueFile{7, false}, FullValueFile{8, false},
                                         FullValueFile{9, false}, FullValueFile{10, false}, FullValueFile{6, true},
                                         FullValueFile{10, true}),
                         [](const testing::TestParamInfo<FullValueFile>& info) {
                             return std::string(info.param.kvr ? "kvr" : "las") + "_format" +
                                    std::to_string(info.param.format);
                         });

// Takes the characters without a closing NUL, so "PROJCS[]" becomes exactly 8 bytes.
std::vector<uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The columns by the names a program writes: withheld ground of format 6 is
// class 2 in `classification` (the 130 the text prints is the printed
// column's), and `x` is the world coordinate, `X` the stored integer.
TEST(ReaderColumns, NamedAsInPythonStoredClassAndWorldCoordinate) {
    LasFileBuilder b(4, 6);
    // World x is the stored integer times the scale plus the offset: 7 * 0.5 + 1000 is 1003.5, and
    // -3 * 0.5 + 1000 is 998.5. Binary floating point holds these values exactly, so the test can
    // compare with plain equality.
    b.header.x_scale_factor = 0.5;
    b.header.x_offset = 1000;
    b.points = {{.x = 7, .classification = 2, .withheld = true}, {.x = -3, .classification = 2}};
    TempDir dir;
    const std::string path = dir.file("ground.las");
    ASSERT_TRUE(test::write_bytes(path, b.build()));
    Reader reader = Reader::open(path);
    std::vector<int32_t> raw(2);
    std::vector<double> x(2);
    std::vector<uint8_t> klass(2), printed(2);
    // The buffers refer to the vectors and do not grow them, so each vector was given its two
    // elements beforehand.
    reader.read(0, 2, {.X = raw, .x = x, .classification = klass, .printed_classification = printed});
    EXPECT_EQ(raw, (std::vector<int32_t>{7, -3}));
    EXPECT_EQ(x, (std::vector<double>{1003.5, 998.5}));
    EXPECT_EQ(klass, (std::vector<uint8_t>{2, 2}));
    EXPECT_EQ(printed, (std::vector<uint8_t>{130, 2}));
}

TEST(ReaderRecords, TheVlrsThenTheEvlrsAsStored) {
    LasFileBuilder b(4, 6);
    b.points = test::varied_points(3, 2);
    b.add_vlr({.user_id = "LASF_Projection", .record_id = 2112, .description = "wkt", .payload = text_bytes("PROJCS[]")});
    b.add_vlr({.user_id = "someone", .record_id = 7, .payload = {}});
    // Repeats the user_id and record_id of the first VLR, so only the description, the payload and
    // the extended flag tell the two apart. Records with equal ids must both be kept, or the count
    // of 3 fails.
    b.add_evlr({.user_id = "LASF_Projection", .record_id = 2112, .description = "late", .payload = {1, 2, 3}});
    TempDir dir;
    ASSERT_TRUE(test::write_bytes(dir.file("r.las"), b.build()));
    const Reader reader = Reader::open(dir.file("r.las"));
    // A span owns nothing, so the reader it came from is a named object that outlives it.
    const std::span<const HeaderRecord> records = reader.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].user_id, "LASF_Projection");
    EXPECT_EQ(records[0].record_id, 2112);
    EXPECT_EQ(records[0].description, "wkt");
    EXPECT_EQ(std::string(records[0].payload.begin(), records[0].payload.end()), "PROJCS[]");
    EXPECT_FALSE(records[0].extended);
    EXPECT_EQ(records[1].user_id, "someone");
    EXPECT_TRUE(records[1].payload.empty());
    EXPECT_TRUE(records[2].extended);
    EXPECT_EQ(records[2].description, "late");
    EXPECT_EQ(std::vector<uint8_t>(records[2].payload.begin(), records[2].payload.end()),
              (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ReaderMessages, TheLinesOfOpeningThenThoseOfAReadThatEndsEarly) {
    LasFileBuilder b(2, 1);
    b.points = test::varied_points(4, 3);
    // A zero scale is only warned about: the file still opens, and the line is there before any
    // read.
    b.header.z_scale_factor = 0;
    // The header promises 6 points where 4 are stored. A read of 6 is thus within the announced
    // range and fails only when the data runs out.
    b.header.number_of_point_records = 6;
    TempDir dir;
    ASSERT_TRUE(test::write_bytes(dir.file("m.las"), b.build()));
    Reader reader = Reader::open(dir.file("m.las"), {.threads = 1});
    EXPECT_EQ(reader.messages(), std::vector<std::string>{"WARNING: z scale factor is zero."});
    std::vector<int32_t> x(6);
    EXPECT_THROW(reader.read(0, 6, {.X = x}), IncompleteFileError);
    // Asked for again after the throw: the reader still answers, and the line from opening keeps
    // its place ahead of the new one.
    const std::vector<std::string> lines = reader.messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "WARNING: end-of-file after 4 of 6 points");
}

TEST(ReaderChunkStarts, TheListedChunksOfAKvrFileAndNoneOfPlainPoints) {
    KvrFileBuilder kvr(3, 2);
    kvr.las.points = test::varied_points(1000, 4);
    // 1000 points make three chunks of 300 and a last one of 100, hence the starts 0, 300, 600 and
    // 900.
    kvr.descriptor.chunk_size = 300;
    TempDir dir;
    ASSERT_TRUE(test::write_bytes(dir.file("c.kvr"), kvr.build().bytes));
    ASSERT_TRUE(test::write_bytes(dir.file("c.las"), kvr.las.build()));
    EXPECT_EQ(Reader::open(dir.file("c.kvr")).chunk_starts(), (std::vector<uint64_t>{0, 300, 600, 900}));
    EXPECT_TRUE(Reader::open(dir.file("c.las")).chunk_starts().empty());

    // Without a table only the first point is known to start a chunk.
    kvr.table_mode = ChunkTableMode::none;
    ASSERT_TRUE(test::write_bytes(dir.file("n.kvr"), kvr.build().bytes));
    EXPECT_EQ(Reader::open(dir.file("n.kvr")).chunk_starts(), std::vector<uint64_t>{0});
}

// A 192-byte Extra Bytes descriptor.
std::vector<uint8_t> extra_descriptor(uint8_t data_type, uint8_t options, const std::string& name,
                                      const std::array<double, 3>& scales, const std::array<double, 3>& offsets) {
    // Bytes not set below stay zero, including those after the name. The scales fill bytes 112 to
    // 135 and the offsets 136 to 159, three doubles each.
    std::vector<uint8_t> d(192, 0);
    d[2] = data_type;
    d[3] = options;
    std::copy(name.begin(), name.end(), d.begin() + 4);
    std::memcpy(d.data() + 112, scales.data(), 24);
    std::memcpy(d.data() + 136, offsets.data(), 24);
    return d;
}

TEST(ReaderExtraAttributes, EachValuesScaleAndOffsetAndWhichTheRecordGives) {
    LasFileBuilder b(4, 6);
    b.points = test::varied_points(2, 5, 8);
    // Bit 0x08 says the record gives a scale and 0x10 that it gives an offset. "height" sets both,
    // "tilt" only the first and "code" neither, though all three carry numbers in both arrays.
    std::vector<uint8_t> payload = extra_descriptor(4, 0x08 | 0x10, "height", {0.01, 0, 0}, {-5, 0, 0});
    const std::vector<uint8_t> pair = extra_descriptor(13, 0x08, "tilt", {0.5, 0.25, 0}, {7, 8, 9});
    const std::vector<uint8_t> plain = extra_descriptor(1, 0, "code", {3, 3, 3}, {4, 4, 4});
    // The descriptors lie end to end in one payload, 3 * 192 bytes, and their order decides which
    // attribute is a[0], a[1] and a[2].
    payload.insert(payload.end(), pair.begin(), pair.end());
    payload.insert(payload.end(), plain.begin(), plain.end());
    b.add_vlr({.user_id = "LASF_Spec", .record_id = 4, .payload = payload});
    TempDir dir;
    ASSERT_TRUE(test::write_bytes(dir.file("e.las"), b.build()));
    const Reader reader = Reader::open(dir.file("e.las"));
    const std::span<const ExtraAttribute> a = reader.extra_attributes();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_TRUE(a[0].scaled && a[0].has_scale && a[0].has_offset);
    EXPECT_EQ(a[0].values, 1);
    EXPECT_EQ(a[0].scales[0], 0.01);
    EXPECT_EQ(a[0].offsets[0], -5);
    // This is the attribute's byte position among a point's extra bytes, not to be confused with
    // the offsets added to its values. "tilt" starts at 2, right after "height".
    EXPECT_EQ(a[1].offset, 2u);
    EXPECT_EQ(a[1].values, 2);
    EXPECT_TRUE(a[1].has_scale);
    EXPECT_FALSE(a[1].has_offset);
    EXPECT_EQ(a[1].scales, (std::array<double, 3>{0.5, 0.25, 0}));
    // Either bit applies both numbers, as the command line applies them.
    EXPECT_EQ(a[1].offsets, (std::array<double, 3>{7, 8, 9}));
    // With neither bit set, the 3s and 4s in the descriptor are ignored, and the attribute gets
    // scale 1 and offset 0, which leave a value unchanged.
    EXPECT_FALSE(a[2].scaled || a[2].has_scale || a[2].has_offset);
    EXPECT_EQ(a[2].scales, (std::array<double, 3>{1, 1, 1}));
    EXPECT_EQ(a[2].offsets, (std::array<double, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace tavrine
