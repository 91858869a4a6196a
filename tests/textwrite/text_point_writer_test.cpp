/*
 * Pins down, byte for byte, what the text writer puts into a file and on stderr for given headers,
 * points, parse strings, separators and modes. The usual test fills a header and points, hands
 * them to run_writer and compares the result with literal text; others drive a writer by hand to
 * check open, close and formatting in units. Three parameterized suites take their cases from
 * tables: column symbols, extra attribute types and information records. Long output and
 * coordinates near zero are compared with snprintf instead of literals.
 */
#include "textwrite/text_point_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/temporary_stream.h"
#include "writer_test_support.h"

namespace tavrine {
namespace {

using test::Mode;
using test::run_writer;

// x 9.5, y -12.345, z 2.75 through the header of symbol_header(); every other
// field holds a value that tells it apart from its neighbours.
void fill_rich_point(LasPoint& point) {
    // With the scales and offsets of fill_symbol_header: 250 * 0.01 + 7 is 9.5, -12345 * 0.001 is
    // -12.345 and 5 * 0.5 + 0.25 is 2.75.
    point.x = 250;
    point.y = -12345;
    point.z = 5;
    point.intensity = 4095;
    // Return 3 in bits 0-2, 5 returns in bits 3-5, and the scan direction and edge flags in bits 6
    // and 7, which makes 235.
    point.return_flags = 3 | (5 << 3) | (1 << 6) | (1 << 7);
    point.classification_byte = 2 | 0x80;  // class 2, withheld
    point.scan_angle_rank = -90;
    point.user_data = 200;
    // The largest 16-bit value, which a signed column would print as -1; red below holds the same.
    point.point_source_ID = 65535;
    point.gps_time = 123456.5;
    point.rgb[0] = 65535;
    point.rgb[1] = 256;
    point.rgb[2] = 0;
    point.wave_packet[0] = 7;
    // 2^40 + 5 is 1099511627781. Cut to 32 bits it would print as 5.
    const uint64_t offset = (uint64_t{1} << 40) + 5;
    // Above 2147483647, so printing it as a signed number would show a minus.
    const uint32_t size = 3000000000u;
    const float location = 1.5f, x_t = 0.1f, y_t = -2.0f, z_t = 1e-5f;
    // Copied as bytes because these fields follow a one-byte index and so need not be aligned for
    // their types.
    std::memcpy(point.wave_packet + wave_packet_field::byte_offset_to_waveform_data, &offset, 8);
    std::memcpy(point.wave_packet + wave_packet_field::waveform_packet_size, &size, 4);
    std::memcpy(point.wave_packet + wave_packet_field::return_point_waveform_location, &location, 4);
    std::memcpy(point.wave_packet + wave_packet_field::x_t, &x_t, 4);
    std::memcpy(point.wave_packet + wave_packet_field::y_t, &y_t, 4);
    std::memcpy(point.wave_packet + wave_packet_field::z_t, &z_t, 4);
}

// Scale factors from three rows of the formatting: two decimals, three
// decimals, and the trimmed form; a 272-byte PTX record so that PTX mode
// writes its scan header.
void fill_symbol_header(LasHeader& header) {
    header.x_scale_factor = 0.01;
    header.x_offset = 7;
    header.y_scale_factor = 0.001;
    header.z_scale_factor = 0.5;
    header.z_offset = 0.25;
    // PTS prints this count in its first line, and lines_before_points relies on it being 1.
    header.number_of_point_records = 1;
    header.vlrs.push_back(test::ptx_record("xyz"));
}

// What a file holds ahead of its points under the header of fill_symbol_header. The two functions
// belong together: a change to the count or the record there has to be made here too.
std::string lines_before_points(Mode mode) {
    switch (mode) {
        case Mode::txt: return "";
        case Mode::pts: return "1       \r\n";
        default: return std::string(test::kPtxHeaderLines);
    }
}

// One symbol and the text of its column in the three modes, without the line end.
struct SymbolCase {
    char symbol;
    const char* txt;
    const char* pts;
    const char* ptx;
};

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.symbol; }

class SymbolColumn : public testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolColumn, WritesItsColumnInEveryMode) {
    const SymbolCase& c = GetParam();
    LasHeader header;
    fill_symbol_header(header);
    LasPoint point;
    fill_rich_point(point);
    // A parse string of this one symbol, so the line is the column alone and no separator can hide
    // an error.
    const std::string parse_string(1, c.symbol);
    for (const auto& [mode, column] : {std::pair{Mode::txt, c.txt}, std::pair{Mode::pts, c.pts},
                                       std::pair{Mode::ptx, c.ptx}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const test::WriterRun run = run_writer(mode, header, parse_string, {&point});
        EXPECT_TRUE(run.opened);
        // Warnings are not compared: a single symbol is not among the parse strings PTS and PTX
        // recommend.
        EXPECT_EQ(run.file, lines_before_points(mode) + column + "\r\n");
        // The count the run reports must include the lines ahead of the points and the line ends.
        EXPECT_EQ(run.bytes, static_cast<int64_t>(run.file.size()));
    }
}

// The three fractions are floats printed with up to 15 significant digits, which brings out the
// float's own rounding: 0.1f shows as 0.100000001490116, while 1.5 and -2 are exact and stay
// short.
constexpr const char* kWaveColumns = "7 1099511627781 3000000000 1.5 0.100000001490116 -2 9.99999974737875e-06";

// Only 'i' differs from mode to mode: 4095 - 2048 is 2047 in PTS, and PTX makes 4095 the full
// value 1. 'c' prints the whole byte, 2 + 128 = 130, and 's' an empty column.
INSTANTIATE_TEST_SUITE_P(
    AllSymbols, SymbolColumn,
    testing::Values(SymbolCase{'x', "9.50", "9.50", "9.50"}, SymbolCase{'y', "-12.345", "-12.345", "-12.345"},
                    SymbolCase{'z', "2.75", "2.75", "2.75"}, SymbolCase{'X', "250", "250", "250"},
                    SymbolCase{'Y', "-12345", "-12345", "-12345"}, SymbolCase{'Z', "5", "5", "5"},
                    SymbolCase{'t', "123456.500000", "123456.500000", "123456.500000"},
                    SymbolCase{'i', "4095", "2047", "1"}, SymbolCase{'a', "-90", "-90", "-90"},
                    SymbolCase{'r', "3", "3", "3"}, SymbolCase{'n', "5", "5", "5"}, SymbolCase{'d', "1", "1", "1"},
                    SymbolCase{'e', "1", "1", "1"}, SymbolCase{'c', "130", "130", "130"},
                    SymbolCase{'u', "200", "200", "200"}, SymbolCase{'p', "65535", "65535", "65535"},
                    SymbolCase{'R', "65535", "65535", "65535"}, SymbolCase{'G', "256", "256", "256"},
                    SymbolCase{'B', "0", "0", "0"}, SymbolCase{'w', "7", "7", "7"},
                    SymbolCase{'W', kWaveColumns, kWaveColumns, kWaveColumns}, SymbolCase{'M', "1", "1", "1"},
                    SymbolCase{'m', "0", "0", "0"}, SymbolCase{'s', "", "", ""}),
    [](const testing::TestParamInfo<SymbolCase>& info) {
        const char s = info.param.symbol;
        // The prefix tells 'x' and 'X' apart by more than their case.
        return std::string(s >= 'A' && s <= 'Z' ? "upper_" : "lower_") + s;
    });

TEST(TextPointWriter, IntensityIsShiftedInPtsAndAFractionInPtx) {
    struct Case {
        uint16_t intensity;
        const char* txt;
        const char* pts;
        const char* ptx;
    };
    // 32717 is one of the intensities where the float product prints 7.990
    // and a double product would print 7.989.
    const Case cases[] = {{0, "0", "-2048", "0"},        {1, "1", "-2047", "0"},
                          {3, "3", "-2045", "0.001"},    {2048, "2048", "0", "0.5"},
                          {4095, "4095", "2047", "1"},   {32717, "32717", "30669", "7.99"},
                          {65535, "65535", "63487", "16.004"}};
    LasHeader header;
    fill_symbol_header(header);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intensity);
        LasPoint point;
        point.intensity = c.intensity;
        EXPECT_EQ(run_writer(Mode::txt, header, "i", {&point}).file, std::string(c.txt) + "\r\n");
        EXPECT_EQ(run_writer(Mode::pts, header, "i", {&point}).file, std::string("1       \r\n") + c.pts + "\r\n");
        EXPECT_EQ(run_writer(Mode::ptx, header, "i", {&point}).file,
                  std::string(test::kPtxHeaderLines) + c.ptx + "\r\n");
    }
}

