#pragma once

// Runs one conversion case of the independent implementation's fixture sets
// (a manifest.json beside one folder per case) through run_conversion and
// compares whole output files.

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "convert/conversion_options.h"
#include "convert/conversion_run.h"
#include "convert/path_list.h"
#include "json_value.h"
#include "recording_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/stderr_capture.h"

namespace tavrine::test {

inline std::optional<JsonValue> read_manifest(const std::filesystem::path& fixture_set) {
    const std::string text = read_file(fixture_set / "manifest.json");
    return text.empty() ? std::nullopt : JsonParser(text).parse();
}

// The first line where the two texts differ, for a readable failure.
inline std::string first_difference(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual), e(expected);
    std::string line_a, line_e;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, line_a));
        const bool more_e = static_cast<bool>(std::getline(e, line_e));
        if (!more_a && !more_e) return "same lines, different bytes";
        if (line_a != line_e || more_a != more_e) {
            return "line " + std::to_string(line) + ": got '" + (more_a ? line_a : "<end>") + "', expected '" +
                   (more_e ? line_e : "<end>") + "'";
        }
    }
}

inline ConversionOptions options_of(const JsonValue& case_) {
    ConversionOptions options;
    const JsonValue& given = case_["options"];
    if (!given["parse_string"].is_null()) options.set_parse_string(given["parse_string"].string);
    if (!given["precision"].is_null()) options.set_precision(given["precision"].number);
    if (!given["forced_format"].is_null()) options.set_forced_format(given["forced_format"].string);
    if (!given["overwrite"].is_null()) options.set_overwrite(given["overwrite"].boolean);
    return options;
}

// Copies the case's inputs into a fresh folder, converts them and compares
// every output. The run's result must say whether every input converted; a
// file whose points end early (the end-of-file warning) keeps its output and
// may count as converted or not. `threads` 0 converts as the program does by
// default; a count of its own also cuts uncompressed files into small units,
// so that they spread over the threads.
inline void check_case(const std::filesystem::path& fixture_set, const JsonValue& case_, unsigned threads = 0) {
    namespace fs = std::filesystem;
    const std::string& name = case_["name"].string;
    SCOPED_TRACE(name);
    TempDir dir;
    ASSERT_TRUE(dir.ok());

    PathList list;
    std::set<std::string> inputs;
    for (const JsonValue& input : case_["inputs"].array) {
        const fs::path source = fixture_set / input.string;
        const fs::path copy = dir.path() / source.filename();
        ASSERT_TRUE(fs::copy_file(source, copy)) << source;
        list.add(copy.string());
        inputs.insert(source.filename().string());
    }

    RecordingStatusLine status;
    RecordingProgressBar progress;
    StderrCapture errors;
    ConversionOptions options = options_of(case_);
    if (threads != 0) {
        options.set_threads(threads);
        options.run_points = 5;
        options.min_parallel_points = 0;
    }
    const bool all_converted = run_conversion(options, list, status, progress).all_converted();
    const bool ended_early = errors.take().find("WARNING: end-of-file") != std::string::npos;

    bool all_ok = true;
    std::set<std::string> outputs;
    for (const JsonValue& expect : case_["expect"].array) {
        const std::string& state = expect["status"].string;
        all_ok = all_ok && state == "ok";
        if (state == "open_failed") continue;
        outputs.insert(expect["output"].string);
        const fs::path output = dir.path() / expect["output"].string;
        ASSERT_TRUE(fs::exists(output)) << expect["output"].string << " was not written";
        const std::string actual = read_file(output);
        const std::string expected = read_file(fixture_set / expect["expected"].string);
        EXPECT_TRUE(actual == expected) << expect["output"].string << ": " << first_difference(actual, expected);
    }
    const bool counted_incomplete = ended_early && !all_converted;
    if (!counted_incomplete) {
        EXPECT_EQ(all_converted, all_ok);
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string file = entry.path().filename().string();
        EXPECT_TRUE(inputs.count(file) || outputs.count(file)) << "unexpected file " << file;
    }
}

}  // namespace tavrine::test
