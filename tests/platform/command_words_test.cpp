/*
 * Checks how a command line is split into words and how wildcard patterns are matched against
 * names. The splitting tests pass raw lines through a helper that copies each result into a small
 * local type, so that whole lists can be compared and printed on failure. Each word carries a flag
 * for quoting beside its text, which keeps a quoted pattern distinguishable from a bare one. The
 * matching test is independent of the splitting and runs a table of pattern and name pairs.
 */
#include "platform/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrine {
namespace {

using platform::CommandWord;
using platform::matches_wildcard;
using platform::split_command_line;

struct Word {
    std::string text;
    bool quoted;
};

std::vector<Word> words_of(std::string_view line) {
    std::vector<Word> words;
    for (const CommandWord& word : split_command_line(line)) words.push_back({word.text, word.quoted});
    return words;
}

// Comparing two vectors of Word needs this, and the flag counts as much as the text.
bool operator==(const Word& a, const Word& b) { return a.text == b.text && a.quoted == b.quoted; }

// GoogleTest finds this by argument-dependent lookup; the brackets make empty words and stray
// spaces visible.
void PrintTo(const Word& word, std::ostream* out) { *out << (word.quoted ? "quoted " : "") << '[' << word.text << ']'; }

// The C run-time's rules, and cmd's "folder\" where they would swallow the
// rest of the line.
TEST(CommandWords, SplitAsTheRunTimeDoesButForAQuoteAfterAFoldersBackslash) {
    struct Case {
        const char* line;
        std::vector<Word> words;  // after the program's name
    };
    // Backslashes matter only before a quote: two and a quote give one backslash and an opening or
    // closing quote, while one and a quote give a plain quote character. When such a quote is
    // followed by a blank or the line's end inside quotes, it closes the word instead, so three
    // backslashes, a quote and a space give two backslashes and end the word.
    const Case cases[] = {
        {"t a.las  b.las\t c.las", {{"a.las", false}, {"b.las", false}, {"c.las", false}}},
        {"t \"my tiles\" b", {{"my tiles", true}, {"b", false}}},
        {"t my\" \"tiles", {{"my tiles", true}}},
        {"t \"\"", {{"", true}}},
        {"t a\\b\\c", {{"a\\b\\c", false}}},
        {"t a\\\\\"b c\"", {{"a\\b c", true}}},
        {"t a\\\"b", {{"a\"b", false}}},
        {"t \"a\\\"b\"", {{"a\"b", true}}},
        {"t \"a\"\"b\"", {{"a\"b", true}}},
        {"t \"unclosed quote", {{"unclosed quote", true}}},
        {"t C:\\data\\", {{"C:\\data\\", false}}},
        {"t \"C:\\my data\\\\\"", {{"C:\\my data\\", true}}},
        // cmd's habit: the backslash ends the folder, the quote the word.
        {"t \"my tiles\\\"", {{"my tiles\\", true}}},
        {"t -o \"out dir\\\" a.las", {{"-o", false}, {"out dir\\", true}, {"a.las", false}}},
        {"t \"my tiles\\\"\t", {{"my tiles\\", true}}},
        {"t \"a\\\\\\\" b", {{"a\\\\", true}, {"b", false}}},
        // Inside a word, an escaped quote stays one.
        {"t \"say \\\"hi\\\" now\"", {{"say \"hi\" now", true}}},
        {"t *.las \"*.kvr\"", {{"*.las", false}, {"*.kvr", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<Word> words = words_of(c.line);
        // An empty list would make front() and erase() below undefined, so the test stops here.
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.front().text, "t");
        words.erase(words.begin());
        EXPECT_EQ(words, c.words);
    }
}

TEST(CommandWords, TheProgramsNameKeepsItsBackslashes) {
    // The name is quoted, so its space does not split it, and the flag is set for it as for other
    // words.
    const std::vector<Word> expected = {{"C:\\Program Files\\Tavrine\\tavrine.exe", true}, {"a", false}};
    EXPECT_EQ(words_of("\"C:\\Program Files\\Tavrine\\tavrine.exe\" a"), expected);
    EXPECT_EQ(words_of("C:\\t\\tavrine.exe"), (std::vector<Word>{{"C:\\t\\tavrine.exe", false}}));
    EXPECT_TRUE(words_of("").empty());
}

TEST(CommandWords, WildcardsMatchRunsAndSingleCharactersButNotHiddenNames) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A leading dot must be matched by a dot in the pattern, so a star alone does not reach hidden
    // names. A question mark takes one whole UTF-8 character, be it two or four bytes. One literal
    // is split in two because the c after \xa9 would otherwise be read as another hex digit.
    const Case cases[] = {
        {"*.las", "a.las", true},
        {"*.las", ".las", false},
        {"*.las", ".a.las.x1y2z3w4", false},
        {".*", ".a.pts", true},
        {"*.las", "a.las.bak", false},
        {"*.las", "a.lasx", false},
        {"*", "anything", true},
        {"*", "", true},
        {"a?c.las", "abc.las", true},
        {"a?c.las", "ac.las", false},
        {"a?c.las", "a\xc3\xa9" "c.las", true},  // one character of two bytes
        {"?.kvr", "\xf0\x9f\x8c\xb2.kvr", true},
        {"t*s*.las", "tiles.las", true},
        {"t*s*x.las", "tiles.las", false},
        {"**a", "bba", true},
        {"a*", "b", false},
        {"abc", "abc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        EXPECT_EQ(matches_wildcard(c.pattern, c.name), c.matches);
    }
}

}  // namespace
}  // namespace tavrine
