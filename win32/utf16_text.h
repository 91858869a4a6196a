#pragma once

#include <string>
#include <string_view>

namespace tavrine::win32 {

// The library holds names and texts as UTF-8; the window system takes and
// gives UTF-16. These convert at that edge and nowhere else.
//
// A byte sequence that is no UTF-8 becomes U+FFFD, and so does a lone
// surrogate of a UTF-16 name (the library's own conversion does the same,
// so such a name fails as "cannot open file" rather than naming another).
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

}  // namespace tavrine::win32
