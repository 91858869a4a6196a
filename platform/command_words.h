#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrine::platform {

// One word of a Windows command line, and whether any part of it was
// between quotes (such a word is never expanded as a wildcard).
struct CommandWord {
    std::string text;
    bool quoted = false;
};

// Splits a Windows command line (UTF-8; every character that matters is
// ASCII) into its words as the C run-time does: the program's name up to
// the first blank, or between its quotes; then words between blanks, '"'
// opening and closing quoted parts, "" inside them a quote, 2n backslashes
// before a quote n backslashes, 2n+1 a literal quote after them, other
// backslashes as they are.
//
// One difference, for what cmd's users type: inside quotes, backslashes
// before a quote that a blank or the end of the line follows are a folder's
// separator and the closing quote ("my tiles\" is my tiles\, and
// -o "out dir\" a.las is -o, out dir\ and a.las), where the C run-time would
// take a literal quote and run the rest of the line into the word. A name
// cannot hold a quote on Windows; a word that already holds a literal quote
// is no name, and keeps the run-time's rule ("say \"hi\" now" is one word).
std::vector<CommandWord> split_command_line(std::string_view line);

// Whether `name` (one component, UTF-8) matches `pattern`, in which '*'
// stands for any run of characters and '?' for one, the rest compared byte
// for byte (a caller that ignores case gives both in one case). A name beginning
// with '.' is matched only by a pattern that begins with one, so that '*'
// leaves hidden files (and unfinished outputs) alone.
bool matches_wildcard(std::string_view pattern, std::string_view name);

// Whether `text` holds '*' or '?'.
bool has_wildcard(std::string_view text);

}  // namespace tavrine::platform
