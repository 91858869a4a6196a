#pragma once

#include <string>
#include <string_view>

namespace tavrine {

// `text` with every control character (0x00-0x1F, 0x7F) written as an
// escape: \t, \n, \r, else \xNN. Texts from a file or a file name go through
// it before they reach a terminal, where an ESC sequence would act on the
// screen and a line break would fake a second message. Everything else,
// UTF-8 included, is left as it is.
std::string printable(std::string_view text);

// A fixed-width text field as it stands: up to its first NUL, or all of
// its bytes when it is full.
std::string field_text(const char* field, size_t width);

// The same made printable, as printable() makes it.
std::string printable_field(const char* field, size_t width);

}  // namespace tavrine
