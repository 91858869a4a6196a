// A conversion on a thread of its own, as the dialogs run one: what arrives
// in its mailbox, and a cancel asked for while the run is held.

#ifdef _WIN32
#include <windows.h>
#endif

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "tavrine/app/background_conversion.h"
#include "tests/libtavrine/library_fixtures.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stoppable_wait.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

// Waits for the run's notices as a window's event loop would, and gathers
// what they announced until the run says it is over.
struct Window {
    std::mutex mutex;
    std::condition_variable noticed;
    int notices = 0;

    void notify() {
        const std::lock_guard lock(mutex);
        ++notices;
        noticed.notify_all();
    }
    BackgroundConversion::Report until_finished(BackgroundConversion& run) {
        BackgroundConversion::Report all;
        for (int taken = 0; !all.finished;) {
            {
                std::unique_lock lock(mutex);
                noticed.wait(lock, [&] { return notices > taken; });
                taken = notices;
            }
            BackgroundConversion::Report report = run.take();
            all.texts.insert(all.texts.end(), report.texts.begin(), report.texts.end());
            all.files.insert(all.files.end(), report.files.begin(), report.files.end());
            if (report.progress) {
                all.progress = true;
                all.run_done = report.run_done;
                all.run_total = report.run_total;
            }
            all.finished = report.finished;
        }
        return all;
    }
};

std::string write_las(const fs::path& path, int points) {
    LasFileBuilder las(2, 0);
    las.points = test::varied_points(static_cast<size_t>(points), 4);
    EXPECT_TRUE(las.write(path.string()));
    return path.string();
}

TEST(BackgroundConversion, ReportsTheRunAndEndsItsThread) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    InputList list;
    list.add(write_las(dir.path() / "a.las", 300));
    list.add((dir.path() / "missing.las").string());
    Window window;
    BackgroundConversion run(list, {.output_dir = dir.path() / "out"}, [&] { window.notify(); });
    const BackgroundConversion::Report report = window.until_finished(run);
    run.wait();

    ASSERT_EQ(report.files.size(), 2u);
    EXPECT_EQ(report.files[0].outcome, ConvertOutcome::converted);
    EXPECT_EQ(report.files[0].output, (dir.path() / "out" / "a.pts").string());
    EXPECT_EQ(report.files[1].outcome, ConvertOutcome::failed);
    ASSERT_FALSE(report.texts.empty());
    EXPECT_EQ(report.texts.front(), "unzipping 'a.las' ... (1 of 2)");
    EXPECT_TRUE(report.texts.back().starts_with("1 of 2 files converted, 1 failed - took ")) << report.texts.back();
    EXPECT_EQ(report.run_done, 300u);
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "a.pts"));
}

// A window's notice: the report goes to what shows it, and the answer says
// whether it was the run's last, once the run's thread has ended.
TEST(BackgroundConversion, TakeAndShowSaysWhenTheReportWasTheLast) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    InputList list;
    list.add((dir.path() / "missing.las").string());
    BackgroundConversion run(list, {.output_dir = dir.path() / "out"}, [] {});
    run.wait();
    std::vector<std::string> shown;
    EXPECT_TRUE(run.take_and_show([&](const BackgroundConversion::Report& report) {
        ASSERT_FALSE(report.texts.empty());
        shown.push_back(report.texts.back());
    }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].starts_with("0 of 1 file converted, 1 failed")) << shown[0];
}

// The run is held inside its first file until the cancel has been asked
// for: the file in progress then ends without an output, whatever the
// threads' timing.
TEST(BackgroundConversion, ACancelEndsTheFileInProgressWithoutItsOutput) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    InputList list;
    list.add(write_las(dir.path() / "big.las", 100'000));
    list.add(write_las(dir.path() / "later.las", 10));

    std::mutex mutex;
    std::condition_variable_any changed;
    bool held = false;
    Window window;
    auto hold = [&](size_t, uint64_t done, std::stop_token stop) {
        if (done == 0) return;
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        test::wait_unless_stopped(changed, lock, stop, [] { return false; });  // until the cancel
    };
    BackgroundConversion run(list, {.output_dir = dir.path() / "out", .threads = 1}, [&] { window.notify(); }, hold);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    run.cancel();
    const BackgroundConversion::Report report = window.until_finished(run);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].outcome, ConvertOutcome::cancelled);
    EXPECT_EQ(report.texts.back(), "run cancelled after 0 of 2 files.");
    EXPECT_EQ(test::files_in(dir.path() / "out"), std::vector<std::string>{});
}

#ifdef _WIN32
// A named pipe whose server serves the first `served` bytes of `bytes` to
// the reader that opens it and then holds the rest back until it goes.
class StalledPipe {
public:
    StalledPipe(std::wstring name, std::string bytes, size_t served)
        : name_(std::move(name)), bytes_(std::move(bytes)), served_(served) {
        pipe_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64 << 10, 0, 0,
                                 nullptr);
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (pipe_ == INVALID_HANDLE_VALUE) return;
        server_ = std::thread([this] {
            if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
            DWORD written = 0;
            WriteFile(pipe_, bytes_.data(), static_cast<DWORD>(served_), &written, nullptr);
            WaitForSingleObject(release_, INFINITE);
        });
    }
    ~StalledPipe() {
        SetEvent(release_);
        // A server still waiting for its reader gets one that goes at once.
        const HANDLE client = CreateFileW(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (server_.joinable()) server_.join();
        if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
        CloseHandle(release_);
    }
    StalledPipe(const StalledPipe&) = delete;
    StalledPipe& operator=(const StalledPipe&) = delete;

    bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }

private:
    std::wstring name_;
    std::string bytes_;
    size_t served_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE release_ = nullptr;
    std::thread server_;
};

// The dialog's Cancel and close box end a run whose input holds its data
// back: the pipe serves the header and fewer points than a batch, so the
// run waits in its read, where no stop is seen, before or after the cancel
// is asked for; it ends all the same, without the file's output.
TEST(BackgroundConversion, ACancelEndsARunWaitingForItsInput) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string bytes = test::read_file(write_las(dir.path() / "big.las", 100'000));
    const uint32_t point_offset = static_cast<uint8_t>(bytes[96]) | static_cast<uint8_t>(bytes[97]) << 8 |
                                  static_cast<uint8_t>(bytes[98]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[99])) << 24;
    const uint32_t record_length = static_cast<uint8_t>(bytes[105]) | static_cast<uint8_t>(bytes[106]) << 8;
    const std::wstring pipe_name = L"\\\\.\\pipe\\tavrine_background_" + std::to_wstring(GetCurrentProcessId());
    StalledPipe pipe(pipe_name, bytes, point_offset + 100 * record_length);
    ASSERT_TRUE(pipe.ok());
    InputList list;
    list.add(platform::utf8_from_path(fs::path(pipe_name)));

    Window window;
    BackgroundConversion run(list, {.output_dir = dir.path() / "out", .threads = 1}, [&] { window.notify(); });
    {
        std::unique_lock lock(window.mutex);
        window.noticed.wait(lock, [&] { return window.notices > 0; });  // the file is under way
    }
    run.cancel();
    run.wait();
    const BackgroundConversion::Report report = window.until_finished(run);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].outcome, ConvertOutcome::cancelled);
    EXPECT_EQ(report.texts.back(), "run cancelled after 0 of 1 files.");
    EXPECT_EQ(test::files_in(dir.path() / "out"), std::vector<std::string>{});
}
#endif

}  // namespace
}  // namespace tavrine
