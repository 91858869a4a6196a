#pragma once

#include <string_view>

namespace tavrine::win32 {

// Gives `text` (UTF-8, lines ending in '\n') to whoever started the program,
// which runs without a console of its own: to its standard output or error
// when the caller redirected it, else to the console of the process that
// started it, else in a message box.
void tell_caller(std::string_view text, bool is_error);

}  // namespace tavrine::win32
