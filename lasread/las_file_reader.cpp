/*
 * Turns a file name, a batch path or a ready stream into a sequence of points. Both named forms
 * end in the open that takes a stream, which parses the header and its records, checks the
 * compression, binds the point to its items and sets up the item reader. From then on points_read
 * is the shared cursor: read_next_point advances it, seek moves it, and point_count bounds both.
 */
#include "lasread/las_file_reader.h"

#include <algorithm>
#include <cinttypes>
#include <limits>

#include "las/compression_descriptor.h"
#include "decode/point_item_reader.h"
#include "las/byte_stream_in_file.h"
#include "las/printable.h"
#include "lasread/las_header_parser.h"
#include "lasread/las_vlr_parser.h"
#include "platform/name_rules.h"

namespace tavrine {

namespace {

constexpr const char* kSupportLine = "contact the maintainers of this program for support";

}  // namespace

LasFileReader::LasFileReader(MessageSink& messages) : messages_(&messages) {}

LasFileReader::~LasFileReader() {
    // Inside a destructor the virtual call reaches this class's close, not an override. It is
    // skipped when nothing is held.
    if (item_reader_ || stream_) close(true);
}

bool LasFileReader::open(const char* file_name, size_t block_size) {
    if (file_name == nullptr) {
        messages_->line("ERROR: fine name pointer is zero");
        return false;
    }
    if (const std::string refusal = platform::name_refusal(file_name); !refusal.empty()) {
        messages_->format_line("ERROR: cannot open file '%s': %s", printable(file_name).c_str(),
                               printable(refusal).c_str());
        return false;
    }
    std::unique_ptr<ByteStreamInFile> stream = ByteStreamInFile::open(file_name, block_size);
    if (!stream) {
        messages_->format_line("ERROR: cannot open file '%s'", printable(file_name).c_str());
        return false;
    }
    // The stream overload is virtual, so a subclass that overrides it also handles files opened by
    // name.
    return open(std::move(stream));
}

bool LasFileReader::open_input(std::string_view path, bool regular_only, size_t block_size, std::string* reason) {
    InputOpening opening = ByteStreamInFile::open_input(path, regular_only, block_size);
    if (!opening.stream) {
        if (opening.refusal == InputOpening::Refusal::system) {
            messages_->format_line("ERROR: cannot open file '%s'", printable(path).c_str());
        } else {
            messages_->format_line("ERROR: cannot open file '%s': %s", printable(path).c_str(),
                                   printable(opening.reason()).c_str());
        }
        // The caller gets the reason unescaped. It is left untouched when the file opens but its
        // header is then refused.
        if (reason != nullptr) *reason = opening.reason();
        return false;
    }
    return open(std::move(opening.stream));
}

bool LasFileReader::open(std::unique_ptr<ByteStreamIn> stream) {
    if (!stream) {
        messages_->line("ERROR: ByteStreamIn* pointer is zero");
        return false;
    }
    stream_ = std::move(stream);
    item_reader_.reset();
    // Zeroed before the steps that can fail: point_count gets its value only at the very end, so
    // after a failure below, reading and seeking both refuse.
    point_count = 0;
    points_read = 0;
    ByteStreamIn& in = *stream_;
    file_size_ = -1;
    // The size is found by seeking to the end and back, because parsing starts from the position
    // the stream came with. A stream that cannot seek keeps -1.
    if (in.can_seek()) {
        const int64_t start = in.position();
        if (in.seek_from_end(0)) file_size_ = in.position();
        if (!in.seek_to(start)) file_size_ = -1;
    }
    // The order matters: this call resets the header and fills in the fields that describe the
    // records, and the checks below rely on header.compression as the record parser leaves it.
    if (!LasHeaderParser::parse(in, header, *messages_)) return false;
    if (!LasVlrParser::parse(in, header, *messages_)) return false;

    if (header.compression && !header.compression->check()) {
        messages_->format_line("ERROR: %s", header.compression->get_error()->c_str());
        messages_->line("       please upgrade to the latest release of Vellorin (with Zorvin)");
        messages_->format_line("       %s", kSupportLine);
        return false;
    }
    if (header.point_data_format & 0xC0) {
        if (!header.compression) {
            messages_->line("ERROR: this file was compressed with an experimental version of zorvin");
            messages_->format_line("ERROR: %s", kSupportLine);
            return false;
        }
        // Bit 7 marks a compressed file and is no part of the format number: 131 becomes 3.
        header.point_data_format &= 0x7F;
    }

    item_reader_ = std::make_unique<PointItemReader>();
    point.clear();
    if (header.compression) {
        CompressionDescriptor& descriptor = *header.compression;
        if (!point.setup_items(descriptor.items)) return false;
        if (!item_reader_->configure(descriptor.items, &descriptor)) return false;
    } else {
        // Without a compression record the item list is derived from the point format and record
        // length. This descriptor is only a helper for that and is gone after the block; configure
        // gets null in its place.
        CompressionDescriptor layout;
        if (!layout.setup(point.num_items, point.items, header.point_data_format,
                          header.point_data_record_length, 0, *messages_)) {
            messages_->format_line("ERROR: unknown point type %d with point size %d", header.point_data_format,
                                   header.point_data_record_length);
            return false;
        }
        if (!point.setup_items(point.items)) return false;
        if (!item_reader_->configure(point.items, nullptr)) return false;
    }
    if (!item_reader_->init(stream_.get())) return false;

    // A count from 2^63 on is no count a file can hold; as the largest one
    // that fits, its points are read up to where the data ends, as for any
    // header that claims more than the file holds.
    const uint64_t announced = announced_point_count();
    point_count = static_cast<int64_t>(std::min<uint64_t>(announced, std::numeric_limits<int64_t>::max()));
    points_read = 0;
    return true;
}

// The header parser copies a 64-bit count below 2^32 - 1 into an empty legacy field, so the second
// choice serves larger files: 5,000,000,000 points arrive with a legacy count of 0.
uint64_t LasFileReader::announced_point_count() const {
    return header.number_of_point_records != 0 ? header.number_of_point_records
                                               : header.extended_number_of_point_records;
}

int LasFileReader::format() const {
    // A descriptor alone is not enough for 2: one whose compressor is 0 still gives 1.
    return header.compression && header.compression->compressor != 0 ? 2 : 1;
}

bool LasFileReader::seek(int64_t index) {
    // With 100 points, indexes 0 to 99 pass and 100 is refused. The cursor moves only after the
    // item reader has succeeded, and the next read then delivers point `index`.
    if (index < 0 || index >= point_count || !item_reader_) return false;
    if (!item_reader_->seek(static_cast<uint64_t>(points_read), static_cast<uint64_t>(index))) return false;
    points_read = index;
    return true;
}

void LasFileReader::close(bool close_stream) {
    // The item reader works on a raw pointer to the stream, so it must finish and go before the
    // stream does. A second call finds both null and does nothing.
    if (item_reader_) {
        item_reader_->done();
        item_reader_.reset();
    }
    if (close_stream) stream_.reset();
}

bool LasFileReader::read_next_point() {
    // Reaching the count ends quietly; the warning below is for data that stops before it.
    // points_read counts delivered points only, so a failed read leaves it as it was.
    if (points_read >= point_count) return false;
    if (!item_reader_ || !item_reader_->read(point.item_pointers)) {
        // Full counts: a file may announce more than 2^32 - 1 points.
        messages_->format_line("WARNING: end-of-file after %" PRId64 " of %" PRIu64 " points", points_read,
                               announced_point_count());
        return false;
    }
    points_read += 1;
    return true;
}

}  // namespace tavrine
