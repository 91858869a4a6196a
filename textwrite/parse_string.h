#pragma once

#include <span>
#include <string_view>

#include "las/message_sink.h"

namespace tavrine {

// The symbols of a parse string, one character per column of an output line.

// A letter and what its column holds.
struct ParseSymbol {
    char symbol;
    std::string_view description;  // "the x coordinate"
    // The column's name in a header line: "gps_time"; empty for 'W', which
    // writes several columns (wave_packet_column_names).
    std::string_view column_name;
};

// The letters with a help line, in the order the help lists them, 'x' first
// and 'Z' last. 'm' (the 0-based point index) and the digits (extra
// attributes) are valid too, without a line of their own.
std::span<const ParseSymbol> parse_symbols();

// True for a letter with a help line, and for 'm' (the 0-based point index).
// Digits, which name extra attributes, are not letters and answer false.
bool is_parse_letter(char symbol);

// The header-line name of a letter's column ('m' included); empty for 'W',
// the digits and anything that is not a letter.
std::string_view column_name(char symbol);

// The names of the seven columns 'W' writes, in the order it writes them.
std::span<const std::string_view> wave_packet_column_names();

// Says the help line of every letter, in table order, 'x' first and 'Z' last.
void say_parse_symbol_help(MessageSink& messages);

// A parse string users pick by name rather than spell: the four that PTS
// and PTX expect, and "original", which takes the file's own.
struct ParseStringPreset {
    std::string_view name;
    bool pts_form;  // one of the column sets PTS and PTX are made of
};

std::span<const ParseStringPreset> parse_string_presets();

// True for the parse strings PTS and PTX expect: xyz, xyzi, xyziRGB, xyzRGB.
bool is_pts_form(std::string_view parse_string);

}  // namespace tavrine
