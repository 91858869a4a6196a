// Which item lists a compressed reader can decode, and which it refuses
// before reading anything.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decode/item_decoder_factory.h"
#include "decode/point_item_reader.h"

namespace tavrine {
namespace {

// Checks decoder support at two levels without any coded input. A table pairs item types and
// versions with whether the factory should return a decoder, and each row is put to the factory
// directly. Whole item lists then go through a reader's configure, where one item without a
// decoder is enough to refuse the list, however many decodable items come before it.
struct Pairing {
    uint32_t type;
    uint16_t version;
    uint16_t size;
    bool has_decoder;
};

// Every type at every version the descriptor can carry, and a few beyond.
const Pairing kPairings[] = {
    {CompressionItem::BYTE, 0, 3, false},          {CompressionItem::BYTE, 1, 3, true},
    {CompressionItem::BYTE, 2, 1, true},           {CompressionItem::BYTE, 3, 3, false},
    {CompressionItem::POINT10, 0, 20, false},      {CompressionItem::POINT10, 1, 20, true},
    {CompressionItem::POINT10, 2, 20, true},       {CompressionItem::POINT10, 3, 20, false},
    {CompressionItem::GPSTIME11, 0, 8, false},     {CompressionItem::GPSTIME11, 1, 8, true},
    {CompressionItem::GPSTIME11, 2, 8, true},      {CompressionItem::RGB12, 0, 6, false},
    {CompressionItem::RGB12, 1, 6, true},          {CompressionItem::RGB12, 2, 6, true},
    {CompressionItem::WAVEPACKET13, 0, 29, false}, {CompressionItem::WAVEPACKET13, 1, 29, true},
    {CompressionItem::WAVEPACKET13, 2, 29, false}, {CompressionItem::POINT14, 0, 30, false},
    {CompressionItem::POINT14, 1, 30, false},      {CompressionItem::POINT14, 2, 30, false},
    {CompressionItem::RGBNIR14, 1, 8, false},      {CompressionItem::RGBNIR14, 2, 8, false},
    {2, 2, 20, false},                             {12, 1, 4, false},
};

TEST(ItemDecoderFactory, AnswersExactlyThePairingsThatHaveADecoder) {
    // One decoder serves every row because it is never started on a stream: the result depends on
    // type, version and size alone.
    ArithDecoder decoder;
    for (const Pairing& p : kPairings) {
        SCOPED_TRACE(testing::Message() << "type " << p.type << " version " << p.version);
        EXPECT_EQ(make_item_decoder(p.type, p.version, p.size, decoder) != nullptr, p.has_decoder);
    }
}

// configure on a compressed descriptor: the item list must be decodable
// item by item, and the coder must be 0.
TEST(CompressedConfigure, RefusesListsWithAnItemWithoutDecoderAndOtherCoders) {
    struct Case {
        const char* name;
        // Each item is written as type, size, version, while Pairing puts version before size: {6,
        // 20, 2} is a 20-byte POINT10 at version 2.
        std::vector<CompressionItem> items;
        uint16_t compressor;
        // The "coder 1" case uses a list that is decodable by itself, so only the coder can cause
        // its refusal.
        uint16_t coder;
        bool configures;
    };
    const std::vector<Case> cases = {
        {"format 3 v2", {{6, 20, 2}, {7, 8, 2}, {8, 6, 2}}, 2, 0, true},
        {"format 5 v1 with extra bytes", {{6, 20, 1}, {7, 8, 1}, {8, 6, 1}, {9, 29, 1}, {0, 4, 1}}, 1, 0, true},
        {"coder 1", {{6, 20, 2}}, 2, 1, false},
        {"a raw item in a compressed list", {{6, 20, 2}, {7, 8, 0}}, 2, 0, false},
        {"POINT14", {{10, 30, 2}}, 2, 0, false},
        {"RGBNIR14 after POINT10", {{6, 20, 2}, {11, 8, 2}}, 2, 0, false},
        {"WAVEPACKET13 v2", {{6, 20, 2}, {7, 8, 2}, {9, 29, 2}}, 2, 0, false},
        {"unknown type", {{6, 20, 2}, {3, 2, 2}}, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompressionDescriptor descriptor;
        descriptor.compressor = c.compressor;
        descriptor.coder = c.coder;
        descriptor.items = c.items;
        // The count is a separate field from the vector, so it has to be set to match it.
        descriptor.num_items = static_cast<uint16_t>(c.items.size());
        // A new reader for each case keeps an earlier configure from affecting the next result.
        PointItemReader reader;
        EXPECT_EQ(reader.configure(descriptor.items, &descriptor), c.configures);
    }
}

}  // namespace
}  // namespace tavrine
