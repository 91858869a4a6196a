// A unit reader opened on one file after another, keeping its decoders for
// files laid out alike and rebuilding them for others, delivers every unit's
// points exactly as the one reader does.

#include "lasread/unit_point_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "lasread/point_unit_plan.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/temp_file.h"

namespace tavrine {
namespace {

using Values = std::tuple<int32_t, int32_t, int32_t, uint16_t, double, uint16_t>;

// A tuple brings the comparison that the vectors of points need, and copies the values out before
// the next read replaces the point.
Values values_of(const LasPoint& point) {
    return {point.x, point.y, point.z, point.intensity, point.gps_time, point.rgb[0]};
}

struct File {
    const char* name;
    uint8_t format;
    uint32_t chunk_size;  // 0: uncompressed
    uint32_t seed;
};

// A chunk size of 0 selects the plain LAS bytes; otherwise the same points go through the
// compressing builder.
std::vector<uint8_t> file_bytes(const File& file) {
    KvrFileBuilder b(file.format, 2);
    b.las.points = KvrFileBuilder::walk_points(80, file.seed);
    b.descriptor.chunk_size = file.chunk_size;
    return file.chunk_size == 0 ? b.las.build() : b.build().bytes;
}

TEST(UnitPointReader, OneReaderOverFilesOfEveryLayoutReadsEachUnitExactly) {
    // The order matters: b repeats a's format and chunk size, c is uncompressed, d and e each
    // change the layout, and f returns to a's after the others.
    const File files[] = {{"a.kvr", 3, 13, 1}, {"b.kvr", 3, 13, 2}, {"c.las", 1, 0, 3},
                          {"d.kvr", 1, 7, 4},  {"e.kvr", 3, 20, 5}, {"f.kvr", 3, 13, 6}};
    // Declared outside the loop so that its state carries over from file to file.
    UnitPointReader units_reader;
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<uint8_t> bytes = file_bytes(file);
        const TempFile input(bytes, file.name);
        LasFileReader reader;
        ASSERT_TRUE(reader.open(input.path().c_str()));
        // With chunks of 13, the 80 points make seven units, the last holding 2.
        const std::vector<PointUnit> units = plan_point_units(reader, 9, 1000);
        ASSERT_GE(units.size(), 2u);
        ASSERT_TRUE(units_reader.open(reader));

        std::vector<Values> from_units;
        for (const PointUnit& unit : units) {
            EXPECT_TRUE(units_reader.read(unit, [&](const LasPoint& point) {
                from_units.push_back(values_of(point));
                return true;
            }));
        }
        // The unit reader outlives this iteration's file and reader, so it is closed while both
        // still exist.
        units_reader.close();
        std::vector<Values> from_reader;
        while (reader.read_point()) from_reader.push_back(values_of(reader.point));
        // Without the count, two readers that stopped equally early would still agree.
        EXPECT_EQ(from_units.size(), 80u);
        EXPECT_EQ(from_units, from_reader);
    }
}

}  // namespace
}  // namespace tavrine
