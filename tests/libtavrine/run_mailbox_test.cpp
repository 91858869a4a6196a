// What a conversion on one thread hands to a window's thread.

#include "tavrine/app/run_mailbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tavrine/paths.h"

namespace tavrine {
namespace {

// A report as the conversion makes it: a file starts, then its progress.
struct Step {
    size_t file;
    size_t count;
    uint64_t done;
    uint64_t total;
};

struct ProgressCase {
    const char* name;
    std::vector<Step> steps;
    uint64_t run_done, run_total;  // after the last step
};

class RunProgressTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(RunProgressTest, FollowsTheWholeRun) {
    RunMailbox mailbox({});
    size_t started = SIZE_MAX;
    for (const Step& step : GetParam().steps) {
        if (step.file != started) mailbox.file_started(step.file, step.count);
        started = step.file;
        mailbox.progress(step.done, step.total);
    }
    const RunMailbox::Report contents = mailbox.take();
    EXPECT_TRUE(contents.progress);
    EXPECT_EQ(contents.run_done, GetParam().run_done);
    EXPECT_EQ(contents.run_total, GetParam().run_total);
}

constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Cases, RunProgressTest,
    testing::Values(
        ProgressCase{"one_file_midway", {{0, 1, 40, 100}}, 40, 100},
        // The unopened second file is taken to hold as many points as the first.
        ProgressCase{"end_of_the_first_of_two", {{0, 2, 3, 3}}, 3, 6},
        ProgressCase{"second_of_two_opened", {{0, 2, 3, 3}, {1, 2, 0, 2500}}, 3, 2503},
        ProgressCase{"end_of_two", {{0, 2, 3, 3}, {1, 2, 2500, 2500}}, 2503, 2503},
        ProgressCase{"done_beyond_total_is_the_total", {{0, 1, 120, 100}}, 100, 100},
        ProgressCase{"a_header_claiming_two_to_the_64", {{0, 3, 10, kHuge}}, 10, kHuge},
        ProgressCase{"claims_that_add_up_beyond_64_bits", {{0, 2, 5, kHuge}, {1, 2, 7, kHuge}}, kHuge, kHuge}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// With several files, a file's line names its place, as the progress line does.
TEST(RunMailbox, StatusLinesNameTheFilesPlace) {
    RunMailbox mailbox({});
    mailbox.status("unzipping 'alone.las' ...");
    mailbox.file_started(1, 3);
    mailbox.status("unzipping 'b.las' ...");
    mailbox.status("ERROR: cannot open file.");
    mailbox.file_started(0, 1);
    mailbox.status("unzipping 'a.las' ...");
    EXPECT_EQ(mailbox.take().texts, (std::vector<std::string>{"unzipping 'alone.las' ...",
                                                              "unzipping 'b.las' ... (2 of 3)",
                                                              "ERROR: cannot open file.", "unzipping 'a.las' ..."}));
}

TEST(RunMailbox, FileEndsCarryTheirMessagesLineByLine) {
    RunMailbox mailbox({});
    ConvertResult failed;
    failed.outcome = ConvertOutcome::failed;
    failed.messages = "ERROR: cannot open file 'a.las'\nERROR: cannot open file.\n";
    ConvertResult converted;
    converted.outcome = ConvertOutcome::converted;
    converted.output = path_from_name("out/caf\xc3\xa9.pts");
    mailbox.file_finished(0, failed);
    mailbox.file_finished(1, converted);
    const RunMailbox::Report contents = mailbox.take();
    ASSERT_EQ(contents.files.size(), 2u);
    EXPECT_EQ(contents.files[0].index, 0u);
    EXPECT_EQ(contents.files[0].outcome, ConvertOutcome::failed);
    EXPECT_EQ(contents.files[0].messages,
              (std::vector<std::string>{"ERROR: cannot open file 'a.las'", "ERROR: cannot open file."}));
    EXPECT_EQ(contents.files[1].outcome, ConvertOutcome::converted);
    EXPECT_TRUE(contents.files[1].messages.empty());
    // The file written, by its name as the list names files: "Open folder"
    // shows its folder.
    EXPECT_EQ(contents.files[0].output, "");
    EXPECT_EQ(contents.files[1].output, "out/caf\xc3\xa9.pts");
}

// One notice is on its way until the window takes what it announced: a fast
// run cannot fill the message queue.
TEST(RunMailbox, NotifiesOnlyWhenItStopsBeingEmpty) {
    int notices = 0;
    RunMailbox mailbox([&] { ++notices; });
    mailbox.status("one");
    mailbox.progress(1, 2);
    mailbox.status("two");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(mailbox.take().texts.size(), 2u);
    EXPECT_FALSE(mailbox.take().progress);  // nothing new since
    mailbox.finish();
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(mailbox.take().finished);
}

}  // namespace
}  // namespace tavrine
