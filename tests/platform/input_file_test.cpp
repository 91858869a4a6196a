#include "platform/input_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform_test_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tavrine {
namespace {

using platform::InputFile;

// Byte i of the file is a function of i, so that any stretch read shows
// where it came from.
std::string numbered_bytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return bytes;
}

TEST(InputFile, PositionedReadsGiveTheBytesAtTheirOffset) {
    test::PlatformTestFolder folder;
    const std::string bytes = numbered_bytes(100000);
    folder.write("in.las", bytes);
    int error = 0;
    const auto file = InputFile::open(folder.path("in.las"), true, error);
    ASSERT_NE(file, nullptr) << std::strerror(error);
    EXPECT_EQ(file->kind(), InputFile::Kind::regular);
    EXPECT_EQ(file->size(), bytes.size());

    struct Case {
        uint64_t offset;
        size_t length;
        size_t expected;  // fewer only at the end
    };
    const Case cases[] = {
        {0, 1, 1}, {0, 100000, 100000}, {99999, 10, 1}, {100000, 10, 0}, {200000, 10, 0}, {65535, 4097, 4097},
        {uint64_t{1} << 33, 16, 0},  // beyond 32 bits of offset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", length " << c.length);
        std::vector<uint8_t> buffer(c.length);
        ASSERT_EQ(file->read_at(c.offset, buffer, error), static_cast<int64_t>(c.expected));
        EXPECT_EQ(std::memcmp(buffer.data(), bytes.data() + std::min<uint64_t>(c.offset, bytes.size()), c.expected), 0);
    }
}

// Each thread reads its own stripes of the one open file, as the units'
// workers do: whatever the order the threads run in, every stripe holds its
// own bytes.
TEST(InputFile, ThreadsSharingTheFileReadTheirOwnStretches) {
    test::PlatformTestFolder folder;
    constexpr size_t kStripe = 4093;
    constexpr int kThreads = 8;
    constexpr int kStripesPerThread = 24;
    const std::string bytes = numbered_bytes(kStripe * kThreads * kStripesPerThread);
    folder.write("in.las", bytes);
    int error = 0;
    const auto file = InputFile::open(folder.path("in.las"), true, error);
    ASSERT_NE(file, nullptr);

    std::vector<int> wrong(kThreads, 0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                std::vector<uint8_t> buffer(kStripe);
                int read_error = 0;
                for (int s = 0; s < kStripesPerThread; ++s) {
                    const uint64_t offset = (uint64_t{static_cast<unsigned>(s)} * kThreads + t) * kStripe;
                    if (file->read_at(offset, buffer, read_error) != static_cast<int64_t>(kStripe) ||
                        std::memcmp(buffer.data(), bytes.data() + offset, kStripe) != 0) {
                        ++wrong[t];
                    }
                }
            });
        }
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(InputFile, ReadsForwardFromTheStart) {
    test::PlatformTestFolder folder;
    folder.write("in.las", "abcdef");
    int error = 0;
    const auto file = InputFile::open(folder.path("in.las"), false, error);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> buffer(4);
    ASSERT_EQ(file->read(buffer, error), 4);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "abcd");
    ASSERT_EQ(file->read(buffer, error), 2);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 2), "ef");
    EXPECT_EQ(file->read(buffer, error), 0);
}

// A duplicate reads the file this one has open, whatever its name names by
// then; the size follows the file as it grows.
TEST(InputFile, ADuplicateReadsTheOpenFileAndTheSizeFollowsIt) {
    test::PlatformTestFolder folder;
    folder.write("in.las", "first file");
    int error = 0;
    const auto file = InputFile::open(folder.path("in.las"), true, error);
    ASSERT_NE(file, nullptr);
    const auto copy = file->duplicate(error);
    ASSERT_NE(copy, nullptr) << std::strerror(error);
    std::filesystem::remove(folder.path("in.las"));
    std::vector<uint8_t> buffer(64);
    ASSERT_EQ(copy->read_at(0, buffer, error), 10);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 10), "first file");
    EXPECT_EQ(copy->kind(), InputFile::Kind::regular);

    folder.write("grows.las", "abc");
    const auto growing = InputFile::open(folder.path("grows.las"), true, error);
    ASSERT_NE(growing, nullptr);
    EXPECT_EQ(growing->current_size(error), 3);
    {
        std::ofstream more(folder.path("grows.las"), std::ios::binary | std::ios::app);
        more << "defg";
    }
    EXPECT_EQ(growing->current_size(error), 7);
    EXPECT_EQ(growing->size(), 3u);  // as opened
}

TEST(InputFile, RefusalsGiveTheErrorNumberOfPosix) {
    test::PlatformTestFolder folder;
    std::filesystem::create_directory(folder.path("sub"));
    folder.write("a.las", "x");  // what "a.las." would open
#ifdef _WIN32
    // As an editor holds the file it has open.
    folder.write("held.las", "LASF");
    const HANDLE held = CreateFileW(folder.path("held.las").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
#endif
    struct Case {
        const char* name;
        std::filesystem::path path;
        bool regular_only;
        int error;
    };
    const Case cases[] = {
        {"missing file", folder.path("missing.las"), false, ENOENT},
        {"missing folder", folder.path("missing/a.las"), false, ENOENT},
        {"a folder", folder.path("sub"), false, EISDIR},
#ifdef _WIN32
        // A device is refused by its name before it is opened, and by what
        // it is when it is reached by a spelling the system takes as it is.
        {"the null device", "NUL", true, EINVAL},
        {"the null device, with an extension", folder.path("nul.las"), false, EINVAL},
        {"a serial line", "COM1", false, EINVAL},
        {"the console", "CON", false, EINVAL},
        {"a name Windows would change", folder.path("a.las."), false, EINVAL},
        {"the null device, spelled as it is", "\\\\?\\NUL", false, ENODEV},
        {"a file held without sharing", folder.path("held.las"), false, EBUSY},
#else
        {"the null device", "/dev/null", true, ENXIO},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_EQ(InputFile::open(c.path, c.regular_only, error), nullptr);
        EXPECT_EQ(error, c.error) << std::strerror(error);
    }
#ifdef _WIN32
    CloseHandle(held);
#endif
}

}  // namespace
}  // namespace tavrine
