#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine {

// A place in the x, y plane, in world coordinates.
struct SelectionArea {
    enum class Kind : uint8_t { rect, tile, circle };
    Kind kind = Kind::rect;
    // rect: x min, y min, x max, y max (edges included); tile: x min, y min,
    // size (the far edges left out, so that a grid of tiles takes each point
    // once); circle: centre x, centre y, radius (its edge included).
    double numbers[4] = {};

    bool holds(double x, double y) const {
        switch (kind) {
            case Kind::rect: return x >= numbers[0] && y >= numbers[1] && x <= numbers[2] && y <= numbers[3];
            case Kind::tile:
                return x >= numbers[0] && y >= numbers[1] && x < numbers[0] + numbers[2] && y < numbers[1] + numbers[2];
            case Kind::circle: {
                const double dx = x - numbers[0];
                const double dy = y - numbers[1];
                return dx * dx + dy * dy <= numbers[2] * numbers[2];
            }
        }
        return false;
    }
    // The smallest rectangle around it: x min, y min, x max, y max.
    void bounds(double (&box)[4]) const;
};

struct ValueRange {
    double min = 0.0;
    double max = 0.0;  // >= min; both ends included
};

// Which points of a file a conversion or a read keeps: every test that is
// set must pass, and of the points that pass, every `every`th is kept,
// counted per file from its first. Empty: every point.
struct PointSelection {
    enum class Returns : uint8_t { any, first, last, single, listed };
    // Bit k: the flag that bit k of the classification flags of formats 6 to
    // 10 holds.
    enum Flag : uint8_t { synthetic = 1, key_point = 2, withheld = 4, overlap = 8 };

    std::optional<std::bitset<256>> classes;       // kept; the class the point stores
    std::optional<std::bitset<256>> drop_classes;  // dropped
    Returns returns = Returns::any;
    std::bitset<16> return_numbers;  // for Returns::listed
    uint8_t drop_flags = 0;          // Flag bits
    std::vector<SelectionArea> areas;  // a point in any of them passes; none: no area test
    std::optional<ValueRange> z_range;
    std::optional<ValueRange> time_range;
    int64_t every = 1;  // >= 1

    bool empty() const {
        return !classes && !drop_classes && returns == Returns::any && drop_flags == 0 && areas.empty() &&
               !z_range && !time_range && every == 1;
    }
};

// The options that set a test, as the command line names them without its
// dashes: "class", "drop-class", "return", "drop-flag", "area", "z-range",
// "time-range", "every".
std::span<const std::string_view> selection_options();
bool is_selection_option(std::string_view option);
// The words an option's text is made of, where it has any: the flags of
// "drop-flag", the returns "first", "last" and "single", the areas' kinds
// with their colon ("rect:"). Empty for the others.
std::span<const std::string_view> selection_option_words(std::string_view option);

// Sets the test `option` names from its text ("1,3-5,9", "rect:0,0,10,10"),
// an area added to those before. None when it took the text, else why not,
// in a few words that begin with the text: "256 is not a class (0 to 255)".
// `selection` is unchanged by a refused text.
std::optional<std::string> set_selection_option(PointSelection& selection, std::string_view option,
                                                std::string_view text);

}  // namespace tavrine
