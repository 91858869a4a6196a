#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavrine/app/top_view.h"

namespace tavrine {

// The picture as the bytes of a PNG file of its size, with its
// transparency. False, with the encoder's reason in `error`, when it cannot.
bool encode_png(const TopView& view, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace tavrine
