// Runs the independent implementation's damaged KVR files through
// run_conversion: files cut at every landmark of a chunk, and files with bits
// flipped in their coded chunks or chunk table. Damaged coded data still
// decodes exactly as the format defines until the stream ends, so every
// output, points up to the end-of-file warning, must match byte for byte.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "fixture_cases.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::JsonValue;

fs::path damaged_dir() { return fs::path(TAVRINE_FIXTURES_DIR) / "damaged"; }

const std::optional<JsonValue>& manifest() {
    static const std::optional<JsonValue> parsed = test::read_manifest(damaged_dir());
    return parsed;
}

class DamagedGroup : public testing::TestWithParam<const char*> {};

void check_group(const std::string& group, unsigned threads) {
    if (!fs::exists(damaged_dir())) GTEST_SKIP() << "no damaged fixtures at " << damaged_dir();
    ASSERT_TRUE(manifest()) << "manifest.json cannot be read";

    int count = 0;
    for (const JsonValue& case_ : (*manifest())["cases"].array) {
        if (case_["group"].string != group) continue;
        ++count;
        test::check_case(damaged_dir(), case_, threads);
    }
    EXPECT_GT(count, 0) << "no case in group " << group;
}

TEST_P(DamagedGroup, OutputsMatchByteForByte) { check_group(GetParam(), 0); }
TEST_P(DamagedGroup, OutputsMatchByteForByteAtEightThreads) { check_group(GetParam(), 8); }

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedGroup, testing::Values("kvr_cut", "kvr_flip"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace tavrine
