#include "las/byte_stream_in_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavrine {

std::unique_ptr<ByteStreamInFile> ByteStreamInFile::open(const char* path, size_t block_size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<ByteStreamInFile>(fd, block_size);
}

std::string InputOpening::reason() const {
    switch (refusal) {
        case Refusal::none: return {};
        case Refusal::system: return std::strerror(error_number);
        case Refusal::not_a_regular_file: return "not a regular file";
        case Refusal::name_holds_nul: return "the name holds a NUL byte";
    }
    return {};
}

InputOpening ByteStreamInFile::open_input(std::string_view path, bool regular_only, size_t block_size) {
    InputOpening opening;
    if (path.find('\0') != std::string_view::npos) {
        opening.refusal = InputOpening::Refusal::name_holds_nul;
        return opening;
    }
    const std::string name(path);
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for
    // a writer, for ever if none comes.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        opening.refusal = InputOpening::Refusal::system;
        opening.error_number = errno;
        return opening;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        opening.refusal = InputOpening::Refusal::system;
        opening.error_number = errno;
    } else if (S_ISDIR(status.st_mode)) {
        opening.refusal = InputOpening::Refusal::system;
        opening.error_number = EISDIR;
    } else if (regular_only && !S_ISREG(status.st_mode)) {
        opening.refusal = InputOpening::Refusal::not_a_regular_file;
    }
    if (opening.refusal != InputOpening::Refusal::none) {
        ::close(fd);
        return opening;
    }
    // Reads wait for data again, as a pipe's reader expects.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    opening.stream = std::make_unique<ByteStreamInFile>(fd, block_size);
    return opening;
}

namespace {

constexpr size_t kSmallestFileBlock = size_t{64} << 10;

// A regular file (or block device) is read with positioned reads; anything
// else only forwards.
bool is_seekable(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

size_t block_for(int fd, size_t block_size) {
    block_size = std::max<size_t>(block_size, 1);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return block_size;
    const auto file_size = static_cast<uint64_t>(std::max<off_t>(status.st_size, 0));
    return static_cast<size_t>(std::min<uint64_t>(block_size, std::max<uint64_t>(file_size, kSmallestFileBlock)));
}

}  // namespace

ByteStreamInFile::ByteStreamInFile(int fd, size_t block_size)
    : fd_(fd),
      seekable_(is_seekable(fd)),
      buffer_size_(block_for(fd, block_size)),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(buffer_size_)) {
    next_ = end_ = buffer_.get();
}

ByteStreamInFile::~ByteStreamInFile() { ::close(fd_); }

std::unique_ptr<ByteStreamIn> ByteStreamInFile::duplicate(size_t block_size) const {
    if (!seekable_) return nullptr;
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    try {
        return std::make_unique<ByteStreamInFile>(fd, block_size);
    } catch (...) {
        ::close(fd);
        throw;
    }
}

bool ByteStreamInFile::refill() {
    const int64_t offset = window_offset_ + (end_ - buffer_.get());
    window_offset_ = offset;
    next_ = end_ = buffer_.get();
    size_t size = buffer_size_;
    if (seekable_ && read_end_ > offset) size = static_cast<size_t>(std::min<int64_t>(read_end_ - offset, size));
    ssize_t got;
    do {
        got = seekable_ ? ::pread(fd_, buffer_.get(), size, static_cast<off_t>(offset))
                        : ::read(fd_, buffer_.get(), buffer_size_);
    } while (got < 0 && errno == EINTR);
    // A read error ends the data as the end of the file does: the reader
    // reports where its points stopped either way.
    if (got <= 0) return false;
    end_ = buffer_.get() + got;
    return true;
}

bool ByteStreamInFile::seek_to(int64_t position) {
    if (position == this->position()) return true;
    if (!seekable_ || position < 0) return false;
    const int64_t window_size = end_ - buffer_.get();
    if (position >= window_offset_ && position <= window_offset_ + window_size) {
        next_ = buffer_.get() + (position - window_offset_);
    } else {
        window_offset_ = position;
        next_ = end_ = buffer_.get();
    }
    return true;
}

bool ByteStreamInFile::seek_from_end(int64_t distance) {
    if (!seekable_) return false;
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return false;
    const int64_t position = static_cast<int64_t>(status.st_size) - distance;
    if (position < 0) return false;
    return seek_to(position);
}

}  // namespace tavrine
