#include "tavrine/point_units.h"

#include <algorithm>
#include <string>

#include "file_opening.h"
#include "las/message_sink.h"
#include "lasread/las_file_reader.h"
#include "lasread/point_unit_plan.h"
#include "nul_free_path.h"

namespace tavrine {

namespace {

// The Reader's unit sizes (reader.cpp), so that a unit listed here is one
// that Reader::read decodes on its own.
constexpr int64_t kRunPoints = 4'096;
constexpr int64_t kMaxUnitPoints = 1'000'000;

}  // namespace

std::vector<PointRange> point_units(const std::filesystem::path& path) {
    expect_nul_free(path);
    CollectingSink messages;
    LasFileReader reader(messages);
    open_or_throw(reader, messages, path.string());
    const bool compressed = reader.header.compression && reader.header.compression->compressor != 0;
    const int64_t file_size = reader.file_size();
    std::vector<PointRange> units;
    for (const PointUnit& unit : plan_point_units(reader, kRunPoints, kMaxUnitPoints)) {
        int64_t count = unit.point_count;
        // The last run of records may reach past the file's end, where a
        // header claims more than it holds: it ends with the last whole record.
        if (!compressed && file_size >= 0 && unit.bytes_end > file_size && unit.point_count > 0) {
            const int64_t record_size = (unit.bytes_end - unit.start) / unit.point_count;
            if (record_size > 0) count = std::min(count, (file_size - unit.start) / record_size);
        }
        if (count <= 0) break;
        units.push_back({static_cast<uint64_t>(unit.first_point), static_cast<uint64_t>(count)});
    }
    return units;
}

}  // namespace tavrine
