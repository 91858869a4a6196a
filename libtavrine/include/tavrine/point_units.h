#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tavrine/export.h"
#include "tavrine/reader.h"

namespace tavrine {

// The units a Reader cuts the file's reads into, in file order: the chunks a
// KVR file's chunk table lists, runs of 4,096 records of a LAS file. A read
// that starts at a unit's first point decodes nothing before it, and one
// that stays inside the unit decodes nothing after it: reads of points
// spread over a file (a preview's sample) decode each point once.
//
// They may stop short of point_count(), or be none (a KVR file without a
// usable chunk table, a stream that cannot seek): a read beyond them decodes
// from the last unit on. Of a LAS file only the records that lie inside the
// file are listed, whatever its header claims.
//
// Reader::units() of the file, opened for it alone: its header and chunk
// table are read, not its points; throws as Reader::open does. Not for a
// named pipe, whose bytes this would take from the reader.
[[nodiscard]] TAVRINE_API std::vector<PointRange> point_units(const std::filesystem::path& path);

}  // namespace tavrine
