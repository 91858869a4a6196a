// A file that cannot be read says so in the command line's words, and one
// that cannot even be opened also with the system's reason.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"
#include "tests/support/file_system_traits.h"

namespace tavrine {
namespace {

using test::TempDir;

struct OpenFailure {
    const char* name;
    std::string path;
    std::string what;  // what() must say; empty: whatever the command line says
    int error_number;  // 0: not an OpenError
    bool as_command_line = true;  // what() is the command line's line
};

TEST(ReaderOpen, FailsWithTheCommandLinesText) {
    TempDir dir;
    std::vector<uint8_t> wrong_signature = LasFileBuilder(2, 0).build();
    wrong_signature[3] = 0x1b;
    ASSERT_TRUE(test::write_bytes(dir.file("escape.las"), wrong_signature));
    ASSERT_TRUE(test::write_bytes(dir.file("short.las"), {'L', 'A', 'S', 'F', 0, 0}));
    ASSERT_TRUE(test::write_bytes(dir.file("notes.las"), {'n', 'o', 't', 'e', 's', '\n'}));
    ASSERT_TRUE(test::write_bytes(dir.file("las.las"), {'L', 'A', 'S'}));
    std::filesystem::create_directory(dir.file("folder.las"));

    const OpenFailure failures[] = {
        {"missing", dir.file("missing.las"), "ERROR: cannot open file '" + dir.file("missing.las") + "'", ENOENT},
        {"missing, its name with an escape", dir.file("a\x1b.las"),
         // Windows takes no control character in a name: its refusal is EINVAL.
         "ERROR: cannot open file '" + dir.file("a") + "\\x1b.las'", test::kNamesAreBytes ? ENOENT : EINVAL},
        {"folder", dir.file("folder.las"), "ERROR: cannot open file '" + dir.file("folder.las") + "'", EISDIR},
        // A file that does not start as LAS files do is said to be none;
        // the command line names the field instead.
        {"wrong signature", dir.file("escape.las"),
         "ERROR: '" + dir.file("escape.las") + "' is not a LAS or KVR file: it does not start with \"LASF\"", 0, false},
        {"a text", dir.file("notes.las"),
         "ERROR: '" + dir.file("notes.las") + "' is not a LAS or KVR file: it does not start with \"LASF\"", 0, false},
        {"shorter than the signature", dir.file("las.las"),
         "ERROR: '" + dir.file("las.las") + "' is not a LAS or KVR file: it does not start with \"LASF\"", 0, false},
        {"too short", dir.file("short.las"), "", 0},
#ifdef _WIN32
        // Never opened: the null device would read as an empty file, and
        // "escape.las." would open escape.las.
        {"a device's name", dir.file("nul.las"),
         "ERROR: cannot open file '" + dir.file("nul.las") + "': 'nul.las' is a device name on Windows", EINVAL},
        {"a name Windows would trim", dir.file("escape.las."),
         "ERROR: cannot open file '" + dir.file("escape.las.") +
             "': 'escape.las.' ends in a dot, which Windows drops from names",
         EINVAL},
#endif
    };
    for (const OpenFailure& failure : failures) {
        SCOPED_TRACE(failure.name);
        const test::CliOutcome cli = test::convert_with_cli(failure.path, "xyz");
        ASSERT_FALSE(cli.messages.empty());
        try {
            static_cast<void>(Reader::open(failure.path));
            ADD_FAILURE() << "opened";
        } catch (const OpenError& error) {
            EXPECT_EQ(error.error_number(), failure.error_number);
            EXPECT_EQ(error.reason(), std::strerror(failure.error_number));
            // For a folder, the conversion of a list finds no header to read;
            // the line for a file that cannot be opened says more.
            if (failure.error_number != EISDIR) {
                EXPECT_EQ(error.what(), cli.says());
            }
            EXPECT_EQ(error.what(), failure.what);
        } catch (const Error& error) {
            EXPECT_EQ(failure.error_number, 0) << "not an OpenError: " << error.what();
            if (failure.as_command_line) {
                EXPECT_EQ(error.what(), cli.says());
            } else {
                EXPECT_NE(error.what(), cli.says());
            }
            if (!failure.what.empty()) {
                EXPECT_EQ(error.what(), failure.what);
            }
        }
    }
}

// A NUL byte ends a name for the system: a path holding one is refused,
// never cut there. "a.kvr\0.las" would otherwise open a.kvr.
TEST(ReaderOpen, RefusesAPathHoldingNul) {
    TempDir dir;
    ASSERT_TRUE(test::write_bytes(dir.file("a.kvr"), LasFileBuilder(2, 0).build()));
    for (const std::string& tail : {std::string("\0.las", 5), std::string("\0", 1)}) {
        try {
            static_cast<void>(Reader::open(dir.file("a.kvr") + tail));
            ADD_FAILURE() << "opened a path cut at its NUL";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()),
                      "tavrine: the path '" + dir.file("a.kvr") + "\\x00" + tail.substr(1) + "' holds a NUL byte");
        }
    }
}

// The exception classes are those the library throws, caught by their base.
TEST(ReaderOpen, ErrorsAreCaughtAsTheirBases) {
    EXPECT_THROW(static_cast<void>(Reader::open("/nonexistent/tavrine/missing.las")), Error);
    EXPECT_THROW(static_cast<void>(Reader::open("/nonexistent/tavrine/missing.las")), std::runtime_error);
}

// A moved-from reader refuses use instead of crashing; the one it moved to reads.
TEST(ReaderOpen, MovedFromReaderRefusesUse) {
    TempDir dir;
    LasFileBuilder b(2, 1);
    b.points = test::varied_points(10, 2);
    ASSERT_TRUE(test::write_bytes(dir.file("f.las"), b.build()));
    Reader first = Reader::open(dir.file("f.las"));
    Reader second = std::move(first);
    EXPECT_THROW(static_cast<void>(first.point_count()), std::logic_error);
    std::vector<double> t(10);
    second.read(0, 10, {.gps_time = t});
    EXPECT_EQ(t[9], b.points[9].gps_time);
}

}  // namespace
}  // namespace tavrine
