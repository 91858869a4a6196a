#include "decode/point_item_reader.h"

#include <cstring>
#include <limits>

namespace tavrine {

namespace {

std::unique_ptr<RawItemReader> make_raw_reader(const CompressionItem& item) {
    switch (item.type) {
        case CompressionItem::BYTE: return std::make_unique<RawByteReader>(item.size);
        case CompressionItem::POINT10: return std::make_unique<RawPoint10Reader>();
        case CompressionItem::GPSTIME11: return std::make_unique<RawGpsTime11Reader>();
        case CompressionItem::RGB12: return std::make_unique<RawRgb12Reader>();
        case CompressionItem::WAVEPACKET13: return std::make_unique<RawWavePacket13Reader>();
        case CompressionItem::POINT14: return std::make_unique<RawPoint14Reader>();
        case CompressionItem::RGBNIR14: return std::make_unique<RawRgbNir14Reader>();
        default: return nullptr;
    }
}

// Fixed sizes for the items that have them, so that the copy is inline code.
inline void copy_raw_item(uint8_t* item, const uint8_t* bytes, uint32_t size) {
    switch (size) {
        case 20: std::memcpy(item, bytes, 20); break;
        case 8: std::memcpy(item, bytes, 8); break;
        case 6: std::memcpy(item, bytes, 6); break;
        case 29: std::memcpy(item, bytes, 29); break;
        default: std::memcpy(item, bytes, size); break;
    }
}

}  // namespace

PointItemReader::~PointItemReader() = default;

bool PointItemReader::configure(std::span<const CompressionItem> items,
                                const CompressionDescriptor* descriptor) {
    if (descriptor != nullptr &&
        (items.size() != descriptor->num_items || items.data() != descriptor->items.data()))
        return false;
    decoder_.reset();
    const bool compressed = descriptor != nullptr && descriptor->compressor != 0;
    if (compressed && descriptor->coder != 0) return false;

    active_readers_ = ActiveReaders::none;
    item_count_ = static_cast<uint32_t>(items.size());
    points_per_chunk_ = 0xFFFFFFFF;
    raw_readers_.clear();
    raw_readers_.reserve(items.size());
    point_size_ = 0;
    raw_places_.clear();
    for (const CompressionItem& item : items) {
        std::unique_ptr<RawItemReader> reader = make_raw_reader(item);
        if (!reader) return false;
        raw_readers_.push_back(std::move(reader));
        raw_places_.push_back({item.size, item.type == CompressionItem::POINT14});
        point_size_ += item.size;
    }
    raw_record_.assign(point_size_, 0);
    if (compressed) return configure_compressed(items, *descriptor);
    return true;
}

bool PointItemReader::init(ByteStreamIn* stream) {
    if (stream == nullptr) return false;
    stream_ = stream;
    if (decoder_ && !init_chunk_table()) return false;
    data_start_ = stream->position();
    for (auto& reader : raw_readers_) reader->init(stream);
    active_readers_ = decoder_ ? ActiveReaders::none : ActiveReaders::raw;
    return true;
}

bool PointItemReader::read(std::span<uint8_t* const> item_pointers) {
    if (decoder_) return read_compressed(item_pointers);
    // Only an init-ed reader has readers bound to a stream; a caller's list
    // shorter than the item count would send an item nowhere.
    if (active_readers_ != ActiveReaders::raw || item_pointers.size() < item_count_) [[unlikely]]
        return false;
    // The whole record in one piece, straight from the stream's window when
    // it is there; only a record across a refill is gathered first.
    const uint8_t* bytes = stream_->take_in_place(point_size_);
    if (bytes == nullptr) [[unlikely]] {
        try {
            stream_->read_bytes(raw_record_.data(), point_size_);
        } catch (const EndOfData&) {
            return false;
        }
        bytes = raw_record_.data();
    }
    for (uint32_t i = 0; i < item_count_; ++i) {
        const RawItemPlace& place = raw_places_[i];
        if (place.converts_point14) [[unlikely]] {
            RawPoint14Reader::convert(bytes, item_pointers[i]);
        } else {
            copy_raw_item(item_pointers[i], bytes, place.size);
        }
        bytes += place.size;
    }
    return true;
}

bool PointItemReader::seek(uint64_t current, uint64_t target) {
    if (stream_ == nullptr || !stream_->can_seek()) return false;
    if (decoder_) return seek_compressed(current, target);
    if (current == target) return true;
    // The byte position must stay a valid 64-bit offset; a target that no file
    // can hold fails instead of wrapping around.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) -
                           static_cast<uint64_t>(data_start_);
    if (point_size_ != 0 && target > limit / point_size_) return false;
    stream_->seek_to(data_start_ + static_cast<int64_t>(target * point_size_));
    return true;
}

bool PointItemReader::done() {
    if (decoder_) done_compressed();
    return true;
}

}  // namespace tavrine
