/*
 * Checks, byte for byte, what the progress display of the command line writes to a terminal. The
 * progress_line cases compare its text with literals for a given state, time and width; the bar
 * and status line cases write to a temporary stream, mostly under a clock and a width the test
 * controls, and compare what arrived there, carriage returns included. Stream and clock are
 * declared before the bar that uses them, so they outlive it. Where the expected text is built
 * with progress_line itself, the moment of drawing is under test, not the wording.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "cli/progress_line.h"
#include "cli/terminal_progress_bar.h"
#include "cli/terminal_status_line.h"
#include "tests/support/temporary_stream.h"

namespace tavrine {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// Everything written to a temporary stream, read back.
class CapturedStream {
public:
    CapturedStream() : file_(test::temporary_stream()) {}
    ~CapturedStream() {
        if (file_) std::fclose(file_);
    }
    std::FILE* get() const { return file_; }
    // The write position doubles as the byte count, because the tests only append. C requires a
    // reposition or flush between writing and reading the same stream, which the rewind also
    // provides.
    std::string text() const {
        std::fflush(file_);
        std::string out(static_cast<size_t>(std::ftell(file_)), '\0');
        std::rewind(file_);
        const size_t n = std::fread(out.data(), 1, out.size(), file_);
        out.resize(n);
        return out;
    }

private:
    std::FILE* file_;
};

// A clock that moves only when told to.
struct ManualClock {
    // Starts at the same zero point that state() uses as the start of work, so a clock set to 350
    // ms means 350 ms elapsed.
    TimePoint now{};
    TerminalProgressBar::Clock function() {
        // The function keeps the address of this clock, so the clock must stay in place for as
        // long as a bar may call it.
        return [this] { return now; };
    }
};

size_t count_of(const std::string& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

ProgressState state(int64_t done, int64_t total, int32_t index = 0, int32_t count = 1) {
    return {.file_index = index, .file_count = count, .done_points = done, .total_points = total, .started = TimePoint{}};
}

// Needs 0 <= filled <= width: a negative count would convert to a huge size and make std::string
// throw.
std::string bar_of(int filled, int width) { return '[' + std::string(filled, '#') + std::string(width - filled, ' ') + ']'; }

TEST(ProgressLine, FitsTheTerminalWidth) {
    const TimePoint t3s = TimePoint{} + std::chrono::seconds(3);
    const TimePoint t50ms = TimePoint{} + milliseconds(50);
    struct Case {
        ProgressState state;
        TimePoint now;
        int width;
        std::string line;
    };
    // A line takes at most width - 1 characters, and the bar gets what the other parts leave, up
    // to 40 inside its brackets. At width 80 the percentage takes 4, a space 1 and the counts,
    // rate and time left 53; of 79 that leaves 21, or 19 without the brackets, and 45 % of 19 is
    // 8.55, drawn as 8. Narrower widths shorten the counts, then drop the bar, the rate, the
    // counts and the time left in turn.
    const Case cases[] = {
        // 1.5 million points a second, 5.5 million to go: 3.7 s, shown as 0:04.
        {state(4'500'000, 10'000'000), t3s, 120,
         " 45% " + bar_of(18, 40) + " 4,500,000/10,000,000 points 1.50M points/s 0:04 left"},
        {state(4'500'000, 10'000'000), t3s, 80, " 45% " + bar_of(8, 19) + " 4,500,000/10,000,000 points 1.50M points/s 0:04 left"},
        {state(4'500'000, 10'000'000), t3s, 70, " 45% " + bar_of(14, 32) + " 4.50M/10.0M 1.50M/s 0:04 left"},
        {state(4'500'000, 10'000'000), t3s, 40, " 45% 4.50M/10.0M 1.50M/s 0:04 left"},
        {state(4'500'000, 10'000'000), t3s, 30, " 45% 4.50M/10.0M 0:04 left"},
        {state(4'500'000, 10'000'000), t3s, 20, " 45% 0:04 left"},
        {state(4'500'000, 10'000'000), t3s, 5, " 45%"},
        {state(4'500'000, 10'000'000), t3s, 3, " 4"},
        {state(4'500'000, 10'000'000), t3s, 0, ""},
        // The second of five files, too early for a rate.
        {state(250, 1000, 1, 5), t50ms, 80, "file 2/5  25% " + bar_of(10, 40) + " 250/1,000 points"},
        {state(250, 1000, 1, 5), t50ms, 40, "file 2/5  25% " + bar_of(3, 13) + " 250/1.00k"},
        {state(250, 1000, 1, 5), t50ms, 30, "2/5  25% 250/1.00k"},
        // Still too early: a rate and a time left rest on a second of work.
        {state(472'000, 5'000'000), TimePoint{} + milliseconds(999), 40, "  9% " + bar_of(1, 21) + " 472k/5.00M"},
        // Done: nothing left; a rate below a thousand has no suffix.
        {state(24, 24), TimePoint{} + std::chrono::seconds(2), 80,
         "100% " + bar_of(37, 37) + " 24/24 points 12 points/s 0:00 left"},
        // Hours, and beyond what is worth showing.
        {state(1'000'000, 36'000'000), TimePoint{} + std::chrono::seconds(100), 100,
         "  2% " + bar_of(0, 38) + " 1,000,000/36,000,000 points 10.0k points/s 58:20 left"},
        {state(100'000, 36'000'000), TimePoint{} + std::chrono::seconds(100), 100,
         "  0% " + bar_of(0, 38) + " 100,000/36,000,000 points 1.00k points/s 9:58:20 left"},
        {state(1000, 5'000'000'000'000), TimePoint{} + std::chrono::seconds(10), 120,
         "  0% " + bar_of(0, 40) + " 1,000/5,000,000,000,000 points 100 points/s >99h left"},
        // Rounding to three digits carries into the next unit.
        {state(999'700, 2'000'000), TimePoint{} + std::chrono::seconds(1), 40, " 49% 1.00M/2.00M 1.00M/s 0:01 left"},
        // Nothing done yet, and a count beyond the total.
        {state(0, 1000), t3s, 60, "  0% " + bar_of(0, 37) + " 0/1,000 points"},
        {state(5000, 1000), t3s, 40, "100% 1.00k/1.00k 333/s 0:00 left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = progress_line(c.state, c.now, c.width);
        EXPECT_EQ(line, c.line) << "width " << c.width;
        // Every width gets a line that fits.
        for (int width = 1; width <= 140; ++width) {
            // Strictly less, so the last column stays free. The loop starts at 1 because no size
            // is below 0; the table has its own case for width 0.
            EXPECT_LT(progress_line(c.state, c.now, width).size(), static_cast<size_t>(width)) << width;
        }
    }
}

// Percentages round down (99.5 gives 99), and a zero total or a negative count gives 0. For the
// largest totals, multiplying the count by 100 first would overflow 64 bits.
TEST(ProgressLine, PercentOfHugeTotals) {
    EXPECT_EQ(percent_of(0, 0), 0);
    EXPECT_EQ(percent_of(5, 0), 0);
    EXPECT_EQ(percent_of(-5, 10), 0);
    EXPECT_EQ(percent_of(199, 200), 99);
    EXPECT_EQ(percent_of(INT64_MAX / 3, INT64_MAX), 33);
    EXPECT_EQ(percent_of(INT64_MAX, INT64_MAX), 100);
}

TEST(TerminalProgressBar, RedrawsWhenThePercentageChanges) {
    CapturedStream out;
    ASSERT_TRUE(out.get());
    ManualClock clock;
    TerminalProgressBar bar(out.get(), clock.function(), [] { return 80; });
    bar.set_position(0);
    bar.set_range(0, 20000);  // a file of 20 million points
    // The run reports every 0.5 %: two calls per percent, the clock standing still.
    for (int64_t p = 0; p <= 20'000'000; p += 100'000) {
        bar.set_points(p, 20'000'000);
        // Repeats the progress just given by set_points, so it must not draw a second time. With
        // the clock at zero there is no rate or time left in the text either.
        bar.set_position(p / 1000);
    }
    bar.end_line();
    const std::string text = out.text();
    EXPECT_EQ(count_of(text, '\r'), 101u);  // 0 % (once the first points are done) .. 100 %
    EXPECT_EQ(count_of(text, '\n'), 1u);
    EXPECT_TRUE(text.ends_with("\r100% " + bar_of(40, 40) + " 20,000,000/20,000,000 points\n")) << text;
}

TEST(TerminalProgressBar, MovesTheRateOnFourTimesASecond) {
    CapturedStream out;
    ManualClock clock;
    TerminalProgressBar bar(out.get(), clock.function(), [] { return 100; });
    // The file index counts from 0, so 2 of 3 is shown as "file 3/3". The clock still stands at
    // zero here, which matches the start time in state().
    bar.begin_file(2, 3);
    bar.set_range(0, 1000);
    std::string expected;
    const auto step = [&](int ms, int64_t done, bool drawn) {
        clock.now = TimePoint{} + milliseconds(ms);
        bar.set_points(done, 1'000'000);
        if (drawn) expected += '\r' + progress_line(state(done, 1'000'000, 2, 3), clock.now, 100);
    };
    step(100, 1000, true);   // the first point done
    step(200, 2000, false);  // same percentage, 0.1 s later
    // 249 ms after the drawing at 100 ms, one short of the interval.
    step(349, 3000, false);
    step(350, 4000, true);   // 0.25 s after the last drawing
    // Only 50 ms after the last drawing: a new percentage does not wait for the interval.
    step(400, 10000, true);  // 1 %
    step(1400, 12000, true);  // a second of work: the rate and time left appear
    bar.end_line();
    EXPECT_EQ(out.text(), expected + '\n');
    EXPECT_NE(expected.find("file 3/3"), std::string::npos) << expected;
}

TEST(TerminalProgressBar, CoversTheRestOfALongerLine) {
    CapturedStream out;
    ManualClock clock;
    int width = 120;
    // The width is read through a reference, so changing the variable acts like resizing the
    // terminal between two drawings.
    TerminalProgressBar bar(out.get(), clock.function(), [&width] { return width; });
    bar.set_range(0, 10);
    bar.set_points(5000, 10000);
    const std::string wide = progress_line(state(5000, 10000), clock.now, 120);
    width = 20;
    bar.set_points(6000, 10000);
    const std::string narrow = progress_line(state(6000, 10000), clock.now, 20);
    ASSERT_LT(narrow.size(), 19u);
    // Blanks overwrite what is left of the longer line, but only up to 19 characters, one less
    // than the new width; padding to the old length would wrap onto the next line.
    EXPECT_EQ(out.text(), '\r' + wide + '\r' + narrow + std::string(19 - narrow.size(), ' '));
}

TEST(TerminalProgressBar, DrawsNothingForAFileWithoutPoints) {
    CapturedStream out;
    TerminalProgressBar bar(out.get());
    bar.set_position(0);
    // With a total of zero no line is ever begun, so end_line has none to end and writes no
    // newline either.
    bar.set_range(0, 0);
    bar.set_points(0, 0);
    for (int64_t p = 0; p < 5; ++p) bar.set_position(p);
    bar.end_line();
    EXPECT_EQ(out.text(), "");
}

TEST(TerminalProgressBar, WithoutExactCountsTheThousandsStandIn) {
    CapturedStream out;
    ManualClock clock;
    TerminalProgressBar bar(out.get(), clock.function(), [] { return 60; });
    // Without set_points, one step of the range counts as a thousand points: position 5 of 10 is
    // 5,000 of 10,000. Position 500 is cut to 10. Its longer count text costs the bar one
    // character, 31 instead of 32.
    bar.set_range(0, 10);
    bar.set_position(-5);  // nothing done: nothing drawn
    bar.set_position(5);
    bar.set_position(500);  // the top of the range: the whole file
    bar.end_line();
    EXPECT_EQ(out.text(), "\r 50% " + bar_of(16, 32) + " 5,000/10,000 points\r100% " + bar_of(31, 31) +
                              " 10,000/10,000 points\n");
}

TEST(TerminalStatusLine, PrintsNonEmptyTextsOnLinesOfTheirOwn) {
    CapturedStream out;
    ManualClock clock;
    TerminalProgressBar bar(out.get(), clock.function(), [] { return 50; });
    // Knowing the bar lets the status line end a half-drawn progress line before its own text. The
    // first text comes before any drawing and so gets no newline in front.
    TerminalStatusLine status(out.get(), &bar);
    status.set_text("unzipping 'a.las' ...");
    bar.set_range(0, 4);
    bar.set_points(2000, 4000);
    status.set_text("");  // the dialog's field is cleared: nothing to print
    status.set_text("took 0.0 secs.");
    EXPECT_EQ(out.text(), "unzipping 'a.las' ...\n\r 50% " + bar_of(11, 23) + " 2,000/4,000 points\ntook 0.0 secs.\n");
}

TEST(TerminalStatusLine, WorksWithoutABar) {
    CapturedStream out;
    // A null bar is allowed: texts are then printed with nothing to end first.
    TerminalStatusLine status(out.get(), nullptr);
    status.set_text("ERROR: cannot open file.");
    EXPECT_EQ(out.text(), "ERROR: cannot open file.\n");
}

}  // namespace
}  // namespace tavrine
