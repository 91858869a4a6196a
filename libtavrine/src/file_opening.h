#pragma once

#include <string>

#include "las/message_sink.h"
#include "lasread/las_file_reader.h"

namespace tavrine {

// The lines a sink collected from line `from` on, joined by '\n'.
std::string joined_lines(const CollectingSink& messages, size_t from = 0);

// Opens the file on `reader`, whose messages go to `messages`. Throws
// OpenError, with the system's errno, for a file that cannot be opened (a
// folder among them; with `regular_only` also anything but a regular file,
// with ENXIO), Error with the reader's lines for one it rejects.
void open_or_throw(LasFileReader& reader, const CollectingSink& messages, const std::string& path,
                   bool regular_only = false);

}  // namespace tavrine
