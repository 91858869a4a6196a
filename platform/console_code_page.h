#pragma once

// Windows only, inside platform/: gives the console back the output code
// page it had before use_utf8_console_output, for an interruption that ends
// the program without running its exit handlers. Safe on any thread.

namespace tavrine::platform {

void restore_console_output_code_page() noexcept;

}  // namespace tavrine::platform