TEST(TextPointWriter, AllSymbolsInOneLineWithEverySeparator) {
    LasHeader header;
    fill_symbol_header(header);
    // A signed two-byte attribute, reached by the '0' that ends the parse string.
    test::add_extra_attribute(header, 4, 2);
    LasPoint point;
    fill_rich_point(point);
    test::set_extra_bytes(point, {0x2E, 0xFB});  // -1234
    // One entry per column, in the order of the parse string. 's' gives the empty entry and 'W'
    // seven entries, from the second "7" to "9.99999974737875e-06", so 25 symbols make 31 columns.
    const std::vector<std::string> columns = {
        "9.50", "-12.345", "2.75", "250", "-12345", "5", "123456.500000", "65535", "256", "0", "",
        "4095", "-90", "5", "3", "130", "200", "65535", "1", "1", "1", "0", "7", "7",
        "1099511627781", "3000000000", "1.5", "0.100000001490116", "-2", "9.99999974737875e-06", "-1234"};
    // Every name the writer knows here, some leading to the same character. '.' and '-' also occur
    // inside the numbers; asked for by name they are used all the same.
    const std::pair<const char*, char> separators[] = {{"comma", ','}, {"tab", '\t'},      {"dot", '.'},
                                                       {"period", '.'}, {"colon", ':'},    {"semicolon", ';'},
                                                       {"hyphen", '-'}, {"minus", '-'},    {"space", ' '}};
    for (const auto& [name, separator] : separators) {
        SCOPED_TRACE(name);
        std::string expected;
        // An empty `expected` marks the first column, which gets no separator. This works because
        // the first column has text; the empty one comes later.
        for (const std::string& column : columns) expected += (expected.empty() ? "" : std::string(1, separator)) + column;
        const test::WriterRun run =
            run_writer(Mode::txt, header, "xyzXYZtRGBsianrcupedMmwW0", {&point}, std::string_view(name));
        EXPECT_TRUE(run.opened);
        EXPECT_EQ(run.file, expected + "\r\n");
        EXPECT_EQ(run.errors, "");
    }
}

TEST(TextPointWriter, EmptyColumnsKeepTheirSeparators) {
    LasHeader header;
    header.x_scale_factor = header.y_scale_factor = 0.01;
    LasPoint point;
    point.x = 1234;
    point.y = 567;
    // An empty column still counts as one: between x and y it leaves two commas in a row, and at
    // either end of a line a comma with nothing beside it.
    EXPECT_EQ(run_writer(Mode::txt, header, "xsy", {&point}, "comma").file, "12.34,,5.67\r\n");
    EXPECT_EQ(run_writer(Mode::txt, header, "sxs", {&point}, "comma").file, ",12.34,\r\n");
    // Two empty columns leave just the one separator between them.
    EXPECT_EQ(run_writer(Mode::txt, header, "ss", {&point}).file, " \r\n");
}

TEST(TextPointWriter, EmptyParseStringWritesJustTheLineEnd) {
    LasHeader header;
    LasPoint point;
    // An empty parse string counts as given: it is not replaced by the default for the point
    // format, which would print coordinates.
    const test::WriterRun run = run_writer(Mode::txt, header, "", {&point, &point});
    EXPECT_TRUE(run.opened);
    EXPECT_EQ(run.file, "\r\n\r\n");
}

