/*
 * Opens input files and serves their bytes through one block buffer, which is the window of the
 * base class. The window covers the file from window_offset_ up to end_, and next_ is the reader's
 * place in it. Reads drain the window, then refill() fetches the block that follows it. Seeks only
 * move next_ or empty the window, so the file is not touched again until the next read.
 */
#include "las/byte_stream_in_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/name_rules.h"
#include "platform/system_error.h"
#include "platform/text_encoding.h"

namespace tavrine {

std::unique_ptr<ByteStreamInFile> ByteStreamInFile::open(const char* path, size_t block_size) {
    int error = 0;
    std::unique_ptr<platform::InputFile> file = platform::InputFile::open_as_named(platform::path_from_utf8(path), error);
    if (!file) {
        // The error comes back through a variable and is put in errno last, just before returning
        // to the caller who reads it there.
        errno = error;
        return nullptr;
    }
    return std::make_unique<ByteStreamInFile>(std::move(file), block_size);
}

std::string InputOpening::reason() const {
    switch (refusal) {
        case Refusal::none: return {};
        case Refusal::system: return platform::error_text(error_number);
        case Refusal::not_a_regular_file: return "not a regular file";
        case Refusal::name_holds_nul: return "the name holds a NUL byte";
        case Refusal::name_refused: return name_refusal;
    }
    // Reached only by a value outside the enumeration; each named refusal returns above.
    return {};
}

InputOpening ByteStreamInFile::open_input(std::string_view path, bool regular_only, size_t block_size) {
    InputOpening opening;
    if (path.find('\0') != std::string_view::npos) {
        opening.refusal = InputOpening::Refusal::name_holds_nul;
        return opening;
    }
    if (std::string refusal = platform::name_refusal(path); !refusal.empty()) {
        opening.refusal = InputOpening::Refusal::name_refused;
        opening.name_refusal = std::move(refusal);
        return opening;
    }
    int error = 0;
    std::unique_ptr<platform::InputFile> file = path == kStandardInputName
                                                    ? platform::InputFile::standard_input(error)
                                                    : platform::InputFile::open(platform::path_from_utf8(path), false, error);
    if (!file) {
        opening.refusal = InputOpening::Refusal::system;
        opening.error_number = error;
        return opening;
    }
    // The kind is asked of the opened file, not of its name, so the answer holds for the very file
    // that would be read.
    if (regular_only && file->kind() != platform::InputFile::Kind::regular) {
        opening.refusal = InputOpening::Refusal::not_a_regular_file;
        return opening;
    }
    opening.stream = std::make_unique<ByteStreamInFile>(std::move(file), block_size);
    return opening;
}

namespace {

constexpr size_t kSmallestFileBlock = size_t{64} << 10;

// With a block size of 1 MiB, a 10 KiB file gets 64 KiB, a 300 KiB file 300 KiB and a 5 MiB file 1
// MiB. Pipes and a null file keep the requested size, raised to 1 if zero, since a refill into no
// space would look like the end of the data.
size_t block_for(const platform::InputFile* file, size_t block_size) {
    block_size = std::max<size_t>(block_size, 1);
    if (file == nullptr || file->kind() != platform::InputFile::Kind::regular) return block_size;
    return static_cast<size_t>(std::min<uint64_t>(block_size, std::max<uint64_t>(file->size(), kSmallestFileBlock)));
}

std::unique_ptr<platform::InputFile> adopted(int fd) {
    int ignored = 0;
    return platform::InputFile::adopt(fd, ignored);
}

}  // namespace

// The initialisers run in the order the members are declared: file_ must come first, because the
// others ask it and the parameter is empty once moved from.
ByteStreamInFile::ByteStreamInFile(std::unique_ptr<platform::InputFile> file, size_t block_size)
    : file_(std::move(file)),
      // A regular file (or block device) is read with positioned reads;
      // anything else only forwards.
      seekable_(file_ && file_->seekable()),
      buffer_size_(block_for(file_.get(), block_size)),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(buffer_size_)) {
    // An empty window at offset 0: the first read goes to refill().
    next_ = end_ = buffer_.get();
}

ByteStreamInFile::ByteStreamInFile(int fd, size_t block_size) : ByteStreamInFile(adopted(fd), block_size) {}

ByteStreamInFile::~ByteStreamInFile() = default;

std::unique_ptr<ByteStreamIn> ByteStreamInFile::duplicate(size_t block_size) const {
    if (!seekable_) return nullptr;
    int error = 0;
    std::unique_ptr<platform::InputFile> file = file_->duplicate(error);
    if (!file) return nullptr;
    return std::make_unique<ByteStreamInFile>(std::move(file), block_size);
}

bool ByteStreamInFile::refill() {
    // The next block starts where the old window ended: one of 200 bytes at 1000 gives 1200. The
    // offset is stored before reading, so position() stays right when nothing more comes.
    const int64_t offset = window_offset_ + (end_ - buffer_.get());
    window_offset_ = offset;
    next_ = end_ = buffer_.get();
    if (!file_) return false;
    size_t size = buffer_size_;
    // At offset 100 with a read end of 150, asks for 50 bytes. The test keeps the size above zero;
    // from 150 on, full blocks are read.
    if (seekable_ && read_end_ > offset) size = static_cast<size_t>(std::min<int64_t>(read_end_ - offset, size));
    int error = 0;
    const int64_t got = seekable_ ? file_->read_at(static_cast<uint64_t>(offset), {buffer_.get(), size}, error)
                                  : file_->read({buffer_.get(), buffer_size_}, error);
    // A read error ends the data as the end of the file does: the reader
    // reports where its points stopped either way.
    if (got <= 0) return false;
    end_ = buffer_.get() + got;
    return true;
}

bool ByteStreamInFile::seek_to(int64_t position) {
    // Staying in place succeeds even for a pipe.
    if (position == this->position()) return true;
    if (!seekable_ || position < 0) return false;
    const int64_t window_size = end_ - buffer_.get();
    // The window's end counts as inside: next_ then equals end_, and the next read refills from
    // there.
    if (position >= window_offset_ && position <= window_offset_ + window_size) {
        next_ = buffer_.get() + (position - window_offset_);
    } else {
        // The target is not compared with the file's size; the next refill finds out whether data
        // is there.
        window_offset_ = position;
        next_ = end_ = buffer_.get();
    }
    return true;
}

bool ByteStreamInFile::seek_from_end(int64_t distance) {
    if (!seekable_) return false;
    int error = 0;
    const int64_t size = file_->current_size(error);
    if (size < 0) return false;
    // In a file of 5000 bytes, a distance of 100 leads to 4900; one of 6000 fails and leaves the
    // position alone.
    const int64_t position = size - distance;
    if (position < 0) return false;
    return seek_to(position);
}

}  // namespace tavrine
