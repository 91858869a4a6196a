#pragma once

#include <cstdio>

namespace tavrine {

// The symbols of a parse string, one character per column of an output line.

// True for a letter with a help line, and for 'm' (the 0-based point index).
// Digits, which name extra attributes, are not letters and answer false.
bool is_parse_letter(char symbol);

// Writes the help line of every letter, in table order, 'x' first and 'Z' last.
void print_parse_symbol_help(std::FILE* stream);

}  // namespace tavrine
