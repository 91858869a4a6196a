#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "las/byte_stream_in.h"
#include "platform/input_file.h"

namespace tavrine {

class ByteStreamInFile;

// The path that open_input reads as standard input.
inline constexpr std::string_view kStandardInputName = "-";

// An input opened by ByteStreamInFile::open_input, or why it was not.
struct InputOpening {
    enum class Refusal { none, system, not_a_regular_file, name_holds_nul, name_refused };

    std::unique_ptr<ByteStreamInFile> stream;  // null when refused
    Refusal refusal = Refusal::none;
    int error_number = 0;             // the system's, for Refusal::system
    std::string name_refusal;         // for Refusal::name_refused: platform::name_refusal's

    // The system's text for the error, "not a regular file", "the name
    // holds a NUL byte" or why the system would not take the name.
    std::string reason() const;
};

// Reads a file through a block buffer of its own, refilled by one read of
// the platform's input file per block, which it owns. A file that shrinks
// while it is read simply ends early: the next refill finds no data. Names
// are UTF-8 (on POSIX, bytes as they are).
class ByteStreamInFile final : public ByteStreamIn {
public:
    static constexpr size_t kDefaultBlockSize = size_t{1} << 20;

    // Opens as the system opens a name (a named pipe waits for its writer).
    // Null when the file cannot be opened (errno tells why).
    static std::unique_ptr<ByteStreamInFile> open(const char* path, size_t block_size = kDefaultBlockSize);
    // Opens an input of a batch without ever waiting on it: a named pipe
    // opens at once, and reads as empty while nobody writes to it. Refuses a
    // folder (EISDIR), a name holding a NUL byte (it would be cut there, and
    // name another file), a name the system takes for a device or changes
    // (Windows) and, with `regular_only`, anything but a regular file.
    // kStandardInputName opens the process's standard input (its
    // descriptor stays open for others).
    static InputOpening open_input(std::string_view path, bool regular_only, size_t block_size = kDefaultBlockSize);
    // Takes ownership of an open file. The block of a regular file is no
    // larger than the file (or 64 KiB, should it grow), so that a batch of
    // small tiles does not fault in a mebibyte per file.
    explicit ByteStreamInFile(std::unique_ptr<platform::InputFile> file, size_t block_size = kDefaultBlockSize);
    // Takes ownership of an open descriptor of the C run-time; one that is
    // not open reads as empty.
    explicit ByteStreamInFile(int fd, size_t block_size = kDefaultBlockSize);
    ~ByteStreamInFile() override;

    // Where the reader's next stretch of the file ends: refills stop there
    // instead of reading a whole block past it, which another thread reads
    // anyway (a unit's worker would otherwise copy half again the file).
    // Only the sizes of the reads change; past `end` (or with a negative
    // one) they are whole blocks again.
    void set_read_end(int64_t end) override { read_end_ = end; }

    // False for pipes and terminals: they cannot go back.
    bool can_seek() const override { return seekable_; }
    // A duplicate of the file's handle: the file this stream has open, read
    // with positioned reads, which share no offset. Only for a seekable file.
    std::unique_ptr<ByteStreamIn> duplicate(size_t block_size) const override;
    int64_t position() const override { return window_offset_ + (next_ - buffer_.get()); }
    bool seek_to(int64_t position) override;
    bool seek_from_end(int64_t distance = 0) override;

protected:
    bool refill() override;

private:
    std::unique_ptr<platform::InputFile> file_;  // null: nothing to read
    bool seekable_;
    size_t buffer_size_;
    std::unique_ptr<uint8_t[]> buffer_;  // left uninitialised: every byte used was read
    int64_t window_offset_ = 0;  // file offset of buffer_[0]
    int64_t read_end_ = -1;      // see set_read_end
};

}  // namespace tavrine
