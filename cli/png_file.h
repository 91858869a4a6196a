#pragma once

#include <string>

#include "tavrine/top_view.h"

namespace tavrine {

// Writes the picture as a PNG file of its size, with its transparency.
// False, with the system's or the encoder's reason in `error`, when it
// cannot; a file left half written is removed.
bool write_png(const std::string& path, const TopView& view, std::string& error);

}  // namespace tavrine
