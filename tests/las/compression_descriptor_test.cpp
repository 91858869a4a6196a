/*
 * Exercises the compression descriptor along the path a caller takes with it: building an item
 * list from a point type, checking the descriptor, and requesting an item version. The
 * parameterised suites keep their rules in tables, so a new rule is a new row rather than a new
 * test body. Failures are read through two channels that must agree: the boolean a call returns
 * and the text get_error() holds afterwards. The item list and its count are separate members, so
 * the tests that fill the list by hand set the count as well.
 */
#include "las/compression_descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

using Items = std::vector<CompressionItem>;

// Errors carry the version as a suffix, so the expected texts in the tables stay short and a
// version change is made here, apart from the default version numbers asserted in the first test.
std::string with_version(const std::string& text) { return text + " (Zorvin v2.1r0)"; }

// The defaults describe a descriptor with a valid compressor and coder but no items, so check()
// gets past the first two rules and fails on the item count. No error is held before that call.
TEST(CompressionDescriptorTest, NewDescriptorHoldsDefaultsAndFailsCheckWithoutItems) {
    CompressionDescriptor d;
    EXPECT_EQ(d.compressor, 2);
    EXPECT_EQ(d.coder, 0);
    EXPECT_EQ(d.version_major, 2);
    EXPECT_EQ(d.version_minor, 1);
    EXPECT_EQ(d.version_revision, 0);
    EXPECT_EQ(d.options, 0u);
    EXPECT_EQ(d.chunk_size, 50000u);
    EXPECT_EQ(d.num_points, -1);
    EXPECT_EQ(d.num_bytes, -1);
    EXPECT_EQ(d.num_items, 0);
    EXPECT_FALSE(d.get_error().has_value());
    EXPECT_FALSE(d.check());
    EXPECT_EQ(d.get_error(), with_version("number of items cannot be zero"));
}

// The warning is the exact standard error output of setup(), newline included; an empty string
// requires silence.
struct SetupCase {
    uint8_t point_type;
    uint16_t point_size;
    Items expected;
    std::string warning;
};

class CompressionDescriptorSetupTest : public testing::TestWithParam<SetupCase> {};

TEST_P(CompressionDescriptorSetupTest, BuildsTheItemListOfThePointType) {
    const SetupCase& c = GetParam();
    CompressionDescriptor d;
    // Starts at a value no row expects, so a setup() that left the count untouched would fail the
    // size comparison.
    uint16_t count = 99;
    Items items;
    StderrCapture err;
    ASSERT_TRUE(d.setup(count, items, c.point_type, c.point_size, 0));
    EXPECT_EQ(err.take(), c.warning);
    // Both size checks are ASSERTs because the loop below indexes the two lists in parallel and
    // would run past the shorter one.
    ASSERT_EQ(count, c.expected.size());
    ASSERT_EQ(items.size(), c.expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].type, c.expected[i].type) << i;
        EXPECT_EQ(items[i].size, c.expected[i].size) << i;
        EXPECT_EQ(items[i].version, 0) << i;
    }
}

// Sizes are in bytes and add up to the record size of a point type: type 5 is 20 + 8 + 6 + 29 =
// 63. The version is 0 because setup() leaves it there until a version is requested.
constexpr CompressionItem P10{CompressionItem::POINT10, 20, 0}, GPS{CompressionItem::GPSTIME11, 8, 0},
    RGB{CompressionItem::RGB12, 6, 0}, WAVE{CompressionItem::WAVEPACKET13, 29, 0},
    P14{CompressionItem::POINT14, 30, 0}, NIR{CompressionItem::RGBNIR14, 8, 0};
// Bytes of a record beyond the fixed fields of its point type become one BYTE item whose size is
// the remainder.
CompressionItem byte_item(uint16_t size) { return {CompressionItem::BYTE, size, 0}; }

// A record larger than its type gets a trailing BYTE item: type 1 takes 28 bytes, so size 30
// leaves 2, and type 5 at the 16-bit maximum leaves 65535 - 63 = 65472. A record that is too small
// still succeeds with the full item list and a warning: type 3 needs 34, so size 30 is short by 4.
// The row with size 0 shows that the shortfall is counted without wrapping around.
INSTANTIATE_TEST_SUITE_P(
    AllPointTypes, CompressionDescriptorSetupTest,
    testing::Values(SetupCase{0, 20, {P10}, ""}, SetupCase{1, 28, {P10, GPS}, ""},
                    SetupCase{1, 30, {P10, GPS, byte_item(2)}, ""}, SetupCase{2, 26, {P10, RGB}, ""},
                    SetupCase{3, 34, {P10, GPS, RGB}, ""},
                    SetupCase{3, 30, {P10, GPS, RGB},
                              "WARNING: point size 30 too small by 4 bytes for point type 3. assuming "
                              "point_size of 34\n"},
                    SetupCase{4, 57, {P10, GPS, WAVE}, ""}, SetupCase{5, 63, {P10, GPS, RGB, WAVE}, ""},
                    SetupCase{5, 65535, {P10, GPS, RGB, WAVE, byte_item(65472)}, ""},
                    SetupCase{6, 30, {P14}, ""}, SetupCase{7, 36, {P14, RGB}, ""},
                    SetupCase{8, 38, {P14, NIR}, ""}, SetupCase{9, 59, {P14, WAVE}, ""},
                    SetupCase{10, 67, {P14, NIR, WAVE}, ""}, SetupCase{10, 70, {P14, NIR, WAVE, byte_item(3)}, ""},
                    SetupCase{6, 0,
                              {P14},
                              "WARNING: point size 0 too small by 30 bytes for point type 6. assuming "
                              "point_size of 30\n"}));

