/*
 * Checks the number formatters against fixed expected texts and against the C library's printf.
 * Small adapters give each formatter the same shape, a buffer and a double in and a length out, so
 * that one helper can turn any of them into a string. Tables cover the chosen edge cases, one test
 * compares integer-based coordinate output with floating-point output, and a parameterised test
 * runs each listed format over a large set of seeded values.
 */
#include "textwrite/number_format.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavrine {
namespace {

using Formatter = std::function<size_t(NumberText, double)>;

// The text is cut by the returned length, so a formatter need not end it with a null character.
// The length check also guards the capacity for every value that passes through here.
std::string text_of(const Formatter& format, double value) {
    std::array<char, kNumberTextCapacity> buffer;
    const size_t length = format(NumberText(buffer), value);
    EXPECT_LE(length, buffer.size());
    return std::string(buffer.data(), length);
}

std::string coordinate(double value, double scale) {
    return text_of([scale](NumberText out, double v) { return format_coordinate(out, v, scale); }, value);
}

// The lambda binds the scale, which leaves the two-argument shape that text_of expects.
std::string summary_coordinate(double value, double scale) {
    return text_of([scale](NumberText out, double v) { return format_summary_coordinate(out, v, scale); }, value);
}

struct CoordinateCase {
    double value;
    double scale;
    const char* coordinate;  // format_coordinate
    const char* summary;     // format_summary_coordinate
};

// Scale factors that are exactly the double of 0.1 down to 0.000000001 select that many decimals;
// others give up to fifteen decimals with trailing zeros removed. The two expected columns differ
// only for 12.3 at 0.1, where the summary uses the trimmed form and so shows the binary error of
// 12.3.
TEST(NumberFormat, CoordinatesFollowTheScaleFactorTable) {
    const CoordinateCase cases[] = {
        {123.5, 0.01, "123.50", "123.50"},
        {0, 0.001, "0.000", "0.000"},
        {-0.25, 0.01, "-0.25", "-0.25"},
        {12.5, 0.1, "12.5", "12.5"},
        {12.3, 0.1, "12.3", "12.300000000000001"},
        {100, 0.5, "100", "100"},
        {0.25, 0.25, "0.25", "0.25"},
        {3, 1, "3", "3"},
        {-0.0, 0.01, "-0.00", "-0.00"},
        {-0.0, 0.5, "-0", "-0"},
        {2, 0.0001, "2.0000", "2.0000"},
        {2, 0.00001, "2.00000", "2.00000"},
        {2, 0.000001, "2.000000", "2.000000"},
        {2, 0.0000001, "2.0000000", "2.0000000"},
        {2, 0.00000001, "2.00000000", "2.00000000"},
        {2, 0.000000001, "2.000000000", "2.000000000"},
        // Not bit for bit the nearest double of 0.01: the trimmed form.
        {1.5, 0.010000000000000002, "1.5", "1.5"},
        {1.25, 1e-10, "1.25", "1.25"},
        // Halfway in binary: the last digit rounds to even, as printf does.
        {0.125, 0.01, "0.12", "0.12"},
        {0.375, 0.01, "0.38", "0.38"},
        {-1e-20, 0.001, "-0.000", "-0.000"},
        {-0.004, 0.01, "-0.00", "-0.00"},
        // Rounding that carries into the integer part.
        {9.9999, 0.001, "10.000", "10.000"},
        {-0.9999999999, 0.000000001, "-1.000000000", "-1.000000000"},
        // Around 2^53, where every double is an integer.
        {4503599627370495.5, 0.1, "4503599627370495.5", "4503599627370495.5"},
        {9007199254740991, 0.01, "9007199254740991.00", "9007199254740991.00"},
        {9007199254740992, 0.01, "9007199254740992.00", "9007199254740992.00"},
        {-18014398509481988, 0.001, "-18014398509481988.000", "-18014398509481988.000"},
    };
    for (const CoordinateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.scale);
        EXPECT_EQ(coordinate(c.value, c.scale), c.coordinate);
        EXPECT_EQ(summary_coordinate(c.value, c.scale), c.summary);
    }
}

