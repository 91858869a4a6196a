/*
 * Builds the spatial index of one point file: the path is checked, the file opened, and the reader
 * handed on to the index writer.
 */
#include "tavrine/point_index.h"

#include <optional>
#include <string>

#include "engine_path.h"
#include "file_opening.h"
#include "las/message_sink.h"
#include "lasread/las_file_reader.h"
#include "lasread/spatial_index.h"
#include "nul_free_path.h"
#include "tavrine/error.h"

namespace tavrine {

void write_index(const std::filesystem::path& input) {
    expect_nul_free(input);
    const std::string path = engine_path(input);
    CollectingSink messages;
    LasFileReader reader(messages);
    open_or_throw(reader, messages, path);
    // The writer reports failure as text, which becomes an exception here; no text means success.
    if (const std::optional<std::string> failure = write_spatial_index(path, reader)) throw Error(*failure);
}

}  // namespace tavrine
