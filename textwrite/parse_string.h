#pragma once

#include "las/message_sink.h"

namespace tavrine {

// The symbols of a parse string, one character per column of an output line.

// True for a letter with a help line, and for 'm' (the 0-based point index).
// Digits, which name extra attributes, are not letters and answer false.
bool is_parse_letter(char symbol);

// Says the help line of every letter, in table order, 'x' first and 'Z' last.
void say_parse_symbol_help(MessageSink& messages);

}  // namespace tavrine
