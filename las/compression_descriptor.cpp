/*
 * Translates a LAS point type and record size into the list of items that make up one record, and
 * validates such a list together with the compressor and coder numbers. setup looks the type up in
 * a table, and request_version then writes coding versions into the member list. The check methods
 * run from the whole descriptor down to a single item and stop at the first failure. Failures
 * leave their text in last_error, which a later success does not clear, so it describes the latest
 * call only when that call returned false.
 */
#include "las/compression_descriptor.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tavrine {

namespace {

// The coding library version that failure texts report.
constexpr int kLibraryMajor = 2;
constexpr int kLibraryMinor = 1;
constexpr int kLibraryRevision = 0;

// The format must take exactly one int. Text beyond 95 characters is cut off, not overrun.
std::string format_text(const char* format, int a) {
    char text[96];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// One row of the table below: which items a point type has, and the record size they add up to
// without extra bytes.
struct PointTypeItems {
    uint32_t point_item;  // POINT10 or POINT14
    bool gps_time;
    uint32_t colour;  // 0 when the type has no colour item, else RGB12 or RGBNIR14
    bool wave_packet;
    int base_size;
};

constexpr uint32_t kNoColour = 0;

// The point type is the index, so the row order is fixed. base_size must equal the sum of the
// row's item sizes, because setup takes whatever exceeds it as extra bytes: type 5 is 20 + 8 + 6 +
// 29 = 63. The POINT14 rows leave gps_time false because that item brings its own time, as
// LasPoint::setup_items shows by setting has_gps_time for it.
constexpr PointTypeItems kPointTypes[] = {
    {CompressionItem::POINT10, false, kNoColour, false, 20},
    {CompressionItem::POINT10, true, kNoColour, false, 28},
    {CompressionItem::POINT10, false, CompressionItem::RGB12, false, 26},
    {CompressionItem::POINT10, true, CompressionItem::RGB12, false, 34},
    {CompressionItem::POINT10, true, kNoColour, true, 57},
    {CompressionItem::POINT10, true, CompressionItem::RGB12, true, 63},
    {CompressionItem::POINT14, false, kNoColour, false, 30},
    {CompressionItem::POINT14, false, CompressionItem::RGB12, false, 36},
    {CompressionItem::POINT14, false, CompressionItem::RGBNIR14, false, 38},
    {CompressionItem::POINT14, false, kNoColour, true, 59},
    {CompressionItem::POINT14, false, CompressionItem::RGBNIR14, true, 67},
};

// BYTE falls to the default 0 because its size depends on the record; setup passes that size
// itself.
uint16_t item_size(uint32_t type) {
    switch (type) {
        case CompressionItem::POINT10: return 20;
        case CompressionItem::GPSTIME11: return 8;
        case CompressionItem::RGB12: return 6;
        case CompressionItem::WAVEPACKET13: return 29;
        case CompressionItem::POINT14: return 30;
        case CompressionItem::RGBNIR14: return 8;
        default: return 0;
    }
}

}  // namespace

// Always returns false, so a check can store its text and fail in one return statement.
bool CompressionDescriptor::fail_with(const std::string& text) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, " (Zorvin v%d.%dr%d)", kLibraryMajor, kLibraryMinor,
                  kLibraryRevision);
    last_error = text + suffix;
    return false;
}

bool CompressionDescriptor::setup(uint16_t& num_items_out, std::vector<CompressionItem>& items_out,
                                  uint8_t point_type, uint16_t point_size,
                                  uint16_t compressor_flag, MessageSink& messages) {
    // Has to come before the table lookup: 10 is the last valid index. The outputs are untouched
    // on this path.
    if (point_type >= std::size(kPointTypes))
        return fail_with(format_text("point type %d unknown", point_type));
    const PointTypeItems& layout = kPointTypes[point_type];

    // Signed arithmetic lets a short record show up as a negative number. Type 1 with size 34
    // gives 34 - 28 = 6 extra bytes; size 25 gives -3, which warns "too small by 3 bytes" and goes
    // on with the base size of 28.
    int extra = static_cast<int>(point_size) - layout.base_size;
    if (extra < 0) {
        messages.format_line(
            "WARNING: point size %d too small by %d bytes for point type %d. assuming point_size of %d",
            static_cast<int>(point_size), -extra, static_cast<int>(point_type), layout.base_size);
        extra = 0;
    }

    // Items are added in the order their bytes follow each other in the record, at most five:
    // point, time, colour, wave packet, extra bytes. Each starts with version 0, stored raw.
    std::vector<CompressionItem> list;
    list.reserve(5);
    auto add = [&list](uint32_t type, uint16_t size) { list.push_back({type, size, 0}); };
    add(layout.point_item, item_size(layout.point_item));
    if (layout.gps_time) add(CompressionItem::GPSTIME11, 8);
    if (layout.colour != kNoColour) add(layout.colour, item_size(layout.colour));
    if (layout.wave_packet) add(CompressionItem::WAVEPACKET13, 29);
    if (extra > 0) add(CompressionItem::BYTE, static_cast<uint16_t>(extra));

    num_items_out = static_cast<uint16_t>(list.size());
    items_out = std::move(list);
    // request_version works on the members num_items and items, so the list just built receives
    // versions only if the caller passed those members as the outputs. This is also why the
    // outputs are filled first.
    if (compressor_flag != 0) request_version(2);
    return true;
}

