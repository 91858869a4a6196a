#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrine {

// Every formatter below writes into a caller's buffer of this many characters:
// enough for "%.15f" of the largest double (a sign, 309 integer digits, the
// point and 15 decimals make 326) with room to spare. Nothing is terminated;
// each returns the number of characters written.
inline constexpr size_t kNumberTextCapacity = 352;
using NumberText = std::span<char, kNumberTextCapacity>;

// A coordinate with as many decimals as its scale factor carries: exactly
// 0.1 .. 0.000000001 (the nearest doubles of those decimals, compared bit for
// bit) give 1 .. 9 decimals, any other scale factor the trimmed form.
// 123.5 at 0.01 gives "123.50"; 100 at 0.5 gives "100".
size_t format_coordinate(NumberText out, double value, double scale_factor);

// The decimals format_coordinate gives a coordinate at `scale_factor`, for
// format_coordinate_at: 1 to 9, or kTrimmedDecimals for the trimmed form.
// A writer looks them up once per file instead of once per number.
inline constexpr int kTrimmedDecimals = -1;
int coordinate_decimals(double scale_factor);
size_t format_coordinate_at(NumberText out, double value, int decimals);

// A coordinate X * scale_factor + offset in double arithmetic, at the
// table's scale factor for `decimals`, prints as the integer X + K with
// `decimals` decimals when `offset` is K units of 10^-decimals: the value
// times 10^decimals then lies within 2^-9 of X + K (X below 2^31 in
// magnitude, K at most 2^40, the offset within 2^-10 of K units, three
// roundings of at most 2^-53 each), so its rounding to `decimals` decimals
// is X + K. No conversion of a double is needed then.
// offset_in_units gives K (for 1 to 9 decimals), or nothing where the
// offset is not such a whole number of units.
std::optional<int64_t> offset_in_units(double offset, int decimals);
// "%.<decimals>f" of `units` / 10^decimals; `negative` must say whether the
// value the units stand for is negative (or -0): it decides the sign of 0.
size_t format_units(NumberText out, int64_t units, int decimals, bool negative);

// The same without the 0.1 row: 12.3 at 0.1 gives "12.300000000000001".
size_t format_summary_coordinate(NumberText out, double value, double scale_factor);

// "%.15f" with the trailing zeros removed, and the point too when nothing
// follows it: 100 gives "100", 0.25 gives "0.25".
size_t format_trimmed(NumberText out, double value);

// "%.<decimals>f" trimmed as format_trimmed does; 0.5 at 3 decimals gives
// "0.5", 0 gives "0". decimals is 0 .. 15.
size_t format_fixed_trimmed(NumberText out, double value, int decimals);

// The C library's "%.<decimals>f", decimals 0 .. 15, character for character.
size_t format_fixed(NumberText out, double value, int decimals);

// The decimal digits of a 16-bit value, as "%u" gives them. Eight bytes are
// stored whatever the length: one store, and no branch on the length, which
// changes from point to point in colours and intensities.
size_t format_u16(NumberText out, uint16_t value);

// The C library's "%g" (six significant digits), character for character.
size_t format_general(NumberText out, double value);

// The C library's "%.15g", character for character.
size_t format_general15(NumberText out, double value);

}  // namespace tavrine
