#include "textwrite/number_format.h"

#include <array>
#include <charconv>

namespace tavrine {

namespace {

// The standard defines these conversions "as if by printf in the C locale", so
// their text equals snprintf's to the last character, halfway cases included.
size_t to_text(NumberText out, double value, std::chars_format form, int precision) {
    const std::to_chars_result result = std::to_chars(out.data(), out.data() + out.size(), value, form, precision);
    return static_cast<size_t>(result.ptr - out.data());
}

// Walks back over the zeros; stops at the point (which goes too) or after the
// last other character. Only ever applied to "%.Nf" text, which holds a point
// unless it is "inf" or "nan", and those end in no zero.
size_t trim_zeros(const char* text, size_t length) {
    while (length > 0 && text[length - 1] == '0') --length;
    if (length > 0 && text[length - 1] == '.') --length;
    return length;
}

struct DecimalsRow {
    double scale_factor;
    int decimals;
};

// Matched by exact equality, in this order; the first row is skipped by the
// summary form.
constexpr std::array<DecimalsRow, 9> kDecimalsTable = {{
    {0.1, 1},
    {0.01, 2},
    {0.001, 3},
    {0.0001, 4},
    {0.00001, 5},
    {0.000001, 6},
    {0.0000001, 7},
    {0.00000001, 8},
    {0.000000001, 9},
}};

size_t format_by_table(NumberText out, double value, double scale_factor, size_t first_row) {
    for (size_t row = first_row; row < kDecimalsTable.size(); ++row) {
        if (scale_factor == kDecimalsTable[row].scale_factor) {
            return to_text(out, value, std::chars_format::fixed, kDecimalsTable[row].decimals);
        }
    }
    return format_trimmed(out, value);
}

}  // namespace

size_t format_coordinate(NumberText out, double value, double scale_factor) {
    return format_by_table(out, value, scale_factor, 0);
}

size_t format_summary_coordinate(NumberText out, double value, double scale_factor) {
    return format_by_table(out, value, scale_factor, 1);
}

size_t format_trimmed(NumberText out, double value) {
    return format_fixed_trimmed(out, value, 15);
}

size_t format_fixed_trimmed(NumberText out, double value, int decimals) {
    return trim_zeros(out.data(), format_fixed(out, value, decimals));
}

size_t format_fixed(NumberText out, double value, int decimals) {
    return to_text(out, value, std::chars_format::fixed, decimals);
}

size_t format_general(NumberText out, double value) {
    return to_text(out, value, std::chars_format::general, 6);
}

size_t format_general15(NumberText out, double value) {
    return to_text(out, value, std::chars_format::general, 15);
}

}  // namespace tavrine
