/*
 * Turns the extra byte descriptors of a header into public attributes, combining each descriptor
 * with the offset and size kept at the same index in two parallel lists.
 */
#include "extra_attributes_of.h"

#include <algorithm>
#include <string>

#include "las/printable.h"

namespace tavrine {

namespace {

constexpr uint8_t kScaleBit = 0x08;
constexpr uint8_t kOffsetBit = 0x10;

}  // namespace

std::vector<ExtraAttribute> extra_attributes_of(const LasHeader& h) {
    std::vector<ExtraAttribute> attributes;
    // The shortest of the lists sets the limit, so no index runs past one of them. A negative
    // count is raised to 0 first, because as a size_t it would become huge.
    const size_t count = std::min({static_cast<size_t>(std::max(h.extra_attribute_count, 0)),
                                   h.extra_attribute_descriptors.size(), h.extra_attribute_offsets.size(),
                                   h.extra_attribute_sizes.size()});
    for (size_t k = 0; k < count; ++k) {
        const LasExtraBytesDescriptor& d = h.extra_attribute_descriptors[k];
        ExtraAttribute attribute;
        attribute.name = field_text(d.name, sizeof d.name);
        attribute.description = field_text(d.description, sizeof d.description);
        attribute.data_type = d.data_type;
        attribute.offset = static_cast<size_t>(h.extra_attribute_offsets[k]);
        attribute.size = static_cast<size_t>(h.extra_attribute_sizes[k]);
        // Both numbers apply as soon as either bit is set, as the command line applies them.
        attribute.scaled = (d.options & (kScaleBit | kOffsetBit)) != 0;
        attribute.has_scale = (d.options & kScaleBit) != 0;
        attribute.has_offset = (d.options & kOffsetBit) != 0;
        // With neither bit set the descriptor's numbers are ignored and the attribute keeps its
        // default scales and offsets.
        if (attribute.scaled) {
            attribute.scale = d.scale[0];
            attribute.value_offset = d.offset[0];
            for (size_t v = 0; v < 3; ++v) {
                attribute.scales[v] = d.scale[v];
                attribute.offsets[v] = d.offset[v];
            }
        }
        // Types 11 to 20 hold two values and 21 to 30 three: 20 gives 19 / 10 + 1 = 2, and 21
        // gives 20 / 10 + 1 = 3. Other types keep the default.
        if (d.data_type >= 11 && d.data_type <= 30) attribute.values = (d.data_type - 1) / 10 + 1;
        attributes.push_back(std::move(attribute));
    }
    return attributes;
}

}  // namespace tavrine