// Tests compressor, coder and items in that order, so last_error names the first of them that
// fails. A num_items beyond the vector's size is turned into a null array, which check_items
// refuses.
bool CompressionDescriptor::check() {
    if (!check_compressor(compressor)) return false;
    if (!check_coder(coder)) return false;
    // A count larger than the array would make check_items read past it.
    const CompressionItem* array = items.size() >= num_items && !items.empty() ? items.data() : nullptr;
    return check_items(num_items, array);
}

bool CompressionDescriptor::check_compressor(uint16_t value) {
    if (value <= 2) return true;
    return fail_with(format_text("compressor %d not supported", value));
}

bool CompressionDescriptor::check_coder(uint16_t value) {
    if (value == 0) return true;
    return fail_with(format_text("coder %d not supported", value));
}

bool CompressionDescriptor::check_items(uint16_t count, const CompressionItem* item_array) {
    if (count == 0) return fail_with("number of items cannot be zero");
    if (item_array == nullptr) return fail_with("items pointer cannot be NULL");
    for (uint16_t i = 0; i < count; ++i)
        if (!check_item(item_array[i])) return false;
    return true;
}

bool CompressionDescriptor::check_item(const CompressionItem& item) {
    // The size is tested before the version, so an item breaking both rules
    // reports its size.
    struct Rule {
        const char* name;
        uint16_t size;  // 0: any size of at least 1
        uint16_t max_version;
    };
    Rule rule;
    // The highest version differs by item: WAVEPACKET13 stops at 1, while POINT14 and RGBNIR14
    // pass only with version 0.
    switch (item.type) {
        case CompressionItem::BYTE: rule = {"BYTE", 0, 2}; break;
        case CompressionItem::POINT10: rule = {"POINT10", 20, 2}; break;
        case CompressionItem::GPSTIME11: rule = {"GPSTIME11", 8, 2}; break;
        case CompressionItem::RGB12: rule = {"RGB12", 6, 2}; break;
        case CompressionItem::WAVEPACKET13: rule = {"WAVEPACKET13", 29, 1}; break;
        case CompressionItem::POINT14: rule = {"POINT14", 30, 0}; break;
        case CompressionItem::RGBNIR14: rule = {"RGBNIR14", 8, 0}; break;
        default: {
            char text[96];
            std::snprintf(text, sizeof text, "item unknown (%d,%d,%d)", static_cast<int>(item.type),
                          static_cast<int>(item.size), static_cast<int>(item.version));
            return fail_with(text);
        }
    }
    char text[64];
    if (rule.size == 0 ? item.size < 1 : item.size != rule.size) {
        if (rule.size == 0)
            std::snprintf(text, sizeof text, "%s has size < 1", rule.name);
        else
            std::snprintf(text, sizeof text, "%s has size != %d", rule.name, static_cast<int>(rule.size));
        return fail_with(text);
    }
    if (item.version > rule.max_version) {
        std::snprintf(text, sizeof text, "%s has version > %d", rule.name,
                      static_cast<int>(rule.max_version));
        return fail_with(text);
    }
    return true;
}

// Writes one coding version into the member items. Raw storage (compressor 0) accepts only version
// 0, and any other compressor accepts 1 or 2. These tests precede the loop, so a refused version
// changes nothing.
bool CompressionDescriptor::request_version(uint16_t version) {
    if (num_items == 0) return fail_with("call setup() before requesting version");
    if (compressor == 0) {
        if (version > 0) return fail_with("without compression version is always 0");
    } else {
        if (version == 0) return fail_with("with compression version is at least 1");
        if (version > 2) return fail_with("version larger than 2 not supported");
    }
    // The smaller of the two counts keeps the loop inside the vector when num_items claims more.
    const size_t count = std::min<size_t>(num_items, items.size());
    for (size_t i = 0; i < count; ++i) {
        switch (items[i].type) {
            case CompressionItem::BYTE:
            case CompressionItem::POINT10:
            case CompressionItem::GPSTIME11:
            case CompressionItem::RGB12:
                items[i].version = version;
                break;
            case CompressionItem::WAVEPACKET13:
                // Stays at 1 when 2 is requested, because check_item refuses a higher version for
                // this item.
                items[i].version = 1;
                break;
            default:
                // Items earlier in the list keep the version already written to them.
                return fail_with("itrm type not supported");
        }
    }
    return true;
}

}  // namespace tavrine
