// The rate and the time left that the command line's progress line and the
// dialog's status line show, and their texts.

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "tavrine/app/progress_rate.h"

namespace tavrine {
namespace {

struct RateCase {
    int64_t done, total;
    double seconds;
    std::optional<double> rate;  // none: too early to tell
    int64_t left;
};

TEST(ProgressRate, IsTheAverageSoFarFromASecondOn) {
    const RateCase cases[] = {
        {500, 1000, 0.999, std::nullopt, 0},      // under a second
        {0, 1000, 5.0, std::nullopt, 0},          // no point yet
        {500, 1000, 1.0, 500.0, 1},               // exactly a second
        {1000, 3000, 2.0, 500.0, 4},
        {1000, 2001, 2.0, 500.0, 3},              // 2.002 s left rounds up
        {1000, 1000, 3.0, 1000.0 / 3.0, 0},       // done
        {5000, 1000, 2.0, 500.0, 0},              // done beyond the total counts as the total
        {1, INT64_MAX, 100.0, 0.01, 100 * 3600},  // beyond 99:59:59
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total << " in " << c.seconds << " s");
        const std::optional<ProgressRate> rate = progress_rate(c.done, c.total, c.seconds);
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (!rate) continue;
        EXPECT_DOUBLE_EQ(rate->points_per_second, *c.rate);
        EXPECT_EQ(rate->seconds_left, c.left);
    }
}

TEST(ProgressRate, Texts) {
    EXPECT_EQ(count_text(950), "950");
    EXPECT_EQ(count_text(999.4), "999");
    EXPECT_EQ(count_text(999.5), "1.00k");
    EXPECT_EQ(count_text(1234), "1.23k");
    EXPECT_EQ(count_text(45'600'000), "45.6M");
    EXPECT_EQ(count_text(1.5e6), "1.50M");
    EXPECT_EQ(duration_text(0), "0:00");
    EXPECT_EQ(duration_text(4), "0:04");
    EXPECT_EQ(duration_text(754), "12:34");
    EXPECT_EQ(duration_text(3723), "1:02:03");
    EXPECT_EQ(duration_text(100 * 3600 - 1), "99:59:59");
    EXPECT_EQ(duration_text(100 * 3600), ">99h");
    EXPECT_EQ(percent_of(199, 200), 99);
    EXPECT_EQ(percent_of(5, 0), 0);
}

}  // namespace
}  // namespace tavrine
