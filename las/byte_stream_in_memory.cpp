/*
 * Seeks move next_ within the caller's bytes while end_ stays put; a duplicate starts again at the
 * first byte.
 */
#include "las/byte_stream_in_memory.h"

namespace tavrine {

std::unique_ptr<ByteStreamIn> ByteStreamInMemory::duplicate(size_t) const {
    return std::make_unique<ByteStreamInMemory>(bytes_);
}

bool ByteStreamInMemory::seek_to(int64_t position) {
    // A position equal to the size is accepted; the next read then throws EndOfData.
    if (position < 0 || static_cast<uint64_t>(position) > bytes_.size()) return false;
    next_ = bytes_.data() + position;
    return true;
}

bool ByteStreamInMemory::seek_from_end(int64_t distance) {
    if (distance < 0 || static_cast<uint64_t>(distance) > bytes_.size()) return false;
    next_ = bytes_.data() + (bytes_.size() - static_cast<size_t>(distance));
    return true;
}

}  // namespace tavrine
