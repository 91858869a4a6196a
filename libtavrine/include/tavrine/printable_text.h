#pragma once

#include <string>
#include <string_view>

#include "tavrine/export.h"

namespace tavrine {

// `text` with every control character written as an escape (\t, \n, \r,
// else \xNN), as every message of the library shows a name or a text taken
// from a file: one that reaches a terminal as it is could act on the
// screen, and a line break would fake a second message. UTF-8 stays.
TAVRINE_API std::string printable_text(std::string_view text);

}  // namespace tavrine
