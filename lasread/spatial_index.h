#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lasread/las_file_reader.h"
#include "lasread/point_selection.h"

namespace tavrine {

// Where the points of one run of a file lie: the smallest rectangle of the
// stored x and y of its points. A run is a chunk of a KVR file's chunk
// table, 4,096 records of an uncompressed file, or what follows the last of
// them. docs/spatial-index.md describes the file.
struct IndexRun {
    int64_t first_point = 0;
    int64_t point_count = 0;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // min above max: no point
};

// What a sidecar index file says of its input, and which input it was made for.
struct SpatialIndex {
    uint64_t input_size = 0;
    int64_t input_mtime = 0;   // nanoseconds since the epoch
    uint64_t digest = 0;       // of the header, the records and the runs' places (input_digest)
    std::vector<IndexRun> runs;  // in file order, one after the other from point 0 to the header's count

    // Whether a run may hold a point in one of the areas, at the header's
    // scale and offset; every run when there is no area.
    bool may_hold(const IndexRun& run, std::span<const SelectionArea> areas, const LasHeader& header) const;
};

// The points no area can hold, by the index: ranges [first, end) in file
// order, apart from each other.
class PointsOutside {
public:
    PointsOutside() = default;
    PointsOutside(const SpatialIndex& index, std::span<const SelectionArea> areas, const LasHeader& header);

    bool empty() const { return ranges_.empty(); }
    // Whether every point of [first, end) is outside.
    bool covers(int64_t first, int64_t end) const;
    // The first point from `at` on that may be inside.
    int64_t next_inside(int64_t at) const;

private:
    std::vector<std::pair<int64_t, int64_t>> ranges_;
};

// The sidecar's name: the input's with ".tvx" appended ("a.las.tvx").
std::string index_name(std::string_view input_path);

// The identity an index is checked against: the input's size, modification
// time and a digest of its header, records and chunk table (the places of
// its runs), from the reader open on it. False when the system tells neither.
bool input_identity(std::string_view input_path, const LasFileReader& reader, uint64_t& size, int64_t& mtime,
                    uint64_t& digest);

// Reads every point of `reader` (open, no point read yet) and writes the
// index beside `input_path` (under a temporary name, then renamed). An
// error line ("ERROR: ...") when the points cannot be read whole or the
// index cannot be written; none when it was written.
std::optional<std::string> write_spatial_index(std::string_view input_path, LasFileReader& reader);

// The index of `input_path` when there is one that parses and fits the
// input as it is now. Without a sidecar, none and `warning` empty; with one
// that does not fit or parse, none and `warning` says so.
std::optional<SpatialIndex> load_spatial_index(std::string_view input_path, const LasFileReader& reader,
                                               std::string& warning);

}  // namespace tavrine
