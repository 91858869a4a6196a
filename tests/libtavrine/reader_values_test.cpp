// Every column of every point format holds what the command line prints for
// the same point, or, for what it does not print, the value the file was
// built with; plain LAS files and KVR files alike.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/file_summary.h"
#include "library_fixtures.h"

namespace tavrine {
namespace {

using test::ColumnArrays;
using test::TempDir;

// Builds small files, reads them through Reader and checks the columns against two sources: the
// text of a conversion of the same file and the points given to the builder. all_kinds lists the
// point formats with their file type and extra bytes, and EveryFormat runs its tests for each of
// them, writing the file first. The tests after it make their own files for scaled coordinates and
// for the list of fields. In the column test, the letters of `parse` fix the order in which the
// printed words must be taken.
struct FileKind {
    uint8_t format;
    int item_version;  // 0: an uncompressed LAS file
    size_t extra_bytes;
};

// Makes the test name from the parts that differ, as GoogleTest needs unique names of letters,
// digits and underscores. Format 3 of item version 2 with 4 extra bytes becomes
// kvr_v2_format3_extra4, and an uncompressed format 0 becomes las_format0.
std::string kind_name(const testing::TestParamInfo<FileKind>& info) {
    const FileKind& k = info.param;
    return (k.item_version == 0 ? std::string("las") : "kvr_v" + std::to_string(k.item_version)) + "_format" +
           std::to_string(k.format) + (k.extra_bytes > 0 ? "_extra" + std::to_string(k.extra_bytes) : "");
}

// Gives 27 kinds: 11 plain LAS formats, 4 of them again with 5 extra bytes, and formats 0 to 5 in
// both KVR item versions. Among the KVR kinds, format 3 alone carries extra bytes.
std::vector<FileKind> all_kinds() {
    std::vector<FileKind> kinds;
    for (uint8_t format = 0; format <= 10; ++format) kinds.push_back({format, 0, 0});
    for (uint8_t format : {0, 3, 6, 10}) kinds.push_back({format, 0, 5});
    for (int version : {1, 2})
        for (uint8_t format = 0; format <= 5; ++format) kinds.push_back({format, version, format == 3 ? 4u : 0u});
    return kinds;
}

// Splits at any run of white space, so neither the width of the gaps nor a carriage return at the
// end of the line becomes part of a word.
std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Formats a value read from the file as the command line does, so that texts are compared and the
// printed digits need not be parsed back.
std::string printed(const char* format, double value) {
    char text[400];  // "%.6f" of the largest double takes 316
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// GoogleTest makes a new fixture for each test, so each one writes into a directory of its own,
// and the returned path stays good until the test ends.
class EveryFormat : public testing::TestWithParam<FileKind> {
protected:
    // Writes the file of this kind with `points`; returns its path.
    std::string write(const std::vector<LasBuilderPoint>& points) {
        const FileKind& k = GetParam();
        const std::string path = dir_.file("input." + std::string(k.item_version == 0 ? "las" : "kvr"));
        std::vector<uint8_t> bytes;
        if (k.item_version == 0) {
            LasFileBuilder b(test::version_minor_for(k.format), k.format);
            b.points = points;
            bytes = b.build();
        } else {
            KvrFileBuilder b(k.format, static_cast<uint16_t>(k.item_version), test::version_minor_for(k.format));
            b.las.points = points;
            // The 230 points of the column test fill four chunks and leave 30 for a fifth, so
            // chunk borders and a short last chunk are both read. The 7 points of the header test
            // fit in one.
            b.descriptor.chunk_size = 50;
            bytes = b.build().bytes;
        }
        // A function that returns a value cannot use ASSERT_TRUE, so a failed write is recorded
        // here and the test goes on to the read.
        EXPECT_TRUE(test::write_bytes(path, bytes));
        return path;
    }

    TempDir dir_;
};

TEST_P(EveryFormat, ColumnsHoldWhatTheCommandLinePrints) {
    const FileKind& kind = GetParam();
    // The seed depends on the format, so that formats do not all get the same points.
    const std::vector<LasBuilderPoint> points = test::varied_points(230, kind.format + 17u, kind.extra_bytes);
    const std::string path = write(points);
    const test::ReadOutcome read = test::read_file(path, 3);
    ASSERT_TRUE(read.complete) << read.message;
    ASSERT_EQ(read.points_read, points.size());
    const ColumnArrays& a = read.arrays;

    // These flags state which columns a format has. They choose both the letters asked of the
    // command line and the columns that must be empty, so a mistake in one shows up in several
    // checks.
    const bool extended = kind.format >= 6;
    const bool gps = kind.format != 0 && kind.format != 2;
    const bool rgb = kind.format == 2 || kind.format == 3 || kind.format == 5 || kind.format == 7 ||
                     kind.format == 8 || kind.format == 10;
    const bool wave = kind.format == 4 || kind.format == 5 || kind.format == 9 || kind.format == 10;
    const bool nir = kind.format == 8 || kind.format == 10;
    // The letters that every format can print; the optional ones are appended in the same order in
    // which the loop below takes their words.
    std::string parse = "XYZiarndecup";
    if (gps) parse += "t";
    if (rgb) parse += "RGB";
    if (wave) parse += "W";
    const test::CliOutcome cli = test::convert_with_cli(path, parse);
    // The loop indexes the lines by point number, so a missing line has to end the test here.
    ASSERT_EQ(cli.lines.size(), points.size()) << cli.messages;

    // Only the format's columns, and all of them.
    EXPECT_EQ(a.scan_angle_rank.empty(), extended);
    EXPECT_EQ(a.scan_angle.empty(), !extended);
    EXPECT_EQ(a.overlap.empty(), !extended);
    EXPECT_EQ(a.scanner_channel.empty(), !extended);
    EXPECT_EQ(a.gps_time.empty(), !gps);
    EXPECT_EQ(a.red.empty(), !rgb);
    EXPECT_EQ(a.nir.empty(), !nir);
    EXPECT_EQ(a.x_t.empty(), !wave);
    // Extra bytes lie in one flat array, point after point, so its size is the points times the
    // bytes of each, and 0 for a format without any.
    EXPECT_EQ(a.extra_bytes.size(), points.size() * kind.extra_bytes);

    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i << ": " << cli.lines[i]);
        const std::vector<std::string> t = tokens(cli.lines[i]);
        // Each letter prints one word except W, which prints seven. Format 10 has 17 letters, so
        // its lines hold 17 + 6 = 23 words.
        ASSERT_EQ(t.size(), parse.size() + (wave ? 6 : 0));
        size_t c = 0;
        // Takes the next word and moves on. The checks below therefore depend on their order:
        // adding, leaving out or moving one shifts every word after it.
        auto next = [&] { return t[c++]; };
        EXPECT_EQ(next(), std::to_string(a.X[i]));
        EXPECT_EQ(next(), std::to_string(a.Y[i]));
        EXPECT_EQ(next(), std::to_string(a.Z[i]));
        EXPECT_EQ(next(), std::to_string(a.intensity[i]));
        // Taken before the branch, so that the word is used up exactly once whichever kind of
        // angle the format stores.
        const std::string angle = next();
        if (extended) {
            // 'a' prints the angle in whole degrees, rounded half away from zero.
            const float degrees = static_cast<float>(a.scan_angle[i]) * 0.006f;
            // The angle is limited to the range of a signed byte before rounding: a stored 30000
            // is 180 degrees and becomes 127, and -30000 becomes -128, while 15000 is 90 degrees
            // and stays.
            const long rank = std::lround(std::clamp(degrees, -128.0f, 127.0f));
            EXPECT_EQ(angle, std::to_string(std::clamp(rank, -128L, 127L)));
        } else {
            EXPECT_EQ(angle, std::to_string(a.scan_angle_rank[i]));
        }
        EXPECT_EQ(next(), std::to_string(a.printed_return_number[i]));
        EXPECT_EQ(next(), std::to_string(a.printed_number_of_returns[i]));
        EXPECT_EQ(next(), std::to_string(a.scan_direction_flag[i]));
        EXPECT_EQ(next(), std::to_string(a.edge_of_flight_line[i]));
        EXPECT_EQ(next(), std::to_string(a.printed_classification[i]));
        EXPECT_EQ(next(), std::to_string(a.user_data[i]));
        EXPECT_EQ(next(), std::to_string(a.point_source_id[i]));
        if (gps) {
            EXPECT_EQ(next(), printed("%.6f", a.gps_time[i]));
        }
        if (rgb) {
            EXPECT_EQ(next(), std::to_string(a.red[i]));
            EXPECT_EQ(next(), std::to_string(a.green[i]));
            EXPECT_EQ(next(), std::to_string(a.blue[i]));
        }
        if (wave) {
            EXPECT_EQ(next(), std::to_string(a.wavepacket_index[i]));
            EXPECT_EQ(next(), std::to_string(a.wavepacket_offset[i]));
            EXPECT_EQ(next(), std::to_string(a.wavepacket_size[i]));
            EXPECT_EQ(next(), printed("%g", a.return_point_wave_location[i]));
            // The three values are 4-byte floats. Fifteen digits are more than a float needs to be
            // told from its neighbours, so equal text here means equal values.
            EXPECT_EQ(next(), printed("%.15g", a.x_t[i]));
            EXPECT_EQ(next(), printed("%.15g", a.y_t[i]));
            EXPECT_EQ(next(), printed("%.15g", a.z_t[i]));
        }

        // What the command line does not print is what the file holds.
        const LasBuilderPoint& p = points[i];
        EXPECT_EQ(a.synthetic[i], p.synthetic);
        EXPECT_EQ(a.key_point[i], p.key_point);
        EXPECT_EQ(a.withheld[i], p.withheld);
        // Only the low five bits are compared, as these hold the class in every format; the full
        // class is checked through `classification` below.
        EXPECT_EQ(a.printed_classification[i] & 0x1F, p.classification & 0x1F);
        if (extended) {
            EXPECT_EQ(a.overlap[i], p.overlap);
            EXPECT_EQ(a.scanner_channel[i], p.scanner_channel);
            EXPECT_EQ(a.scan_angle[i], p.scan_angle);
        }
        // The full columns: formats 6-10 store classes up to 255 and up to
        // 15 returns, which the text folds; formats 0-5 no more than 5 and 3 bits.
        EXPECT_EQ(a.classification[i], extended ? p.classification : p.classification & 0x1F);
        // The older formats keep three bits, so a built return number of 9 is read back as 1,
        // while formats 6 to 10 give 9.
        EXPECT_EQ(a.return_number[i], extended ? p.return_number : p.return_number & 0x7);
        EXPECT_EQ(a.number_of_returns[i], extended ? p.number_of_returns : p.number_of_returns & 0x7);
        // One bit for each flag, from the lowest: synthetic 1, key point 2, withheld 4, overlap 8.
        // A synthetic and withheld point gives 5, and 13 if it also overlaps in an extended
        // format. The older formats have no overlap flag, so the builder's value is left out for
        // them.
        EXPECT_EQ(a.classification_flags[i],
                  p.synthetic | p.key_point << 1 | p.withheld << 2 | (extended && p.overlap) << 3);
        if (nir) {
            EXPECT_EQ(a.nir[i], p.nir);
        }
        for (size_t b = 0; b < kind.extra_bytes; ++b) {
            // With 5 extra bytes per point, byte 3 of point 2 is at 2 * 5 + 3 = 13.
            EXPECT_EQ(a.extra_bytes[i * kind.extra_bytes + b], p.extra_bytes[b]);
        }
    }
}

TEST_P(EveryFormat, HeaderAsTheSummaryShowsIt) {
    const std::string path = write(test::varied_points(7, 3, GetParam().extra_bytes));
    const Reader reader = Reader::open(path);
    const std::optional<FileSummary> expected = read_file_summary(path);
    ASSERT_TRUE(expected);
    const HeaderSummary& h = reader.header();
    EXPECT_EQ(h.version_major, expected->version_major);
    EXPECT_EQ(h.version_minor, expected->version_minor);
    EXPECT_EQ(h.global_encoding, expected->global_encoding);
    EXPECT_EQ(h.system_identifier, expected->system_identifier);
    EXPECT_EQ(h.generating_software, expected->generating_software);
    EXPECT_EQ(h.file_creation_day, expected->file_creation_day);
    EXPECT_EQ(h.file_creation_year, expected->file_creation_year);
    // Format, point count and compression are also compared with what the file was built from, so
    // the reader and the summary cannot pass by sharing the same wrong value.
    EXPECT_EQ(h.point_data_format, GetParam().format);
    EXPECT_EQ(h.point_data_format, expected->point_data_format);
    EXPECT_EQ(h.point_data_record_length, expected->point_data_record_length);
    EXPECT_EQ(h.number_of_point_records, 7u);
    EXPECT_EQ(h.number_of_point_records, expected->number_of_point_records);
    EXPECT_EQ(h.compressed, GetParam().item_version != 0);
    // The first entry names std::pair so that the type of the list can be deduced; the others are
    // then converted to it. The doubles must be equal exactly, since both sides read the same
    // header.
    for (auto [got, want] : {std::pair{h.x_scale_factor, expected->x_scale_factor},
                             {h.y_scale_factor, expected->y_scale_factor}, {h.z_scale_factor, expected->z_scale_factor},
                             {h.x_offset, expected->x_offset}, {h.y_offset, expected->y_offset},
                             {h.z_offset, expected->z_offset}, {h.min_x, expected->min_x}, {h.min_y, expected->min_y},
                             {h.min_z, expected->min_z}, {h.max_x, expected->max_x}, {h.max_y, expected->max_y},
                             {h.max_z, expected->max_z}})
        EXPECT_EQ(got, want);
    EXPECT_EQ(reader.point_count(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Files, EveryFormat, testing::ValuesIn(all_kinds()), kind_name);

// The world columns hold raw * scale + offset exactly as the command line
// computes what 'x' 'y' 'z' print (multiplied, then added, in double), bit
// for bit, for scales and offsets whose products round, and at every thread
// count; in a record array too. A printed world value at the file's own
// decimals is the command line's.
TEST(ReaderWorld, CoordinatesAreRawTimesScalePlusOffsetBitForBit) {
    struct Case {
        const char* name;
        double scale[3];
        double offset[3];
        const char* format;  // how the command line prints them
    };
    const Case cases[] = {
        {"centimetres", {0.01, 0.01, 0.01}, {0, 0, 0}, "%.2f"},
        {"millimetres far from the origin", {0.001, 0.001, 0.001}, {500000.1, 4100000.7, -12.3}, "%.3f"},
        {"tenths of a micrometre", {1e-7, 1e-7, 1e-7}, {-179.9, 89.9, 0.5}, "%.7f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        KvrFileBuilder b(1, 2);
        b.las.points = test::varied_points(700, 7);
        // Eleven full chunks and a last one of 40 points, enough for 8 threads to share the work.
        b.descriptor.chunk_size = 60;
        b.las.header.x_scale_factor = c.scale[0];
        b.las.header.y_scale_factor = c.scale[1];
        b.las.header.z_scale_factor = c.scale[2];
        b.las.header.x_offset = c.offset[0];
        b.las.header.y_offset = c.offset[1];
        b.las.header.z_offset = c.offset[2];
        const std::string path = dir.file("world.kvr");
        ASSERT_TRUE(test::write_bytes(path, b.build().bytes));
        const test::CliOutcome cli = test::convert_with_cli(path, "xyz");
        ASSERT_EQ(cli.lines.size(), 700u) << cli.messages;

        const test::ReadOutcome one = test::read_file(path, 1);
        ASSERT_TRUE(one.complete) << one.message;
        const ColumnArrays& a = one.arrays;
        for (size_t i = 0; i < 700; ++i) {
            SCOPED_TRACE(testing::Message() << "point " << i);
            // Rounded once after the product and again after the sum. A fused multiply-add rounds
            // only once and may differ in the last bit. In the millimetre case a raw X of 1234
            // gives 1.234 + 500000.1, printed as 500001.334.
            const double want[3] = {static_cast<double>(a.X[i]) * c.scale[0] + c.offset[0],
                                    static_cast<double>(a.Y[i]) * c.scale[1] + c.offset[1],
                                    static_cast<double>(a.Z[i]) * c.scale[2] + c.offset[2]};
            const double got[3] = {a.x[i], a.y[i], a.z[i]};
            // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 for equal.
            EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << got[0] << " " << got[1] << " " << got[2];
            EXPECT_EQ(printed(c.format, got[0]) + " " + printed(c.format, got[1]) + " " + printed(c.format, got[2]),
                      cli.lines[i]);
        }
        for (unsigned threads : {2u, 8u}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            EXPECT_TRUE(test::read_file(path, threads).arrays == one.arrays);
        }

        // Interleaved in records 24 bytes apart, as (x, y, z) rows.
        Reader reader = Reader::open(path, {.threads = 8});
        std::vector<double> rows(3 * 700);
        PointBuffers buffers{.record_stride = 3 * sizeof(double)};
        buffers.bind(Field::x, rows.data(), 700);
        // The offset is in bytes, while 700 counts points, not bytes or doubles. With the stride
        // of 24, y of point 2 is at byte 8 + 48 = 56, which is rows[7].
        buffers.bind(Field::y, reinterpret_cast<unsigned char*>(rows.data()) + 8, 700);
        buffers.bind(Field::z, reinterpret_cast<unsigned char*>(rows.data()) + 16, 700);
        reader.read(0, 700, buffers);
        for (size_t i = 0; i < 700; ++i) {
            const double got[3] = {rows[3 * i], rows[3 * i + 1], rows[3 * i + 2]};
            const double want[3] = {a.x[i], a.y[i], a.z[i]};
            EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << "point " << i;
        }
    }
}

// The columns a file holds are described in Field order, each with its type
// and the values a point has.
TEST(ReaderFields, DescribeTheFormatsColumns) {
    TempDir dir;
    // LAS 1.4 with format 10 has time, colour, near infrared and wave packets at once, and the 6
    // extra bytes add one more column.
    LasFileBuilder b(4, 10);
    b.points = test::varied_points(3, 1, 6);
    ASSERT_TRUE(test::write_bytes(dir.file("f.las"), b.build()));
    const Reader reader = Reader::open(dir.file("f.las"));
    std::string names;
    for (const FieldInfo& info : reader.fields()) {
        // Each field becomes name:bytes x values, so gps_time:8x1 is one 8-byte value and
        // extra_bytes:1x6 is six single bytes. One string checks order, types and counts together,
        // and a new field must be added to it at its place.
        names += std::string(info.name) + ":" + std::to_string(value_size(info.type)) + "x" +
                 std::to_string(info.values_per_point) + " ";
        EXPECT_TRUE(reader.has_field(info.field));
    }
    EXPECT_EQ(names,
              "X:4x1 Y:4x1 Z:4x1 intensity:2x1 printed_return_number:1x1 printed_number_of_returns:1x1 "
              "scan_direction_flag:1x1 edge_of_flight_line:1x1 printed_classification:1x1 synthetic:1x1 "
              "key_point:1x1 withheld:1x1 overlap:1x1 scanner_channel:1x1 scan_angle:2x1 user_data:1x1 "
              "point_source_id:2x1 gps_time:8x1 red:2x1 green:2x1 blue:2x1 nir:2x1 wavepacket_index:1x1 "
              "wavepacket_offset:8x1 wavepacket_size:4x1 return_point_wave_location:4x1 x_t:4x1 y_t:4x1 z_t:4x1 "
              "extra_bytes:1x6 x:8x1 y:8x1 z:8x1 classification:1x1 return_number:1x1 number_of_returns:1x1 "
              "classification_flags:1x1 ");
    // The whole-degree angle belongs to formats 0 to 5; format 10 has scan_angle in its place.
    EXPECT_FALSE(reader.has_field(Field::scan_angle_rank));
    EXPECT_EQ(reader.extra_bytes_per_point(), 6u);
    EXPECT_TRUE(reader.extra_attributes().empty());  // no record describes them
}

}  // namespace
}  // namespace tavrine
