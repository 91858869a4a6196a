// The compressed branch of PointItemReader: points decoded chunk by chunk by
// one item decoder per item on a shared arithmetic decoder, located through
// the chunk table.
#include <algorithm>
#include <limits>

#include "decode/integer_decompressor.h"
#include "decode/item_decoder_factory.h"
#include "decode/point_item_reader.h"

namespace tavrine {

namespace {

constexpr uint32_t kChunkNeverEnds = 0xFFFFFFFF;
constexpr uint32_t kTableNotRead = 0xFFFFFFFF;
constexpr uint32_t kCannotSeek = 0xFFFFFFFE;
// Learned chunk starts grow in steps of this many entries.
constexpr uint32_t kLearnedChunkStep = 256;

}  // namespace

bool PointItemReader::configure_compressed(std::span<const CompressionItem> items,
                                           const CompressionDescriptor& descriptor) {
    decoder_ = std::make_unique<ArithDecoder>();

    item_decoders_.clear();
    item_decoders_.reserve(items.size());
    scratch_point_.assign(point_size_, 0);
    scratch_items_.assign(items.size(), nullptr);
    uint8_t* place = scratch_point_.data();
    for (size_t i = 0; i < items.size(); ++i) {
        const CompressionItem& item = items[i];
        std::unique_ptr<ItemDecoder> item_decoder =
            make_item_decoder(item.type, item.version, item.size, *decoder_);
        if (!item_decoder) return false;
        item_decoders_.push_back(std::move(item_decoder));
        scratch_items_[i] = place;
        place += item.size;
    }

    table_listed_ = false;
    fixed_chunk_size_ = 0;
    if (descriptor.compressor == 2) {
        // A chunk_size of 0 behaves like 0xFFFFFFFF: chunks of varying size,
        // whose point counts the table holds.
        if (descriptor.chunk_size != 0) points_per_chunk_ = descriptor.chunk_size;
        if (points_per_chunk_ != kChunkNeverEnds) fixed_chunk_size_ = points_per_chunk_;
        chunk_table_count_ = kTableNotRead;
    }
    return true;
}

bool PointItemReader::init_chunk_table() {
    if (chunk_table_count_ != kTableNotRead) return true;
    if (!read_chunk_table()) return false;
    // Only a freshly read table puts the reader back at the first chunk; the
    // init that every later chunk start makes must keep chunk_index_ and the
    // chunk's own point count.
    chunk_index_ = 0;
    if (!chunk_first_points_.empty())
        points_per_chunk_ = chunk_first_points_.size() > 1 ? chunk_first_points_[1] : kChunkNeverEnds;
    return true;
}

bool PointItemReader::read_chunk_table() {
    int64_t table_offset = 0;
    try {
        stream_->read_u64_le(&table_offset);
    } catch (const EndOfData&) {
        return false;
    }
    const int64_t first_chunk = stream_->position();

    if (table_offset == first_chunk - 8) {
        // No table was written: chunk starts are learned while reading.
        start_learning_chunks(first_chunk);
        return true;
    }
    if (!stream_->can_seek()) {
        known_chunks_ = 0;
        chunk_table_count_ = kCannotSeek;
        return true;
    }
    if (table_offset == -1) {
        if (!stream_->seek_from_end(8)) return false;
        try {
            stream_->read_u64_le(&table_offset);
        } catch (const EndOfData&) {
            return false;
        }
    }

    if (decode_chunk_table(table_offset, first_chunk)) {
        for (size_t i = 1; i < chunk_first_points_.size(); ++i)
            chunk_first_points_[i] += chunk_first_points_[i - 1];
        sum_chunk_lengths();
        table_listed_ = true;
    } else {
        abandon_chunk_table(first_chunk);
    }
    return stream_->seek_to(first_chunk);
}

bool PointItemReader::decode_chunk_table(int64_t table_offset, int64_t first_chunk) {
    // Without a table the positions hold the first chunk alone, so that an
    // abandoned table still leaves a start to learn from.
    chunk_first_points_.clear();
    chunk_start_positions_.assign(1, first_chunk);
    known_chunks_ = 1;

    // A table outside the file, or one the stream cannot reach, is no table:
    // reading it from wherever the stream stopped would yield garbage.
    if (table_offset < 0 || !stream_->seek_to(table_offset)) return false;
    uint32_t version = 0;
    uint32_t count = 0;
    try {
        stream_->read_u32_le(&version);
        if (version != 0) return false;
        stream_->read_u32_le(&count);
    } catch (const EndOfData&) {
        return false;
    }
    chunk_table_count_ = count;

    // Every chunk holds at least one raw point between the first chunk and
    // the table, so a larger count comes from a damaged file; it must not
    // size the arrays.
    const int64_t chunk_bytes = table_offset - first_chunk;
    if (count > 0 && (chunk_bytes <= 0 || point_size_ == 0 ||
                      static_cast<uint64_t>(count) > static_cast<uint64_t>(chunk_bytes) / point_size_))
        return false;

    if (points_per_chunk_ == kChunkNeverEnds) chunk_first_points_.assign(size_t{count} + 1, 0);
    chunk_start_positions_.resize(size_t{count} + 1, 0);
    if (count == 0) return true;

    // Until the running sums below, the entries hold the decoded point counts
    // and byte lengths, each the prediction for the next.
    try {
        if (!decoder_->start_decoding(stream_)) return false;
        IntegerDecompressor entries(*decoder_, 32, 2, 8, 0);
        if (!entries.init_decoding()) {
            decoder_->end_decoding();
            return false;
        }
        const bool with_counts = !chunk_first_points_.empty();
        for (uint32_t i = 1; i <= count; ++i) {
            if (with_counts) {
                const int32_t previous = i > 1 ? static_cast<int32_t>(chunk_first_points_[i - 1]) : 0;
                chunk_first_points_[i] = static_cast<uint32_t>(entries.decompress(previous, 0));
            }
            const int32_t previous = i > 1 ? static_cast<int32_t>(chunk_start_positions_[i - 1]) : 0;
            chunk_start_positions_[i] = entries.decompress(previous, 1);
            ++known_chunks_;
        }
    } catch (const EndOfData&) {
        decoder_->end_decoding();
        return false;
    }
    decoder_->end_decoding();
    return true;
}

void PointItemReader::sum_chunk_lengths() {
    // Lengths from a damaged table may sum past 2^63; the sums wrap instead
    // of overflowing, and such positions only ever fail a seek.
    uint64_t position = static_cast<uint64_t>(chunk_start_positions_[0]);
    for (uint32_t i = 1; i < known_chunks_; ++i) {
        position += static_cast<uint64_t>(chunk_start_positions_[i]);
        chunk_start_positions_[i] = static_cast<int64_t>(position);
    }
}

void PointItemReader::abandon_chunk_table(int64_t first_chunk) {
    chunk_first_points_.clear();
    if (chunk_start_positions_.empty()) {
        chunk_start_positions_.assign(1, first_chunk);
        known_chunks_ = 1;
    }
    sum_chunk_lengths();
    // From here on the reader behaves as for a file without a table: it
    // learns the chunk starts it reaches and never tries the table again.
    chunk_start_positions_.resize(std::max<size_t>(known_chunks_, kLearnedChunkStep));
    chunk_table_count_ = static_cast<uint32_t>(chunk_start_positions_.size());
}

void PointItemReader::start_learning_chunks(int64_t first_chunk) {
    chunk_first_points_.clear();
    chunk_start_positions_.assign(kLearnedChunkStep, 0);
    chunk_start_positions_[0] = first_chunk;
    known_chunks_ = 1;
    chunk_table_count_ = kLearnedChunkStep;
}

bool PointItemReader::read_compressed(std::span<uint8_t* const> item_pointers) {
    if (stream_ == nullptr || item_pointers.size() < item_count_) [[unlikely]]
        return false;
    try {
        if (points_in_chunk_ == points_per_chunk_) start_next_chunk();
        ++points_in_chunk_;
        if (active_readers_ == ActiveReaders::decoders) {
            for (uint32_t i = 0; i < item_count_; ++i) item_decoders_[i]->read(item_pointers[i]);
        } else {
            for (uint32_t i = 0; i < item_count_; ++i) {
                raw_readers_[i]->read(item_pointers[i]);
                item_decoders_[i]->init(item_pointers[i]);
            }
            active_readers_ = ActiveReaders::decoders;
            decoder_->start_decoding(stream_);
        }
    } catch (const EndOfData&) {
        // The decoder stopped in the middle of an operation and its state is
        // no longer one it can go on from. Any later read starts over with a
        // raw point, which restarts the decoder, instead of decoding on.
        decoder_->end_decoding();
        active_readers_ = ActiveReaders::none;
        return false;
    }
    return true;
}

void PointItemReader::start_next_chunk() {
    ++chunk_index_;
    decoder_->end_decoding();
    init(stream_);
    if (known_chunks_ == chunk_index_) {
        if (chunk_index_ == chunk_table_count_) chunk_table_count_ += kLearnedChunkStep;
        // Past the chunks a table lists, the array holds only the table's
        // entries; it grows whenever the new start does not fit.
        if (known_chunks_ >= chunk_start_positions_.size())
            chunk_start_positions_.resize(size_t{known_chunks_} + kLearnedChunkStep);
        chunk_start_positions_[known_chunks_] = data_start_;
        ++known_chunks_;
        // A chunk the table does not list has no known point count: read it
        // to the point count the file announces.
        if (!chunk_first_points_.empty()) points_per_chunk_ = kChunkNeverEnds;
    } else if (!chunk_first_points_.empty()) {
        points_per_chunk_ = chunk_point_count(chunk_index_);
    }
    points_in_chunk_ = 0;
}

uint32_t PointItemReader::chunk_point_count(uint32_t chunk) const {
    if (size_t{chunk} + 1 >= chunk_first_points_.size()) return kChunkNeverEnds;
    return chunk_first_points_[chunk + 1] - chunk_first_points_[chunk];
}

bool PointItemReader::seek_compressed(uint64_t current, uint64_t target) {
    uint64_t skip = 0;
    if (known_chunks_ > 0 && !chunk_start_positions_.empty()) {
        uint64_t chunk = 0;
        uint64_t offset = 0;
        if (!chunk_first_points_.empty()) {
            // The largest listed chunk whose first point is at most the
            // target; never an entry beyond the table.
            uint64_t lo = 0;
            const uint64_t hi_limit =
                std::min<uint64_t>(chunk_table_count_, chunk_first_points_.size() - 1);
            uint64_t hi = std::max<uint64_t>(hi_limit, 1);
            while (lo + 1 != hi) {
                const uint64_t mid = (lo + hi) / 2;
                if (target >= chunk_first_points_[mid]) {
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            chunk = lo;
            points_per_chunk_ = chunk_point_count(static_cast<uint32_t>(chunk));
            offset = target - std::min<uint64_t>(chunk_first_points_[chunk], target);
        } else {
            chunk = target / points_per_chunk_;
            offset = target % points_per_chunk_;
        }

        if (chunk >= known_chunks_) {
            if (chunk_index_ < known_chunks_ - 1) move_to_chunk(known_chunks_ - 1);
            // 64-bit: every term is at most the target, and a damaged table
            // can only make the difference small or negative.
            const int64_t to_skip = static_cast<int64_t>(offset) +
                                    static_cast<int64_t>(chunk - chunk_index_) * points_per_chunk_ -
                                    static_cast<int64_t>(points_in_chunk_);
            skip = static_cast<uint64_t>(std::max<int64_t>(to_skip, 0));
        } else if (chunk != chunk_index_ || current > target) {
            move_to_chunk(static_cast<uint32_t>(chunk));
            skip = offset;
        } else {
            skip = target - current;
        }
    } else {
        if (current > target) {
            decoder_->end_decoding();
            stream_->seek_to(data_start_);
            init(stream_);
            chunk_index_ = 0;
            points_in_chunk_ = 0;
            skip = target;
        } else if (current < target) {
            skip = target - current;
        } else {
            return true;
        }
    }
    skip_points(std::min(skip, target));
    return true;
}

void PointItemReader::move_to_chunk(uint32_t chunk) {
    decoder_->end_decoding();
    chunk_index_ = chunk;
    stream_->seek_to(chunk_start_positions_[chunk]);
    init(stream_);
    points_in_chunk_ = 0;
}

void PointItemReader::skip_points(uint64_t count) {
    // Once a read has run out of data every later one does too, so skipping
    // stops there instead of failing up to `count` times.
    for (uint64_t i = 0; i < count; ++i) {
        if (!read_compressed(scratch_items_)) break;
    }
}

uint32_t PointItemReader::listed_chunk_count() const {
    if (!decoder_ || !table_listed_ || chunk_table_count_ == 0) return 0;
    const uint32_t count = chunk_table_count_;
    if (chunk_start_positions_.size() < size_t{count} + 1) return 0;
    const bool varying = !chunk_first_points_.empty();
    if (varying && chunk_first_points_.size() < size_t{count} + 1) return 0;
    if (!varying && fixed_chunk_size_ == 0) return 0;
    return count;
}

void PointItemReader::visit_listed_chunks(const std::function<bool(const ChunkExtent&)>& visit) const {
    const uint32_t count = listed_chunk_count();
    const bool varying = !chunk_first_points_.empty();
    uint64_t first_point = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ChunkExtent chunk;
        // Reading takes a chunk's count as the 32-bit difference of the
        // table's running sums, which may wrap; the first points are summed
        // here in 64 bits.
        chunk.point_count = varying ? chunk_point_count(i) : fixed_chunk_size_;
        chunk.first_point = first_point;
        first_point += chunk.point_count;
        chunk.start = chunk_start_positions_[i];
        chunk.next_start = chunk_start_positions_[i + 1];
        if (!visit(chunk)) return;
    }
}

bool PointItemReader::start_at(ByteStreamIn* stream, int64_t position) {
    if (stream == nullptr || !stream->seek_to(position)) return false;
    if (decoder_) decoder_->end_decoding();
    stream_ = stream;
    data_start_ = position;
    for (auto& reader : raw_readers_) reader->init(stream);
    if (!decoder_) {
        active_readers_ = ActiveReaders::raw;
        return true;
    }
    active_readers_ = ActiveReaders::none;
    chunk_first_points_.clear();
    chunk_start_positions_.clear();
    known_chunks_ = 0;
    chunk_table_count_ = kCannotSeek;
    chunk_index_ = 0;
    points_in_chunk_ = 0;
    points_per_chunk_ = kChunkNeverEnds;
    return true;
}

void PointItemReader::done_compressed() {
    if (active_readers_ == ActiveReaders::decoders) decoder_->end_decoding();
}

}  // namespace tavrine
