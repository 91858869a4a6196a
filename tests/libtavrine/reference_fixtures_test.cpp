// The columns of the reference and damaged files hold what the independent
// model of the converter writes for them: every point format, every coding
// version and chunk layout, on one thread and on eight, up to where a damaged
// file ends; the extra attributes as their descriptions lay them out.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"
#include "tests/convert/json_value.h"
#include "tests/convert/fixture_cases.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

// The line's columns, an empty one kept: 's' writes nothing between two separators.
std::vector<std::string> columns_of(const std::string& line) {
    std::vector<std::string> columns;
    std::string column;
    std::istringstream in(line);
    while (std::getline(in, column, ' ')) columns.push_back(column);
    // getline gives an empty column between two separators but none after the last one. "5 " would
    // yield only "5"; this adds the empty column that follows it.
    if (!line.empty() && line.back() == ' ') columns.emplace_back();
    return columns;
}

std::string printed(const char* format, double value) {
    // As the text writer prints a NaN, with its sign, which the C library of
    // Windows leaves out.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    char text[400];  // "%.6f" of the largest double takes 316
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Copies instead of casting the pointer, as an attribute may start at any byte and need not be
// aligned for T. The value is read in the byte order of the machine, and sizeof(T) bytes must be
// readable.
template <typename T>
T load(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Extra attribute k of point i as the command line prints it, from the
// point's extra bytes and the attribute's description; none for a type it
// does not print.
std::optional<std::string> attribute_text(const test::ColumnArrays& a, const Reader& reader, size_t i, size_t k) {
    if (k >= reader.extra_attributes().size()) return std::nullopt;
    const ExtraAttribute& attribute = reader.extra_attributes()[k];
    // An attribute described as reaching past the point's extra bytes has no text, which keeps its
    // range from running into the next point or off the end of the array.
    if (attribute.offset + attribute.size > a.extra_bytes_per_point) return std::nullopt;
    // With 8 extra bytes to a point, the attribute at offset 4 of point 2 starts at byte 20.
    const uint8_t* bytes = a.extra_bytes.data() + i * a.extra_bytes_per_point + attribute.offset;
    double value = 0;
    // Whole numbers are kept as text beside the double, because "%g" shows six significant digits:
    // 1234567 would come out as 1.23457e+06. It stays empty for the two floating types, which is
    // how the last line tells them apart.
    std::string integer;
    switch (attribute.data_type) {
        case 1: value = load<uint8_t>(bytes); integer = std::to_string(load<uint8_t>(bytes)); break;
        case 2: value = load<int8_t>(bytes); integer = std::to_string(load<int8_t>(bytes)); break;
        case 3: value = load<uint16_t>(bytes); integer = std::to_string(load<uint16_t>(bytes)); break;
        case 4: value = load<int16_t>(bytes); integer = std::to_string(load<int16_t>(bytes)); break;
        case 5: value = load<uint32_t>(bytes); integer = std::to_string(load<uint32_t>(bytes)); break;
        case 6: value = load<int32_t>(bytes); integer = std::to_string(load<int32_t>(bytes)); break;
        case 9: value = load<float>(bytes); break;
        case 10: value = load<double>(bytes); break;
        default: return std::nullopt;
    }
    // Scaling applies to whole and floating types alike and always prints through "%g". A stored
    // 250 with scale 0.01 and offset 100 gives 102.5.
    if (attribute.scaled) return printed("%g", attribute.value_offset + attribute.scale * value);
    return integer.empty() ? printed("%g", value) : integer;
}

// Compares the columns of point i with the expected line, symbol by symbol,
// where the file holds the column the symbol prints.
void expect_line(const std::string& parse, const test::ColumnArrays& a, const Reader& reader, size_t i,
                 const std::string& line, int& attributes_compared) {
    SCOPED_TRACE(testing::Message() << "point " << i << ": " << line);
    const std::vector<std::string> c = columns_of(line);
    size_t at = 0;
    auto next = [&] { return at < c.size() ? c[at++] : std::string("<missing>"); };
    for (const char symbol : parse) {
        switch (symbol) {
            case 'X': EXPECT_EQ(next(), std::to_string(a.X[i])); break;
            case 'Y': EXPECT_EQ(next(), std::to_string(a.Y[i])); break;
            case 'Z': EXPECT_EQ(next(), std::to_string(a.Z[i])); break;
            case 'i': EXPECT_EQ(next(), std::to_string(a.intensity[i])); break;
            case 'a': {
                const std::string angle = next();
                if (reader.has_field(Field::scan_angle_rank)) {
                    EXPECT_EQ(angle, std::to_string(a.scan_angle_rank[i]));
                }
                break;
            }
            case 'r': EXPECT_EQ(next(), std::to_string(a.printed_return_number[i])); break;
            case 'n': EXPECT_EQ(next(), std::to_string(a.printed_number_of_returns[i])); break;
            case 'd': EXPECT_EQ(next(), std::to_string(a.scan_direction_flag[i])); break;
            case 'e': EXPECT_EQ(next(), std::to_string(a.edge_of_flight_line[i])); break;
            case 'c': EXPECT_EQ(next(), std::to_string(a.printed_classification[i])); break;
            case 'u': EXPECT_EQ(next(), std::to_string(a.user_data[i])); break;
            case 'p': EXPECT_EQ(next(), std::to_string(a.point_source_id[i])); break;
            case 't': {
                const std::string time = next();
                if (!a.gps_time.empty()) {
                    EXPECT_EQ(time, printed("%.6f", a.gps_time[i]));
                }
                break;
            }
            case 'R': case 'G': case 'B': {
                const std::string colour = next();
                const auto& column = symbol == 'R' ? a.red : symbol == 'G' ? a.green : a.blue;
                if (!column.empty()) {
                    EXPECT_EQ(colour, std::to_string(column[i]));
                }
                break;
            }
            case 'w': {
                const std::string index = next();
                if (!a.wavepacket_index.empty()) {
                    EXPECT_EQ(index, std::to_string(a.wavepacket_index[i]));
                }
                break;
            }
            case 'W': {
                std::vector<std::string> packet;
                for (int k = 0; k < 7; ++k) packet.push_back(next());
                if (a.x_t.empty()) break;
                EXPECT_EQ(packet[0], std::to_string(a.wavepacket_index[i]));
                EXPECT_EQ(packet[1], std::to_string(a.wavepacket_offset[i]));
                EXPECT_EQ(packet[2], std::to_string(a.wavepacket_size[i]));
                EXPECT_EQ(packet[3], printed("%g", a.return_point_wave_location[i]));
                EXPECT_EQ(packet[4], printed("%.15g", a.x_t[i]));
                EXPECT_EQ(packet[5], printed("%.15g", a.y_t[i]));
                EXPECT_EQ(packet[6], printed("%.15g", a.z_t[i]));
                break;
            }
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9': {
                const std::string text = next();
                const std::optional<std::string> want = attribute_text(a, reader, i, static_cast<size_t>(symbol - '0'));
                if (want) {
                    EXPECT_EQ(text, *want);
                    ++attributes_compared;
                }
                break;
            }
            default: next(); break;  // scaled coordinates, counters, 's'
        }
    }
}

// The minimums guard against a test that passes because its filters let nothing through, for
// example after a change to the manifest.
struct FixtureSet {
    const char* name;
    int least_cases;       // TXT cases there are to check at the least
    int least_attributes;  // extra attribute values among them
};

class FixtureSets : public testing::TestWithParam<FixtureSet> {};

TEST_P(FixtureSets, ColumnsHoldWhatTheIndependentModelWrites) {
    const fs::path set_dir = fs::path(TAVRINE_FIXTURES_DIR) / GetParam().name;
    // Without the fixtures the test is reported as skipped, and the minimums at its end are not
    // applied.
    if (!fs::exists(set_dir)) GTEST_SKIP() << "no fixtures at " << set_dir;
    const std::optional<test::JsonValue> manifest = test::read_manifest(set_dir);
    ASSERT_TRUE(manifest);
    int checked = 0;
    int attributes_compared = 0;
    for (const test::JsonValue& case_ : (*manifest)["cases"].array) {
        const test::JsonValue& options = case_["options"];
        const std::string parse = options["parse_string"].string;
        // Plain TXT at the file's own scale: one line per point, nothing else.
        if (options["forced_format"].string != "txt" || !options["precision"].is_null()) continue;
        // "original" is ruled out by name because its letters, such as r and i, would pass for
        // symbols. The search then drops strings with nothing to compare: "xyz" has only scaled
        // coordinates, which expect_line passes over.
        if (parse == "original" || parse.find_first_of("XYZiarndecuptRGBwW0123456789") == std::string::npos) continue;
        for (const test::JsonValue& expect : case_["expect"].array) {
            if (expect["status"].string != "ok") continue;
            SCOPED_TRACE(case_["name"].string);
            // The input lies in the folder of its case, whereas the expected path is given from
            // the root of the set.
            const fs::path input = set_dir / case_["name"].string / expect["input"].string;
            std::ifstream expected_file(set_dir / expect["expected"].string, std::ios::binary);
            std::vector<std::string> lines;
            for (std::string line; std::getline(expected_file, line);) {
                // The file is opened as binary, so a CRLF ending leaves its '\r' on the line.
                // Without this it would stick to the last column and spoil the comparison.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
            }
            // Both runs are held against the same lines, so a result that depends on how the work
            // is shared out shows up.
            for (unsigned threads : {1u, 8u}) {
                SCOPED_TRACE(testing::Message() << threads << " threads");
                Reader reader = Reader::open(input, {.threads = threads});
                // A damaged file's output holds the points before the end.
                const test::ReadOutcome read = test::read_range(reader, 0, reader.point_count());
                // An ASSERT, since the loop below indexes the arrays by line. If a header promises
                // 1,000 points and 640 lines are expected, the read must stop at 640 and, by the
                // next check, report itself incomplete.
                ASSERT_EQ(read.points_read, lines.size()) << read.message;
                EXPECT_EQ(read.complete, lines.size() == reader.point_count());
                for (size_t i = 0; i < lines.size(); ++i)
                    expect_line(parse, read.arrays, reader, i, lines[i], attributes_compared);
            }
            // Counted once per expected output, not once per thread count. The attribute values
            // are added up in both runs, so each one counts twice towards its minimum.
            ++checked;
        }
    }
    EXPECT_GE(checked, GetParam().least_cases);
    EXPECT_GE(attributes_compared, GetParam().least_attributes);
}

// The damaged set has no minimum for attributes, only for cases.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureSets,
                         testing::Values(FixtureSet{"reference", 190, 2000}, FixtureSet{"damaged", 190, 0}),
                         [](const testing::TestParamInfo<FixtureSet>& info) { return std::string(info.param.name); });

