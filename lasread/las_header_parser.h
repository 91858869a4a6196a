#pragma once

#include "las/byte_stream_in.h"
#include "las/las_header.h"
#include "las/message_sink.h"

namespace tavrine {

// The first half of opening a file: resets the header, reads the fixed public
// header of LAS 1.0 to 1.4 and the user data in it, and checks the result.
// Every problem is one line to `messages`; false after any "ERROR: ".
// On success the stream stands at byte header_size.
class LasHeaderParser {
public:
    static bool parse(ByteStreamIn& stream, LasHeader& header, MessageSink& messages = standard_error_sink());
};

}  // namespace tavrine
