/*
 * Decides which letters may stand in a parse string and prints the help for them. Both functions
 * walk one constant table, so a letter added there is accepted and explained at once. No state is
 * kept between calls, and their order does not matter.
 */
#include "textwrite/parse_string.h"

#include <array>

namespace tavrine {

namespace {

struct ParseSymbol {
    char symbol;
    const char* help;
};

// Rows are printed in this order. The size is part of the type: a row beyond 23 does not compile,
// while a missing one leaves an entry with a null help pointer for say_parse_symbol_help to pass
// on.
constexpr std::array<ParseSymbol, 23> kParseSymbols = {{
    {'x', "       'x' : the x coordinate"},
    {'y', "       'y' : the y coordinate"},
    {'z', "       'z' : the z coordinate"},
    {'t', "       't' : the gps time"},
    {'R', "       'R' : the red channel of the RGB field"},
    {'G', "       'G' : the green channel of the RGB field"},
    {'B', "       'B' : the blue channel of the RGB field"},
    {'s', "       's' : a string or a number that we don't care about"},
    {'i', "       'i' : the intensity"},
    {'a', "       'a' : the scan angle"},
    {'n', "       'n' : the number of returns of that given pulse"},
    {'r', "       'r' : the number of the return"},
    {'c', "       'c' : the classification"},
    {'u', "       'u' : the user data"},
    {'p', "       'p' : the point source ID"},
    {'e', "       'e' : the edge of flight line flag"},
    {'d', "       'd' : the direction of scan flag"},
    {'M', "       'M' : the index of the point"},
    {'w', "       'w' : the wavepacket descriptor index"},
    {'W', "       'W' : all wavepacket attributes"},
    {'X', "       'X' : the unscaled and unoffset integer x coordinate"},
    {'Y', "       'Y' : the unscaled and unoffset integer y coordinate"},
    {'Z', "       'Z' : the unscaled and unoffset integer z coordinate"},
}};

}  // namespace

// Case counts: 'x' is the scaled coordinate and 'X' the stored integer, two separate rows.
bool is_parse_letter(char symbol) {
    if (symbol == 'm') return true;  // valid, but it has no help line
    for (const ParseSymbol& entry : kParseSymbols) {
        if (entry.symbol == symbol) return true;
    }
    return false;
}

void say_parse_symbol_help(MessageSink& messages) {
    for (const ParseSymbol& entry : kParseSymbols) messages.line(entry.help);
}

}  // namespace tavrine
