#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/stream_lock.h"

namespace tavrine {
namespace {

using platform::StandardStream;

// CTest gives a test pipes, never a terminal: each stream then reads as
// redirected, and no progress line is drawn on it.
TEST(Console, ARedirectedStreamIsNoTerminalAndGetsNoProgressLine) {
    for (StandardStream stream : {StandardStream::output, StandardStream::error}) {
        SCOPED_TRACE(static_cast<int>(stream));
        EXPECT_FALSE(platform::is_terminal(stream));
        EXPECT_EQ(platform::terminal_columns(stream), 0);
        EXPECT_EQ(platform::prepare_line_rewrite(stream), platform::LineRewrite::none);
    }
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
