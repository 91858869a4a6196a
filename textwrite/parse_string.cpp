#include "textwrite/parse_string.h"

#include <array>

namespace tavrine {

namespace {

struct ParseSymbol {
    char symbol;
    const char* help;
};

constexpr std::array<ParseSymbol, 23> kParseSymbols = {{
    {'x', "       'x' : the x coordinate\n"},
    {'y', "       'y' : the y coordinate\n"},
    {'z', "       'z' : the z coordinate\n"},
    {'t', "       't' : the gps time\n"},
    {'R', "       'R' : the red channel of the RGB field\n"},
    {'G', "       'G' : the green channel of the RGB field\n"},
    {'B', "       'B' : the blue channel of the RGB field\n"},
    {'s', "       's' : a string or a number that we don't care about\n"},
    {'i', "       'i' : the intensity\n"},
    {'a', "       'a' : the scan angle\n"},
    {'n', "       'n' : the number of returns of that given pulse\n"},
    {'r', "       'r' : the number of the return\n"},
    {'c', "       'c' : the classification\n"},
    {'u', "       'u' : the user data\n"},
    {'p', "       'p' : the point source ID\n"},
    {'e', "       'e' : the edge of flight line flag\n"},
    {'d', "       'd' : the direction of scan flag\n"},
    {'M', "       'M' : the index of the point\n"},
    {'w', "       'w' : the wavepacket descriptor index\n"},
    {'W', "       'W' : all wavepacket attributes\n"},
    {'X', "       'X' : the unscaled and unoffset integer x coordinate\n"},
    {'Y', "       'Y' : the unscaled and unoffset integer y coordinate\n"},
    {'Z', "       'Z' : the unscaled and unoffset integer z coordinate\n"},
}};

}  // namespace

bool is_parse_letter(char symbol) {
    if (symbol == 'm') return true;  // valid, but it has no help line
    for (const ParseSymbol& entry : kParseSymbols) {
        if (entry.symbol == symbol) return true;
    }
    return false;
}

void print_parse_symbol_help(std::FILE* stream) {
    for (const ParseSymbol& entry : kParseSymbols) std::fputs(entry.help, stream);
}

}  // namespace tavrine
