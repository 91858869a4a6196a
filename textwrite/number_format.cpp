#include "textwrite/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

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

// Every power of ten a 64-bit word holds.
constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t power = 1;
    for (uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// "%.<decimals>f" of a value below 2^53 in magnitude, in exact integer
// arithmetic: such a value is m / 2^s with m < 2^53, so its integer part is
// m >> s and its fraction scaled by 10^decimals is (m mod 2^s) * 10^decimals
// / 2^s, which 128 bits hold exactly. The fraction is rounded half to even
// on that exact value, as the C library does. 0.125 at two decimals has a
// remainder of exactly one half over 12 and gives "0.12"; 0.375 gives "0.38".
// Answers 0 for a value it does not cover (infinite, NaN, 2^53 and up).
size_t format_fixed_exact(NumberText out, double value, int decimals) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased_exponent == 0x7FF) return 0;
    const uint64_t significand = biased_exponent == 0 ? (bits & 0xFFFFFFFFFFFFFull) : (bits & 0xFFFFFFFFFFFFFull) | (1ull << 52);
    const int shift = biased_exponent == 0 ? 1074 : 1075 - biased_exponent;  // value = significand / 2^shift
    if (shift < 0) return 0;

    uint64_t integer_part = 0;
    uint64_t fraction_bits = significand;  // the fraction is fraction_bits / 2^shift
    if (shift == 0) {
        integer_part = significand;
        fraction_bits = 0;
    } else if (shift < 64) {
        integer_part = significand >> shift;
        fraction_bits = significand & ((uint64_t{1} << shift) - 1);
    }
    const uint64_t scale = kPowersOfTen[static_cast<size_t>(decimals)];
    uint64_t fraction = 0;  // the decimals as an integer, after rounding
    // fraction_bits * scale < 2^103: from a shift of 104 on, the scaled
    // fraction is below one half and rounds to 0.
    if (fraction_bits != 0 && shift < 104) {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(fraction_bits) * scale;
        fraction = static_cast<uint64_t>(scaled >> shift);
        const unsigned __int128 remainder = scaled - (static_cast<unsigned __int128>(fraction) << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        const bool odd = decimals == 0 ? (integer_part & 1) != 0 : (fraction & 1) != 0;
        if (remainder > half || (remainder == half && odd)) ++fraction;
        if (fraction == scale) {  // 9.996 at two decimals: "10.00"
            ++integer_part;
            fraction = 0;
        }
    }

    char* cursor = out.data();
    if ((bits >> 63) != 0) *cursor++ = '-';  // also for -0 and what rounds to 0
    cursor = std::to_chars(cursor, out.data() + out.size(), integer_part).ptr;
    if (decimals > 0) {
        *cursor = '.';
        for (int i = decimals; i > 0; --i) {
            cursor[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        cursor += decimals + 1;
    }
    return static_cast<size_t>(cursor - out.data());
}

constexpr std::array<double, 16> kDoublePowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// "00" "01" .. "99": two digits per division by 100.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The eight decimal digits of `value` (below 10^8, leading zeros
// included), the first in the lowest byte.
uint64_t eight_digits(uint32_t value) {
    const uint32_t high = value / 10'000, low = value % 10'000;
    const uint32_t places[4] = {high / 100, high % 100, low / 100, low % 100};
    uint64_t word = 0;
    for (size_t i = 0; i < 4; ++i) {
        uint16_t pair;
        std::memcpy(&pair, kDigitPairs.data() + 2 * places[i], 2);
        word |= uint64_t{pair} << (16 * i);
    }
    return word;
}

// The count of decimal digits of `value`, 0 for 0.
int decimal_digit_count(uint64_t value) {
    // log10 from log2 is off by at most one, which one comparison settles.
    const int guess = (std::bit_width(value) * 1233) >> 12;
    return guess + (value >= kPowersOfTen[static_cast<size_t>(guess)] ? 1 : 0);
}

// The places a number of `digits` takes with `count` decimals: a value below
// 1 keeps the 0 before its point.
size_t places_for(uint64_t digits, size_t count) {
    return std::max(static_cast<size_t>(decimal_digit_count(digits)), count + 1);
}

// Puts the last `length` of the places in `word` (one digit per byte, the
// first in the lowest byte), with a point before the last `count` of them;
// answers the characters put. All of `word` is stored, twice when there are
// decimals: the decimals again one place on, behind the point.
template <typename Word>
size_t put_places(char* cursor, Word word, size_t length, size_t count) {
    const Word places = word >> (8 * (sizeof(Word) - length));
    std::memcpy(cursor, &places, sizeof places);
    if (count == 0) return length;
    const size_t integer_digits = length - count;
    const Word fraction = places >> (8 * integer_digits);
    std::memcpy(cursor + integer_digits + 1, &fraction, sizeof fraction);
    cursor[integer_digits] = '.';
    return length + 1;
}

// "%.<decimals>f" of the number digits / 10^decimals, with a '-' before it
// when `negative`.
size_t put_fixed_digits(NumberText out, bool negative, uint64_t digits, int decimals) {
    const auto count = static_cast<size_t>(decimals);  // at most 15
    char* cursor = out.data();
    if (negative) *cursor++ = '-';
    const auto sign = static_cast<size_t>(cursor - out.data());
    // The digits are put together in a register and stored whole: digits
    // stored a pair at a time and loaded back as one piece waited for the
    // stores to complete. All places are made, leading zeros included, and
    // those before the first digit (or before the 0 of a value below 1) are
    // shifted out. Most coordinates fit in eight places.
    if (std::endian::native == std::endian::little && digits < 100'000'000 && count < 8) {
        return sign + put_places(cursor, eight_digits(static_cast<uint32_t>(digits)),
                                 places_for(digits, count), count);
    }
#if defined(__SIZEOF_INT128__)
    if (std::endian::native == std::endian::little && digits < 10'000'000'000'000'000u) {
        const auto upper = static_cast<uint32_t>(digits / 100'000'000);
        const auto lower = static_cast<uint32_t>(digits % 100'000'000);
        return sign + put_places(cursor, static_cast<unsigned __int128>(eight_digits(lower)) << 64 | eight_digits(upper),
                                 places_for(digits, count), count);
    }
#endif

    // Right to left into the first half of a scratch area: at least
    // decimals + 1 digits, so that a value below 1 gets its leading "0".
    std::array<char, 48> scratch{};
    char* const end = scratch.data() + 24;
    char* first = end;
    while (digits > 0) {
        first -= 2;
        std::memcpy(first, kDigitPairs.data() + 2 * (digits % 100), 2);
        digits /= 100;
    }
    if (first < end && *first == '0') ++first;
    while (static_cast<size_t>(end - first) < count + 1) *--first = '0';
    const auto integer_digits = static_cast<size_t>(end - first) - count;
    std::memcpy(cursor, first, 24);
    cursor += integer_digits;
    if (count > 0) {
        *cursor++ = '.';
        std::memcpy(cursor, end - count, 16);
        cursor += count;
    }
    return static_cast<size_t>(cursor - out.data());
}

// "%.<decimals>f" the quick way, for the common case. The magnitude times
// 10^decimals (an exact power) in double arithmetic is the exact product
// rounded; below 2^52 every halfway point k + 1/2 is itself a double, and
// rounding never carries a value across a double, so the rounded product
// lies on the same side of each halfway point as the exact one, or on it.
// Only a product exactly halfway leaves the rounding undecided: that case,
// 2^52 and up, infinities and NaN answer 0 and the exact path decides.
size_t format_fixed_quick(NumberText out, double value, int decimals) {
    const double scaled = std::fabs(value) * kDoublePowersOfTen[static_cast<size_t>(decimals)];
    if (!(scaled < 0x1p52)) return 0;
    // Truncation is the floor here (the magnitude is not negative), and a
    // signed conversion of a value below 2^52 is one instruction.
    const auto whole = static_cast<uint64_t>(static_cast<int64_t>(scaled));
    const double fraction = scaled - static_cast<double>(whole);  // exact
    if (fraction == 0.5) return 0;
    uint64_t digits = whole + (fraction > 0.5 ? 1 : 0);

    return put_fixed_digits(out, std::signbit(value), digits, decimals);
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

int decimals_by_table(double scale_factor, size_t first_row) {
    for (size_t row = first_row; row < kDecimalsTable.size(); ++row) {
        if (scale_factor == kDecimalsTable[row].scale_factor) return kDecimalsTable[row].decimals;
    }
    return kTrimmedDecimals;
}

// Apart from the quick path, so that the call for a common coordinate does
// not pay for the registers the others need.
[[gnu::noinline]] size_t format_fixed_slow(NumberText out, double value, int decimals) {
    if (decimals >= 0 && decimals <= 15) {
        if (const size_t length = format_fixed_exact(out, value, decimals); length > 0) return length;
    }
    return to_text(out, value, std::chars_format::fixed, decimals);
}

}  // namespace

int coordinate_decimals(double scale_factor) {
    return decimals_by_table(scale_factor, 0);
}

size_t format_coordinate_at(NumberText out, double value, int decimals) {
    if (decimals == kTrimmedDecimals) return format_trimmed(out, value);
    return format_fixed(out, value, decimals);
}

std::optional<int64_t> offset_in_units(double offset, int decimals) {
    if (decimals < 1 || decimals > 9) return std::nullopt;
    const double scaled = offset * kDoublePowersOfTen[static_cast<size_t>(decimals)];
    if (!(std::fabs(scaled) <= 0x1p40)) return std::nullopt;  // NaN too
    const double units = std::nearbyint(scaled);
    if (!(std::fabs(scaled - units) <= 0x1p-10)) return std::nullopt;
    return static_cast<int64_t>(units);
}

size_t format_units(NumberText out, int64_t units, int decimals, bool negative) {
    const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    return put_fixed_digits(out, negative, magnitude, decimals);
}

size_t format_u16(NumberText out, uint16_t value) {
    const uint32_t v = value;
    if constexpr (std::endian::native != std::endian::little) {
        return static_cast<size_t>(std::to_chars(out.data(), out.data() + out.size(), v).ptr - out.data());
    }
    const uint32_t high = v / 100;  // at most 655
    const uint32_t top = high / 100;
    uint16_t middle_pair;
    uint16_t low_pair;
    std::memcpy(&middle_pair, kDigitPairs.data() + 2 * (high - top * 100), 2);
    std::memcpy(&low_pair, kDigitPairs.data() + 2 * (v - high * 100), 2);
    // All five digits, the first in the lowest byte; the leading zeros are
    // shifted out.
    const uint64_t digits = (uint64_t{'0' + top}) | (uint64_t{middle_pair} << 8) | (uint64_t{low_pair} << 24);
    const uint32_t length = 1 + (v >= 10 ? 1 : 0) + (v >= 100 ? 1 : 0) + (v >= 1000 ? 1 : 0) + (v >= 10000 ? 1 : 0);
    const uint64_t word = digits >> (8 * (5 - length));
    std::memcpy(out.data(), &word, sizeof word);
    return length;
}

size_t format_coordinate(NumberText out, double value, double scale_factor) {
    return format_coordinate_at(out, value, coordinate_decimals(scale_factor));
}

size_t format_summary_coordinate(NumberText out, double value, double scale_factor) {
    return format_coordinate_at(out, value, decimals_by_table(scale_factor, 1));
}

size_t format_trimmed(NumberText out, double value) {
    return format_fixed_trimmed(out, value, 15);
}

size_t format_fixed_trimmed(NumberText out, double value, int decimals) {
    return trim_zeros(out.data(), format_fixed(out, value, decimals));
}

size_t format_fixed(NumberText out, double value, int decimals) {
    if (decimals >= 0 && decimals <= 15) [[likely]] {
        if (const size_t length = format_fixed_quick(out, value, decimals); length > 0) [[likely]]
            return length;
    }
    return format_fixed_slow(out, value, decimals);
}

size_t format_general(NumberText out, double value) {
    return to_text(out, value, std::chars_format::general, 6);
}

size_t format_general15(NumberText out, double value) {
    return to_text(out, value, std::chars_format::general, 15);
}

}  // namespace tavrine
