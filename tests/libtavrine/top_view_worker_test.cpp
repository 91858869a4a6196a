// The top view drawn on a thread of its own: the newest request wins, and a
// picture no longer wanted is never handed over.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include <gtest/gtest.h>

#include "tavrine/app/top_view_worker.h"
#include "tests/libtavrine/library_fixtures.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stoppable_wait.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

// Counts the worker's notices, and holds its first picture until told.
struct Seam {
    // Guards the counters below, which the worker's callbacks change on its thread and the test
    // reads on its own.
    std::mutex mutex;
    std::condition_variable_any changed;
    int notices = 0;
    int started = 0;
    bool release_first = false;

    void notify() {
        const std::lock_guard lock(mutex);
        ++notices;
        changed.notify_all();
    }
    // Only the first call waits; later ones just raise the count, so a second drawing runs
    // straight through.
    void hold(std::stop_token stop) {
        std::unique_lock lock(mutex);
        if (++started == 1) {
            changed.notify_all();
            // Waiting gives up the mutex, so the test can see started become 1; a stop request
            // ends the wait as well as release_first does.
            test::wait_unless_stopped(changed, lock, stop, [&] { return release_first; });
        }
    }
    // The predicate runs with the mutex held, so it may read the counters but must not lock again.
    // There is no time limit.
    template <typename Done>
    void wait_for(Done done) {
        std::unique_lock lock(mutex);
        changed.wait(lock, done);
    }
};

std::string write_las(const std::string& path) {
    LasFileBuilder las(2, 2);
    las.points = test::varied_points(500, 3);
    // A function that returns a value cannot use ASSERT_TRUE, so a failed write is recorded and
    // the test goes on.
    EXPECT_TRUE(las.write(path));
    return path;
}

TEST(TopViewWorker, TheNewestRequestWinsAndTheOneItStoppedIsNeverHandedOver) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string first = write_las(dir.file("first.las"));
    const std::string second = write_las(dir.file("second.las"));
    // Declared before the worker so that it outlives it: both callbacks hold it by reference.
    Seam seam;
    TopViewWorker worker([&] { seam.notify(); });
    worker.set_hook([&](std::stop_token stop) { seam.hold(std::move(stop)); });

    const uint64_t one = worker.request(first, 32, 32);
    // Without this wait the second request could arrive before the first drawing began, and
    // nothing would be stopped midway.
    seam.wait_for([&] { return seam.started == 1; });  // the first is being drawn, and held
    const uint64_t two = worker.request(second, 48, 24);  // stops the first
    seam.wait_for([&] { return seam.notices == 1; });
    const std::optional<TopViewWorker::Picture> picture = worker.take();
    ASSERT_TRUE(picture.has_value());
    EXPECT_NE(one, two);
    EXPECT_EQ(picture->request, two);
    EXPECT_EQ(picture->view.width, 48u);
    EXPECT_EQ(picture->view.height, 24u);
    EXPECT_EQ(picture->view.rgba.size(), 48u * 24u * 4u);
    EXPECT_FALSE(worker.take().has_value());  // taken once
    worker.request(first, 8, 8);              // after the second: the stopped first said nothing
    // At least two, not exactly two, so a surplus notice fails the count below instead of leaving
    // this wait stuck.
    seam.wait_for([&] { return seam.notices >= 2; });
    const std::optional<TopViewWorker::Picture> last = worker.take();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->view.width, 8u);
    // The worker is still alive and may call notify, so the last look at the count takes the mutex
    // too.
    const std::lock_guard lock(seam.mutex);
    EXPECT_EQ(seam.notices, 2);
}

TEST(TopViewWorker, AFileThatCannotBeReadGivesAnEmptyPictureAndWhy) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    Seam seam;
    TopViewWorker worker([&] { seam.notify(); });
    worker.request(dir.file("missing.las"), 16, 16);
    seam.wait_for([&] { return seam.notices == 1; });
    const std::optional<TopViewWorker::Picture> picture = worker.take();
    ASSERT_TRUE(picture.has_value());
    // A failure still raises a notice and hands over a picture, with zero width and the reason in
    // its message.
    EXPECT_EQ(picture->view.width, 0u);
    EXPECT_NE(picture->message.find("cannot open file"), std::string::npos) << picture->message;
}

}  // namespace
}  // namespace tavrine