// Type 11 is the first value past the known range. 131 is 128 + 3, so it shows that setup() does
// not strip high bits to find type 3; a caller has to do that beforehand. The error prints the
// number as it was passed, and the item list stays empty.
TEST(CompressionDescriptorTest, SetupRejectsUnknownPointTypes) {
    for (int type : {11, 63, 131, 255}) {
        CompressionDescriptor d;
        uint16_t count = 0;
        Items items;
        EXPECT_FALSE(d.setup(count, items, static_cast<uint8_t>(type), 100, 0));
        EXPECT_EQ(d.get_error(), with_version("point type " + std::to_string(type) + " unknown"));
        EXPECT_TRUE(items.empty());
    }
}

// An error of nullptr marks a passing row; otherwise it is the text without the version suffix.
struct CheckCase {
    const char* name;
    uint16_t compressor;
    uint16_t coder;
    Items items;
    const char* error;  // nullptr: the check passes
};

class CompressionDescriptorCheckTest : public testing::TestWithParam<CheckCase> {};

// Rules run in a fixed order, compressor, coder, item count, then the items from first to last,
// and the first broken one supplies the error.
TEST_P(CompressionDescriptorCheckTest, ReportsTheFirstBrokenRule) {
    const CheckCase& c = GetParam();
    CompressionDescriptor d;
    d.compressor = c.compressor;
    d.coder = c.coder;
    d.items = c.items;
    // check() goes by this count, so leaving it at its default of 0 would turn the item rows into
    // "number of items cannot be zero".
    d.num_items = static_cast<uint16_t>(c.items.size());
    if (c.error == nullptr) {
        EXPECT_TRUE(d.check());
        EXPECT_FALSE(d.get_error().has_value());
    } else {
        EXPECT_FALSE(d.check());
        EXPECT_EQ(d.get_error(), with_version(c.error));
        // The other fields stay as they were, so the check can be repeated.
        EXPECT_EQ(d.items.size(), c.items.size());
        EXPECT_FALSE(d.check());
        EXPECT_EQ(d.get_error(), with_version(c.error));
    }
}