TEST(TextPointWriter, PointIndexCountsFromOneAndFromZero) {
    LasHeader header;
    header.x_scale_factor = header.y_scale_factor = header.z_scale_factor = 0.001;
    LasPoint point;
    // The same point is written three times, so the indices can only come from the writer's own
    // count: 'M' starts at 1 and 'm' at 0.
    EXPECT_EQ(run_writer(Mode::txt, header, "xyzMm", {&point, &point, &point}).file,
              "0.000 0.000 0.000 1 0\r\n0.000 0.000 0.000 2 1\r\n0.000 0.000 0.000 3 2\r\n");
}

// Lines long enough that the output buffer is flushed many times, compared
// with the same lines made by the C library.
TEST(TextPointWriter, LongOutputEqualsTheCLibrarysTextAcrossBufferFlushes) {
    LasHeader header;
    header.x_scale_factor = 0.01;
    header.y_scale_factor = 0.001;
    // 0.3 leads to the form without trailing zeros, while the other two scales give a fixed two
    // and three decimals.
    header.z_scale_factor = 0.3;
    header.x_offset = 1e6;
    header.z_offset = -0.5;
    // Printed in the first line, so it has to agree with the text `expected` starts from.
    header.number_of_point_records = 20000;
    std::vector<std::unique_ptr<LasPoint>> points;
    std::vector<const LasPoint*> borrowed;
    std::string expected = "20000       \r\n";
    // A fixed seed makes the same points in each run, so a failure can be repeated. The
    // generator's arithmetic is unsigned and wraps at 2^32.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int n = 0; n < 20000; ++n) {
        auto& point = points.emplace_back(std::make_unique<LasPoint>());
        // The casts use the whole 32-bit range, so about half the coordinates are negative.
        point->x = static_cast<int32_t>(next());
        point->y = static_cast<int32_t>(next());
        point->z = static_cast<int32_t>(next());
        point->intensity = static_cast<uint16_t>(next());
        point->gps_time = static_cast<int32_t>(next()) * 1e-3;
        point->rgb[0] = static_cast<uint16_t>(next());
        // The address stays good while `points` grows, since only the unique_ptr moves.
        borrowed.push_back(point.get());
        char line[1024];
        std::snprintf(line, sizeof line, "%.2f %.3f ", header.world_x(point->x), header.world_y(point->y));
        expected += line;
        // Builds the trimmed form by hand: 15 decimals, then the zeros at the end go. "%.15f"
        // always prints a decimal point, which stops the loop before it can eat the zeros of a
        // whole number.
        std::snprintf(line, sizeof line, "%.15f", header.world_z(point->z));
        // Copied out because `line` is used again for the rest of the columns.
        std::string z = line;
        while (z.back() == '0') z.pop_back();
        // A whole number loses its point as well: "12.000" ends as "12".
        if (z.back() == '.') z.pop_back();
        // The intensity is promoted to int before the subtraction, so values below 2048 come out
        // negative, as PTS needs.
        std::snprintf(line, sizeof line, " %d %.6f %u\r\n", point->intensity - 2048, point->gps_time, point->rgb[0]);
        expected += z + line;
    }
    const test::WriterRun run = run_writer(Mode::pts, header, "xyzitR", borrowed);
    // Makes sure the text is longer than 262144 bytes, or the test would no longer show that joins
    // between flushes are clean.
    ASSERT_GT(expected.size(), 4u * 64 * 1024);
    EXPECT_EQ(run.file, expected);
    EXPECT_EQ(run.bytes, static_cast<int64_t>(expected.size()));
}

