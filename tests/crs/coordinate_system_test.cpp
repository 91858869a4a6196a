/*
 * Checks how a coordinate system is read from the records of a LAS header and from text a user
 * writes. For the header, describe() puts a WKT record, GeoTIFF keys and the WKT flag into an
 * empty one, and the parameterised test compares what read_coordinate_system() makes of it with a
 * row of the table. A row holds both the header's content and the expected reading, so a new
 * combination needs only a new row. The last test takes the other way in, by text, and does not
 * use the table.
 */
#include "crs/coordinate_system.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/crs_fixtures.h"

namespace tavrine {
namespace {

constexpr uint16_t kWktFlag = 1u << 4;

// describe() writes each key with location 0 and count 1, GeoTIFF's form for a single value held
// in the entry itself, so keys with text or floating-point values cannot be given this way.
struct Key {
    uint16_t id;
    uint16_t value;
};

// A header holding a WKT record (empty: none), GeoTIFF keys (empty: none)
// and the WKT flag as given.
void describe(LasHeader& header, const std::string& wkt, const std::vector<Key>& keys, bool wkt_flag,
              bool wkt_extended) {
    header.global_encoding = wkt_flag ? kWktFlag : 0;
    if (!wkt.empty()) {
        // Generic, so that one body fills a record of either list, whatever type each holds.
        auto fill = [&](auto& record) {
            std::memcpy(record.user_id, "LASF_Projection", 15);
            record.record_id = 2112;
            record.data.assign(wkt.begin(), wkt.end());
            record.data.push_back(0);
        };
        if (wkt_extended) {
            header.evlrs.emplace_back();
            fill(header.evlrs.back());
        } else {
            header.vlrs.emplace_back();
            fill(header.vlrs.back());
        }
    }
    if (!keys.empty()) {
        // Stays null without keys, which is how the header shows that it has none.
        header.vlr_geo_keys = std::make_unique<LasGeoKeys>();
        for (const Key& key : keys) header.vlr_geo_key_entries.push_back({key.id, 0, 1, key.value});
    }
}

// Where present is false, the expectations from source to epsg are not compared. An empty
// warning_starts demands that there be no warning, and the order of the warnings counts.
struct CrsCase {
    const char* name;
    std::string wkt;
    std::vector<Key> keys;
    bool wkt_flag;
    bool wkt_extended;
    bool present;
    CrsSource source;
    bool understood;
    std::string system_name;
    std::optional<int> epsg;
    std::vector<std::string> warning_starts;
};

class ReadCoordinateSystem : public testing::TestWithParam<CrsCase> {};

TEST_P(ReadCoordinateSystem, NamesTheSystemTheRightRecordHolds) {
    const CrsCase& c = GetParam();
    LasHeader header;
    describe(header, c.wkt, c.keys, c.wkt_flag, c.wkt_extended);
    const CrsReading reading = read_coordinate_system(header);
    // Fatal on a mismatch, since the checks below reach into the optional.
    ASSERT_EQ(reading.system.has_value(), c.present);
    if (c.present) {
        EXPECT_EQ(reading.system->source, c.source);
        EXPECT_EQ(reading.system->understood, c.understood);
        EXPECT_EQ(reading.system->name, c.system_name);
        EXPECT_EQ(reading.system->epsg, c.epsg);
        EXPECT_EQ(reading.system->wkt.empty(), !c.understood);
        if (c.understood) {
            EXPECT_EQ(reading.system->wkt.find('\n'), std::string::npos);
            // These are keywords of WKT 2; WKT 1 writes PROJCS and the like.
            EXPECT_TRUE(reading.system->wkt.starts_with("PROJCRS[") || reading.system->wkt.starts_with("GEOGCRS[") ||
                        reading.system->wkt.starts_with("COMPOUNDCRS["));
        }
    }
    ASSERT_EQ(reading.warnings.size(), c.warning_starts.size());
    for (size_t i = 0; i < c.warning_starts.size(); ++i)
        EXPECT_TRUE(reading.warnings[i].starts_with(c.warning_starts[i])) << reading.warnings[i];
}

const std::vector<Key> kUtm33Keys = {{1024, 1}, {3072, 32633}};

// With both records present the flag decides: set, the WKT is used; not set, the keys. One record
// alone is used whatever the flag says, with a warning if the flag does not fit it. The
// user-defined code 32767 depends on further keys: with 4258, 16032 and 9001 the system is
// recognised as 25832, though unnamed; without them it is present but not understood.
INSTANTIATE_TEST_SUITE_P(
    Records, ReadCoordinateSystem,
    testing::Values(
        CrsCase{"none", "", {}, false, false, false, {}, false, "", {}, {}},
        CrsCase{"wkt_with_flag", std::string(test::kUtm33Wkt), {}, true, false, true, CrsSource::wkt, true, "WGS 84 / UTM zone 33N",
                32633, {}},
        CrsCase{"wkt_as_evlr", std::string(test::kUtm33Wkt), {}, true, true, true, CrsSource::wkt, true, "WGS 84 / UTM zone 33N",
                32633, {}},
        CrsCase{"geotiff_projected", "", kUtm33Keys, false, false, true, CrsSource::geotiff, true,
                "WGS 84 / UTM zone 33N", 32633, {}},
        CrsCase{"geotiff_geographic", "", {{1024, 2}, {2048, 4326}}, false, false, true, CrsSource::geotiff, true,
                "WGS 84", 4326, {}},
        CrsCase{"geotiff_compound", "", {{3072, 25832}, {4096, 5783}}, false, false, true, CrsSource::geotiff,
                true, "ETRS89 / UTM zone 32N + DHHN92 height", 5555, {}},
        CrsCase{"geotiff_user_defined_from_parts", "", {{3072, 32767}, {2048, 4258}, {3074, 16032}, {3076, 9001}},
                false, false, true, CrsSource::geotiff, true, "unnamed", 25832, {}},
        CrsCase{"geotiff_user_defined_without_parts", "", {{3072, 32767}}, false, false, true, CrsSource::geotiff,
                false, "", {}, {"WARNING: the file's GeoTIFF keys describe no"}},
        CrsCase{"wkt_that_does_not_parse", "PROJCS[nonsense", {}, true, false, true, CrsSource::wkt, false, "", {},
                {"WARNING: the file's WKT record describes no"}},
        CrsCase{"both_agree_flag_set", std::string(test::kUtm33Wkt), kUtm33Keys, true, false, true, CrsSource::wkt, true,
                "WGS 84 / UTM zone 33N", 32633, {}},
        CrsCase{"both_disagree_no_flag", std::string(test::kUtm33Wkt), {{3072, 32632}}, false, false, true, CrsSource::geotiff, true,
                "WGS 84 / UTM zone 32N", 32632, {"WARNING: the WKT record ('WGS 84 / UTM zone 33N') and the GeoTIFF keys ('WGS 84 / UTM zone 32N')"}},
        CrsCase{"flag_but_only_keys", "", kUtm33Keys, true, false, true, CrsSource::geotiff, true,
                "WGS 84 / UTM zone 33N", 32633, {"WARNING: the file's WKT flag is set but it has no WKT record"}},
        CrsCase{"only_wkt_without_flag", std::string(test::kUtm33Wkt), {}, false, false, true, CrsSource::wkt, true,
                "WGS 84 / UTM zone 33N", 32633, {"WARNING: the file has a WKT record but no GeoTIFF keys"}}),
    [](const testing::TestParamInfo<CrsCase>& info) { return std::string(info.param.name); });

TEST(CoordinateSystemFromText, TakesWhatUsersWriteAndRefusesTheRest) {
    std::string why;
    const auto compound = coordinate_system_from_text("EPSG:25832+5783", why);
    ASSERT_TRUE(compound.has_value()) << why;
    // The horizontal system 25832 and the height system 5783 together are the registered system
    // 5555, as the table also expects from GeoTIFF keys.
    EXPECT_EQ(compound->epsg, 5555);
    const auto geographic = coordinate_system_from_text("EPSG:4326", why);
    ASSERT_TRUE(geographic.has_value()) << why;
    EXPECT_EQ(geographic->name, "WGS 84");
    EXPECT_FALSE(coordinate_system_from_text("EPSG:99999999", why).has_value());
    EXPECT_FALSE(coordinate_system_from_text("not a system", why).has_value());
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace tavrine
