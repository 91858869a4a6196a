#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform_test_folder.h"

namespace tavrine {
namespace {

using platform::file_name_start;
using platform::path_from_utf8;
using platform::utf8_from_path;

// Names beyond ASCII: Latin-1's range (which the ANSI code page would keep
// only on some machines), beyond it, and outside the Basic Multilingual
// Plane (a surrogate pair in UTF-16).
const char* const kNames[] = {"plain.las", "caf\xc3\xa9.las", "\xe6\x97\xa5\xe6\x9c\xac.kvr", "\xf0\x9f\x8c\xb2.las"};

TEST(TextEncoding, NamesRoundTripThroughPaths) {
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(utf8_from_path(path_from_utf8(name)), name);
    }
}

TEST(TextEncoding, AFileMadeUnderAUtf8NameIsListedUnderIt) {
    test::PlatformTestFolder folder;
    for (const char* name : kNames) folder.write(name, "x");
    std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.names(), expected);
    for (const char* name : kNames) EXPECT_EQ(folder.read(name), "x") << name;
}

TEST(TextEncoding, TheFileNameStartsAfterTheLastSeparator) {
    struct Case {
        const char* path;
        size_t posix;
        size_t windows;
    };
    const Case cases[] = {
        {"a.las", 0, 0},
        {"y/a.las", 2, 2},
        {"y\\a.las", 0, 2},  // a backslash is a name's byte on POSIX
        {"x/y\\a.las", 2, 4},
        {"C:a.las", 0, 2},  // drive C's current folder
        {"C:\\data\\a.las", 0, 8},
        {"/", 1, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
#ifdef _WIN32
        EXPECT_EQ(file_name_start(c.path), c.windows);
#else
        EXPECT_EQ(file_name_start(c.path), c.posix);
#endif
    }
}

// What splits and joins a path, and when two names are one: a table per
// system, since that is where they differ.
TEST(TextEncoding, SeparatorsAndNamesAsTheFileSystemTakesThem) {
    struct Case {
        const char* folder;
        char posix_join;
        char windows_join;
    };
    const Case joins[] = {
        {"tiles", '/', '/'}, {"data/tiles", '/', '/'}, {"C:\\data", '/', '\\'}, {"x\\y/z", '/', '/'}, {"", '/', '/'},
    };
    for (const Case& c : joins) {
        SCOPED_TRACE(c.folder);
#ifdef _WIN32
        EXPECT_EQ(platform::separator_after(c.folder), c.windows_join);
#else
        EXPECT_EQ(platform::separator_after(c.folder), c.posix_join);
#endif
    }
    EXPECT_TRUE(platform::is_separator('/'));
    EXPECT_FALSE(platform::is_separator(':'));
#ifdef _WIN32
    EXPECT_TRUE(platform::is_separator('\\'));
    const char* const same[][2] = {{"a.las", "A.LAS"}, {"x/a", "X\\A"}, {"\xc4\x8d" "aj", "\xc4\x8c" "AJ"}};
    for (const auto& names : same) EXPECT_EQ(platform::comparable_name(names[0]), platform::comparable_name(names[1]));
#else
    EXPECT_FALSE(platform::is_separator('\\'));
    EXPECT_EQ(platform::comparable_name("A.las\xff"), "A.las\xff");  // bytes as they are
#endif
    EXPECT_NE(platform::comparable_name("a.las"), platform::comparable_name("b.las"));
}

}  // namespace
}  // namespace tavrine