// Units formatted by a second writer straight into text buffers, whether
// their room was reserved, too small or none, and put together by the first
// writer, must give the bytes the first writer makes alone. The buffers are
// reused from unit to unit, as the workers do.
TEST(TextPointWriter, UnitsFormattedIntoBuffersJoinToTheStreamsText) {
    LasHeader header;
    fill_symbol_header(header);
    // Drops the record that fill_symbol_header adds; plain text output takes nothing from it.
    header.vlrs.clear();
    std::vector<std::unique_ptr<LasPoint>> points;
    std::vector<const LasPoint*> borrowed;
    uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int n = 0; n < 3000; ++n) {
        auto& point = points.emplace_back(std::make_unique<LasPoint>());
        fill_rich_point(*point);
        point->x = static_cast<int32_t>(next());
        point->y = static_cast<int32_t>(next());
        point->gps_time = static_cast<int32_t>(next()) * 1e-3;
        borrowed.push_back(point.get());
    }
    const std::string_view parse = "xyzXYZtRGBianrcupedMmwW";
    // The reference: the same points through one writer from start to end.
    const std::string alone = run_writer(Mode::txt, header, parse, borrowed).file;
    ASSERT_GT(alone.size(), size_t{3} * 64 * 1024);

    struct Case {
        const char* name;
        // Bytes set aside in each buffer before the first unit. It must make no difference to the
        // text, only to whether a buffer has to grow.
        size_t reserved;
        // Points per unit, 3000 in sum; the check after the loop catches a row that adds up to
        // something else.
        std::vector<size_t> unit_sizes;
    };
    // The second row puts 2998 points into a buffer with room for 10 bytes. The rows of three
    // units also fill the first buffer a second time, and leftovers of its earlier text would show
    // in the file.
    const Case cases[] = {{"no room", 0, {1000, 1000, 1000}},
                          {"a few bytes", 10, {1, 2998, 1}},
                          {"ample", size_t{1} << 20, {1500, 1500}},
                          {"one unit", 0, {3000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* stream = test::temporary_stream();
        ASSERT_NE(stream, nullptr);
        {
            TextPointWriter writer;
            ASSERT_TRUE(writer.open(stream, &header, parse, std::nullopt));
            TextPointWriter formatter;
            // Hands over the opened writer's parse string and formatting; the formatter itself has
            // no stream.
            formatter.format_like(writer);
            std::vector<TextBuffer> buffers(2);
            for (TextBuffer& buffer : buffers) buffer.reserve(c.reserved);
            size_t first = 0;
            for (size_t u = 0; u < c.unit_sizes.size(); ++u) {
                // Units take turns on two buffers: units 0 and 2 share the first, unit 1 has the
                // second.
                TextBuffer& text = buffers[u % buffers.size()];
                // The number of points before this unit, without which 'M' and 'm' would start
                // over in each unit.
                formatter.format_into(text, static_cast<int64_t>(first));
                for (size_t i = first; i < first + c.unit_sizes[u]; ++i) formatter.write_point(*borrowed[i]);
                // Must come before text.text() is handed on, so that the unit is complete.
                formatter.finish_formatting();
                // The text passes to the stream and the point count to the writer's tally, since
                // write_point was called on the formatter.
                EXPECT_TRUE(writer.write_formatted(text.text(), static_cast<int64_t>(c.unit_sizes[u])));
                first += c.unit_sizes[u];
            }
            ASSERT_EQ(first, borrowed.size());
            // The byte count must cover text that was formatted elsewhere and only passed through.
            EXPECT_EQ(writer.close(), static_cast<int64_t>(alone.size()));
        }
        // Read after the writer is gone, with all its output in the stream.
        EXPECT_EQ(test::read_all(stream), alone);
        std::fclose(stream);
    }
}

// Points whose stored integer cancels the offset: the world value is 0 or a
// tiny number of either sign, and the line must carry the C library's sign
// for it ("-0.00"), whichever way the writer formats the column.
TEST(TextPointWriter, CoordinatesThatCancelTheirOffsetKeepTheSignOfTheirValue) {
    LasHeader header;
    header.x_scale_factor = 0.01;
    header.y_scale_factor = 0.01;
    header.z_scale_factor = 0.001;
    header.x_offset = 0.35;  // -35 * 0.01 + 0.35 is -5.6e-17
    // The mirror image of x: 35 steps of 0.01 cancel -0.35 from the other side.
    header.y_offset = -0.35;
    // -1234567 * 0.001 cancels this one, so the third column meets the case with three decimals
    // and larger numbers.
    header.z_offset = 1234.567;
    header.number_of_point_records = 0;
    std::vector<std::unique_ptr<LasPoint>> points;
    std::vector<const LasPoint*> borrowed;
    std::string expected;
    bool negative_zero = false;
    // Up to three steps to either side of the cancelling value, so x goes from about -0.03 to 0.03
    // through zero.
    for (int i = -3; i <= 3; ++i) {
        auto& point = points.emplace_back(std::make_unique<LasPoint>());
        point->x = -35 + i;
        point->y = 35 + i;
        point->z = -1234567 + i;
        borrowed.push_back(point.get());
        char line[256];
        // Uses the doubles of world_x and its like, so the expected sign is that of the computed
        // value and not of an exact zero.
        std::snprintf(line, sizeof line, "%.2f %.2f %.3f\r\n", header.world_x(point->x),
                      header.world_y(point->y), header.world_z(point->z));
        expected += line;
        // The space after "-0.00" keeps a z such as "-0.001" from counting as a negative zero.
        negative_zero = negative_zero || std::string_view(line).find("-0.00 ") != std::string_view::npos;
    }
    ASSERT_TRUE(negative_zero);  // the case is really met
    // A writer that worked on the integers alone would print "0.00" where the double is slightly
    // negative, and fail here.
    EXPECT_EQ(run_writer(Mode::txt, header, "xyz", borrowed).file, expected);
}

// One extra attribute: how the header describes it, the bytes the point holds, and the column and
// warnings expected.
struct ExtraCase {
    uint8_t data_type;
    uint8_t options;
    std::vector<uint8_t> value_bytes;
    const char* column;
    const char* errors;
};

void PrintTo(const ExtraCase& c, std::ostream* os) {
    *os << "type " << int(c.data_type) << " options " << int(c.options);
}

class ExtraAttribute : public testing::TestWithParam<ExtraCase> {};

// Attribute 1 of the case's type follows a one-byte attribute 0, so its
// start is 1 and unaligned. Scale 0.5, offset 10.
TEST_P(ExtraAttribute, IsWrittenByItsDataTypeAndOptions) {
    const ExtraCase& c = GetParam();
    LasHeader header;
    test::add_extra_attribute(header, 1, 1);
    // The size comes from the value's bytes, so a row cannot describe a length other than the one
    // it supplies. Scale and offset are set in all rows, which shows that they count only when the
    // options ask for them.
    test::add_extra_attribute(header, c.data_type, static_cast<int32_t>(c.value_bytes.size()), c.options, 0.5, 10.0);
    LasPoint point;
    // 42 belongs to attribute 0 and must print in all cases, also when the attribute after it is
    // skipped with a warning.
    std::vector<uint8_t> bytes = {42};
    bytes.insert(bytes.end(), c.value_bytes.begin(), c.value_bytes.end());
    test::set_extra_bytes(point, bytes);
    const test::WriterRun run = run_writer(Mode::txt, header, "01", {&point});
    EXPECT_TRUE(run.opened);
    EXPECT_EQ(run.file, std::string("42 ") + c.column + "\r\n");
    EXPECT_EQ(run.errors, c.errors);
}

template <typename T>
std::vector<uint8_t> bytes_of(T value) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Option bits for scale and offset; together they are the 0x18 other tests pass.
constexpr uint8_t kScale = 0x08;
constexpr uint8_t kOffset = 0x10;
// Names attribute 1, the place where the test puts the type under study.
constexpr const char* kNotImplemented = "WARNING: extra attribute 1 not (yet) implemented.\n";

// Unscaled integers print in full. With scale 0.5 and offset 10, 200 becomes 110, -100 becomes -40
// and 7 becomes 13.5. Floating results show six significant digits: 3000000000 * 0.5 + 10 prints
// as 1.5e+09, the 10 lost to rounding. Types 7 and 8, the 8-byte integers, and types 0 and 11 give
// an empty column and a warning.
INSTANTIATE_TEST_SUITE_P(
    DataTypes, ExtraAttribute,
    testing::Values(
        ExtraCase{1, 0, bytes_of<uint8_t>(200), "200", ""},
        ExtraCase{2, 0, bytes_of<int8_t>(-100), "-100", ""},
        ExtraCase{3, 0, bytes_of<uint16_t>(60000), "60000", ""},
        ExtraCase{4, 0, bytes_of<int16_t>(-30000), "-30000", ""},
        ExtraCase{5, 0, bytes_of<uint32_t>(3000000000u), "3000000000", ""},
        ExtraCase{6, 0, bytes_of<int32_t>(-2000000000), "-2000000000", ""},
        ExtraCase{7, 0, bytes_of<uint64_t>(1), "", kNotImplemented},
        ExtraCase{8, 0, bytes_of<int64_t>(1), "", kNotImplemented},
        ExtraCase{9, 0, bytes_of<float>(0.1f), "0.1", ""},
        ExtraCase{10, 0, bytes_of<double>(1e300), "1e+300", ""},
        ExtraCase{10, 0, bytes_of<double>(-1234567.0), "-1.23457e+06", ""},
        ExtraCase{0, 0, bytes_of<uint8_t>(1), "", kNotImplemented},
        ExtraCase{11, 0, bytes_of<uint8_t>(1), "", kNotImplemented},
        ExtraCase{1, kScale | kOffset, bytes_of<uint8_t>(200), "110", ""},
        ExtraCase{2, kScale | kOffset, bytes_of<int8_t>(-100), "-40", ""},
        ExtraCase{3, kScale | kOffset, bytes_of<uint16_t>(60000), "30010", ""},
        ExtraCase{4, kScale | kOffset, bytes_of<int16_t>(-30000), "-14990", ""},
        ExtraCase{5, kScale | kOffset, bytes_of<uint32_t>(3000000000u), "1.5e+09", ""},
        ExtraCase{6, kScale | kOffset, bytes_of<int32_t>(-2000000000), "-1e+09", ""},
        ExtraCase{7, kScale | kOffset, bytes_of<uint64_t>(1), "", kNotImplemented},
        ExtraCase{8, kScale | kOffset, bytes_of<int64_t>(1), "", kNotImplemented},
        ExtraCase{9, kScale | kOffset, bytes_of<float>(0.1f), "10.05", ""},
        ExtraCase{10, kScale | kOffset, bytes_of<double>(1e300), "5e+299", ""},
        // Either bit alone applies both numbers.
        ExtraCase{3, kScale, bytes_of<uint16_t>(7), "13.5", ""},
        ExtraCase{3, kOffset, bytes_of<uint16_t>(7), "13.5", ""},
        // Other option bits change nothing.
        ExtraCase{3, 0x07, bytes_of<uint16_t>(7), "7", ""}));

TEST(TextPointWriter, ExtraAttributeBeyondThePointsBytesWritesNothingAndWarnsOnce) {
    // The record describes a 4-byte attribute at 2 but the points carry 4
    // bytes in all.
    LasHeader header;
    // Takes bytes 0-1. The attribute after it would need bytes 2-5, while the points end at byte
    // 3.
    test::add_extra_attribute(header, 3, 2);
    test::add_extra_attribute(header, 6, 4, 0, 0.0, 0.0, "amplitude");
    LasPoint point;
    test::set_extra_bytes(point, {1, 0, 2, 0});
    // Attribute 1 is asked for four times, twice in each of two points, yet warned of once. Its
    // columns stay in place, empty, with their separators.
    const test::WriterRun run = run_writer(Mode::txt, header, "0101", {&point, &point});
    EXPECT_TRUE(run.opened);
    EXPECT_EQ(run.file, "1  1 \r\n1  1 \r\n");
    EXPECT_EQ(run.errors,
              "WARNING: extra attribute 1 'amplitude' lies beyond the 4 extra bytes of the points. not written.\n");
}

TEST(TextPointWriter, NotImplementedExtraAttributeWarnsForEveryPointAndColumn) {
    LasHeader header;
    test::add_extra_attribute(header, 8, 8);
    LasPoint point;
    // All 8 bytes are there, so the type is the only reason why nothing is written.
    test::set_extra_bytes(point, std::vector<uint8_t>(8, 1));
    const test::WriterRun run = run_writer(Mode::txt, header, "00", {&point, &point});
    EXPECT_EQ(run.file, " \r\n \r\n");
    std::string expected;
    // Two columns in two points make four warnings; unlike the one for missing bytes, this warning
    // is repeated.
    for (int i = 0; i < 4; ++i) expected += "WARNING: extra attribute 0 not (yet) implemented.\n";
    EXPECT_EQ(run.errors, expected);
}

// The information records and what each mode makes of them.
struct RecordCase {
    const char* name;
    Mode mode;
    std::vector<LasVlr> records;
    // nullopt means that none was given. "original" asks for the one stored in a record.
    std::optional<std::string_view> parse_string;
    std::optional<std::string_view> separator;
    // Warnings alone leave this true; it is false only for a parse string that is refused.
    bool opened;
    // Also filled where open fails, as the count line is written before the parse string is
    // checked.
    std::string file;    // of one point
    std::string errors;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class InformationRecords : public testing::TestWithParam<RecordCase> {};

// One point: x 1.00, y 2.00, z 3.00, intensity 2048, gps time 0.25, red 10,
// green 20, blue 30; format 3, five points announced.
TEST_P(InformationRecords, PickTheParseStringAndTheHeaderLines) {
    const RecordCase& c = GetParam();
    LasHeader header;
    header.point_data_format = 3;
    // Five announced but one written: the first line has to take its number from the header.
    header.number_of_point_records = 5;
    header.vlrs = c.records;
    LasPoint point;
    // The header's scales are left as constructed, and the expected lines count on 100 printing as
    // 1.00.
    point.x = 100;
    point.y = 200;
    point.z = 300;
    // 2048 prints as 0 in PTS and as 0.5 in PTX, so the column shows which mode's intensity was
    // used.
    point.intensity = 2048;
    point.gps_time = 0.25;
    point.rgb[0] = 10;
    point.rgb[1] = 20;
    point.rgb[2] = 30;
    const test::WriterRun run = run_writer(c.mode, header, c.parse_string, {&point}, c.separator);
    EXPECT_EQ(run.opened, c.opened);
    EXPECT_EQ(run.file, c.file);
    EXPECT_EQ(run.errors, c.errors);
}

constexpr const char* kNoInfo = "WARNING: found no VLR with PTS or PTX info.\n";
constexpr const char* kNoPtxInfo = "WARNING: found no VLR with PTX info.\n";
constexpr const char* kPtsInstead = "         outputting PTS instead ...\n";
constexpr const char* kPtsForm = "WARNING: the parse string for PTS should be 'xyz', 'xyzi', 'xyziRGB', or 'xyzRGB'\n";
constexpr const char* kPtxForm = "WARNING: the parse string for PTX should be 'xyz', 'xyzi', 'xyziRGB', or 'xyzRGB'\n";
// 'o' is the first letter of "original": where no record replaces that word, it is checked as a
// parse string itself and fails at once.
constexpr const char* kUnknownO =
    "ERROR: unknown symbol 'o' in parse string. valid are\n"
    "       'x' : the x coordinate\n       'y' : the y coordinate\n       'z' : the z coordinate\n"
    "       't' : the gps time\n       'R' : the red channel of the RGB field\n"
    "       'G' : the green channel of the RGB field\n       'B' : the blue channel of the RGB field\n"
    "       's' : a string or a number that we don't care about\n       'i' : the intensity\n"
    "       'a' : the scan angle\n       'n' : the number of returns of that given pulse\n"
    "       'r' : the number of the return\n       'c' : the classification\n       'u' : the user data\n"
    "       'p' : the point source ID\n       'e' : the edge of flight line flag\n"
    "       'd' : the direction of scan flag\n       'M' : the index of the point\n"
    "       'w' : the wavepacket descriptor index\n       'W' : all wavepacket attributes\n"
    "       'X' : the unscaled and unoffset integer x coordinate\n"
    "       'Y' : the unscaled and unoffset integer y coordinate\n"
    "       'Z' : the unscaled and unoffset integer z coordinate\n";

const std::string kCount = "5       \r\n";
const std::string kPtx(test::kPtxHeaderLines);
// The intensity column is 2048 - 2048 = 0.
const std::string kXyziRGB = "1.00 2.00 3.00 0 10 20 30\r\n";  // PTS intensity
const std::string kXyzi = "1.00 2.00 3.00 0\r\n";

// Works on its own copy of the record and returns it, so it can be used inside the table.
LasVlr with_user_id_tail(LasVlr record) {
    // Bytes after the terminating NUL do not belong to the user id.
    std::memcpy(record.user_id + 9, "tail", 4);
    return record;
}

LasVlr sixteen_characters() {
    // Fills the whole field; the payload byte after it is a valid symbol that
    // must not be read as part of the parse string.
    LasVlr record = test::info_record(2000, 40, "xyzxyzxyzxyzxyzi");
    // Index 32 is the first byte behind the 16-character field. Read on without a limit, the
    // string would gain an 'R' and the line a red column.
    record.data[32] = 'R';
    return record;
}

// A given string beats the record's, unless it is "original". PTS prefers record 2000 over 2001
// whatever their order; PTX looks at 2001 alone. Among records with the same id the first one
// decides, even when its size is wrong. PTX without a usable record writes the count line of PTS,
// yet its intensity stays a fraction: 0.5 and not 0. The size of a 2001 record must fit exactly,
// as 100 and 300 are both refused, while a 2000 record may be longer than 32 bytes.
INSTANTIATE_TEST_SUITE_P(
    Modes, InformationRecords,
    testing::Values(
        RecordCase{"pts_no_record_given", Mode::pts, {}, "xyzi", {}, true, kCount + kXyzi, kNoInfo},
        RecordCase{"pts_no_record_default_by_format", Mode::pts, {}, std::nullopt, {}, true,
                   kCount + "1.00 2.00 3.00 0.250000 10 20 30\r\n", kNoInfo},
        RecordCase{"pts_no_record_original", Mode::pts, {}, "original", {}, false, kCount,
                   std::string(kNoInfo) + kPtsForm + kUnknownO},
        RecordCase{"pts_record", Mode::pts, {test::info_record(2000, 32, "xyziRGB")}, "original", {}, true,
                   kCount + kXyziRGB, ""},
        RecordCase{"pts_record_none_given", Mode::pts, {test::info_record(2000, 48, "xyzi")}, std::nullopt, {},
                   true, kCount + kXyzi, ""},
        RecordCase{"pts_record_given_wins", Mode::pts, {test::info_record(2000, 32, "xyziRGB")}, "xyzi", {}, true,
                   kCount + kXyzi, ""},
        RecordCase{"pts_only_ptx_record", Mode::pts, {test::ptx_record("xyzi")}, "original", {}, true,
                   kCount + kXyzi, ""},
        RecordCase{"pts_both_records", Mode::pts, {test::ptx_record("xyzi"), test::info_record(2000, 32, "xyziRGB")},
                   "original", {}, true, kCount + kXyziRGB, ""},
        RecordCase{"pts_short_record", Mode::pts, {test::info_record(2000, 20, "")}, "original", {}, true,
                   kCount + "1.00 2.00 3.00 0.250000 10 20 30\r\n",
                   "WARNING: found VLR for PTS with wrong payload size of 20.\n"},
        RecordCase{"pts_short_ptx_record", Mode::pts, {test::info_record(2001, 0, "")}, "original", {}, true,
                   kCount + "1.00 2.00 3.00 0.250000 10 20 30\r\n",
                   "WARNING: found VLR for PTX with wrong payload size of 0.\n"},
        RecordCase{"pts_other_ids_ignored", Mode::pts,
                   {test::info_record(2002, 32, "xyz"), test::info_record(2000, 32, "xyz", "Vellorin2"),
                    test::info_record(2000, 32, "xyz", "vellorin")},
                   "xyzi", {}, true, kCount + kXyzi, kNoInfo},
        RecordCase{"pts_user_id_tail", Mode::pts, {with_user_id_tail(test::info_record(2000, 32, "xyzi"))},
                   "original", {}, true, kCount + kXyzi, ""},
        RecordCase{"pts_first_record_wins", Mode::pts,
                   {test::info_record(2000, 32, "xyzi"), test::info_record(2000, 32, "xyziRGB")}, "original", {},
                   true, kCount + kXyzi, ""},
        RecordCase{"pts_sixteen_characters", Mode::pts, {sixteen_characters()}, "original", {}, true,
                   kCount + "1.00 2.00 3.00 1.00 2.00 3.00 1.00 2.00 3.00 1.00 2.00 3.00 1.00 2.00 3.00 0\r\n",
                   kPtsForm},
        RecordCase{"pts_empty_record_parse_string", Mode::pts, {test::info_record(2000, 32, "")}, "original", {},
                   true, kCount + "\r\n", kPtsForm},
        RecordCase{"pts_bad_record_parse_string", Mode::pts, {test::info_record(2000, 32, "xyzo")}, "original", {},
                   false, kCount, std::string(kPtsForm) + kUnknownO},
        RecordCase{"pts_separator", Mode::pts, {test::info_record(2000, 32, "xyzi")}, "original", "semicolon",
                   true, kCount + "1.00;2.00;3.00;0\r\n",
                   "WARNING: the separator for PTS should be 'space' not 'semicolon'\n"},
        RecordCase{"pts_wins_over_ptx", Mode::both, {test::ptx_record("xyzi")}, "xyzi", {}, true, kCount + kXyzi, ""},
        RecordCase{"ptx_record", Mode::ptx, {test::ptx_record("xyzi")}, "original", {}, true,
                   kPtx + "1.00 2.00 3.00 0.5\r\n", ""},
        RecordCase{"ptx_record_none_given", Mode::ptx, {test::ptx_record("xyzRGB")}, std::nullopt, {}, true,
                   kPtx + "1.00 2.00 3.00 10 20 30\r\n", ""},
        RecordCase{"ptx_record_given_wins", Mode::ptx, {test::ptx_record("xyzRGB")}, "xyzi", {}, true,
                   kPtx + "1.00 2.00 3.00 0.5\r\n", ""},
        RecordCase{"ptx_ignores_pts_record", Mode::ptx, {test::info_record(2000, 32, "xyzi")}, "xyzi", {}, true,
                   kCount + "1.00 2.00 3.00 0.5\r\n", std::string(kNoPtxInfo) + kPtsInstead},
        RecordCase{"ptx_no_record_original", Mode::ptx, {}, "original", {}, false, kCount,
                   std::string(kNoPtxInfo) + kPtsInstead + kPtxForm + kUnknownO},
        RecordCase{"ptx_no_record_default_by_format", Mode::ptx, {}, std::nullopt, {}, true,
                   kCount + "1.00 2.00 3.00 0.250000 10 20 30\r\n", std::string(kNoPtxInfo) + kPtsInstead},
        RecordCase{"ptx_short_record", Mode::ptx, {test::info_record(2001, 100, "xyzRGB")}, "xyzi", {}, true,
                   kCount + "1.00 2.00 3.00 0.5\r\n",
                   std::string("WARNING: found VLR for PTX with wrong payload size of 100.\n") + kPtsInstead},
        RecordCase{"ptx_long_record", Mode::ptx, {test::info_record(2001, 300, "xyzRGB")}, "original", {}, false,
                   kCount,
                   std::string("WARNING: found VLR for PTX with wrong payload size of 300.\n") + kPtsInstead +
                       kPtxForm + kUnknownO},
        RecordCase{"ptx_first_record_wins", Mode::ptx,
                   {test::info_record(2001, 100, "xyz"), test::ptx_record("xyzi")}, "xyz", {}, true,
                   kCount + "1.00 2.00 3.00\r\n",
                   std::string("WARNING: found VLR for PTX with wrong payload size of 100.\n") + kPtsInstead},
        RecordCase{"ptx_other_form_and_separator", Mode::ptx, {test::ptx_record("xyz")}, "xyzt", "tab", true,
                   kPtx + "1.00\t2.00\t3.00\t0.250000\r\n",
                   std::string(kPtxForm) + "WARNING: the separator for PTX should be 'space' not 'tab'\n"},
        RecordCase{"txt_ignores_records", Mode::txt, {test::info_record(2000, 32, "xyzi")}, std::nullopt, {}, true,
                   "1.00 2.00 3.00 0.250000 10 20 30\r\n", ""},
        RecordCase{"txt_original_fails", Mode::txt, {test::info_record(2000, 32, "xyzi")}, "original", {}, false,
                   "", kUnknownO}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(TextPointWriter, Las14CountLineHoldsTheExtendedCount) {
    LasHeader header;
    header.version_minor = 4;
    header.number_of_point_records = 7;
    // Too large for 32 bits, so the line is right only if the wide field is read and printed as
    // such.
    header.extended_number_of_point_records = 5000000000;
    EXPECT_EQ(run_writer(Mode::pts, header, "xyz", {}).file, "5000000000       \r\n");
    // With minor version 3 the extended count is still set but must be passed over in favour of
    // the 7.
    header.version_minor = 3;
    EXPECT_EQ(run_writer(Mode::pts, header, "xyz", {}).file, "7       \r\n");
    // The largest 32-bit count, which must not print as -1. The header has no record, so PTX
    // writes the count line too.
    header.number_of_point_records = 4294967295u;
    EXPECT_EQ(run_writer(Mode::ptx, header, "xyz", {}).file, "4294967295       \r\n");
}

TEST(TextPointWriter, DefaultParseStringFollowsThePointFormat) {
    // Time is added for formats 1, 3, 4 and 5 and colour for 2, 3 and 5. Formats 6 and 8 give the
    // coordinates only, although the point below has both time and colour set.
    const std::pair<uint8_t, const char*> cases[] = {
        {0, "1.00 2.00 3.00"}, {1, "1.00 2.00 3.00 0.250000"}, {2, "1.00 2.00 3.00 10 20 30"},
        {3, "1.00 2.00 3.00 0.250000 10 20 30"}, {4, "1.00 2.00 3.00 0.250000"},
        {5, "1.00 2.00 3.00 0.250000 10 20 30"}, {6, "1.00 2.00 3.00"}, {8, "1.00 2.00 3.00"}};
    LasPoint point;
    point.x = 100;
    point.y = 200;
    point.z = 300;
    point.gps_time = 0.25;
    point.rgb[0] = 10;
    point.rgb[1] = 20;
    point.rgb[2] = 30;
    for (const auto& [format, line] : cases) {
        SCOPED_TRACE(static_cast<int>(format));
        LasHeader header;
        header.point_data_format = format;
        EXPECT_EQ(run_writer(Mode::txt, header, std::nullopt, {&point}).file, std::string(line) + "\r\n");
    }
}

TEST(TextPointWriter, OpenFailuresAreReportedAndReturnFalse) {
    LasHeader header;
    TextPointWriter writer;
    testing::internal::CaptureStderr();
    // The casts choose between the overloads for a file name and for a stream, which a bare
    // nullptr would leave open. One writer makes all four attempts, so a failed open must not
    // spoil the next.
    EXPECT_FALSE(writer.open(static_cast<const char*>(nullptr), &header, "xyz", std::nullopt));
    EXPECT_FALSE(writer.open(static_cast<std::FILE*>(nullptr), &header, "xyz", std::nullopt));
    EXPECT_FALSE(writer.open("/nonexistent-directory/out.txt", &header, "xyz", std::nullopt));
    // A real stream with a null header: the refusal comes before anything is written to stdout.
    EXPECT_FALSE(writer.open(stdout, nullptr, "xyz", std::nullopt));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: file name pointer is zero\n"
              "ERROR: file pointer is zero\n"
              "ERROR: cannot open file '/nonexistent-directory/out.txt'\n"
              "ERROR: header pointer is zero\n");
    LasPoint point;
    EXPECT_FALSE(writer.write_point(point));  // nothing is open
    // Closing a writer that never opened is allowed and reports no bytes.
    EXPECT_EQ(writer.close(), 0);

    // Names are matched exactly: a capital letter, a trailing space, an empty text and an unknown
    // word are all refused.
    for (const char* name : {"Comma", "space ", "", "blank"}) {
        const test::WriterRun run = run_writer(Mode::txt, header, "xyz", {}, std::string_view(name));
        EXPECT_FALSE(run.opened);
        EXPECT_EQ(run.errors, std::string("ERROR: unknown seperator '") + name + "'\n");
    }
}

TEST(TextPointWriter, CloseReportsBytesAndCountsAndDestructionCloses) {
    // The process id in the name keeps test processes that run side by side off each other's file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("text_point_writer_test_" + std::to_string(::getpid()) + ".pts");
    LasHeader header;
    header.number_of_point_records = 2;
    header.vlrs.push_back(test::info_record(2000, 32, "xyz"));
    LasPoint point;
    {
        TextPointWriter writer;
        writer.set_pts(true);
        ASSERT_TRUE(writer.open(path.string().c_str(), &header, "original", std::nullopt));
        writer.write_point(point);
        writer.write_point(point);
        EXPECT_EQ(writer.points_written(), 2);
        // The count line is "2", seven spaces and the line end, 10 bytes; each "0.00 0.00
        // 0.00\r\n" has 16, so 42 in all.
        EXPECT_EQ(writer.close(), 10 + 2 * 16);
        // Close sets the running count back to 0 for the next file, while the count of the
        // finished output can still be asked for.
        EXPECT_EQ(writer.points_written(), 0);
        EXPECT_EQ(writer.points_of_last_output(), 2);

        // Reopened on the same name: the file is truncated; destruction
        // closes it with its one point.
        ASSERT_TRUE(writer.open(path.string().c_str(), &header, "xyz", std::nullopt));
        writer.write_point(point);
    }
    std::FILE* stream = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // The first line says 2 because the header does. It is written on opening and not corrected to
    // the one point that followed.
    EXPECT_EQ(test::read_all(stream), "2       \r\n0.00 0.00 0.00\r\n");
    std::fclose(stream);
    std::filesystem::remove(path);
}

TEST(TextPointWriter, FailedOpenKeepsTheHeaderLinesWrittenSoFar) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("text_point_writer_test_" + std::to_string(::getpid()) + ".ptx");
    LasHeader header;
    header.vlrs.push_back(test::ptx_record("xyz"));
    testing::internal::CaptureStderr();
    {
        TextPointWriter writer;
        writer.set_ptx(true);
        // "xyz7" is given, so it wins over the record's "xyz". It draws the PTX warning for its
        // form and then fails, as the header has no attribute 7.
        EXPECT_FALSE(writer.open(path.string().c_str(), &header, "xyz7", std::nullopt));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(kPtxForm) + "ERROR: extra attribute '7' does not exist.\n");
    // Opened only after the writer's scope has ended, when the file is closed and its buffered
    // text written out.
    std::FILE* stream = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // The scan header goes out before the parse string is checked, and a refusal neither removes
    // the file nor empties it.
    EXPECT_EQ(test::read_all(stream), test::kPtxHeaderLines);
    std::fclose(stream);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace tavrine
