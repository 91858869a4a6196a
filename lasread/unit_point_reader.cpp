#include "lasread/unit_point_reader.h"

namespace tavrine {

UnitPointReader::~UnitPointReader() { items_.done(); }

namespace {

// A unit is a chunk or a run of records, often a few hundred kilobytes: a
// block of the one reader's size would only be faulted in for nothing.
constexpr size_t kUnitBlockSize = size_t{256} << 10;

}  // namespace

bool UnitPointReader::open(const LasFileReader& reader) {
    close();
    const ByteStreamIn* file = reader.get_stream();
    if (file == nullptr) return false;
    stream_ = file->duplicate(kUnitBlockSize);
    if (!stream_) return false;
    point.clear();
    if (!point.setup_items(reader.point.items)) return false;
    requantizer_ = reader.requantizer() != nullptr ? *reader.requantizer() : Requantizer();

    const LasHeader& header = reader.header;
    const CompressionDescriptor* descriptor =
        header.compression && header.compression->compressor != 0 ? &*header.compression : nullptr;
    Layout layout;
    if (descriptor != nullptr) {
        layout = {descriptor->items, descriptor->compressor, descriptor->chunk_size};
    } else {
        layout.items = point.items;
    }
    if (layout_ == layout) return true;
    // A failed configuration leaves nothing to reuse.
    layout_.reset();
    const bool configured = descriptor != nullptr ? items_.configure(descriptor->items, descriptor)
                                                  : items_.configure(point.items, nullptr);
    if (configured) layout_ = std::move(layout);
    return configured;
}

void UnitPointReader::close() {
    items_.done();
    stream_.reset();
    read_ahead_end_ = -1;
}

}  // namespace tavrine
