/*
 * Hands the text to `printable` and returns the result as an owned string.
 */
#include "tavrine/printable_text.h"

#include "las/printable.h"

namespace tavrine {

std::string printable_text(std::string_view text) { return printable(text); }

}  // namespace tavrine
