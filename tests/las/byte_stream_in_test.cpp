#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "las/byte_stream_in_file.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/temp_file.h"

namespace tavrine {
namespace {

// A pipe of the C run-time's descriptors, as standard input is one.
struct Pipe {
    int read_end = -1;
    int write_end = -1;
};

Pipe open_pipe() {
    int ends[2] = {-1, -1};
#ifdef _WIN32
    if (_pipe(ends, 4096, _O_BINARY) != 0) return {};
#else
    if (::pipe(ends) != 0) return {};
#endif
    return {ends[0], ends[1]};
}

bool write_and_close(int fd, const uint8_t* bytes, size_t size) {
#ifdef _WIN32
    const bool written = _write(fd, bytes, static_cast<unsigned>(size)) == static_cast<int>(size);
    _close(fd);
#else
    const bool written = ::write(fd, bytes, size) == static_cast<ssize_t>(size);
    ::close(fd);
#endif
    return written;
}

std::vector<uint8_t> counting_bytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// Every way of taking bytes, mixed so that reads straddle the refills of a
// small block: the file stream must deliver exactly what the memory stream
// (one window, never refilled) delivers, byte for byte and position for
// position.
TEST(ByteStreamInFile, DeliversTheSameBytesAsMemoryAcrossRefills) {
    const std::vector<uint8_t> bytes = counting_bytes(1000);
    const TempFile file(bytes);
    for (size_t block : {size_t{1}, size_t{3}, size_t{7}, size_t{64}, size_t{4096}}) {
        std::unique_ptr<ByteStreamInFile> in = ByteStreamInFile::open(file.path().c_str(), block);
        ASSERT_NE(in, nullptr);
        ByteStreamInMemory reference(bytes);
        for (int round = 0; round < 38; ++round) {
            EXPECT_EQ(in->read_byte(), reference.read_byte()) << "block " << block;
            uint8_t a[13], b[13];
            in->read_bytes(a, sizeof a);
            reference.read_bytes(b, sizeof b);
            EXPECT_EQ(std::vector<uint8_t>(a, a + 13), std::vector<uint8_t>(b, b + 13)) << "block " << block;
            uint32_t x = 0, y = 0;
            in->read_u32_be(&x);
            reference.read_u32_be(&y);
            EXPECT_EQ(x, y);
            uint64_t u = 0, v = 0;
            in->read_u64_le(&u);
            reference.read_u64_le(&v);
            EXPECT_EQ(u, v);
            ASSERT_EQ(in->position(), reference.position());
        }
    }
}

// Seeks inside the window, before it and beyond it, and from the end.
TEST(ByteStreamInFile, SeeksAnywhereAndReadsFromThere) {
    const std::vector<uint8_t> bytes = counting_bytes(5000);
    const TempFile file(bytes);
    std::unique_ptr<ByteStreamInFile> in = ByteStreamInFile::open(file.path().c_str(), 256);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->can_seek());
    for (int64_t target : {10, 200, 5, 4999, 300, 0, 2500, 2501, 2400}) {
        ASSERT_TRUE(in->seek_to(target));
        EXPECT_EQ(in->position(), target);
        EXPECT_EQ(in->read_byte(), bytes[static_cast<size_t>(target)]) << "at " << target;
    }
    ASSERT_TRUE(in->seek_from_end(8));
    EXPECT_EQ(in->position(), 4992);
    ASSERT_TRUE(in->seek_from_end());
    EXPECT_THROW(in->read_byte(), EndOfData);
    EXPECT_FALSE(in->seek_from_end(5001));
    EXPECT_FALSE(in->seek_to(-1));
}

// A read end shapes the refills only: a refill stops at it, one at or past
// it reads a whole block, and the bytes are those of the file either way.
TEST(ByteStreamInFile, RefillsStopAtTheReadEndAndGoOnPastIt) {
    const std::vector<uint8_t> bytes = counting_bytes(2000);
    const TempFile file(bytes);
    std::unique_ptr<ByteStreamInFile> in = ByteStreamInFile::open(file.path().c_str(), 256);
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(in->seek_to(1000));
    in->set_read_end(1100);
    struct Step {
        int64_t position;      // before the read
        int64_t window_after;  // bytes the window holds after it
    };
    // 1000: refill to the end (100 bytes), 1100: a whole block past it.
    for (const Step step : {Step{1000, 99}, Step{1001, 98}, Step{1100, 255}}) {
        ASSERT_TRUE(in->seek_to(step.position));
        EXPECT_EQ(in->read_byte(), bytes[static_cast<size_t>(step.position)]) << "at " << step.position;
        EXPECT_EQ(in->window_end() - in->window_next(), step.window_after) << "at " << step.position;
    }
    in->set_read_end(-1);
    ASSERT_TRUE(in->seek_to(0));
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(in->read_byte(), bytes[i]) << "at " << i;
}

// A short read takes what is there and throws; so does any read after it.
TEST(ByteStreamInFile, EndsWithEndOfData) {
    const std::vector<uint8_t> bytes = counting_bytes(10);
    const TempFile file(bytes);
    std::unique_ptr<ByteStreamInFile> in = ByteStreamInFile::open(file.path().c_str(), 4);
    uint8_t out[16] = {};
    EXPECT_THROW(in->read_bytes(out, 16), EndOfData);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 10), bytes);
    EXPECT_THROW(in->read_byte(), EndOfData);
    EXPECT_EQ(ByteStreamInFile::open((file.directory() + "/missing").c_str()), nullptr);
}

// A file cut short while it is read ends the data where it now ends: no
// signal, no stale bytes beyond the block already read.
TEST(ByteStreamInFile, AFileThatShrinksWhileReadEndsEarly) {
    const std::vector<uint8_t> bytes = counting_bytes(4096);
    const TempFile file(bytes);
    std::unique_ptr<ByteStreamInFile> in = ByteStreamInFile::open(file.path().c_str(), 1024);
    ASSERT_EQ(in->read_byte(), bytes[0]);
    std::filesystem::resize_file(file.path(), 1500);
    std::vector<uint8_t> rest(4095);
    EXPECT_THROW(in->read_bytes(rest.data(), static_cast<uint32_t>(rest.size())), EndOfData);
    EXPECT_EQ(in->position(), 1500);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 1499, bytes.begin() + 1));
}

// Standard input, a pipe, can only go forward.
TEST(ByteStreamInFile, APipeReadsForwardAndCannotSeek) {
    const Pipe pipe = open_pipe();
    ASSERT_GE(pipe.read_end, 0);
    const uint8_t payload[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(write_and_close(pipe.write_end, payload, sizeof payload));
    ByteStreamInFile in(pipe.read_end, 2);
    EXPECT_FALSE(in.can_seek());
    EXPECT_EQ(in.read_byte(), 1u);
    EXPECT_FALSE(in.seek_to(0));
    EXPECT_TRUE(in.seek_to(1));  // where it already is
    uint8_t out[4];
    in.read_bytes(out, 4);
    EXPECT_EQ(out[3], 5);
    EXPECT_THROW(in.read_byte(), EndOfData);
}

}  // namespace
}  // namespace tavrine
