#include "textwrite/parse_string.h"

#include <string>

namespace tavrine {

namespace {

constexpr ParseSymbol kParseSymbols[] = {
    {'x', "the x coordinate"},
    {'y', "the y coordinate"},
    {'z', "the z coordinate"},
    {'t', "the gps time"},
    {'R', "the red channel of the RGB field"},
    {'G', "the green channel of the RGB field"},
    {'B', "the blue channel of the RGB field"},
    {'s', "a string or a number that we don't care about"},
    {'i', "the intensity"},
    {'a', "the scan angle"},
    {'n', "the number of returns of that given pulse"},
    {'r', "the number of the return"},
    {'c', "the classification"},
    {'u', "the user data"},
    {'p', "the point source ID"},
    {'e', "the edge of flight line flag"},
    {'d', "the direction of scan flag"},
    {'M', "the index of the point"},
    {'w', "the wavepacket descriptor index"},
    {'W', "all wavepacket attributes"},
    {'X', "the unscaled and unoffset integer x coordinate"},
    {'Y', "the unscaled and unoffset integer y coordinate"},
    {'Z', "the unscaled and unoffset integer z coordinate"},
};

constexpr ParseStringPreset kPresets[] = {
    {"xyz", "Only the xyz coordinates are written.", true},
    {"xyzi", "Only the xyz coordinates and the\r\nintensities are written.", true},
    {"xyziRGB", "The xyz coordinates, the intensities, and\r\nthe RGB colors are written.", true},
    {"xyzRGB", "The xyz coordinates and the RGB colors\r\nare written.", true},
    {"original", "The xyziRGB information actually stored\r\nin the KVR/LAS file is written.", false},
};

}  // namespace

std::span<const ParseSymbol> parse_symbols() { return kParseSymbols; }

bool is_parse_letter(char symbol) {
    if (symbol == 'm') return true;  // valid, but it has no help line
    for (const ParseSymbol& entry : kParseSymbols) {
        if (entry.symbol == symbol) return true;
    }
    return false;
}

void say_parse_symbol_help(MessageSink& messages) {
    for (const ParseSymbol& entry : kParseSymbols) {
        std::string line = "       ' ' : ";
        line[8] = entry.symbol;
        line += entry.description;
        messages.line(line);
    }
}

std::span<const ParseStringPreset> parse_string_presets() { return kPresets; }

bool is_pts_form(std::string_view parse_string) {
    for (const ParseStringPreset& preset : kPresets) {
        if (preset.pts_form && preset.name == parse_string) return true;
    }
    return false;
}

}  // namespace tavrine