// A coordinate printed from its stored integer plus the offset in units
// must be the text of its world value X * scale + offset, as the writer
// computes it, for every X: over the whole int32 range, with offsets that
// are whole units (also ones far from any double's exact decimal, like 0.07
// and 1234567.89), and around X = -units, where the world value may be a
// tiny negative number that prints "-0.00".
TEST(NumberFormat, CoordinatesFromTheirUnitsMatchTheWorldValues) {
    // Entry d - 1 belongs to d decimals. Literals give the double nearest to each power of ten,
    // which repeated multiplication need not: 0.1 * 0.1 is 0.010000000000000002.
    constexpr std::array<double, 9> kScales = {0.1, 0.01, 0.001, 0.0001, 0.00001,
                                               0.000001, 0.0000001, 0.00000001, 0.000000001};
    const double offsets[] = {0.0, 500000.0, -4000000.0, 0.07, -0.07, 1234567.89, -98765.4321,
                              0.5, 1e9, -1e9, 299792.458, 0.000000001, 1099.5111627776};
    std::mt19937_64 random(2026);
    int checked = 0;
    int negative_zeros = 0;
    for (int decimals = 1; decimals <= 9; ++decimals) {
        const double scale = kScales[static_cast<size_t>(decimals - 1)];
        for (const double offset : offsets) {
            const std::optional<int64_t> units = offset_in_units(offset, decimals);
            // An offset that is no whole number of units at this precision has no integer form to
            // compare, so the pair is skipped.
            if (!units) continue;
            std::vector<int32_t> stored = {0, 1, -1, INT32_MAX, INT32_MIN};
            for (int i = -3; i <= 3; ++i) {
                // These values make the sum below run from -3 to 3. An offset of 0.07 at two
                // decimals is 7 units, so x runs from -10 to -4. For 500000 at four decimals the
                // units are 5000000000, and no such x fits in 32 bits.
                const int64_t near_zero = -*units + i;
                if (near_zero >= INT32_MIN && near_zero <= INT32_MAX) stored.push_back(static_cast<int32_t>(near_zero));
            }
            for (int i = 0; i < 2000; ++i) {
                // The cast keeps the low 32 bits, which spreads x over the whole int32 range; the
                // next line adds values from -10000 to 10000, where few digits are left before the
                // point.
                stored.push_back(static_cast<int32_t>(random()));
                stored.push_back(static_cast<int32_t>(random() % 20001) - 10000);
            }
            for (const int32_t x : stored) {
                const double world = static_cast<double>(x) * scale + offset;
                // The sum is formed in 64 bits because the units alone can exceed the int32 range.
                const int64_t sum = int64_t{x} + *units;
                // An integer zero has no sign, so for a zero sum the sign comes from the world
                // value, which may be a tiny negative rest or -0.0.
                const bool negative = sum < 0 || (sum == 0 && std::signbit(world));
                negative_zeros += sum == 0 && negative ? 1 : 0;
                // format_units works from the captured sum; the 0.0 only fills the double
                // parameter of the shared shape and is ignored.
                const std::string by_units = text_of(
                    [&](NumberText out, double) { return format_units(out, sum, decimals, negative); }, 0.0);
                const std::string by_value = text_of(
                    [&](NumberText out, double v) { return format_fixed(out, v, decimals); }, world);
                // A fatal assertion stops at the first mismatch, since one wrong rule could
                // otherwise report thousands of failures.
                ASSERT_EQ(by_units, by_value) << "x " << x << " scale " << scale << " offset " << offset;
                ++checked;
            }
        }
    }
    // Each pair that is not skipped adds between 4005 and 4012 values, so this needs at least 25
    // pairs and fails if offset_in_units starts to refuse too many.
    EXPECT_GT(checked, 100000);
    EXPECT_GT(negative_zeros, 0);  // the "-0" case was met, not just assumed

    // Offsets that are no whole number of units, too many of them, or none.
    EXPECT_FALSE(offset_in_units(0.001, 2));
    // 0.125 is 1.25 units of 0.1, so it is refused rather than rounded.
    EXPECT_FALSE(offset_in_units(0.125, 1));
    EXPECT_FALSE(offset_in_units(1e13, 2));
    EXPECT_FALSE(offset_in_units(std::nan(""), 3));
    EXPECT_FALSE(offset_in_units(INFINITY, 3));
    EXPECT_FALSE(offset_in_units(100.0, 0));
    EXPECT_EQ(offset_in_units(-4000000.0, 2), -400000000);
    // 0.07 has no exact double, yet it must count as 7 whole units. Comparing the optional with a
    // number also fails when it is empty.
    EXPECT_EQ(offset_in_units(0.07, 2), 7);
}

