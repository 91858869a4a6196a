#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "las/message_sink.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temporary_stream.h"
#include "textwrite/text_point_writer.h"
#include "writer_test_support.h"

namespace tavrine {
namespace {

using Lines = std::vector<std::string>;
using test::Mode;

struct MessagesCase {
    // Also becomes the test's name suffix, for which GoogleTest accepts just letters, digits and
    // underscores, unique within the table.
    const char* name;
    Mode mode;
    // Runs before open on a fresh header and point, so no case sees another's records or extra
    // bytes.
    std::function<void(LasHeader&, LasPoint&)> prepare;
    std::string_view parse_string;
    std::optional<std::string_view> separator;
    bool opens;
    // Compared as a whole, so an extra, missing or reordered line fails the case.
    Lines lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MessagesCase; a failure then shows the case name instead of raw bytes.
void PrintTo(const MessagesCase& c, std::ostream* out) { *out << c.name; }

class WriterMessagesTest : public testing::TestWithParam<MessagesCase> {};

// Every line the writer says, on open and while writing two points, reaches
// its sink in order, and none reaches standard error.
TEST_P(WriterMessagesTest, EveryLineGoesToTheSinkAndNoneToStandardError) {
    const MessagesCase& c = GetParam();
    LasHeader header;
    LasPoint point;
    c.prepare(header, point);
    std::FILE* stream = test::temporary_stream();
    ASSERT_NE(stream, nullptr);
    CollectingSink sink;
    StderrCapture err;
    bool opened = false;
    {
        TextPointWriter writer(sink);
        test::set_mode(writer, c.mode);
        opened = writer.open(stream, &header, c.parse_string, c.separator);
        if (opened) {
            writer.write_point(point);
            writer.write_point(point);
        }
        writer.close();
    }
    std::fclose(stream);
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(sink.lines(), c.lines);
}

void nothing(LasHeader&, LasPoint&) {}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterMessagesTest,
    testing::Values(
        MessagesCase{"pts_without_a_record", Mode::pts, nothing, "xyz", std::nullopt, true,
                     {"WARNING: found no VLR with PTS or PTX info."}},
        MessagesCase{"ptx_without_a_record", Mode::ptx, nothing, "xyz", std::nullopt, true,
                     {"WARNING: found no VLR with PTX info.", "         outputting PTS instead ..."}},
        MessagesCase{"ptx_record_of_the_wrong_size_and_a_comma", Mode::ptx,
                     [](LasHeader& h, LasPoint&) { h.vlrs.push_back(test::info_record(2001, 40, "xyz")); }, "xyz",
                     "comma", true,
                     {"WARNING: found VLR for PTX with wrong payload size of 40.", "         outputting PTS instead ...",
                      "WARNING: the separator for PTX should be 'space' not 'comma'"}},
        MessagesCase{"pts_with_a_parse_string_of_another_form", Mode::pts,
                     [](LasHeader& h, LasPoint&) { h.vlrs.push_back(test::info_record(2000, 32, "xyz")); }, "xyzt",
                     std::nullopt, true,
                     {"WARNING: the parse string for PTS should be 'xyz', 'xyzi', 'xyziRGB', or 'xyzRGB'"}},
        MessagesCase{"unknown_separator", Mode::txt, nothing, "xyz", "pipe", false,
                     {"ERROR: unknown seperator 'pipe'"}},
        MessagesCase{"missing_extra_attribute", Mode::txt, nothing, "xyz0", std::nullopt, false,
                     {"ERROR: extra attribute '0' does not exist."}},
        // Said once, however many points lack the bytes.
        MessagesCase{"extra_attribute_beyond_the_points", Mode::txt,
                     [](LasHeader& h, LasPoint&) { test::add_extra_attribute(h, 1, 1); }, "x0", std::nullopt, true,
                     {"WARNING: extra attribute 0 'attr' lies beyond the 0 extra bytes of the points. not written."}},
        // Said for every point.
        MessagesCase{"extra_attribute_of_a_type_without_output", Mode::txt,
                     [](LasHeader& h, LasPoint& p) {
                         // The point gets all 8 bytes the attribute claims, so the warning about
                         // lying beyond the extra bytes stays out and the one about the type is
                         // reached.
                         test::add_extra_attribute(h, 7, 8);
                         test::set_extra_bytes(p, std::vector<uint8_t>(8, 1));
                     },
                     "x0", std::nullopt, true,
                     {"WARNING: extra attribute 0 not (yet) implemented.",
                      "WARNING: extra attribute 0 not (yet) implemented."}}),
    [](const testing::TestParamInfo<MessagesCase>& info) { return std::string(info.param.name); });

// The help after an unknown symbol comes as lines of their own, after the
// error and in table order.
TEST(WriterMessages, TheSymbolHelpFollowsTheErrorLineByLine) {
    LasHeader header;
    std::FILE* stream = test::temporary_stream();
    ASSERT_NE(stream, nullptr);
    CollectingSink sink;
    StderrCapture err;
    {
        TextPointWriter writer(sink);
        EXPECT_FALSE(writer.open(stream, &header, "xyq", std::nullopt));
    }
    std::fclose(stream);
    EXPECT_EQ(err.take(), "");
    const Lines& lines = sink.lines();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines.front(), "ERROR: unknown symbol 'q' in parse string. valid are");
    EXPECT_EQ(lines[1], "       'x' : the x coordinate");
    EXPECT_EQ(lines.back(), "       'Z' : the unscaled and unoffset integer z coordinate");
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(WriterMessages, AnOutputThatCannotBeMadeIsNamedToTheSink) {
    LasHeader header;
    CollectingSink sink;
    TextPointWriter writer(sink);
    StderrCapture err;
    // The path holds a real tab character; the message must show it as a backslash and a 't',
    // which keeps the name readable on one line.
    EXPECT_FALSE(writer.open("/nonexistent folder/out\t.txt", &header, "xyz", std::nullopt));
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(sink.lines(), Lines{"ERROR: cannot open file '/nonexistent folder/out\\t.txt'"});
}

}  // namespace
}  // namespace tavrine
