#pragma once

#include <cstdio>

namespace tavrine::platform {

// True when `stream` is a terminal (a console on Windows), false when it is
// redirected to a file, a pipe or the null device, or closed. (The Windows
// C run-time's _isatty says yes to the null device too.)
bool is_terminal(std::FILE* stream);

// The terminal's width in columns; 0 when it is no terminal or will not say.
int terminal_columns(std::FILE* stream);

// Text sent to a Windows console is taken as UTF-8 (SetConsoleOutputCP);
// nothing to do on POSIX. The console gets its code page back at exit.
void use_utf8_console_output();

// Standard input, output and error pass bytes as they are: the Windows C
// run-time's text mode would turn every "\n" written into "\r\n" (and the
// writer's "\r\n" into "\r\r\n") and end input at a ^Z byte. Nothing to do
// on POSIX. Call before anything is read or written.
void use_binary_standard_streams();

}  // namespace tavrine::platform
