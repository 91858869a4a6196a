// The selection options' texts: what each takes, and that a refused text
// leaves the selection as it was.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lasread/point_selection.h"

namespace tavrine {
namespace {

// The setter's result tests true when a text is refused, so each ASSERT_FALSE on it means the text
// was taken.
TEST(PointSelection, ListsTakeNumbersAndRanges) {
    PointSelection s;
    ASSERT_FALSE(set_selection_option(s, "class", "1,3-5,9,255"));
    ASSERT_TRUE(s.classes);
    std::vector<int> classes;
    // Walking all 256 class numbers shows what was left out as well as what was put in: 3-5 must
    // give 3, 4 and 5, and 255 checks that the top number still fits.
    for (int c = 0; c < 256; ++c) {
        if ((*s.classes)[static_cast<size_t>(c)]) classes.push_back(c);
    }
    EXPECT_EQ(classes, (std::vector<int>{1, 3, 4, 5, 9, 255}));
    EXPECT_FALSE(s.drop_classes);

    ASSERT_FALSE(set_selection_option(s, "return", "0,14-15"));
    EXPECT_EQ(s.returns, PointSelection::Returns::listed);
    // One bit per return number: 0 gives 0x0001, 14 gives 0x4000 and 15 gives 0x8000, together
    // 0xC001.
    EXPECT_EQ(s.return_numbers.to_ulong(), 0xC001u);
    // The same selection is used again, so a word must replace the mode that the number list set
    // just before.
    ASSERT_FALSE(set_selection_option(s, "return", "last"));
    EXPECT_EQ(s.returns, PointSelection::Returns::last);

    ASSERT_FALSE(set_selection_option(s, "drop-flag", "overlap,withheld"));
    EXPECT_EQ(s.drop_flags, PointSelection::overlap | PointSelection::withheld);
}

TEST(PointSelection, NumbersAreDecimalWords) {
    struct Case {
        const char* text;
        bool taken;
        // The defaults let refused rows leave out limits that are never compared.
        double min = 0, max = 0;
    };
    // Taken rows cover signs, exponents, a bare point on either side of the digits, and equal
    // limits. Refused ones include hex, inf, nan, spaces, a wrong count of numbers, limits in
    // falling order, and 1e309, which is beyond the largest double.
    const Case cases[] = {
        {"-1.5,+2e3", true, -1.5, 2000}, {".5,5.", true, 0.5, 5},  {"1E-2,1e+2", true, 0.01, 100},
        {"2,2", true, 2, 2},             {"0x1,2", false},          {"1,inf", false},
        {"nan,1", false},                {" 1,2", false},           {"1,2 ", false},
        {"1,,2", false},                 {"1", false},              {"1,2,3", false},
        {"1e,2", false},                 {".,2", false},            {"-,2", false},
        {"1e309,1e310", false},          {"3,2", false},            {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PointSelection s;
        const bool taken = !set_selection_option(s, "z-range", c.text);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(s.z_range.has_value(), c.taken);
        // Both conditions are needed: a text wrongly taken without a range then fails the checks
        // above instead of reading an empty optional.
        if (taken && s.z_range) {
            EXPECT_EQ(s.z_range->min, c.min);
            EXPECT_EQ(s.z_range->max, c.max);
        }
    }
}

TEST(PointSelection, AreasAddUpAndRefusedOnesLeaveNoTrace) {
    PointSelection s;
    // A rectangle or circle without extent is taken, while a tile of size 0 is refused below.
    EXPECT_FALSE(set_selection_option(s, "area", "rect:0,0,0,0"));
    EXPECT_FALSE(set_selection_option(s, "area", "circle:1,1,0"));
    EXPECT_FALSE(set_selection_option(s, "area", "tile:-10,-10,0.5"));
    for (const char* refused : {"rect:1,0,0,0", "tile:0,0,-1", "tile:0,0,0", "circle:0,0,-0.1", "rect:0,0,1",
                                "oval:0,0,1", "rect", "rect:", "RECT:0,0,1,1"}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(set_selection_option(s, "area", refused));
    }
    // Only the three areas taken first may be here; a refused text that had added one would raise
    // the count.
    ASSERT_EQ(s.areas.size(), 3u);
    EXPECT_EQ(s.areas[2].kind, SelectionArea::Kind::tile);

    PointSelection before;
    ASSERT_FALSE(set_selection_option(before, "class", "2"));
    ASSERT_FALSE(set_selection_option(before, "every", "3"));
    PointSelection after = before;
    // Several lists begin with a valid entry, such as 1 in "1,16", so storing entries before the
    // whole text is checked would show up. All refusals hit the same object, so any trace stays
    // until the comparisons below.
    for (const auto& [option, text] : std::vector<std::pair<const char*, const char*>>{
             {"class", "2,300"}, {"return", "1,16"}, {"drop-flag", "withheld,nope"}, {"every", "0"},
             {"every", "-1"}, {"every", "1.5"}, {"every", "99999999999999999999"}, {"return", ""}}) {
        SCOPED_TRACE(std::string(option) + " " + text);
        EXPECT_TRUE(set_selection_option(after, option, text));
    }
    EXPECT_EQ(after.classes, before.classes);
    EXPECT_EQ(after.returns, PointSelection::Returns::any);
    EXPECT_EQ(after.drop_flags, 0);
    EXPECT_EQ(after.every, 3);
}

// The far edges of a tile belong to the next tile: a grid takes each point once.
TEST(PointSelection, TilesOfAGridTakeEachPointOnce) {
    // Every coordinate and the side 0.5 are exact in binary, so edges compare without rounding.
    // For example, x = 0 belongs to the tile starting at 0, not to the one from -0.5 that ends
    // there.
    for (double x : {-1.0, -0.5, 0.0, 0.25, 0.5, 0.75, 1.0}) {
        for (double y : {-1.0, 0.0, 0.5, 1.0}) {
            int holding = 0;
            for (double tx : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
                for (double ty : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
                    SelectionArea tile{SelectionArea::Kind::tile, {tx, ty, 0.5, 0}};
                    holding += tile.holds(x, y) ? 1 : 0;
                }
            }
            // Zero would mean a gap between tiles, two a shared edge.
            EXPECT_EQ(holding, 1) << x << " " << y;
        }
    }
}

}  // namespace
}  // namespace tavrine
