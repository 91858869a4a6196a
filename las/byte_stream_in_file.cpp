#include "las/byte_stream_in_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrine {

std::unique_ptr<ByteStreamInFile> ByteStreamInFile::open(const char* path, size_t block_size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<ByteStreamInFile>(fd, block_size);
}

namespace {

// A regular file (or block device) is read with positioned reads; anything
// else only forwards.
bool is_seekable(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

}  // namespace

ByteStreamInFile::ByteStreamInFile(int fd, size_t block_size)
    : fd_(fd), seekable_(is_seekable(fd)), buffer_(block_size == 0 ? 1 : block_size) {
    next_ = end_ = buffer_.data();
}

ByteStreamInFile::~ByteStreamInFile() { ::close(fd_); }

bool ByteStreamInFile::refill() {
    const int64_t offset = window_offset_ + (end_ - buffer_.data());
    window_offset_ = offset;
    next_ = end_ = buffer_.data();
    ssize_t got;
    do {
        got = seekable_ ? ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(offset))
                        : ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    // A read error ends the data as the end of the file does: the reader
    // reports where its points stopped either way.
    if (got <= 0) return false;
    end_ = buffer_.data() + got;
    return true;
}

bool ByteStreamInFile::seek_to(int64_t position) {
    if (position == this->position()) return true;
    if (!seekable_ || position < 0) return false;
    const int64_t window_size = end_ - buffer_.data();
    if (position >= window_offset_ && position <= window_offset_ + window_size) {
        next_ = buffer_.data() + (position - window_offset_);
    } else {
        window_offset_ = position;
        next_ = end_ = buffer_.data();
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
