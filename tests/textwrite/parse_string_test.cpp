/*
 * Checks which column symbols the text writer accepts in a parse string and the exact text it
 * prints to stderr when it refuses one. A table of cases drives one parameterized test, which
 * opens a writer on a temporary stream and compares the result and the captured errors. Two plain
 * tests cover what the table cannot: a check with no header at all, and whether a digit reads the
 * bytes of its own attribute.
 */
#include <gtest/gtest.h>

#include <string>

#include "textwrite/text_point_writer.h"
#include "tests/support/temporary_stream.h"
#include "writer_test_support.h"

namespace tavrine {
namespace {

// Compared byte for byte with the writer's list, order included. The symbol 'm' and the digits are
// accepted by the writer but have no line here.
constexpr const char* kHelpLines =
    "       'x' : the x coordinate\n"
    "       'y' : the y coordinate\n"
    "       'z' : the z coordinate\n"
    "       't' : the gps time\n"
    "       'R' : the red channel of the RGB field\n"
    "       'G' : the green channel of the RGB field\n"
    "       'B' : the blue channel of the RGB field\n"
    "       's' : a string or a number that we don't care about\n"
    "       'i' : the intensity\n"
    "       'a' : the scan angle\n"
    "       'n' : the number of returns of that given pulse\n"
    "       'r' : the number of the return\n"
    "       'c' : the classification\n"
    "       'u' : the user data\n"
    "       'p' : the point source ID\n"
    "       'e' : the edge of flight line flag\n"
    "       'd' : the direction of scan flag\n"
    "       'M' : the index of the point\n"
    "       'w' : the wavepacket descriptor index\n"
    "       'W' : all wavepacket attributes\n"
    "       'X' : the unscaled and unoffset integer x coordinate\n"
    "       'Y' : the unscaled and unoffset integer y coordinate\n"
    "       'Z' : the unscaled and unoffset integer z coordinate\n";

std::string unknown(char symbol) {
    return std::string("ERROR: unknown symbol '") + symbol + "' in parse string. valid are\n" + kHelpLines;
}

struct CheckCase {
    std::string parse_string;
    // How many one-byte attributes the header describes. Digit k is valid when k is below this:
    // with 2 attributes "xyz1" passes and "xyz2" fails.
    int extra_attributes;
    bool valid;
    std::string errors;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << '"' << c.parse_string << '"'; }

class ParseStringCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(ParseStringCheck, AcceptsValidSymbolsAndNamesTheFirstBadOne) {
    const CheckCase& c = GetParam();
    LasHeader header;
    for (int k = 0; k < c.extra_attributes; ++k) test::add_extra_attribute(header, 1, 1);
    std::FILE* stream = test::temporary_stream();
    ASSERT_NE(stream, nullptr);
    TextPointWriter writer;
    // The capture spans open alone, where the parse string is checked, so nothing that close might
    // print can slip into the comparison.
    testing::internal::CaptureStderr();
    const bool opened = writer.open(stream, &header, c.parse_string, std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(opened, c.valid);
    writer.close();
    std::fclose(stream);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, ParseStringCheck,
    testing::Values(CheckCase{"xyziRGB", 0, true, ""}, CheckCase{"xyzt", 0, true, ""},
                    CheckCase{"XYZ", 0, true, ""}, CheckCase{"xyzMm", 0, true, ""},
                    CheckCase{"xyzs", 0, true, ""}, CheckCase{"xxyy", 0, true, ""}, CheckCase{"", 0, true, ""},
                    CheckCase{"xyzXYZtRGBsianrcupedMmwW", 0, true, ""},
                    CheckCase{"0123456789", 10, true, ""}, CheckCase{"xyz1", 2, true, ""},
                    CheckCase{"xyzq", 0, false, unknown('q')}, CheckCase{"original", 0, false, unknown('o')},
                    CheckCase{"xyz ", 0, false, unknown(' ')}, CheckCase{"xyzI", 0, false, unknown('I')},
                    // The first bad symbol ends the check: '!' is never reached.
                    CheckCase{"xq!", 0, false, unknown('q')},
                    CheckCase{"xyz0", 0, false, "ERROR: extra attribute '0' does not exist.\n"},
                    CheckCase{"xyz2", 2, false, "ERROR: extra attribute '2' does not exist.\n"},
                    CheckCase{"9", 9, false, "ERROR: extra attribute '9' does not exist.\n"}));

TEST(ParseStringCheck, WithoutAHeaderNoExtraAttributeExists) {
    // This writer is never opened and so has no header to look a digit up in; the coordinate
    // symbols need none.
    TextPointWriter writer;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(writer.check_parse_string("xyz"));
    EXPECT_FALSE(writer.check_parse_string("x0"));
    // One line is expected for two calls, as the accepted "xyz" prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: extra attribute '0' does not exist.\n");
}

TEST(ParseStringCheck, BindsEachDigitToItsAttributesStart) {
    // Attribute 0 is one byte at 0, attribute 1 two bytes at 1, attribute 2
    // one byte at 3: "201" must read bytes 3, 0 and 1-2.
    LasHeader header;
    test::add_extra_attribute(header, 1, 1);
    test::add_extra_attribute(header, 3, 2);
    test::add_extra_attribute(header, 1, 1);
    LasPoint point;
    // The pair 0x34, 0x12 is read low byte first: 0x1234 is 4660. A start wrong by one byte would
    // give another number in at least one column.
    test::set_extra_bytes(point, {7, 0x34, 0x12, 99});
    const test::WriterRun run = test::run_writer(test::Mode::txt, header, "201", {&point});
    EXPECT_TRUE(run.opened);
    EXPECT_EQ(run.file, "99 7 4660\r\n");
}

}  // namespace
}  // namespace tavrine
