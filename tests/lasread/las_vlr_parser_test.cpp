/*
 * Builds small LAS files in memory whose variable length records are well formed, cut off, too
 * short, repeated or empty, then compares the outcome of opening, the message text and the decoded
 * header fields. Payload helpers feed a table of cases; one parameterised body builds the file,
 * opens it and hands the reader to the case's own check. Separate tests cover extended records
 * stored after the points, including a stream that cannot seek and an open that fails part way.
 * Many checks end by reading points, because handling the records must leave the reader at the
 * first point.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lasread/las_file_reader.h"
#include "tests/lasread/in_memory_open.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/little_endian_writer.h"

namespace tavrine {
namespace {

// The bytes count up from first and wrap past 255, so filled(3) is 1, 2, 3. Neighbouring bytes
// differ, so a payload copied from one byte too early or too late does not compare equal.
std::vector<uint8_t> filled(size_t size, uint8_t first = 1) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// keys is the count announced in the 8-byte head, while entries_written is how many 8-byte entries
// really follow, so the two can disagree. With 3 announced and 2 written the payload is 8 + 2 * 8
// = 24 bytes.
std::vector<uint8_t> geo_keys_payload(uint16_t version, uint16_t revision, uint16_t minor, uint16_t keys,
                                      size_t entries_written) {
    LittleEndianWriter w;
    w.u16(version).u16(revision).u16(minor).u16(keys);
    for (size_t k = 0; k < entries_written; ++k)
        w.u16(static_cast<uint16_t>(1024 + k)).u16(0).u16(1).u16(static_cast<uint16_t>(k));
    return w.take();
}

// Three 32-bit integers and four floats make 28 bytes, the length the reader demands of a
// non-empty tiling record. The two top bits set in the third integer must not leak into
// implicit_levels(), which is expected to return 5.
std::vector<uint8_t> tiling_payload() {
    LittleEndianWriter w;
    w.u32(3).u32(17).u32(0xC0000005u).f32(1.5f).f32(2.5f).f32(-3.5f).f32(4.5f);
    return w.take();
}

// The size is 8 + 15 * 8 + 6 * 8 = 176 bytes, the length the reader demands. The point count needs
// 33 bits, so a decoder that kept 32 of them would yield 7.
std::vector<uint8_t> original_payload() {
    LittleEndianWriter w;
    w.u64(0x100000007ull);
    for (int i = 0; i < 15; ++i) w.u64(static_cast<uint64_t>(i + 1));
    w.f64(1).f64(2).f64(3).f64(4).f64(5).f64(6);  // min_x max_x min_y max_y min_z max_z
    return w.take();
}

// Each pair becomes one 192-byte descriptor that is zero except for the type at byte 2 and the
// options at byte 3. trailing appends zero bytes, which lets a case end the payload with an
// incomplete descriptor.
std::vector<uint8_t> extra_bytes_payload(std::initializer_list<std::pair<uint8_t, uint8_t>> types_and_options,
                                         size_t trailing = 0) {
    std::vector<uint8_t> bytes;
    for (auto [type, options] : types_and_options) {
        std::vector<uint8_t> descriptor(192, 0);
        descriptor[2] = type;
        descriptor[3] = options;
        bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
    }
    bytes.resize(bytes.size() + trailing, 0);
    return bytes;
}

// The single item is 20 bytes, the size of a format 0 point record without extra bytes, so it fits
// the points written by the tests that use it. num_items is set by hand and has to follow the
// length of items.
CompressionDescriptor raw_descriptor() {
    CompressionDescriptor d;
    d.compressor = 0;
    d.items = {{CompressionItem::POINT10, 20, 0}};
    d.num_items = 1;
    return d;
}

struct VlrCase {
    // Becomes the last part of the test name, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char* name;
    std::function<void(LasFileBuilder&)> build;
    // False for the tiling and original records whose length is neither zero nor the exact 28 or
    // 176 bytes. The other malformed records in the table at most cause a warning.
    bool opens;
    // Compared as a whole, so an empty string means that the reader must print nothing, and the
    // order of several warnings matters too.
    std::string messages;
    // May be null, as in the cases where opening fails and the message is all there is to compare.
    std::function<void(LasFileReader&)> check;
};

class LasVlrParserTest : public testing::TestWithParam<VlrCase> {};

TEST_P(LasVlrParserTest, DecodesKeepsAndDropsRecords) {
    const VlrCase& c = GetParam();
    LasFileBuilder builder(2, 0);
    // Two different x values let expect_points notice a reader that starts at the wrong offset or
    // delivers the points out of order.
    builder.add_point({.x = 11}).add_point({.x = 22});
    c.build(builder);
    const std::vector<uint8_t> file = builder.build();
    LasFileReader reader;
    const OpenOutcome outcome = open_in_memory(reader, file);
    EXPECT_EQ(outcome.opened, c.opens);
    EXPECT_EQ(outcome.messages, c.messages);
    // Runs even if the expectations above failed, which is why many checks assert that an optional
    // field is set before they dereference it.
    if (c.check) c.check(reader);
}

// The points after the records are read from the right place.
void expect_points(LasFileReader& reader) {
    // A failed ASSERT returns from this helper only; the check that called it carries on.
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 11);
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 22);
}

INSTANTIATE_TEST_SUITE_P(
    Records, LasVlrParserTest,
    testing::Values(
        VlrCase{"plain_records_kept_in_order",
                [](LasFileBuilder& b) {
                    b.add_vlr({.reserved = 0xAABB, .user_id = "someone", .record_id = 7, .description = "first",
                               .payload = filled(5)});
                    // The id fills all 16 bytes of its field and leaves no room for a terminating
                    // zero, so the text has to end at the field's width.
                    b.add_vlr({.user_id = "exactly16charsxx", .record_id = 8});
                    // These two bytes belong to no record. They must be kept apart from the
                    // records, and the points must still be found behind them.
                    b.user_data_after_header = {0xDE, 0xAD};
                },
                true, "",
                [](LasFileReader& r) {
                    const LasHeader& h = r.header;
                    ASSERT_EQ(h.number_of_variable_length_records, 2u);
                    ASSERT_EQ(h.vlrs.size(), 2u);
                    EXPECT_EQ(h.vlrs[0].reserved, 0xAABB);
                    EXPECT_EQ(user_id_text(h.vlrs[0].user_id), "someone");
                    EXPECT_STREQ(h.vlrs[0].description, "first");
                    EXPECT_EQ(h.vlrs[0].data, filled(5));
                    EXPECT_EQ(user_id_text(h.vlrs[1].user_id), "exactly16charsxx");
                    EXPECT_TRUE(h.vlrs[1].data.empty());
                    EXPECT_EQ(h.user_data_after_header, (std::vector<uint8_t>{0xDE, 0xAD}));
                    EXPECT_EQ(h.user_data_after_header_size, 2u);
                    expect_points(r);
                }},
        VlrCase{"room_for_two_of_three",
                [](LasFileBuilder& b) {
                    for (uint16_t id = 1; id <= 3; ++id) b.add_vlr({.user_id = "x", .record_id = id, .payload = filled(10)});
                    // Each record takes 54 + 10 = 64 bytes, so the third starts at 227 + 128 = 355
                    // and the announced point offset of 375 lies 20 bytes into it. That is too
                    // little for a 54-byte record header. The offset no longer leads to the real
                    // points, so this case reads none.
                    b.header.offset_to_point_data = 227 + 2 * 64 + 20;
                },
                true, "WARNING: only 20 bytes until point block after reading 2 of 3 vlrs. skipping remaining vlrs ...\n",
                [](LasFileReader& r) {
                    EXPECT_EQ(r.header.number_of_variable_length_records, 2u);
                    EXPECT_EQ(r.header.vlrs.size(), 2u);
                    EXPECT_EQ(r.header.user_data_after_header_size, 20u);
                    // The leftover bytes are the start of the third record.
                    EXPECT_EQ(r.header.user_data_after_header[2], 'x');
                }},
        VlrCase{"length_past_point_data_is_cut",
                [](LasFileBuilder& b) {
                    // The header claims 30 bytes while 10 are written. The reader must cut both
                    // the stored length and the data to the 10 bytes left before the points.
                    b.add_vlr({.user_id = "x", .payload = filled(10), .record_length_after_header = 30});
                },
                true, "WARNING: only 10 bytes until point block when trying to read 30 bytes into header.vlrs[0].data\n",
                [](LasFileReader& r) {
                    EXPECT_EQ(r.header.vlrs[0].record_length_after_header, 10);
                    EXPECT_EQ(r.header.vlrs[0].data, filled(10));
                    expect_points(r);
                }},
        VlrCase{"compression_and_product_records_removed",
                [](LasFileBuilder& b) {
                    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34735, .payload = geo_keys_payload(1, 1, 0, 1, 1)});
                    b.add_vlr({.user_id = "zorvin encoded", .record_id = 22204,
                               .payload = LasFileBuilder::compression_payload(raw_descriptor())});
                    // Shares its user id with the next record but has another record id. This one
                    // stays in the list and the next is removed, so the user id alone does not
                    // decide.
                    b.add_vlr({.user_id = "Vellorin", .record_id = 2000, .payload = filled(4)});
                    b.add_vlr({.user_id = "Vellorin", .record_id = 100, .payload = filled(4)});
                    b.add_vlr({.user_id = "vellorin tile", .record_id = 0, .payload = tiling_payload()});
                },
                true, "",
                [](LasFileReader& r) {
                    const LasHeader& h = r.header;
                    ASSERT_EQ(h.vlrs.size(), 2u);
                    EXPECT_EQ(h.number_of_variable_length_records, 2u);
                    EXPECT_EQ(user_id_text(h.vlrs[0].user_id), "LASF_Projection");
                    EXPECT_EQ(user_id_text(h.vlrs[1].user_id), "Vellorin");
                    EXPECT_EQ(h.vlrs[1].record_id, 2000);
                    ASSERT_TRUE(h.compression);
                    EXPECT_EQ(h.compression->compressor, 0);
                    ASSERT_TRUE(h.vlr_lastiling);
                    // Each record counts 54 bytes of header plus its payload, which adds up to
                    // 589.
                    const uint32_t in_file = 227 + 54 + 16 + 54 + 40 + 54 + 4 + 54 + 4 + 54 + 28;
                    // Removing three records takes off 94, 58 and 82 bytes, leaving 355. The
                    // points still sit at 589 in the file, so the lowered header value is not
                    // where reading may start, and expect_points below confirms that.
                    EXPECT_EQ(h.offset_to_point_data, in_file - (54 + 40) - (54 + 4) - (54 + 28));
                    EXPECT_EQ(r.format(), 1);
                    expect_points(r);
                }},
        VlrCase{"tiling_record_decoded",
                [](LasFileBuilder& b) { b.add_vlr({.user_id = "Vellorin", .record_id = 10, .payload = tiling_payload()}); },
                true, "",
                [](LasFileReader& r) {
                    ASSERT_TRUE(r.header.vlr_lastiling);
                    const LasTilingInfo& t = *r.header.vlr_lastiling;
                    EXPECT_EQ(t.level, 3u);
                    EXPECT_EQ(t.level_index, 17u);
                    EXPECT_EQ(t.implicit_levels(), 5u);
                    // The payload stores min x, max x, min y, max y. A decoder that expected both
                    // minimums first would put 2.5 into min_y.
                    EXPECT_EQ(t.min_x, 1.5f);
                    EXPECT_EQ(t.max_x, 2.5f);
                    EXPECT_EQ(t.min_y, -3.5f);
                    EXPECT_EQ(t.max_y, 4.5f);
                    // A decoded tiling record leaves the list; its content lives on in
                    // vlr_lastiling.
                    EXPECT_TRUE(r.header.vlrs.empty());
                }},
        VlrCase{"tiling_record_of_30_bytes",
                [](LasFileBuilder& b) { b.add_vlr({.user_id = "Vellorin", .record_id = 10, .payload = filled(30)}); },
                false, "ERROR: record_length_after_header of VLR Vellorin (10) is 30 instead of 28\n", nullptr},
        VlrCase{"tile_record_of_27_bytes",
                [](LasFileBuilder& b) { b.add_vlr({.user_id = "vellorin tile", .record_id = 4, .payload = filled(27)}); },
                false, "ERROR: record_length_after_header of VLR vellorin tile (4) is 27 instead of 28\n", nullptr},
        VlrCase{"empty_tiling_record_simply_removed",
                [](LasFileBuilder& b) { b.add_vlr({.user_id = "Vellorin", .record_id = 10}); }, true, "",
                [](LasFileReader& r) {
                    // Zero length is no error here, unlike 27 or 30 bytes. The record is dropped
                    // undecoded, and its 54 header bytes come off the offset: 281 - 54 = 227.
                    EXPECT_FALSE(r.header.vlr_lastiling);
                    EXPECT_TRUE(r.header.vlrs.empty());
                    EXPECT_EQ(r.header.offset_to_point_data, 227u);
                    expect_points(r);
                }},
        VlrCase{"original_record_decoded",
                [](LasFileBuilder& b) { b.add_vlr({.user_id = "Vellorin", .record_id = 20, .payload = original_payload()}); },
                true, "",
                [](LasFileReader& r) {
                    ASSERT_TRUE(r.header.vlr_lasoriginal);
                    const LasOriginalInfo& o = *r.header.vlr_lasoriginal;
                    EXPECT_EQ(o.number_of_point_records, 0x100000007ull);
                    // The payload writes i + 1 at index i, so the last of the fifteen counters
                    // holds 15.
                    EXPECT_EQ(o.number_of_points_by_return[14], 15u);
                    EXPECT_EQ(o.min_x, 1);
                    EXPECT_EQ(o.max_x, 2);
                    EXPECT_EQ(o.min_y, 3);
                    EXPECT_EQ(o.max_y, 4);
                    EXPECT_EQ(o.min_z, 5);
                    EXPECT_EQ(o.max_z, 6);
                    expect_points(r);
                }},
        VlrCase{"original_record_of_175_bytes",
                [](LasFileBuilder& b) { b.add_vlr({.user_id = "Vellorin", .record_id = 20, .payload = filled(175)}); },
                false, "ERROR: record_length_after_header of VLR Vellorin (20) is 175 instead of 176\n", nullptr},
        VlrCase{"geo_keys_twice_later_wins",
                [](LasFileBuilder& b) {
                    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34735, .payload = geo_keys_payload(1, 1, 0, 1, 1)});
                    // The unexpected versions cause warnings but do not reject the record: it
                    // still replaces the first one, which had the expected 1, 1, 0 and adds no
                    // version warning.
                    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34735, .payload = geo_keys_payload(2, 3, 4, 3, 2)});
                },
                true,
                "WARNING: variable length records contain more than one GeoKeyDirectoryTag\n"
                "WARNING: wrong vlr_geo_keys->key_directory_version: 2 != 1\n"
                "WARNING: wrong vlr_geo_keys->key_revision: 3 != 1\n"
                "WARNING: wrong vlr_geo_keys->minor_revision: 4 != 0\n",
                [](LasFileReader& r) {
                    ASSERT_TRUE(r.header.vlr_geo_keys);
                    EXPECT_EQ(r.header.vlr_geo_keys->number_of_keys, 3);
                    // Only the two entries the payload holds, not the three it announces.
                    ASSERT_EQ(r.header.vlr_geo_key_entries.size(), 2u);
                    // Entry k is written with key id 1024 + k, so the second entry has 1025.
                    EXPECT_EQ(r.header.vlr_geo_key_entries[1].key_id, 1025);
                    // Replacing the decoded keys does not touch the list, which still holds both
                    // raw records.
                    EXPECT_EQ(r.header.vlrs.size(), 2u);
                }},
        VlrCase{"geo_keys_too_short_left_undecoded",
                [](LasFileBuilder& b) { b.add_vlr({.user_id = "LASF_Projection", .record_id = 34735, .payload = filled(7)}); },
                true, "",
                [](LasFileReader& r) {
                    // Seven bytes fall short of the 8-byte head, so nothing is decoded. The record
                    // itself stays in the list and no warning appears.
                    EXPECT_FALSE(r.header.vlr_geo_keys);
                    EXPECT_EQ(r.header.vlrs.size(), 1u);
                }},
        VlrCase{"geo_params_and_duplicates",
                [](LasFileBuilder& b) {
                    LittleEndianWriter doubles;
                    // Two doubles and one stray byte make 17 bytes; only the 17 / 8 = 2 whole
                    // values may be decoded.
                    doubles.f64(6378137.0).f64(298.25).u8(9);
                    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34736, .payload = doubles.data()});
                    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34736, .payload = doubles.data()});
                    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34737, .payload = {'a', 'b', '|', 0}});
                    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34737, .payload = {'c', 0}});
                    // This record and the next have no payload, which brings a warning for each
                    // but does not remove them, hence six records at the end.
                    b.add_vlr({.user_id = "LASF_Projection", .record_id = 2112});
                    b.add_vlr({.user_id = "LASF_Spec", .record_id = 3});
                },
                true,
                "WARNING: variable length records contain more than one GeoF64ParamsTag\n"
                "WARNING: variable length records contain more than one GeoAsciiParamsTag\n"
                "WARNING: no payload for LASF_Projection (not specification-conform).\n"
                "WARNING: no payload for LASF_Spec (not specification-conform).\n",
                [](LasFileReader& r) {
                    // Two values, not four: the repeated record replaces the earlier one instead
                    // of being appended.
                    EXPECT_EQ(r.header.vlr_geo_f64_params, (std::vector<double>{6378137.0, 298.25}));
                    // The terminating zero is part of the decoded text. The explicit length is
                    // needed because std::string would otherwise stop at that zero.
                    EXPECT_EQ(r.header.vlr_geo_ascii_params, std::string("c\0", 2));
                    EXPECT_EQ(r.header.vlrs.size(), 6u);
                }},
        VlrCase{"classification_lookup_twice",
                [](LasFileBuilder& b) {
                    // The table has 256 entries of 16 bytes, one for the class number and 15 for
                    // the description. Entry 1 therefore starts at byte 16 and its text at byte
                    // 17; the zero fill ends the text.
                    std::vector<uint8_t> table(256 * 16, 0);
                    table[16] = 2;
                    std::memcpy(&table[17], "Ground", 6);
                    // Only 20 bytes long, yet it counts as the first lookup and so triggers the
                    // warning about the second. Its byte 16 is 17, so finding 2 in entry 1 shows
                    // that the later record was used.
                    b.add_vlr({.user_id = "LASF_Spec", .record_id = 0, .payload = filled(20)});
                    b.add_vlr({.user_id = "LASF_Spec", .record_id = 0, .payload = table});
                },
                true, "WARNING: variable length records contain more than one ClassificationLookup\n",
                [](LasFileReader& r) {
                    ASSERT_TRUE(r.header.vlr_classification);
                    EXPECT_EQ((*r.header.vlr_classification)[1].class_number, 2);
                    EXPECT_EQ(std::string((*r.header.vlr_classification)[1].description), "Ground");
                }},
        VlrCase{"extra_bytes_sizes_and_offsets",
                [](LasFileBuilder& b) {
                    // Five descriptors and 100 more bytes make 5 * 192 + 100 = 1060 bytes; the
                    // incomplete sixth must be ignored without a message.
                    b.add_vlr({.user_id = "LASF_Spec", .record_id = 4,
                               .payload = extra_bytes_payload({{1, 0}, {10, 0}, {23, 0}, {0, 5}, {30, 0}}, 100)});
                },
                true, "",
                [](LasFileReader& r) {
                    const LasHeader& h = r.header;
                    EXPECT_EQ(h.extra_attribute_count, 5);
                    // Type 0 has no size of its own and takes it from the options byte, here 5.
                    // Types 23 and 30 are triples of 2-byte and 8-byte values, giving 6 and 24.
                    EXPECT_EQ(h.extra_attribute_sizes, (std::vector<int32_t>{1, 8, 6, 5, 24}));
                    // Each offset is the sum of the sizes before it: 1, then 1 + 8 = 9, then 9 + 6
                    // = 15, then 15 + 5 = 20.
                    EXPECT_EQ(h.extra_attribute_offsets, (std::vector<int32_t>{0, 1, 9, 15, 20}));
                    ASSERT_EQ(h.extra_attribute_descriptors.size(), 5u);
                    EXPECT_EQ(h.extra_attribute_descriptors[3].options, 5);
                }},
        VlrCase{"extra_bytes_shorter_than_a_descriptor",
                [](LasFileBuilder& b) { b.add_vlr({.user_id = "LASF_Spec", .record_id = 4, .payload = filled(100)}); },
                true, "",
                [](LasFileReader& r) {
                    // 100 bytes do not fill one 192-byte descriptor, so no attribute results.
                    EXPECT_EQ(r.header.extra_attribute_count, 0);
                    EXPECT_TRUE(r.header.extra_attribute_descriptors.empty());
                }},
        VlrCase{"wave_packet_descriptors",
                [](LasFileBuilder& b) {
                    // The table index is the record id minus 99: 150 goes to 51 and 354 to 255.
                    // The warning names the index, not the record id.
                    b.add_vlr({.user_id = "LASF_Spec", .record_id = 150, .payload = filled(26)});
                    b.add_vlr({.user_id = "LASF_Spec", .record_id = 354, .payload = filled(26, 9)});
                    b.add_vlr({.user_id = "LASF_Spec", .record_id = 150, .payload = filled(26, 50)});
                },
                true, "WARNING: variable length records defines wave packet descr 51 more than once\n",
                [](LasFileReader& r) {
                    ASSERT_TRUE(r.header.vlr_wave_packet_descr);
                    const auto& table = *r.header.vlr_wave_packet_descr;
                    ASSERT_TRUE(table[51]);
                    // First byte of the second record with id 150, so the later descriptor
                    // replaced the one starting with 1.
                    EXPECT_EQ(table[51]->bytes[0], 50);
                    ASSERT_TRUE(table[255]);
                    EXPECT_EQ(table[255]->bytes[0], 9);
                    EXPECT_FALSE(table[0]);
                    EXPECT_FALSE(table[50]);
                }}),
    [](const testing::TestParamInfo<VlrCase>& info) { return std::string(info.param.name); });

// A LAS 1.4 file with records after the point data.
LasFileBuilder file_with_evlrs() {
    LasFileBuilder b(4, 1);
    b.add_point({.x = 11}).add_point({.x = 22});
    b.add_vlr({.user_id = "LASF_Spec", .record_id = 150, .payload = filled(26)});
    b.add_evlr({.user_id = "LASF_Projection", .record_id = 34737, .payload = {'w', 'k', 't', 0}});
    // Nine bytes instead of 176 would fail the open in an ordinary record. Here the record is
    // removed and the open succeeds without a message about it.
    b.add_evlr({.user_id = "Vellorin", .record_id = 20, .payload = filled(9)});
    b.add_evlr({.user_id = "Vellorin", .record_id = 10, .payload = tiling_payload()});
    // With this user id an extended record is neither decoded nor checked for length, so 3 bytes
    // cause no error.
    b.add_evlr({.user_id = "vellorin tile", .record_id = 1, .payload = filled(3)});
    b.add_evlr({.user_id = "LASF_Spec", .record_id = 150, .payload = filled(26, 7)});
    // The missing payload brings no warning, unlike an empty ordinary record with a specification
    // user id.
    b.add_evlr({.user_id = "LASF_Spec", .record_id = 4});
    return b;
}

TEST(LasEvlrParserTest, ReadsRecordsAfterThePointsAndComesBack) {
    const std::vector<uint8_t> file = file_with_evlrs().build();
    LasFileReader reader;
    const OpenOutcome outcome = open_in_memory(reader, file);
    ASSERT_TRUE(outcome.opened);
    // The descriptor table is shared by ordinary and extended records, so id 150 in both counts as
    // a repeat.
    EXPECT_EQ(outcome.messages, "WARNING: extended variable length records defines wave packet descr 51 more than once\n");
    const LasHeader& h = reader.header;
    // Every product-family record goes, the tile record of another user id stays.
    EXPECT_EQ(h.number_of_extended_variable_length_records, 4u);
    ASSERT_EQ(h.evlrs.size(), 4u);
    EXPECT_EQ(user_id_text(h.evlrs[1].user_id), "vellorin tile");
    EXPECT_EQ(h.evlrs[1].data, filled(3));
    EXPECT_EQ(h.evlrs[2].record_length_after_header, 26u);
    EXPECT_EQ(h.vlr_geo_ascii_params, std::string("wkt\0", 4));
    ASSERT_TRUE(h.vlr_lastiling);
    EXPECT_EQ(h.vlr_lastiling->level_index, 17u);
    // Extended records are handled after the ordinary ones, so the descriptor starting with 7 wins
    // over the one starting with 1.
    EXPECT_EQ((*h.vlr_wave_packet_descr)[51]->bytes[0], 7);
    EXPECT_EQ(reader.point_count, 2);
    // The records lie behind the points, so the reader must have returned to the first point after
    // reading them.
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 11);
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 22);
}

TEST(LasEvlrParserTest, StreamThatCannotSeekSkipsThemWithAWarning) {
    const std::vector<uint8_t> file = file_with_evlrs().build();
    LasFileReader reader;
    // Has to exist before open, because the warning is printed while opening.
    StderrCapture err;
    ASSERT_TRUE(reader.open(std::make_unique<UnseekableStream>(file)));
    EXPECT_EQ(err.take(),
              "WARNING: cannot read the 6 extended variable length records of this LAS 1.4 file from a stream "
              "that cannot seek. skipping them ...\n");
    // The count still reports what the file announces although none were loaded, so it must not be
    // used here as the size of evlrs.
    EXPECT_EQ(reader.header.number_of_extended_variable_length_records, 6u);
    EXPECT_TRUE(reader.header.evlrs.empty());
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.x, 11);
}

TEST(LasEvlrParserTest, CompressionRecordAfterThePointsDescribesThem) {
    LasFileBuilder b(4, 0);
    b.add_point({.x = 5});
    b.add_evlr({.user_id = "zorvin encoded", .payload = LasFileBuilder::compression_payload(raw_descriptor())});
    // Placed second on purpose of order: its wrong length fails the open only after the
    // compression record before it has been decoded.
    b.add_evlr({.user_id = "Vellorin", .record_id = 10, .payload = filled(30)});
    const std::vector<uint8_t> file = b.build();
    LasFileReader reader;
    const OpenOutcome outcome = open_in_memory(reader, file);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.messages, "ERROR: record_length_after_header of EVLR Vellorin (10) is 30 instead of 28\n");
    // A failed open does not clear what was decoded up to then.
    ASSERT_TRUE(reader.header.compression);
    EXPECT_EQ(reader.header.compression->num_items, 1);
}

}  // namespace
}  // namespace tavrine
