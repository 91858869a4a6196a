#pragma once

#include "las/byte_stream_in.h"
#include "las/las_header.h"
#include "las/message_sink.h"

namespace tavrine {

// The second half of reading a header: the variable length records, the user
// data after them and, for LAS 1.4, the extended variable length records.
// Decodes the records it knows, drops those of the compression library and
// the product family, and leaves the stream at the first point record.
// Expects the stream at byte header_size. Every problem is one line to
// `messages`; false after any "ERROR: " line.
class LasVlrParser {
public:
    static bool parse(ByteStreamIn& stream, LasHeader& header, MessageSink& messages = standard_error_sink());
};

}  // namespace tavrine
