#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/stream_lock.h"

#include "platform/file_stream.h"
#include "platform_test_folder.h"

namespace tavrine {
namespace {

// CTest gives a test pipes, never a terminal: each stream then reads as
// redirected, and no progress line is drawn on it; nor is a file or the
// null device (which the Windows C run-time takes for a terminal) one.
TEST(Console, ARedirectedStreamIsNoTerminal) {
    test::PlatformTestFolder folder;
    std::FILE* file = platform::open_file(folder.path("out.txt"), "wb");
    ASSERT_NE(file, nullptr);
#ifdef _WIN32
    std::FILE* null_device = platform::open_file("NUL", "wb");
#else
    std::FILE* null_device = platform::open_file("/dev/null", "wb");
#endif
    ASSERT_NE(null_device, nullptr);
    for (std::FILE* stream : {stdout, stderr, file, null_device}) {
        EXPECT_FALSE(platform::is_terminal(stream));
        EXPECT_EQ(platform::terminal_columns(stream), 0);
    }
    std::fclose(file);
    std::fclose(null_device);
}

// Asking twice is harmless: the program's entry may ask, and a library
// function after it.
TEST(Console, UnicodeAndBinaryStreamsCanBeAskedForMoreThanOnce) {
    platform::use_utf8_console_output();
    platform::use_utf8_console_output();
    platform::use_binary_standard_streams();
    platform::use_binary_standard_streams();
    platform::StreamLock lock(stderr);
    SUCCEED();
}

}  // namespace
}  // namespace tavrine
