/*
 * Checks the exact characters that the progress bar and the status line write, by giving them a
 * temporary file as their stream. Carriage returns count as well, since each one starts a redraw.
 * Where both write to one stream, the status line also gets the bar, so that a message can end an
 * unfinished bar line first.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/cli/terminal_progress_bar.h"
#include "app/cli/terminal_status_line.h"

namespace tavrine {
namespace {

// Everything written to a temporary stream, read back.
class CapturedStream {
public:
    CapturedStream() : file_(std::tmpfile()) {}
    ~CapturedStream() {
        if (file_) std::fclose(file_);
    }
    std::FILE* get() const { return file_; }
    std::string text() const {
        std::fflush(file_);
        // After the writes the file position equals the number of bytes written, which gives the
        // size to read back.
        std::string out(static_cast<size_t>(std::ftell(file_)), '\0');
        std::rewind(file_);
        const size_t n = std::fread(out.data(), 1, out.size(), file_);
        out.resize(n);
        return out;
    }

private:
    std::FILE* file_;
};

size_t count_of(const std::string& text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

TEST(TerminalProgressBar, RedrawsOnlyWhenThePercentageChanges) {
    CapturedStream out;
    ASSERT_TRUE(out.get());
    TerminalProgressBar bar(out.get());
    bar.set_position(0);
    bar.set_range(0, 20000);  // a file of 20 million points
    // The run sets the position every 0.5 %: two calls per percent.
    for (int64_t p = 0; p <= 20000; p += 100) bar.set_position(p);
    bar.end_line();
    const std::string text = out.text();
    // The loop makes 201 calls, but 0 to 100 are 101 different percentages. The set_position
    // before the range was set must therefore draw nothing.
    EXPECT_EQ(count_of(text, '\r'), 101u);  // 0 % .. 100 %
    EXPECT_EQ(count_of(text, '\n'), 1u);
    EXPECT_NE(text.find("\r[" + std::string(40, '#') + "] 100%\n"), std::string::npos);
    EXPECT_NE(text.find("\r[" + std::string(20, '#') + std::string(20, ' ') + "]  50%"), std::string::npos);
}

TEST(TerminalProgressBar, DrawsNothingForAnEmptyRange) {
    CapturedStream out;
    TerminalProgressBar bar(out.get());
    bar.set_position(0);
    bar.set_range(0, 0);  // fewer than 1000 points
    for (int64_t p = 0; p < 5; ++p) bar.set_position(p);
    bar.end_line();
    EXPECT_EQ(out.text(), "");
}

TEST(TerminalProgressBar, ClampsPositionsOutsideTheRange) {
    CapturedStream out;
    TerminalProgressBar bar(out.get());
    bar.set_range(0, 10);
    bar.set_position(-5);
    bar.set_position(500);
    bar.end_line();
    // set_range has already drawn 0 %, and -5 is clamped to that same value, so it adds no second
    // drawing.
    EXPECT_EQ(out.text(), "\r[" + std::string(40, ' ') + "]   0%\r[" + std::string(40, '#') + "] 100%\n");
}

TEST(TerminalStatusLine, PrintsNonEmptyTextsOnLinesOfTheirOwn) {
    CapturedStream out;
    TerminalProgressBar bar(out.get());
    TerminalStatusLine status(out.get(), &bar);
    status.set_text("unzipping 'a.las' ...");
    bar.set_range(0, 4);
    bar.set_position(2);
    status.set_text("");  // the dialog's field is cleared: nothing to print
    status.set_text("took 0.0 secs.");
    // The line break after 50% comes from the status line, as the test never calls end_line.
    // Position 2 of 4 fills 20 of the 40 cells.
    EXPECT_EQ(out.text(), "unzipping 'a.las' ...\n\r[" + std::string(40, ' ') + "]   0%\r[" + std::string(20, '#') +
                              std::string(20, ' ') + "]  50%\ntook 0.0 secs.\n");
}

TEST(TerminalStatusLine, WorksWithoutABar) {
    CapturedStream out;
    TerminalStatusLine status(out.get(), nullptr);
    status.set_text("ERROR: cannot open file.");
    EXPECT_EQ(out.text(), "ERROR: cannot open file.\n");
}

}  // namespace
}  // namespace tavrine