// Several rows break more than one rule to pin the order. Compressor 7 with coder 5 and no items
// reports the compressor, and a POINT10 of size 19 and version 9 reports the size. In the last row
// the zero-sized BYTE hides the unknown type 2 behind it. An unknown item prints type, size and
// version in that order. The highest accepted version differs by type: 2 for the older point items
// and BYTE, 1 for WAVEPACKET13, 0 for POINT14 and RGBNIR14.
INSTANTIATE_TEST_SUITE_P(
    Rules, CompressionDescriptorCheckTest,
    testing::Values(
        CheckCase{"raw_all_types", 0, 0, {P10, GPS, RGB, WAVE, P14, NIR, byte_item(1)}, nullptr},
        CheckCase{"compressed_version_zero_accepted", 2, 0, {P10}, nullptr},
        CheckCase{"compressor_1", 1, 0, {{CompressionItem::POINT10, 20, 2}}, nullptr},
        CheckCase{"compressor_3", 3, 0, {P10}, "compressor 3 not supported"},
        CheckCase{"compressor_before_coder", 7, 5, {}, "compressor 7 not supported"},
        CheckCase{"coder_1", 2, 1, {P10}, "coder 1 not supported"},
        CheckCase{"no_items", 0, 0, {}, "number of items cannot be zero"},
        CheckCase{"unknown_type", 2, 0, {{2, 20, 2}}, "item unknown (2,20,2)"},
        CheckCase{"type_above_11", 2, 0, {{12, 1, 0}}, "item unknown (12,1,0)"},
        CheckCase{"byte_size_0", 2, 0, {byte_item(0)}, "BYTE has size < 1"},
        CheckCase{"byte_version_3", 2, 0, {{CompressionItem::BYTE, 4, 3}}, "BYTE has version > 2"},
        CheckCase{"point10_size", 2, 0, {{CompressionItem::POINT10, 21, 0}}, "POINT10 has size != 20"},
        CheckCase{"point10_size_before_version", 2, 0, {{CompressionItem::POINT10, 19, 9}},
                  "POINT10 has size != 20"},
        CheckCase{"point10_version", 2, 0, {{CompressionItem::POINT10, 20, 3}}, "POINT10 has version > 2"},
        CheckCase{"gpstime_size", 2, 0, {P10, {CompressionItem::GPSTIME11, 4, 0}}, "GPSTIME11 has size != 8"},
        CheckCase{"gpstime_version", 2, 0, {{CompressionItem::GPSTIME11, 8, 3}}, "GPSTIME11 has version > 2"},
        CheckCase{"rgb_size", 2, 0, {{CompressionItem::RGB12, 8, 0}}, "RGB12 has size != 6"},
        CheckCase{"rgb_version", 2, 0, {{CompressionItem::RGB12, 6, 3}}, "RGB12 has version > 2"},
        CheckCase{"wave_size", 2, 0, {{CompressionItem::WAVEPACKET13, 28, 0}}, "WAVEPACKET13 has size != 29"},
        CheckCase{"wave_version", 2, 0, {{CompressionItem::WAVEPACKET13, 29, 2}}, "WAVEPACKET13 has version > 1"},
        CheckCase{"point14_size", 0, 0, {{CompressionItem::POINT14, 20, 0}}, "POINT14 has size != 30"},
        CheckCase{"point14_version", 2, 0, {{CompressionItem::POINT14, 30, 1}}, "POINT14 has version > 0"},
        CheckCase{"rgbnir_size", 0, 0, {{CompressionItem::RGBNIR14, 6, 0}}, "RGBNIR14 has size != 8"},
        CheckCase{"rgbnir_version", 2, 0, {{CompressionItem::RGBNIR14, 8, 1}}, "RGBNIR14 has version > 0"},
        CheckCase{"stops_at_first_bad_item", 2, 0, {P10, byte_item(0), {2, 0, 0}}, "BYTE has size < 1"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(CompressionDescriptorTest, CheckItemsRejectsAnAbsentArray) {
    CompressionDescriptor d;
    EXPECT_FALSE(d.check_items(1, nullptr));
    EXPECT_EQ(d.get_error(), with_version("items pointer cannot be NULL"));
    // A count the item list does not hold never makes check read past it.
    d.num_items = 3;
    // Three items are announced and one is held, which is reported in the same words as a null
    // pointer.
    d.items = {P10};
    EXPECT_FALSE(d.check());
    EXPECT_EQ(d.get_error(), with_version("items pointer cannot be NULL"));
}

// A failure overwrites the stored error, but a success does not clear it: after
// check_compressor(2) passes, the coder error is still there. Callers must therefore decide by the
// return value and read the error only after a failure.
TEST(CompressionDescriptorTest, EachFailureReplacesTheLastError) {
    CompressionDescriptor d;
    EXPECT_FALSE(d.check_compressor(4));
    EXPECT_FALSE(d.check_coder(9));
    EXPECT_EQ(d.get_error(), with_version("coder 9 not supported"));
    EXPECT_TRUE(d.check_compressor(2));
    EXPECT_EQ(d.get_error(), with_version("coder 9 not supported"));
}

// versions_after is compared whether or not the request succeeds, so the failing rows also pin
// what a rejected request leaves behind.
struct VersionCase {
    const char* name;
    uint16_t compressor;
    Items items;
    uint16_t requested;
    std::vector<uint16_t> versions_after;
    const char* error;
};

class CompressionDescriptorVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(CompressionDescriptorVersionTest, SetsTheVersionOfEachItem) {
    const VersionCase& c = GetParam();
    CompressionDescriptor d;
    d.compressor = c.compressor;
    d.items = c.items;
    d.num_items = static_cast<uint16_t>(c.items.size());
    EXPECT_EQ(d.request_version(c.requested), c.error == nullptr);
    if (c.error != nullptr) {
        EXPECT_EQ(d.get_error(), with_version(c.error));
    }
    ASSERT_EQ(d.items.size(), c.versions_after.size());
    for (size_t i = 0; i < d.items.size(); ++i) EXPECT_EQ(d.items[i].version, c.versions_after[i]) << i;
}

// Without compression the request must be 0, with it 1 or 2, and a request outside that leaves the
// versions alone. WAVEPACKET13 gets 1 even when 2 is requested, while its neighbours get 2. The
// POINT14 row shows that there is no rollback: the item before it already has version 2 when the
// call fails, and the item after it is never reached. The row names become test names, so they
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, CompressionDescriptorVersionTest,
    testing::Values(
        VersionCase{"no_items", 2, {}, 2, {}, "call setup() before requesting version"},
        VersionCase{"raw_zero", 0, {P10, GPS}, 0, {0, 0}, nullptr},
        VersionCase{"raw_above_zero", 0, {P10}, 1, {0}, "without compression version is always 0"},
        VersionCase{"compressed_zero", 2, {P10}, 0, {0}, "with compression version is at least 1"},
        VersionCase{"compressed_three", 1, {P10}, 3, {0}, "version larger than 2 not supported"},
        VersionCase{"wave_takes_1_for_1", 2, {P10, GPS, RGB, WAVE, byte_item(3)}, 1, {1, 1, 1, 1, 1}, nullptr},
        VersionCase{"wave_takes_1_for_2", 2, {P10, GPS, RGB, WAVE, byte_item(3)}, 2, {2, 2, 2, 1, 2}, nullptr},
        VersionCase{"point14_fails_after_earlier_items", 2, {P10, P14, GPS}, 2, {2, 0, 0},
                    "itrm type not supported"}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
