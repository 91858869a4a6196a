// Runs the reference conversion cases of the independent implementation
// through run_conversion and compares whole output files.

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "fixture_cases.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::JsonValue;

// Compressed input is read by a later change; its groups are listed here
// until then. Emptying this set switches them on.
const std::set<std::string> kGroupsAwaitingCompressedReading = {};

fs::path reference_dir() { return fs::path(TAVRINE_FIXTURES_DIR) / "reference"; }

const std::optional<JsonValue>& manifest() {
    static const std::optional<JsonValue> parsed = test::read_manifest(reference_dir());
    return parsed;
}

class ReferenceGroup : public testing::TestWithParam<const char*> {};

void check_group(const std::string& group, unsigned threads) {
    if (!fs::exists(reference_dir())) GTEST_SKIP() << "no reference fixtures at " << reference_dir();
    ASSERT_TRUE(manifest()) << "manifest.json cannot be read";

    int count = 0;
    for (const JsonValue& case_ : (*manifest())["cases"].array) {
        if (case_["group"].string == group) ++count;
    }
    ASSERT_GT(count, 0) << "no case in group " << group;
    if (kGroupsAwaitingCompressedReading.count(group)) {
        GTEST_SKIP() << count << " cases of group " << group << " wait for compressed reading";
    }
    for (const JsonValue& case_ : (*manifest())["cases"].array) {
        if (case_["group"].string == group) test::check_case(reference_dir(), case_, threads);
    }
}

TEST_P(ReferenceGroup, OutputsMatchByteForByte) { check_group(GetParam(), 0); }
TEST_P(ReferenceGroup, OutputsMatchByteForByteAtEightThreads) { check_group(GetParam(), 8); }

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceGroup,
                         testing::Values("formats", "scales", "symbols", "records", "kvr", "kvr_large"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace tavrine
