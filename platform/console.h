#pragma once

#include <cstdio>

namespace tavrine::platform {

enum class StandardStream { input, output, error };

// True when the stream is a terminal (a console on Windows), false when it
// is redirected to a file or a pipe, or closed.
bool is_terminal(StandardStream stream);

// The terminal's width in columns; 0 when it is no terminal or will not say.
int terminal_columns(StandardStream stream);

// How a progress line can be redrawn in place on the stream.
enum class LineRewrite {
    none,             // redirected: no progress line at all
    carriage_return,  // "\r" and spaces over the old text: an old console
    escape_sequences  // "\r" and "\x1b[K" (POSIX terminals; Windows 10's consoles once asked)
};
// Asks the console for escape sequences where it has to be asked (Windows:
// ENABLE_VIRTUAL_TERMINAL_PROCESSING) and says what the stream can do.
LineRewrite prepare_line_rewrite(StandardStream stream);

// Text sent to a Windows console is taken as UTF-8 (SetConsoleOutputCP);
// nothing to do on POSIX. The output is restored to its code page at exit.
void use_utf8_console_output();

// Standard input, output and error pass bytes as they are: the Windows C
// run-time's text mode would turn every "\n" written into "\r\n" (and the
// writer's "\r\n" into "\r\r\n") and end input at a ^Z byte. Nothing to do
// on POSIX. Call before anything is read or written.
void use_binary_standard_streams();

}  // namespace tavrine::platform
