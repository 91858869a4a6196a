// A run stopped on request: the file in progress loses its unfinished
// output, the files finished before keep theirs, and the status line says
// how far the run came. The stop is requested from the run's own progress
// calls, so that where it lands does not depend on any thread's timing.

#include <algorithm>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/conversion_run.h"
#include "recording_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::files_in;
using test::TempDir;

// Asks for the stop once file `file` has written `after_points` points.
class StoppingProgressBar : public test::RecordingProgressBar {
public:
    // The bar holds only a reference to the source, so the source must outlive it. `file` counts
    // from 0, like the index that begin_file() receives.
    StoppingProgressBar(std::stop_source& source, int32_t file, int64_t after_points)
        : source_(source), file_(file), after_points_(after_points) {}
    void begin_file(int32_t index, int32_t count) override {
        RecordingProgressBar::begin_file(index, count);
        current_ = index;
    }
    void set_points(int64_t done, int64_t total) override {
        RecordingProgressBar::set_points(done, total);
        // Reports come in steps, so `done` may jump past the mark and has to be compared with >=.
        // A mark of 0 is met by a report of 0 points. Later reports ask again, which a stop_source
        // that was already stopped ignores.
        if (current_ == file_ && done >= after_points_) source_.request_stop();
    }

private:
    std::stop_source& source_;
    int32_t file_;
    int64_t after_points_;
    // No file has index -1, so no report can ask for the stop before the first begin_file().
    int32_t current_ = -1;
};

TEST(ConversionCancel, AStopDuringTheSecondOfThreeFilesKeepsTheFirstAndNothingElse) {
    LasFileBuilder builder(2, 1);
    for (int i = 0; i < 100'000; ++i) builder.add_point({.x = i, .y = -i, .z = 7, .gps_time = i * 0.5});
    for (const unsigned threads : {1u, 2u, 8u}) {
        for (const int64_t after : {int64_t{0}, int64_t{5'000}, int64_t{50'000}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, stop after " << after << " points");
            TempDir dir;
            for (const char* name : {"a.las", "b.las", "c.las"}) ASSERT_TRUE(builder.write(dir.file(name)));
            ConversionOptions options;
            options.set_threads(threads);
            // Units of 1'000 points split each file of 100'000 into 100 units, and a minimum of 0
            // lets threads take it, so the rounds with 2 and 8 threads run in parallel.
            options.run_points = 1'000;
            options.min_parallel_points = 0;
            PathList list;
            for (const char* name : {"a.las", "b.las", "c.las"}) list.add(dir.file(name));
            // A stop_source cannot be reset once stopped, so each round needs its own.
            std::stop_source source;
            test::RecordingStatusLine status;
            StoppingProgressBar progress(source, 1, after);
            test::RecordingObserver observer;
            StderrCapture quiet;
            const RunSummary summary = run_conversion(options, list, status, progress, source.get_token(), &observer);
            EXPECT_FALSE(summary.all_converted());
            EXPECT_TRUE(summary.cancelled);
            EXPECT_EQ(summary.converted, 1);
            EXPECT_EQ(summary.failed, 0) << "a stopped file is no failure";
            // The stopped file is still reported to the observer, the third one is not. The check
            // is an ASSERT because files[1] is read next.
            ASSERT_EQ(observer.files.size(), 2u);
            EXPECT_EQ(observer.files[1].outcome, FileOutcome::cancelled);
            EXPECT_EQ(status.last(), "run cancelled after 1 of 3 files.");
            // The whole folder is compared, so a b.pts left behind, or a leftover under any other
            // name, fails the test.
            EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"a.las", "a.pts", "b.las", "c.las"}));
            EXPECT_EQ(progress.files.size(), 2u) << "the third file is never begun";
        }
    }
}

TEST(ConversionCancel, AStopBeforeTheRunConvertsNothing) {
    TempDir dir;
    LasFileBuilder builder(2, 0);
    builder.add_point({.x = 1});
    ASSERT_TRUE(builder.write(dir.file("a.las")));
    PathList list;
    list.add(dir.file("a.las"));
    std::stop_source source;
    // The token is already stopped when the run receives it, so not even the first file may begin.
    source.request_stop();
    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    EXPECT_FALSE(run_conversion(ConversionOptions{}, list, status, progress, source.get_token()).all_converted());
    // Comparing all texts, not just the last, also shows that no "unzipping" line came before the
    // closing one.
    EXPECT_EQ(status.texts, std::vector<std::string>{"run cancelled after 0 of 1 files."});
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"a.las"});
}

}  // namespace
}  // namespace tavrine
