// Conversions whose output cannot be written whole (a file size limit stands
// in for a full disk): the message names the output and the system's reason,
// the file counts as failed, and no file, partial or not, takes the final
// name; an earlier output of that name is left byte for byte.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "las/information_record.h"
#include "convert/conversion_run.h"
#include "convert/output_choice.h"
#include "file_size_limit.h"
#include "recording_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::files_in;
using test::TempDir;

constexpr const char* kEarlierOutput = "an earlier output\r\n";

// 5000 points of format 2: more text than the writer's 64 KiB buffer, also as xyz alone.
LasFileBuilder large_input(bool ptx_record) {
    LasFileBuilder builder(2, 2);
    for (int i = 0; i < 5000; ++i) {
        builder.add_point({.x = 123456 + i, .y = -789, .z = 5, .intensity = 3000, .red = 10, .green = 20, .blue = 30});
    }
    if (ptx_record) {
        LasBuilderVlr vlr{.user_id = "Vellorin", .record_id = kPtxRecordId};
        vlr.payload.assign(272, 0);
        vlr.payload[16] = 'x', vlr.payload[17] = 'y', vlr.payload[18] = 'z';
        vlr.payload[32] = 1;  // one column
        vlr.payload[40] = 1;  // one row
        builder.add_vlr(vlr);
    }
    return builder;
}

struct Result {
    std::optional<FileOutcome> outcome;
    std::string status;  // the last status text
};

// Converts with --overwrite in a child process limited to `limit` bytes per file.
Result convert_with_limit(const std::string& input, uint64_t limit) {
    const auto text = test::run_with_file_size_limit(limit, [&] {
        ConversionOptions options;
        options.set_overwrite(true);
        test::RecordingStatusLine status;
        test::RecordingProgressBar progress;
        const FileOutcome outcome = convert_file(options, input, status, progress);
        std::string text(1, static_cast<char>('0' + static_cast<int>(outcome)));
        text += status.last();
        return text;
    });
    Result result;
    if (!text || text->empty()) return result;
    result.outcome = static_cast<FileOutcome>((*text)[0] - '0');
    result.status = text->substr(1);
    return result;
}

TEST(ConversionWriteFailure, LeavesNoPartialOutputWhereverTheLimitFalls) {
    for (const bool ptx : {false, true}) {
        const char* output_name = ptx ? "in.ptx" : "in.pts";
        SCOPED_TRACE(output_name);
        TempDir dir;
        const std::string input = dir.file("in.las");
        const std::string output = dir.file(output_name);
        ASSERT_TRUE(large_input(ptx).write(input));

        // The whole text, to place the limits.
        {
            ConversionOptions options;
            test::RecordingStatusLine status;
            test::RecordingProgressBar progress;
            StderrCapture quiet;
            ASSERT_EQ(convert_file(options, input, status, progress), FileOutcome::converted);
        }
        const std::string whole = test::read_file(output);
        const size_t header_end = whole.find(ptx ? "123" : "\r\n") + (ptx ? 0 : 2);
        ASSERT_GT(whole.size(), size_t{64 * 1024});
        ASSERT_GT(header_end, size_t{4});

        struct Limit {
            const char* where;
            uint64_t bytes;
        };
        const Limit limits[] = {
            {"no byte", 0},
            {"inside the header lines", header_end - 3},
            {"inside the first point line", header_end + 5},
            {"inside a point line after the first 64 KiB", 64 * 1024 + 10},
            {"all but the last byte", whole.size() - 1},
        };
        for (const Limit& limit : limits) {
            SCOPED_TRACE(limit.where);
            test::write_file(output, kEarlierOutput);
            const Result result = convert_with_limit(input, limit.bytes);
            ASSERT_TRUE(result.outcome) << "the child did not finish";
            EXPECT_EQ(*result.outcome, FileOutcome::failed);
            EXPECT_EQ(result.status, "ERROR: cannot write '" + output + "': File too large");
            EXPECT_EQ(test::read_file(output), kEarlierOutput);
            EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las", output_name}))
                << "a temporary file was left";
        }

        const Result fits = convert_with_limit(input, whole.size());
        ASSERT_TRUE(fits.outcome);
        EXPECT_EQ(*fits.outcome, FileOutcome::converted);
        EXPECT_TRUE(test::read_file(output) == whole);
        EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las", output_name}));
    }
}

TEST(ConversionWriteFailure, WithoutAnEarlierOutputNoFileAppears) {
    TempDir dir;
    ASSERT_TRUE(large_input(false).write(dir.file("in.las")));
    const Result result = convert_with_limit(dir.file("in.las"), 1000);
    ASSERT_TRUE(result.outcome);
    EXPECT_EQ(*result.outcome, FileOutcome::failed);
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las"}));
}

TEST(ConversionWriteFailure, AFolderThatTakesNoFileIsReportedTheSameWay) {
    TempDir dir;
    ASSERT_TRUE(large_input(false).write(dir.file("in.las")));
    // The input, reached through a link in a folder where no file may be
    // created: the output would go beside the link.
    fs::create_directory(dir.path() / "data");
    fs::create_symlink(dir.path() / "in.las", dir.path() / "data" / "in.las");
    fs::permissions(dir.path() / "data", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((dir.path() / "data").c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights beyond file permissions";
    ConversionOptions options;
    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    StderrCapture quiet;
    EXPECT_EQ(convert_file(options, dir.file("data/in.las"), status, progress), FileOutcome::failed);
    EXPECT_EQ(status.last(), "ERROR: cannot write '" + dir.file("data/in.pts") + "': Permission denied");
    fs::permissions(dir.path() / "data", fs::perms::owner_all);
    EXPECT_EQ(files_in(dir.path() / "data"), (std::vector<std::string>{"in.las"}));
}

// A rejected parse string leaves the header lines written before the check
// as its output, but never in place of an earlier one.
TEST(ConversionWriteFailure, ARejectedParseStringNeverReplacesAnEarlierOutput) {
    TempDir dir;
    ASSERT_TRUE(large_input(false).write(dir.file("in.las")));
    test::write_file(dir.path() / "in.pts", kEarlierOutput);
    ConversionOptions options;
    options.set_overwrite(true);
    options.set_parse_string("xyzq");
    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    StderrCapture quiet;
    EXPECT_EQ(convert_file(options, dir.file("in.las"), status, progress), FileOutcome::failed);
    EXPECT_EQ(status.last(), "ERROR: cannot open writer.");
    EXPECT_EQ(test::read_file(dir.path() / "in.pts"), kEarlierOutput);
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"in.las", "in.pts"}));

    fs::remove(dir.path() / "in.pts");
    EXPECT_EQ(convert_file(options, dir.file("in.las"), status, progress), FileOutcome::failed);
    EXPECT_EQ(test::read_file(dir.path() / "in.pts"), "5000       \r\n");
}

}  // namespace
}  // namespace tavrine
