#pragma once

#include <filesystem>

#include "tavrine/export.h"

namespace tavrine {

// Writes the spatial index of a LAS or KVR file beside it, under its name
// with ".tvx" appended (docs/spatial-index.md): where the points of each of
// its runs (a KVR file's chunks, 4,096 records of a LAS file) lie, with the
// file's size, modification time and a digest of its header and chunk
// table. A conversion or read with areas then reads only the runs that can
// hold a point in them, as long as the file stays as it was; the points are
// the same with or without it. Replaces an earlier index. Throws OpenError
// for a file that cannot be opened, Error for one this library does not
// read, whose points end early, or whose index cannot be written.
TAVRINE_API void write_index(const std::filesystem::path& input);

}  // namespace tavrine
