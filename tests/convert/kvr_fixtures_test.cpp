// KVR files made by the test encoders, converted through the conversion run:
// every chunk layout gives the same text as the uncompressed file with the
// same points, and damaged files end with the end-of-file warning after the
// points before the damage.

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/conversion_options.h"
#include "convert/conversion_run.h"
#include "recording_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

struct Converted {
    bool ok = false;
    std::string text;
    std::string errors;
};

// Converts one file in its own folder; the output is the input's name with
// the extension .txt.
Converted convert(const std::vector<uint8_t>& bytes, const char* name, const ConversionOptions& options) {
    test::TempDir dir;
    Converted result;
    if (!dir.ok() || !write_bytes(dir.file(name), bytes)) return result;
    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    StderrCapture errors;
    result.ok = convert_file(options, dir.file(name), status, progress) == FileOutcome::converted;
    result.errors = errors.take();
    const std::string stem = std::string(name).substr(0, std::string(name).rfind('.'));
    result.text = test::read_file(dir.path() / (stem + ".txt"));
    return result;
}

ConversionOptions txt_with(const char* parse_string) {
    ConversionOptions options;
    options.set_parse_string(parse_string);
    options.set_forced_format("txt");
    return options;
}

struct Case {
    const char* name;
    uint8_t format;
    uint16_t version;
    uint16_t compressor;
    uint32_t chunk_size;
    std::optional<std::vector<uint32_t>> chunk_points;
    ChunkTableMode table_mode;
    uint32_t table_version;
};

const std::vector<uint32_t> kVarying = {100, 7, 250, 1, 142};

const Case kCases[] = {
    {"compressor1_format3_v2", 3, 2, 1, 0, std::nullopt, ChunkTableMode::normal, 0},
    {"fixed_format1_v1", 1, 1, 2, 64, std::nullopt, ChunkTableMode::normal, 0},
    {"fixed1_format0_v2", 0, 2, 2, 1, std::nullopt, ChunkTableMode::normal, 0},
    {"varying_format3_v1", 3, 1, 2, 0, kVarying, ChunkTableMode::normal, 0},
    {"varying_at_end_format2_v2", 2, 2, 2, 0xFFFFFFFF, kVarying, ChunkTableMode::at_end, 0},
    {"no_table_format5_v2", 5, 2, 2, 33, std::nullopt, ChunkTableMode::none, 0},
    {"table_version2_format4_v1", 4, 1, 2, 100, std::nullopt, ChunkTableMode::normal, 2},
};

class KvrConversion : public testing::TestWithParam<Case> {};

TEST_P(KvrConversion, SameTextAsTheUncompressedFile) {
    const Case& c = GetParam();
    KvrFileBuilder b(c.format, c.version, c.format >= 4 ? 3 : 2);
    b.las.points = KvrFileBuilder::walk_points(500, 31);
    b.descriptor.compressor = c.compressor;
    b.descriptor.chunk_size = c.chunk_size;
    b.chunk_points = c.chunk_points;
    b.table_mode = c.table_mode;
    b.table_version = c.table_version;

    const ConversionOptions options = txt_with("xyzitRGBrncuapdeW");
    const Converted compressed = convert(b.build().bytes, "points.kvr", options);
    const Converted plain = convert(b.las.build(), "points.las", options);
    ASSERT_TRUE(plain.ok) << plain.errors;
    EXPECT_TRUE(compressed.ok) << compressed.errors;
    EXPECT_EQ(compressed.errors, "");
    EXPECT_EQ(std::count(plain.text.begin(), plain.text.end(), '\n'), 500);
    EXPECT_TRUE(compressed.text == plain.text) << "outputs differ";
}

INSTANTIATE_TEST_SUITE_P(Layouts, KvrConversion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Damaged files: the run ends the file with the warning, and the text holds
// exactly the lines of the points read before the damage.
TEST(DamagedKvrConversion, EndsWithTheWarningAfterThePointsBeforeTheDamage) {
    KvrFileBuilder b(1, 2);
    b.las.points = KvrFileBuilder::walk_points(50, 77);
    b.descriptor.chunk_size = 10;
    const KvrLayout full = b.build();
    const ConversionOptions options = txt_with("xyzt");
    const Converted plain = convert(b.las.build(), "points.las", options);
    ASSERT_TRUE(plain.ok);

    // The first n lines of the uncompressed file's text.
    auto first_lines = [&](size_t n) {
        size_t end = 0;
        for (size_t i = 0; i < n; ++i) end = plain.text.find('\n', end) + 1;
        return plain.text.substr(0, end);
    };

    struct Damage {
        const char* name;
        size_t cut;
        std::optional<uint32_t> table_count;
        size_t points;  // delivered before the warning; 50 = no warning
    };
    const Damage damages[] = {
        {"cut inside the raw first point of chunk 3", static_cast<size_t>(full.chunk_starts[3]) + 5, {}, 30},
        // Starting the decoder takes 4 coded bytes right after the raw point.
        {"cut right after the raw first point of chunk 3", static_cast<size_t>(full.chunk_starts[3]) + 28, {}, 30},
        {"cut at the end of the last chunk", static_cast<size_t>(full.table_start), {}, 50},
        {"chunk table count of four billion", full.bytes.size(), 0xFFFFFFF0, 50},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        KvrFileBuilder damaged = b;
        damaged.table_count = d.table_count;
        std::vector<uint8_t> bytes = damaged.build().bytes;
        bytes.resize(d.cut);
        const Converted result = convert(bytes, "points.kvr", options);
        if (d.points == 50) {
            EXPECT_EQ(result.errors, "");
        } else {
            EXPECT_EQ(result.errors, "WARNING: end-of-file after " + std::to_string(d.points) + " of 50 points\n");
        }
        EXPECT_EQ(result.text, first_lines(d.points));
    }
}

}  // namespace
}  // namespace tavrine
