/*
 * Answers which letters a parse string may hold, what their columns are called and which whole
 * strings suit PTS and PTX, from constant tables searched front to back. The letter 'm' sits
 * outside the main table, so the help leaves it out while is_parse_letter and column_name each
 * test for it first. A letter added to the main table is thereby accepted, named and listed in the
 * help, but prints nothing until the writer has a case for it.
 */
#include "textwrite/parse_string.h"

#include <string>

namespace tavrine {

namespace {

constexpr ParseSymbol kParseSymbols[] = {
    {'x', "the x coordinate", "x"},
    {'y', "the y coordinate", "y"},
    {'z', "the z coordinate", "z"},
    {'t', "the gps time", "gps_time"},
    {'R', "the red channel of the RGB field", "red"},
    {'G', "the green channel of the RGB field", "green"},
    {'B', "the blue channel of the RGB field", "blue"},
    {'s', "a string or a number that we don't care about", "skip"},
    {'i', "the intensity", "intensity"},
    {'a', "the scan angle", "scan_angle"},
    {'n', "the number of returns of that given pulse", "number_of_returns"},
    {'r', "the number of the return", "return_number"},
    {'c', "the classification", "classification"},
    {'u', "the user data", "user_data"},
    {'p', "the point source ID", "point_source_id"},
    {'e', "the edge of flight line flag", "edge_of_flight_line"},
    {'d', "the direction of scan flag", "scan_direction_flag"},
    {'M', "the index of the point", "index"},
    {'w', "the wavepacket descriptor index", "wave_packet_descriptor_index"},
    {'W', "all wavepacket attributes", ""},
    {'X', "the unscaled and unoffset integer x coordinate", "X"},
    {'Y', "the unscaled and unoffset integer y coordinate", "Y"},
    {'Z', "the unscaled and unoffset integer z coordinate", "Z"},
};

// The 0-based index has no help line of its own.
constexpr ParseSymbol kZeroBasedIndex = {'m', "the 0-based index of the point", "index0"};

// A change of order or number here must go with one in write_wave_packet, or names and values
// drift apart.
constexpr std::string_view kWavePacketColumns[] = {
    "wave_packet_descriptor_index", "byte_offset_to_waveform_data", "waveform_packet_size",
    "return_point_waveform_location", "x_t", "y_t", "z_t",
};

// "original" is a request for the file's own parse string, not a set of columns, hence false.
constexpr ParseStringPreset kPresets[] = {
    {"xyz", true},
    {"xyzi", true},
    {"xyziRGB", true},
    {"xyzRGB", true},
    {"original", false},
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

std::string_view column_name(char symbol) {
    if (symbol == kZeroBasedIndex.symbol) return kZeroBasedIndex.column_name;
    for (const ParseSymbol& entry : kParseSymbols) {
        // 'W' matches here too and returns its empty name, so callers have to test for 'W'
        // themselves to tell it from an unknown symbol.
        if (entry.symbol == symbol) return entry.column_name;
    }
    return {};
}

std::span<const std::string_view> wave_packet_column_names() { return kWavePacketColumns; }

void say_parse_symbol_help(MessageSink& messages) {
    for (const ParseSymbol& entry : kParseSymbols) {
        std::string line = "       ' ' : ";
        // Index 8 is the blank between the two quotes, after seven spaces and the opening quote.
        line[8] = entry.symbol;
        line += entry.description;
        messages.line(line);
    }
}

std::span<const ParseStringPreset> parse_string_presets() { return kPresets; }

bool is_pts_form(std::string_view parse_string) {
    for (const ParseStringPreset& preset : kPresets) {
        // The match is exact in case and order: "xyzRGB" passes, "xyzrgb" and "xyzRGBi" do not.
        if (preset.pts_form && preset.name == parse_string) return true;
    }
    return false;
}

}  // namespace tavrine
