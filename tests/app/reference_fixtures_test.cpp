// Runs the reference conversion cases of the independent implementation
// through run_conversion and compares whole output files.

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/conversion_options.h"
#include "app/conversion_run.h"
#include "app/path_list.h"
#include "json_value.h"
#include "recording_host.h"
#include "temp_dir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::JsonValue;

// Compressed input is read by a later change; its groups are listed here
// until then. Emptying this set switches them on.
const std::set<std::string> kGroupsAwaitingCompressedReading = {};

// The build has to define TAVRINE_FIXTURES_DIR as a string.
fs::path reference_dir() { return fs::path(TAVRINE_FIXTURES_DIR) / "reference"; }

const std::optional<JsonValue>& manifest() {
    // Parsed on the first call and shared by all later ones. read_file returns an empty string for
    // a file it cannot open, so a missing manifest ends up as nullopt, which check_group turns
    // into a failure.
    static const std::optional<JsonValue> parsed = [] {
        const std::string text = test::read_file(reference_dir() / "manifest.json");
        return text.empty() ? std::nullopt : test::JsonParser(text).parse();
    }();
    return parsed;
}

// The first line where the two texts differ, for a readable failure.
std::string first_difference(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual), e(expected);
    std::string line_a, line_e;
    for (int line = 1;; ++line) {
        // Both streams are read in each round, even when one has ended. A failed getline can leave
        // the previous line in its string: for "x" against "x\nx" the second round compares "x"
        // with "x", and only the differing flags show that one text is shorter.
        const bool more_a = static_cast<bool>(std::getline(a, line_a));
        const bool more_e = static_cast<bool>(std::getline(e, line_e));
        // getline drops the line break, so "x" and "x\n" get here: they differ only in the final
        // line break.
        if (!more_a && !more_e) return "same lines, different bytes";
        if (line_a != line_e || more_a != more_e) {
            return "line " + std::to_string(line) + ": got '" + (more_a ? line_a : "<end>") + "', expected '" +
                   (more_e ? line_e : "<end>") + "'";
        }
    }
}

ConversionOptions options_of(const JsonValue& case_) {
    ConversionOptions options;
    // An option that is null in the manifest keeps the default of ConversionOptions.
    const JsonValue& given = case_["options"];
    if (!given["parse_string"].is_null()) options.set_parse_string(given["parse_string"].string);
    if (!given["precision"].is_null()) options.set_precision(given["precision"].number);
    if (!given["forced_format"].is_null()) options.set_forced_format(given["forced_format"].string);
    if (!given["overwrite"].is_null()) options.set_overwrite(given["overwrite"].boolean);
    return options;
}

// The parameter is a group name, which must equal the "group" value of cases in the manifest.
class ReferenceGroup : public testing::TestWithParam<const char*> {};

// `threads` 0 converts as the program does by default; a count of its own
// also cuts uncompressed files into small units, so that they spread.
void check_case(const JsonValue& case_, unsigned threads) {
    const std::string& name = case_["name"].string;
    SCOPED_TRACE(name);
    test::TempDir dir;
    // A failed ASSERT returns from check_case alone, so check_group goes on to the next case.
    ASSERT_TRUE(dir.ok());

    PathList list;
    std::set<std::string> inputs;
    for (const JsonValue& input : case_["inputs"].array) {
        const fs::path source = reference_dir() / input.string;
        const fs::path copy = dir.path() / source.filename();
        // The conversion works on copies because its outputs are expected beside the inputs.
        // Folders are dropped from the copy's name, so the inputs of one case need distinct file
        // names: copy_file reports an error when the target exists.
        ASSERT_TRUE(fs::copy_file(source, copy)) << source;
        list.add(copy.string());
        inputs.insert(source.filename().string());
    }

    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    ConversionOptions options = options_of(case_);
    if (threads != 0) {
        options.set_threads(threads);
        options.run_points = 5;
    }
    const bool all_converted = run_conversion(options, list, status, progress);

    bool all_ok = true;
    std::set<std::string> outputs;
    for (const JsonValue& expect : case_["expect"].array) {
        const std::string& state = expect["status"].string;
        // One status other than "ok" is enough for run_conversion to be expected to return false.
        all_ok = all_ok && state == "ok";
        // An input that cannot be opened has no output to compare. Other failures still need their
        // file, with the expected bytes.
        if (state == "open_failed") continue;
        outputs.insert(expect["output"].string);
        const fs::path output = dir.path() / expect["output"].string;
        ASSERT_TRUE(fs::exists(output)) << expect["output"].string << " was not written";
        const std::string actual = test::read_file(output);
        const std::string expected = test::read_file(reference_dir() / expect["expected"].string);
        // Comparing inside EXPECT_TRUE keeps whole files out of the failure message, which names
        // the first differing line instead.
        EXPECT_TRUE(actual == expected) << expect["output"].string << ": " << first_difference(actual, expected);
    }
    EXPECT_EQ(all_converted, all_ok);
    // Catches leftovers, such as a temporary file or an output for an input that could not be
    // opened.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string file = entry.path().filename().string();
        EXPECT_TRUE(inputs.count(file) || outputs.count(file)) << "unexpected file " << file;
    }
}

void check_group(const std::string& group, unsigned threads) {
    // The skip returns from this function, so a checkout without the fixtures passes over the
    // group.
    if (!fs::exists(reference_dir())) GTEST_SKIP() << "no reference fixtures at " << reference_dir();
    ASSERT_TRUE(manifest()) << "manifest.json cannot be read";

    // Counted first, so that a misspelt group name fails instead of passing with nothing compared.
    int count = 0;
    for (const JsonValue& case_ : (*manifest())["cases"].array) {
        if (case_["group"].string == group) ++count;
    }
    ASSERT_GT(count, 0) << "no case in group " << group;
    if (kGroupsAwaitingCompressedReading.count(group)) {
        GTEST_SKIP() << count << " cases of group " << group << " wait for compressed reading";
    }
    for (const JsonValue& case_ : (*manifest())["cases"].array) {
        if (case_["group"].string == group) check_case(case_, threads);
    }
}

TEST_P(ReferenceGroup, OutputsMatchByteForByte) { check_group(GetParam(), 0); }
// Compares with the same expected files as the default run, so the thread count must not change a
// byte.
TEST_P(ReferenceGroup, OutputsMatchByteForByteAtEightThreads) { check_group(GetParam(), 8); }

// The last argument makes the group name the end of the test name, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceGroup,
                         testing::Values("formats", "scales", "symbols", "records", "kvr", "kvr_large"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace tavrine
