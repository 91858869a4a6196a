/*
 * Reads inputs through POSIX descriptors, each owned by one InputFile and closed by its
 * destructor. The ways of opening a name and of taking standard input end in adopt, which asks
 * fstat for the kind and size and builds the object; duplicate copies both from its source
 * instead. Positioned reads use pread and leave the descriptor's position alone, while forward
 * reads advance it.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavrine::platform {

// Has no destructor of its own: until an InputFile holds it, whoever got the descriptor must close
// it.
struct InputFile::Native {
    int fd = -1;
};

namespace {

struct Described {
    InputFile::Kind kind = InputFile::Kind::stream;
    uint64_t size = 0;
};

// Whatever is neither a regular file nor a block device, a pipe or a terminal for example, gets
// the defaults: a stream of size 0.
Described describe(const struct stat& status) {
    if (S_ISREG(status.st_mode)) return {InputFile::Kind::regular, static_cast<uint64_t>(std::max<off_t>(status.st_size, 0))};
    if (S_ISBLK(status.st_mode)) return {InputFile::Kind::block_device, 0};
    return {};
}

}  // namespace

InputFile::InputFile(std::unique_ptr<Native> native, Kind kind, uint64_t size)
    : native_(std::move(native)), kind_(kind), size_(size) {}

InputFile::~InputFile() { ::close(native_->fd); }

std::unique_ptr<InputFile> InputFile::open(const std::filesystem::path& path, bool regular_only, int& error) {
    // O_NONBLOCK for the open alone: a pipe's reader would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat status {};
    // Cleared first, because the test below takes any value other than 0 as a refusal.
    error = 0;
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (regular_only && !S_ISREG(status.st_mode)) {
        error = ENXIO;
    }
    if (error != 0) {
        ::close(fd);
        return nullptr;
    }
    // Reads wait for data again, as a pipe's reader expects.
    const int flags = ::fcntl(fd, F_GETFL);
    // The other status flags are written back as they were; only O_NONBLOCK is taken out.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return adopt(fd, error);
}

std::unique_ptr<InputFile> InputFile::open_as_named(const std::filesystem::path& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    return adopt(fd, error);
}

std::unique_ptr<InputFile> InputFile::adopt(int descriptor, int& error) {
    struct stat status {};
    // A descriptor fstat cannot describe still reads forward.
    const Described described = ::fstat(descriptor, &status) == 0 ? describe(status) : Described{};
    // F_GETFD fails only for a number that is not open. The descriptor changes hands only on
    // success, so on null the caller still holds it.
    if (::fcntl(descriptor, F_GETFD) < 0) {
        error = errno;
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    native->fd = descriptor;
    error = 0;
    return std::unique_ptr<InputFile>(new InputFile(std::move(native), described.kind, described.size));
}

std::unique_ptr<InputFile> InputFile::standard_input(int& error) {
    // The copy has its own number but shares the position with standard input, so reading here
    // advances both.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    std::unique_ptr<InputFile> file = adopt(fd, error);
    if (!file) ::close(fd);
    return file;
}

int64_t InputFile::current_size(int& error) const {
    struct stat status {};
    if (::fstat(native_->fd, &status) != 0) {
        error = errno;
        return -1;
    }
    return static_cast<int64_t>(status.st_size);
}

// Both descriptors share one position, so read() on either moves the other along; read_at() is not
// affected. The size is the one from the first opening, not asked again.
std::unique_ptr<InputFile> InputFile::duplicate(int& error) const {
    const int fd = ::fcntl(native_->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    try {
        auto native = std::make_unique<Native>();
        native->fd = fd;
        error = 0;
        return std::unique_ptr<InputFile>(new InputFile(std::move(native), kind_, size_));
    } catch (...) {
        ::close(fd);
        throw;
    }
}

// pread may give less than asked, so it is repeated until the buffer is full or the file ends.
// With 100 bytes in the file, offset 90 and a buffer of 64, the first call gives 10, the next
// gives 0, and 10 is returned.
int64_t InputFile::read_at(uint64_t offset, std::span<uint8_t> buffer, int& error) const {
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::pread(native_->fd, buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t InputFile::read(std::span<uint8_t> buffer, int& error) {
    for (;;) {
        const ssize_t n = ::read(native_->fd, buffer.data(), buffer.size());
        // Returned even when short: filling the buffer could wait on a pipe that has no more to
        // give yet.
        if (n >= 0) return n;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

}  // namespace tavrine::platform