// A file the command line cannot open at all fails to open here with its words.
TEST(DamagedFixtures, FilesThatDoNotOpenSayWhatTheCommandLineSays) {
    const fs::path set_dir = fs::path(TAVRINE_FIXTURES_DIR) / "damaged";
    if (!fs::exists(set_dir)) GTEST_SKIP() << "no fixtures at " << set_dir;
    const std::optional<test::JsonValue> manifest = test::read_manifest(set_dir);
    ASSERT_TRUE(manifest);
    test::TempDir dir;
    int checked = 0;
    for (const test::JsonValue& case_ : (*manifest)["cases"].array) {
        for (const test::JsonValue& expect : case_["expect"].array) {
            // These are the entries the column test passes over, as it takes only those with
            // status "ok".
            if (expect["status"].string != "open_failed") continue;
            SCOPED_TRACE(case_["name"].string);
            // The conversion runs on a copy: nothing may be written beside the fixtures.
            const std::string copy = dir.file("in.kvr");
            fs::copy_file(set_dir / case_["name"].string / expect["input"].string, copy,
                          fs::copy_options::overwrite_existing);
            // Converted before the reader tries the same copy, so its message is at hand for the
            // comparison in the last handler.
            const test::CliOutcome cli = test::convert_with_cli(copy, "xyz");
            try {
                // The reader itself is not wanted. Getting past this line at all means that the
                // file opened, which is a failure here.
                static_cast<void>(Reader::open(copy));
                ADD_FAILURE() << "opened";
            } catch (const OpenError& error) {
                // Caught ahead of Error so that it cannot be taken for the expected refusal.
                ADD_FAILURE() << "the file opens: " << error.what();
            } catch (const Error& error) {
                // The whole text must match, not just its beginning, so a change of wording on
                // either side has to be made on both.
                EXPECT_EQ(error.what(), cli.says());
            }
            ++checked;
        }
    }
    // Without this a manifest with no such entries would pass without a single file tried.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace tavrine
