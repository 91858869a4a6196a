#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "decode/arith_decoder.h"
#include "las/compression_descriptor.h"
#include "las/compression_item.h"
#include "decode/item_reader.h"
#include "decode/raw_item_readers.h"
#include "las/byte_stream_in.h"

namespace tavrine {

// Where one chunk of coded points lies, as a chunk table lists it.
struct ChunkExtent {
    uint64_t first_point = 0;
    uint64_t point_count = 0;
    int64_t start = 0;       // byte position of the chunk's first (raw) point
    int64_t next_start = 0;  // byte position where the chunk after it starts
};

// Reads the point records of a file one at a time, one item reader per item,
// each writing its item into its place in the caller's point record.
// Calling order: configure, init, then any number of read and seek, then done.
class PointItemReader {
public:
    PointItemReader() = default;
    PointItemReader(const PointItemReader&) = delete;
    PointItemReader& operator=(const PointItemReader&) = delete;
    ~PointItemReader();

    // Builds the readers for the item list. With a descriptor, `items` must be
    // the descriptor's own list. False on a mismatch, an item type without a
    // raw reader, and for a compressed descriptor a coder other than 0 or an
    // item type and version without a decoder.
    bool configure(std::span<const CompressionItem> items, const CompressionDescriptor* descriptor);
    // Binds the stream (borrowed) at the first point record; false when null.
    bool init(ByteStreamIn* stream);
    // Reads the next point: item i goes to item_pointers[i], which must hold
    // one address per item. False on a short read.
    bool read(std::span<uint8_t* const> item_pointers);
    // Positions the reader so that the next read yields point `target`;
    // `current` is the index the next read would have returned.
    bool seek(uint64_t current, uint64_t target);
    // Ends decoding of the current chunk; always true.
    bool done();

    // The chunks of the table that init read, in file order; none when the
    // points are raw, form one endless chunk, or have no usable table. Each
    // is handed to `visit` in turn, until it answers false: a table of a
    // million chunks is walked, never copied.
    void visit_listed_chunks(const std::function<bool(const ChunkExtent&)>& visit) const;
    // How many chunks visit_listed_chunks hands over at most.
    uint32_t listed_chunk_count() const;
    // Where init bound the stream: the first record, or the first chunk.
    int64_t data_start() const { return data_start_; }
    // Binds `stream` (borrowed) at `position`, the start of a listed chunk or
    // of a raw record, so that the next read yields that point. A chunk begun
    // here never ends: the caller reads no more than its points.
    bool start_at(ByteStreamIn* stream, int64_t position);

private:
    enum class ActiveReaders { none, raw, decoders };

    // The compressed branch (point_item_reader_compressed.cpp).
    bool configure_compressed(std::span<const CompressionItem> items,
                              const CompressionDescriptor& descriptor);
    bool init_chunk_table();
    bool read_chunk_table();
    bool decode_chunk_table(int64_t table_offset, int64_t first_chunk);
    void sum_chunk_lengths();
    void abandon_chunk_table(int64_t first_chunk);
    void start_learning_chunks(int64_t first_chunk);
    bool read_compressed(std::span<uint8_t* const> item_pointers);
    void start_next_chunk();
    uint32_t chunk_point_count(uint32_t chunk) const;
    bool seek_compressed(uint64_t current, uint64_t target);
    void move_to_chunk(uint32_t chunk);
    void skip_points(uint64_t count);
    void done_compressed();

    ByteStreamIn* stream_ = nullptr;  // borrowed
    uint32_t item_count_ = 0;
    ActiveReaders active_readers_ = ActiveReaders::none;
    std::vector<std::unique_ptr<RawItemReader>> raw_readers_;
    // Uncompressed records are read whole and cut into their items here; the
    // raw readers above start each compressed chunk.
    struct RawItemPlace {
        uint32_t size;
        bool converts_point14;
    };
    std::vector<RawItemPlace> raw_places_;
    std::vector<uint8_t> raw_record_;  // a record that straddles a refill
    // The compressed branch: one decoder per item on a shared arithmetic
    // decoder, chunk bookkeeping, and a throw-away point for skipping.
    std::vector<std::unique_ptr<ItemDecoder>> item_decoders_;
    std::unique_ptr<ArithDecoder> decoder_;  // present exactly for compressed points
    uint32_t points_per_chunk_ = 0xFFFFFFFF;  // 0xFFFFFFFF: the chunk never ends
    uint32_t fixed_chunk_size_ = 0;           // of the descriptor; 0 for chunks of varying size
    bool table_listed_ = false;               // init read a chunk table that holds together
    uint32_t points_in_chunk_ = 0;
    uint32_t chunk_index_ = 0;
    uint32_t chunk_table_count_ = 0;  // 0xFFFFFFFF: table yet to be read; 0xFFFFFFFE: cannot seek
    uint32_t known_chunks_ = 0;       // valid entries of chunk_start_positions_
    std::vector<int64_t> chunk_start_positions_;
    std::vector<uint32_t> chunk_first_points_;
    int64_t data_start_ = 0;  // where the last init bound the stream
    uint32_t point_size_ = 0;  // sum of the item sizes
    std::vector<uint8_t> scratch_point_;
    std::vector<uint8_t*> scratch_items_;  // item places inside scratch_point_
};

}  // namespace tavrine
