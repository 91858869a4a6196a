// Names and texts between the library's UTF-8 and the window system's UTF-16.

#include "win32/utf16_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrine::win32 {
namespace {

struct Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

class WideTextTest : public testing::TestWithParam<Case> {};

TEST_P(WideTextTest, RoundTrips) {
    EXPECT_EQ(wide_from_utf8(GetParam().utf8), GetParam().wide);
    EXPECT_EQ(utf8_from_wide(GetParam().wide), GetParam().utf8);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(Cases, WideTextTest,
                         testing::Values(Case{"empty", "", L""},
                                         Case{"ascii_path", "C:\\d\\a.las", L"C:\\d\\a.las"},
                                         Case{"two_bytes", "caf\xc3\xa9", L"caf\u00e9"},
                                         Case{"three_bytes", "\xe6\x97\xa5\xe6\x9c\xac", L"\u65e5\u672c"},
                                         Case{"beyond_the_basic_plane", "\xf0\x9f\x8c\xb2", L"\U0001F332"},
                                         Case{"a_nul_inside", "a\0b"s, L"a\0b"s},
                                         Case{"crlf_lines", "one\r\ntwo", L"one\r\ntwo"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Neither side can hold what the other lacks: such a name fails to open
// rather than naming another file.
TEST(WideText, WhatIsNoUnicodeBecomesTheReplacementCharacter) {
    EXPECT_EQ(wide_from_utf8("\xff.las"), L"\uFFFD.las");
    EXPECT_EQ(utf8_from_wide(std::wstring(L"a") + wchar_t(0xD800) + L".las"), "a\xef\xbf\xbd.las");
}

}  // namespace
}  // namespace tavrine::win32
