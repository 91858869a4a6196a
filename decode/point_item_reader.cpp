#include "decode/point_item_reader.h"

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
    for (const CompressionItem& item : items) {
        std::unique_ptr<RawItemReader> reader = make_raw_reader(item);
        if (!reader) return false;
        raw_readers_.push_back(std::move(reader));
        point_size_ += item.size;
    }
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
    try {
        for (uint32_t i = 0; i < item_count_; ++i) raw_readers_[i]->read(item_pointers[i]);
    } catch (const EndOfData&) {
        return false;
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