// Zeros are dropped only after the decimal point, so 100 and 10 keep theirs, and the point goes
// too once no digit follows it.
TEST(NumberFormat, TrimmedFormsDropZerosAndAPointWithNothingAfterIt) {
    const Formatter trimmed = [](NumberText out, double v) { return format_trimmed(out, v); };
    const Formatter three = [](NumberText out, double v) { return format_fixed_trimmed(out, v, 3); };
    EXPECT_EQ(text_of(trimmed, 100), "100");
    EXPECT_EQ(text_of(trimmed, 0), "0");
    EXPECT_EQ(text_of(trimmed, 0.25), "0.25");
    EXPECT_EQ(text_of(trimmed, 1e-15), "0.000000000000001");
    // Fifteen decimals are the limit: 1e-15 still sets the last digit, while 1e-16 rounds to zero
    // and loses all its decimals.
    EXPECT_EQ(text_of(trimmed, 1e-16), "0");
    EXPECT_EQ(text_of(trimmed, 1000.5), "1000.5");
    EXPECT_EQ(text_of(trimmed, std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(text_of(three, 4095.0f * (1.0f / 4095.0f)), "1");
    // The quotient is about 0.50012, which three decimals round to 0.500 and trimming shortens to
    // 0.5.
    EXPECT_EQ(text_of(three, 2048.0f * (1.0f / 4095.0f)), "0.5");
    EXPECT_EQ(text_of(three, 0), "0");
    EXPECT_EQ(text_of(three, 0.0999), "0.1");
    EXPECT_EQ(text_of(three, 10), "10");
    // The largest double gives the longest text of all and still fits.
    EXPECT_EQ(text_of(trimmed, -DBL_MAX).size(), 310u);
    // A sign and 309 digits make the 310 characters above; the point and fifteen decimals bring
    // the total to 326, which the buffer must hold.
    EXPECT_EQ(text_of([](NumberText out, double v) { return format_fixed(out, v, 15); }, -DBL_MAX).size(), 326u);
}

// The doubles the equivalence test runs on: coordinates as a file makes them,
// any bit pattern, values halfway between two printable results, integers
// near 2^53, and the special values.
std::vector<double> test_values(uint64_t seed, size_t count) {
    // The generator depends on the seed alone, so a failing value comes up again on the next run
    // with the same standard library.
    std::mt19937_64 random(seed);
    std::vector<double> values = {0.0,     -0.0,     DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN,
                                  0.5,     1.5,      2.5,     -2.5,     0.05,    0.125,    1e15,
                                  1e16,    1e22,     1e-5,    9.5e-5,   999999.5, 9999995, 0.0005,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    const double scales[] = {0.1, 0.01, 0.001, 0.0001, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 0.5, 0.25, 1, 0.3, 1e-12};
    std::uniform_int_distribution<int32_t> any_int32(std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max());
    std::uniform_real_distribution<double> offset(-1e7, 1e7);
    // The loop tests the size instead of counting rounds because the bit pattern case may add
    // nothing.
    while (values.size() < count) {
        // Any bit pattern is rarer than the rest: the C library takes long
        // over the extreme exponents it mostly yields.
        switch (random() % 17) {
            case 0: case 1: case 2: case 3: case 4: {  // c * scale + offset
                const double scale = scales[random() % std::size(scales)];
                // Rounding makes the offset a whole number, so with the decimal scales the sum
                // lies close to a short decimal.
                values.push_back(static_cast<double>(any_int32(random)) * scale + std::round(offset(random)));
                break;
            }
            case 5: case 6: case 7: {  // a random scale factor and offset
                // The shift leaves 53 random bits, as many as a double's mantissa holds. Scaled by
                // 2^-53 they give a fraction below 1, which is then halved up to 39 more times.
                const double scale = std::ldexp(static_cast<double>(random() >> 11), -53 - static_cast<int>(random() % 40));
                values.push_back(static_cast<double>(any_int32(random)) * scale + offset(random));
                break;
            }
            case 8: {  // any finite bit pattern: huge and tiny magnitudes
                double v = std::bit_cast<double>(random());
                // A random pattern can also be an infinity or a NaN; those are dropped here, as
                // the fixed list already holds them.
                if (std::isfinite(v)) values.push_back(v);
                break;
            }
            case 9: case 10: case 11: {  // a short binary fraction: exact halfway cases for some precisions
                // m runs from -2^23 to 2^23 - 1 and is divided by a power of two up to 2^23, which
                // is exact. For example 1 / 8 is 0.125, exactly halfway at two decimals.
                const double m = static_cast<double>(random() % (1u << 24)) - (1u << 23);
                values.push_back(std::ldexp(m, -static_cast<int>(random() % 24)));
                break;
            }
            case 12: {  // an integer ending in 5: a halfway case for "%g"
                // With seven digits the 5 is the first one that "%g" drops: 1234565 lies exactly
                // between 1.23456e+06 and 1.23457e+06, and the even digit wins.
                const int64_t digits = static_cast<int64_t>(random() % 100000000) * 10 + 5;
                values.push_back(static_cast<double>(digits) * (random() % 2 ? 1 : -1));
                break;
            }
            case 13: {  // the double nearest a decimal halfway case such as 2.675
                const int64_t digits = static_cast<int64_t>(random() % 100000000) * 10 + 5;
                // Powers of ten up to 10^12 are exact doubles, so the division rounds only once.
                // 2675 / 1000 gives the double nearest 2.675, which lies slightly below it and
                // must print as 2.67 at two decimals.
                values.push_back(static_cast<double>(digits) / std::pow(10.0, 1 + static_cast<int>(random() % 12)));
                break;
            }
            case 14: {  // a few units in the last place off a decimal halfway case
                const int64_t digits = static_cast<int64_t>(random() % 1000000000000) * 10 + 5;
                double v = static_cast<double>(digits) / std::pow(10.0, 1 + static_cast<int>(random() % 15));
                const int steps = static_cast<int>(random() % 9) - 4;
                // v is positive at this point, so stepping toward 0.0 lowers it and stepping
                // toward 1e300 raises it, by at most four neighbouring doubles. The sign is chosen
                // afterwards.
                for (int i = 0; i < std::abs(steps); ++i) v = std::nextafter(v, steps < 0 ? 0.0 : 1e300);
                values.push_back(random() % 2 ? v : -v);
                break;
            }
            default: {  // integers near 2^53, also scaled by powers of two
                const int64_t near = (int64_t{1} << 53) + static_cast<int64_t>(random() % 2001) - 1000;
                // The exponent runs from -10 to 10. Negative ones turn the large integer into a
                // number with up to ten binary places, so all 53 bits of precision are in use on
                // both sides of the point.
                values.push_back(std::ldexp(static_cast<double>(near), static_cast<int>(random() % 21) - 10));
                break;
            }
        }
    }
    return values;
}

std::string printf_text(const char* format, double value) {
    char buffer[512];
    // The longest text needed here, the largest double with fifteen decimals, takes 326 characters
    // and a terminator, so 512 bytes are enough. The returned length leaves the terminator out.
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer, static_cast<size_t>(length));
}

// This holds only for formats that print a decimal point; with "%.0f" it would turn 100 into 1.
// Texts such as "inf" end in no zero and pass unchanged, and "-0.000" becomes "-0".
std::string printf_trimmed(const char* format, double value) {
    std::string text = printf_text(format, value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// Every 16-bit value, in a buffer whose bytes beyond the number are marked:
// the digits, the length, and nothing written past the eight bytes stored.
TEST(NumberFormat, SixteenBitValuesAsTheCLibraryPrintsThem) {
    size_t mismatches = 0;
    // The counter is wider than 16 bits because a uint16_t would wrap from 65535 to 0 and the loop
    // would not end.
    for (uint32_t value = 0; value <= 0xFFFF; ++value) {
        std::array<char, kNumberTextCapacity> buffer;
        buffer.fill('#');
        const size_t length = format_u16(NumberText(buffer), static_cast<uint16_t>(value));
        char expected[8];
        const int expected_length = std::snprintf(expected, sizeof expected, "%u", value);
        // The marker at index 8 must survive, which allows the formatter to store eight bytes at
        // once even for a one-digit number but no more.
        const bool same = std::string(buffer.data(), length) == expected &&
                          length == static_cast<size_t>(expected_length) && buffer[8] == '#';
        // Every mismatch is counted, but only the first five are reported in detail.
        if (!same && ++mismatches <= 5) ADD_FAILURE() << value << ": " << std::string(buffer.data(), length);
    }
    EXPECT_EQ(mismatches, 0u);
}

// One row of the comparison: a formatter and the printf format it must reproduce. With trimmed
// set, the printf text loses its trailing zeros before the two are compared.
struct EquivalenceCase {
    const char* name;
    const char* printf_format;
    bool trimmed;
    Formatter format;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the format string instead
// of the raw bytes of the struct.
void PrintTo(const EquivalenceCase& c, std::ostream* os) { *os << c.printf_format; }

class SnprintfEquivalence : public testing::TestWithParam<EquivalenceCase> {};

TEST_P(SnprintfEquivalence, MatchesTheCLibraryOnEveryValue) {
    const EquivalenceCase& c = GetParam();
    size_t mismatches = 0;
    // Adding the hash of the name gives each format its own sequence of values. The hash is up to
    // the standard library, so the sequence can differ between platforms.
    for (double value : test_values(0x7a5e1 + std::hash<std::string>{}(c.name), 200000)) {
        const std::string expected =
            c.trimmed ? printf_trimmed(c.printf_format, value) : printf_text(c.printf_format, value);
        const std::string actual = text_of(c.format, value);
        if (actual != expected && ++mismatches <= 5) {
            // Hexadecimal floating point shows the exact double, so a failing value can be copied
            // into a test without rounding.
            ADD_FAILURE() << std::hexfloat << value << ": " << actual << " instead of " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// The scale is captured by value because the returned formatter outlives this call.
Formatter coordinate_at(double scale) {
    return [scale](NumberText out, double v) { return format_coordinate(out, v, scale); };
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SnprintfEquivalence,
    testing::Values(
        EquivalenceCase{"g", "%g", false, [](NumberText out, double v) { return format_general(out, v); }},
        EquivalenceCase{"g15", "%.15g", false, [](NumberText out, double v) { return format_general15(out, v); }},
        EquivalenceCase{"f6", "%.6f", false, [](NumberText out, double v) { return format_fixed(out, v, 6); }},
        EquivalenceCase{"f3", "%.3f", false, [](NumberText out, double v) { return format_fixed(out, v, 3); }},
        EquivalenceCase{"f0", "%.0f", false, [](NumberText out, double v) { return format_fixed(out, v, 0); }},
        EquivalenceCase{"f12", "%.12f", false, [](NumberText out, double v) { return format_fixed(out, v, 12); }},
        EquivalenceCase{"f15", "%.15f", false, [](NumberText out, double v) { return format_fixed(out, v, 15); }},
        EquivalenceCase{"f3_trimmed", "%.3f", true,
                        [](NumberText out, double v) { return format_fixed_trimmed(out, v, 3); }},
        EquivalenceCase{"trimmed", "%.15f", true, [](NumberText out, double v) { return format_trimmed(out, v); }},
        EquivalenceCase{"coordinate_0_1", "%.1f", false, coordinate_at(0.1)},
        EquivalenceCase{"coordinate_0_01", "%.2f", false, coordinate_at(0.01)},
        EquivalenceCase{"coordinate_0_001", "%.3f", false, coordinate_at(0.001)},
        EquivalenceCase{"coordinate_1e_4", "%.4f", false, coordinate_at(0.0001)},
        EquivalenceCase{"coordinate_1e_5", "%.5f", false, coordinate_at(0.00001)},
        EquivalenceCase{"coordinate_1e_6", "%.6f", false, coordinate_at(0.000001)},
        EquivalenceCase{"coordinate_1e_7", "%.7f", false, coordinate_at(0.0000001)},
        EquivalenceCase{"coordinate_1e_8", "%.8f", false, coordinate_at(0.00000001)},
        EquivalenceCase{"coordinate_1e_9", "%.9f", false, coordinate_at(0.000000001)},
        EquivalenceCase{"coordinate_other", "%.15f", true, coordinate_at(0.3)},
        EquivalenceCase{"summary_0_1", "%.15f", true,
                        [](NumberText out, double v) { return format_summary_coordinate(out, v, 0.1); }}),
    [](const testing::TestParamInfo<EquivalenceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
