#include "convert/list_encoding.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "convert/list_entries.h"
#include "tests/support/temporary_stream.h"

namespace tavrine {
namespace {

// `text` (ASCII, or UTF-16 units given as \u escapes in a u16string) as the
// bytes of a UTF-16 file.
std::string utf16(std::u16string_view text, bool little_endian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    }
    return bytes;
}
std::string le(std::u16string_view text) { return utf16(text, true); }
std::string be(std::u16string_view text) { return utf16(text, false); }

std::string decoded_whole(std::string_view bytes) {
    ListDecoder decoder;
    std::string out;
    decoder.take(bytes, out);
    decoder.finish(out);
    return out;
}

// The same bytes a byte at a time: a block may end inside a unit, a
// surrogate pair or the byte order mark.
std::string decoded_bytewise(std::string_view bytes) {
    ListDecoder decoder;
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) decoder.take(bytes.substr(i, 1), out);
    decoder.finish(out);
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
};

const std::string kBomUtf8 = "\xEF\xBB\xBF";
const std::string kBomLe = "\xFF\xFE";
const std::string kBomBe = "\xFE\xFF";
// "č" U+010D, "中" U+4E2D (a low byte that is ASCII), "😀" U+1F600 (a pair).
constexpr std::u16string_view kNames = u"L/a.las\r\n\u010Daj.las\r\n\u4E2D\U0001F600.kvr\n";
const std::string kNamesUtf8 = "L/a.las\r\n\xC4\x8D" "aj.las\r\n\xE4\xB8\xAD\xF0\x9F\x98\x80.kvr\n";

const Case kCases[] = {
    {"UTF-8 without a mark passes unchanged", kNamesUtf8, kNamesUtf8},
    {"UTF-8 after its mark", kBomUtf8 + kNamesUtf8, kNamesUtf8},
    {"UTF-16LE after its mark", kBomLe + le(kNames), kNamesUtf8},
    {"UTF-16BE after its mark", kBomBe + be(kNames), kNamesUtf8},
    {"UTF-16LE told by its first line end", le(kNames), kNamesUtf8},
    {"UTF-16BE told by its first line end", be(kNames), kNamesUtf8},
    {"UTF-16LE with LF alone", le(u"a.las\nb.las"), "a.las\nb.las"},
    {"a mark alone is an empty list", kBomLe, ""},
    {"a mark is no name's part only at the start", kBomUtf8 + "a\n" + kBomUtf8 + "b", "a\n" + kBomUtf8 + "b"},
    // UTF-8 whose NUL is not beside the first line end: today's refusal.
    {"a NUL inside the first UTF-8 line", std::string("a.las\0b.las\nc\n", 14),
     std::string("a.las\0b.las\nc\n", 14)},
    {"UTF-16 with no line end is not told apart", le(u"a.las"), le(u"a.las")},
    {"a unit 0000 stays a NUL byte", le(u"a\nb") + std::string(2, '\0') + le(u"c"), std::string("a\nb\0c", 5)},
    {"a lone high surrogate", le(u"a\n") + le(u"\xD83D") + le(u"b"), "a\n\xEF\xBF\xBD" "b"},
    {"a lone low surrogate", kBomBe + be(u"\xDE00z\n"), "\xEF\xBF\xBDz\n"},
    {"a high surrogate at the end", kBomLe + le(u"a\n\xD83D"), "a\n\xEF\xBF\xBD"},
    {"an odd last byte", kBomLe + le(u"a\n") + "b", "a\n\xEF\xBF\xBD"},
};

TEST(ListDecoder, EachEncodingBecomesUtf8WholeOrInPieces) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded_whole(c.bytes), c.utf8);
        EXPECT_EQ(decoded_bytewise(c.bytes), c.utf8);
    }
}

// A first line longer than the decoder waits for is UTF-8 from there on.
TEST(ListDecoder, AFirstLineWithoutEndIsHandedOnOnceLongerThanTheWait) {
    ListDecoder decoder;
    std::string out;
    decoder.take(std::string(ListDecoder::kLongestUndecided - 1, 'x'), out);
    EXPECT_EQ(out.size(), 0u);
    decoder.take("x", out);
    EXPECT_EQ(out.size(), ListDecoder::kLongestUndecided);
    EXPECT_EQ(decoder.encoding(), ListEncoding::utf8);
}

std::vector<std::string> entries_of(const std::string& bytes, ListSeparator separator) {
    std::FILE* list = test::temporary_stream_holding(bytes);
    std::vector<std::string> entries;
    EXPECT_TRUE(read_list_entries(list, "list", separator, [&](std::string_view entry) {
        entries.emplace_back(entry);
        return true;
    }));
    std::fclose(list);
    return entries;
}

// What Notepad and PowerShell write, read as names; a list of NUL-ended
// names stays bytes, a mark included.
TEST(ListDecoder, ListsOfLinesAreReadInTheirEncodingAndNulEndedOnesAsBytes) {
    const std::vector<std::string> names = {"L/a.las", "\xC4\x8D" "aj.las", "\xE4\xB8\xAD\xF0\x9F\x98\x80.kvr"};
    for (const std::string& bytes : {kBomUtf8 + kNamesUtf8, kBomLe + le(kNames), le(kNames), be(kNames)}) {
        EXPECT_EQ(entries_of(bytes, ListSeparator::line), names);
    }
    EXPECT_EQ(entries_of(kBomUtf8 + std::string("a.las\0b.las\0", 12), ListSeparator::nul),
              (std::vector<std::string>{kBomUtf8 + "a.las", "b.las"}));
}

}  // namespace
}  // namespace tavrine
