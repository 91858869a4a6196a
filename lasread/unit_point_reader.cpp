#include "lasread/unit_point_reader.h"

#include "las/byte_stream_in_file.h"

namespace tavrine {

UnitPointReader::~UnitPointReader() { items_.done(); }

namespace {

// A unit is a chunk or a run of records, often a few hundred kilobytes: a
// block of the one reader's size would only be faulted in for nothing.
constexpr size_t kUnitBlockSize = size_t{256} << 10;

}  // namespace

bool UnitPointReader::open(const char* path, const LasFileReader& reader) {
    stream_ = ByteStreamInFile::open(path, kUnitBlockSize);
    if (!stream_) return false;
    point.clear();
    if (!point.setup_items(reader.point.items)) return false;
    if (reader.requantizer() != nullptr) requantizer_ = *reader.requantizer();
    const LasHeader& header = reader.header;
    if (header.compression && header.compression->compressor != 0) {
        const CompressionDescriptor& descriptor = *header.compression;
        return items_.configure(descriptor.items, &descriptor);
    }
    return items_.configure(point.items, nullptr);
}

}  // namespace tavrine
