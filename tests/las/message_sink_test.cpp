/*
 * Checks the two message sinks, one that writes to standard error and one that keeps its lines in
 * memory. Text enters whole through line() or is built by format_line(), and both must deliver it
 * without truncation. The collecting sink can also hand lines to a second sink and search what it
 * kept for the first error.
 */
#include "las/message_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

using Lines = std::vector<std::string>;

// A formatted line arrives whole whatever its length: just inside, at and
// past the formatting buffer a line of a long file name needs.
TEST(MessageSink, AFormattedLineArrivesWholeAtEveryLength) {
    for (const size_t length : {0, 1, 254, 255, 256, 257, 5000}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        CollectingSink sink;
        sink.format_line("ERROR: cannot open file '%s' (%d)", name.c_str(), 7);
        // The expected line is joined from strings instead of being formatted, so a truncation in
        // formatting cannot appear on both sides.
        EXPECT_EQ(sink.lines(), Lines{"ERROR: cannot open file '" + name + "' (7)"});
    }
}

TEST(MessageSink, TheStandardErrorSinkEndsEachLineAsPrintfDid) {
    const std::string long_line(5000, 'l');  // past the sink's own buffer
    StderrCapture err;
    standard_error_sink().line("ERROR: first");
    standard_error_sink().format_line("       %s %.3g", "second", 0.5);
    standard_error_sink().line("");
    standard_error_sink().line(long_line);
    // With its newline this line takes 512 bytes and the next one 513, so the pair tests both
    // sides of that size; a lost or doubled newline would show up in the joined output.
    standard_error_sink().line(std::string(511, 'a'));
    standard_error_sink().line(std::string(512, 'b'));
    EXPECT_EQ(err.take(), "ERROR: first\n       second 0.5\n\n" + long_line + "\n" + std::string(511, 'a') + "\n" +
                              std::string(512, 'b') + "\n");
}

TEST(MessageSink, ACollectingSinkKeepsTheLinesInOrderAndCanPassThemOn) {
    // Declared before the sink that is given its address, so it is destroyed after it.
    CollectingSink forwarded;
    CollectingSink sink(&forwarded);
    const Lines said{"WARNING: x scale factor is zero.", "ERROR: compressor 5 not supported",
                     "       please upgrade", "ERROR: a second error"};
    for (const std::string& line : said) sink.line(line);
    EXPECT_EQ(sink.lines(), said);
    EXPECT_EQ(forwarded.lines(), said);
}

// The prefix is matched at the very start of a line, blanks included, and is cut from the result:
// "ERROR: e1" gives "e1".
TEST(MessageSink, TheFirstErrorIsTheFirstLineThatStartsWithTheErrorPrefix) {
    const struct {
        const char* name;
        Lines lines;
        std::optional<std::string> first_error;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"warnings_only", {"WARNING: invalid bounding box", "         outputting PTS instead ..."}, std::nullopt},
        {"after_a_warning", {"WARNING: w", "ERROR: e1", "       more", "ERROR: e2"}, "e1"},
        {"prefix_not_at_the_start", {" ERROR: indented", "WARNING: ERROR: quoted"}, std::nullopt},
        {"empty_text", {"ERROR: "}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CollectingSink sink;
        for (const std::string& line : c.lines) sink.line(line);
        const std::optional<std::string_view> error = sink.first_error();
        EXPECT_EQ(error.has_value(), c.first_error.has_value());
        // Dereferencing an empty optional is undefined, so the texts are compared only when both
        // exist; the line above has already reported a mismatch.
        if (error && c.first_error) {
            EXPECT_EQ(*error, *c.first_error);
        }
    }
}

}  // namespace
}  // namespace tavrine
