// What a look at a file does with a name behind which no regular file
// lies: a named pipe whose writer never writes, a device. Refused at once,
// so that neither a program nor the worker that draws for a window waits on
// bytes that never come.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tavrine/point_sample.h"
#include "tavrine/app/top_view_worker.h"
#include "tests/libtavrine/library_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

// A named pipe held open for writing by the test itself, which never writes:
// a blocking read of it never returns.
class SilentPipe {
public:
    explicit SilentPipe(const std::string& path) : path_(path) {
        if (::mkfifo(path.c_str(), 0600) == 0) writer_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    }
    ~SilentPipe() {
        if (writer_ >= 0) ::close(writer_);
    }
    SilentPipe(const SilentPipe&) = delete;
    SilentPipe& operator=(const SilentPipe&) = delete;

    bool ok() const { return writer_ >= 0; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int writer_ = -1;
};

std::string refusal_of(const std::string& path) {
    return "ERROR: cannot open file '" + path + "': not a regular file";
}

TEST(SamplingOfNoRegularFile, IsRefusedAtOnce) {
    test::TempDir dir;
    SilentPipe pipe(dir.file("pipe.kvr"));
    ASSERT_TRUE(pipe.ok());
    ASSERT_EQ(::mkfifo(dir.file("unwritten.las").c_str(), 0600), 0);
    for (const std::string& path : {pipe.path(), dir.file("unwritten.las"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        try {
            (void)sample_points(path);
            ADD_FAILURE() << "sampled";
        } catch (const OpenError& error) {
            EXPECT_EQ(std::string(error.what()), refusal_of(path));
            EXPECT_EQ(error.error_number(), ENXIO);
        }
    }
}

// The worker's picture of a pipe says why there is none; the next request
// is drawn, and the worker ends when it goes.
TEST(TopViewWorkerOfNoRegularFile, SaysWhyAndDrawsTheNextRequest) {
    test::TempDir dir;
    SilentPipe pipe(dir.file("pipe.las"));
    ASSERT_TRUE(pipe.ok());
    LasFileBuilder las(2, 2);
    las.points = test::varied_points(300, 4);
    ASSERT_TRUE(las.write(dir.file("tile.las")));

    std::mutex mutex;
    std::condition_variable changed;
    int notices = 0;
    const auto wait_for_notice = [&](int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return notices >= count; });
    };
    TopViewWorker worker([&] {
        const std::lock_guard lock(mutex);
        ++notices;
        changed.notify_all();
    });

    const uint64_t of_pipe = worker.request(pipe.path(), 16, 16);
    wait_for_notice(1);
    const std::optional<TopViewWorker::Picture> refused = worker.take();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->request, of_pipe);
    EXPECT_EQ(refused->view.width, 0u);
    EXPECT_EQ(refused->message, refusal_of(pipe.path()));

    const uint64_t of_tile = worker.request(dir.file("tile.las"), 16, 8);
    wait_for_notice(2);
    const std::optional<TopViewWorker::Picture> drawn = worker.take();
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->request, of_tile);
    EXPECT_EQ(drawn->view.width, 16u);
    EXPECT_EQ(drawn->message, "");

    // Left drawing a pipe: the worker still ends.
    worker.request(pipe.path(), 16, 16);
}

}  // namespace
}  // namespace tavrine
