// Where the window goes on a screen, and the scroll bars its layout needs
// when the screen is too small for it.

#include "win32/window_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrine::win32 {
namespace {

// Checks the arithmetic that places the window, with no window made: fitted_window moves or cuts a
// rectangle to a screen's work area, and scroll_bars_for says which bars a layout needs in a given
// area and how much of the layout then shows. The rectangles are left, top, right, bottom.
struct FitCase {
    const char* name;
    RECT window, work_area, fitted;
};

class FittedWindowTest : public testing::TestWithParam<FitCase> {};

TEST_P(FittedWindowTest, StaysInsideTheWorkArea) {
    // Moving comes before cutting. A window from 500 to 1160 on a screen 800 wide shifts left by
    // 360 and keeps its width of 660, while one 1300 wide on a screen of 1024 starts at the left
    // edge and loses the rest. Each direction is settled by itself.
    const RECT fitted = fitted_window(GetParam().window, GetParam().work_area);
    // RECT has no comparison of its own, so the edges are compared one by one.
    EXPECT_EQ(fitted.left, GetParam().fitted.left);
    EXPECT_EQ(fitted.top, GetParam().fitted.top);
    EXPECT_EQ(fitted.right, GetParam().fitted.right);
    EXPECT_EQ(fitted.bottom, GetParam().fitted.bottom);
}

// The dialog's window is about 660 by 356 pixels at 100 % with the system's
// font, 1300 by 710 at 200 %.
INSTANTIATE_TEST_SUITE_P(
    Screens, FittedWindowTest,
    testing::Values(
        FitCase{"inside_stays_where_it_is", {100, 50, 760, 406}, {0, 0, 800, 560}, {100, 50, 760, 406}},
        FitCase{"beyond_the_right_edge_moves_in", {500, 0, 1160, 356}, {0, 0, 800, 560}, {140, 0, 800, 356}},
        FitCase{"above_the_top_moves_down", {10, -40, 670, 316}, {0, 0, 800, 560}, {10, 0, 670, 356}},
        FitCase{"a_task_bar_on_the_left", {0, 0, 660, 356}, {60, 0, 800, 600}, {60, 0, 720, 356}},
        FitCase{"wider_at_200_percent_is_cut", {0, 0, 1300, 710}, {0, 0, 1024, 728}, {0, 0, 1024, 710}},
        FitCase{"larger_both_ways_is_cut_both_ways", {300, 300, 1600, 1010}, {0, 0, 800, 560}, {0, 0, 800, 560}},
        FitCase{"a_second_monitor", {1900, 100, 2560, 456}, {1920, 0, 3840, 1040}, {1920, 100, 2580, 456}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// The page is what remains of the area once the bars have taken their share; without bars it is
// the whole area, even where that is larger than the layout.
struct BarsCase {
    const char* name;
    SIZE layout, area;
    bool across, down;
    SIZE page;
};

class ScrollBarsTest : public testing::TestWithParam<BarsCase> {};

// Bars of 17 pixels; the layout of 750 by 325.
TEST_P(ScrollBarsTest, AreTheOnesTheLayoutNeeds) {
    const ScrollBars bars = scroll_bars_for(GetParam().layout, GetParam().area, {17, 17});
    EXPECT_EQ(bars.across, GetParam().across);
    EXPECT_EQ(bars.down, GetParam().down);
    EXPECT_EQ(bars.page.cx, GetParam().page.cx);
    EXPECT_EQ(bars.page.cy, GetParam().page.cy);
}

// Each bar takes room from the other direction, so one can call for the other. At 560 by 342 the
// bar across leaves 342 - 17 = 325, just the layout's height. At 341 it leaves 324, one too few,
// so the bar down comes too and the width falls to 560 - 17 = 543. The widths 767 and 766 try the
// same limit the other way round.
INSTANTIATE_TEST_SUITE_P(
    Areas, ScrollBarsTest,
    testing::Values(BarsCase{"the_whole_layout", {750, 325}, {750, 325}, false, false, {750, 325}},
                    BarsCase{"larger_than_the_layout", {750, 325}, {900, 400}, false, false, {900, 400}},
                    BarsCase{"narrower_with_room_for_the_bar", {750, 325}, {560, 342}, true, false, {560, 325}},
                    BarsCase{"narrower_and_the_bar_makes_it_too_low", {750, 325}, {560, 341}, true, true, {543, 324}},
                    BarsCase{"lower_with_room_for_the_bar", {750, 325}, {767, 200}, false, true, {750, 200}},
                    BarsCase{"lower_and_the_bar_makes_it_too_narrow", {750, 325}, {766, 200}, true, true, {749, 183}},
                    BarsCase{"smaller_both_ways", {750, 325}, {375, 162}, true, true, {358, 145}}),
    [](const testing::TestParamInfo<BarsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine::win32
