// Points written in another coordinate system: the same bytes on one thread
// or many, plain or coded, and each refusal before anything is written.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/conversion_run.h"
#include "crs/coordinate_system.h"
#include "recording_host.h"
#include "tests/support/crs_fixtures.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

using test::TempDir;

// 10 x 10 points 10 m apart from the false origin of the zone's meridian.
std::vector<uint8_t> survey(bool coded, bool with_system) {
    KvrFileBuilder b(1, 2);
    b.las.header.x_offset = 500000;
    b.las.header.y_offset = 5000000;
    if (with_system) {
        b.las.add_vlr({.user_id = "LASF_Projection", .record_id = 2112, .payload = test::wkt_payload(test::kUtm33Wkt)});
    }
    // Point 0 lies at the offsets themselves. Point 99 has x = 9000, y = 9000, z = 199 and time
    // 99, so it lies 90 m east and 90 m north of point 0.
    for (int i = 0; i < 100; ++i)
        b.las.points.push_back({.x = (i % 10) * 1000, .y = (i / 10) * 1000, .z = 100 + i, .gps_time = i * 1.0});
    // 100 is no multiple of 7: fourteen full chunks leave a last one of 2 points, so a short final
    // chunk is covered as well. The value has no bearing on the plain file, which is built from
    // b.las alone.
    b.descriptor.chunk_size = 7;
    return coded ? b.build().bytes : b.las.build();
}

// Opened in binary so that the "\r\n" line ends reach the comparisons unchanged on every platform.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What one run left behind. The output is empty both when no file was written and when the file is
// empty, so a test that cares must look for the file itself.
struct Conversion {
    bool converted = false;
    std::string output;
    std::vector<std::string> status;
    std::string messages;
};

// Writes the bytes as in.las, converts that file to in.txt and gathers the results. The options
// come by value, so the settings forced here do not leak into the caller's copy, which is reused
// from run to run.
Conversion convert(const TempDir& dir, const std::vector<uint8_t>& bytes, ConversionOptions options, unsigned threads) {
    const std::string input = dir.file("in.las");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // conversion opens the file.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    // Runs share one directory. Without this, a refused run could be judged by the output of the
    // run before it. Removing a file that does not exist is no error.
    std::filesystem::remove(dir.file("in.txt"));
    options.set_threads(threads);
    options.set_forced_format("txt");
    options.run_points = 7;
    options.min_parallel_points = 0;
    PathList list;
    list.add(input);
    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    Conversion run;
    {
        // The block keeps the capture to the conversion alone, and the messages must be taken
        // while the capture still exists.
        StderrCapture err;
        run.converted = run_conversion(options, list, status, progress).all_converted();
        run.messages = err.take();
    }
    run.status = status.texts;
    if (std::filesystem::exists(dir.file("in.txt"))) run.output = read_all(dir.file("in.txt"));
    return run;
}

TEST(ReprojectionConversion, GivesTheSameDegreesOnEveryThreadCountPlainOrCoded) {
    if (!coordinate_systems_available()) GTEST_SKIP() << "no coordinate library in this build";
    TempDir dir;
    ConversionOptions options;
    options.set_parse_string("xyzt");
    options.to_crs = "EPSG:4326";
    std::string first;
    for (const bool coded : {false, true}) {
        for (const unsigned threads : {1u, 2u, 8u}) {
            SCOPED_TRACE(testing::Message() << (coded ? "coded" : "plain") << ", threads " << threads);
            const Conversion run = convert(dir, survey(coded, true), options, threads);
            ASSERT_TRUE(run.converted) << run.messages;
            // The first run, plain on one thread, sets the text that the other five must match
            // byte for byte. Should it be empty, the check of the first line after the loops
            // fails.
            if (first.empty()) first = run.output;
            EXPECT_EQ(run.output, first);
        }
    }
    // Degrees from centimetres take 2 + 5 decimals; heights stay as they are.
    EXPECT_TRUE(first.starts_with("15.0000000 45.1534772 1.00 0.000000\r\n")) << first.substr(0, 80);
    // The last point, 99: height 199 is written as 1.99 and time as 99. The leading "\r\n" ties
    // the match to the start of a line.
    EXPECT_NE(first.find("\r\n15.0011450 45.1542873 1.99 99.000000\r\n"), std::string::npos);
}

TEST(ReprojectionConversion, RefusesWhatItCannotTransformAndWritesNothing) {
    if (!coordinate_systems_available()) GTEST_SKIP() << "no coordinate library in this build";
    TempDir dir;
    struct Case {
        const char* name;
        bool with_system;
        std::optional<std::string> from_crs;
        const char* target;
        const char* parse;
        // Compared as a prefix, so a case may leave out the end of a message, as the one for the
        // unknown target does after its colon.
        const char* error;  // none: converted
    };
    const Case cases[] = {
        {"no_system", false, {}, "EPSG:4326", "xyz",
         "ERROR: the file states no coordinate system: --from-crs names the one its points are in."},
        {"stored_integers", true, {}, "EPSG:4326", "XYZ",
         "ERROR: X, Y and Z are the stored integers of the file's own system: --to-crs writes x, y and z."},
        {"no_such_target", true, {}, "EPSG:99999999", "xyz", "ERROR: cannot transform the points: "},
        {"from_crs_names_it", false, "EPSG:32633", "EPSG:4326", "xyz", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionOptions options;
        options.set_parse_string(c.parse);
        options.to_crs = c.target;
        options.from_crs = c.from_crs;
        const Conversion run = convert(dir, survey(false, c.with_system), options, 2);
        // The null case must be handled before the prefix search below, which would otherwise
        // build a string view from a null pointer.
        if (c.error == nullptr) {
            EXPECT_TRUE(run.converted) << run.messages;
            EXPECT_TRUE(run.output.starts_with("15.0000000 45.1534772 1.00\r\n"));
            continue;
        }
        EXPECT_FALSE(run.converted);
        EXPECT_TRUE(run.output.empty());
        // An empty output would also fit a file that was created and left empty, so its absence is
        // checked separately.
        EXPECT_FALSE(std::filesystem::exists(dir.file("in.txt")));
        bool said = false;
        // Looks through all status texts, since the error need not be the last one shown.
        for (const std::string& text : run.status) said = said || text.starts_with(c.error);
        EXPECT_TRUE(said) << testing::PrintToString(run.status);
    }
}

TEST(ReprojectionConversion, AFromCrsOverridesTheFilesOwnWithAWarning) {
    if (!coordinate_systems_available()) GTEST_SKIP() << "no coordinate library in this build";
    TempDir dir;
    ConversionOptions options;
    options.set_parse_string("xy");
    options.to_crs = "EPSG:4326";
    options.from_crs = "EPSG:32632";  // one zone west: 6 degrees less
    const Conversion run = convert(dir, survey(false, true), options, 1);
    ASSERT_TRUE(run.converted);
    EXPECT_NE(run.messages.find("WARNING: --from-crs overrides the file's coordinate system 'WGS 84 / UTM zone 33N'."),
              std::string::npos)
        << run.messages;
    // The easting of 500000 lies on the central meridian of either zone, so the longitude becomes
    // 9 instead of 15 degrees. The latitude comes from the same northing and stays as in the other
    // tests.
    EXPECT_TRUE(run.output.starts_with("9.0000000 45.1534772\r\n")) << run.output.substr(0, 40);
}

}  // namespace
}  // namespace tavrine
