/*
 * Makes a repeatable synthetic terrain tile: each point gets a place on a back-and-forth scan
 * path, a height from one formula, and a class, intensity and colour that follow from them. The
 * river's course feeds both the valley cut into the height and the water test, so the two stay
 * aligned.
 */
#include "tests/support/survey_points.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tavrine {

namespace {

// The river's middle line, metres east, at `north` metres.
double river_at(double north, double side) { return side * (0.5 + 0.15 * std::sin(north / side * 6.0)); }

double height_at(double east, double north, double side) {
    // The hill terms together stay within 27 and the valley takes off at most 30, so heights lie
    // between 3 and 87.
    const double hills = 18 * std::sin(east / side * 7.0) * std::cos(north / side * 5.0) +
                         9 * std::sin((east + 2 * north) / side * 11.0);
    const double distance = std::abs(east - river_at(north, side));
    const double valley = 30 * std::exp(-(distance * distance) / (side * side * 0.01));
    return 60 + hills - valley;
}

}  // namespace

std::vector<LasBuilderPoint> survey_points(size_t count, uint32_t seed, double side) {
    std::mt19937 random(seed);
    std::normal_distribution<double> jitter(0.0, 0.15);
    // Rounding per_line up makes room for every point: count 10 gives 3 lines of 4, filled 4, 4
    // and 2. For count 0 per_line is 0, but the loop dividing by it never runs.
    const auto lines = static_cast<size_t>(std::max(1.0, std::sqrt(static_cast<double>(count))));
    const size_t per_line = (count + lines - 1) / lines;
    std::vector<LasBuilderPoint> points;
    points.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t line = i / per_line, along = i % per_line;
        const double t = (static_cast<double>(along) + 0.5) / static_cast<double>(per_line);
        const double east = side * (line % 2 == 0 ? t : 1 - t);
        const double north = side * (static_cast<double>(line) + 0.5) / static_cast<double>(lines);
        const bool water = std::abs(east - river_at(north, side)) < side * 0.025;
        // Water takes the height at the river's middle, so it is level from bank to bank. Only
        // ground draws random numbers, here and for intensity, so an added draw changes the noise
        // of later points.
        const double z = water ? height_at(river_at(north, side), north, side) : height_at(east, north, side) + jitter(random);
        LasBuilderPoint p;
        p.x = static_cast<int32_t>(std::lround(east * 100));
        p.y = static_cast<int32_t>(std::lround(north * 100));
        p.z = static_cast<int32_t>(std::lround(z * 100));
        p.classification = water ? 9 : 2;
        p.intensity = static_cast<uint16_t>(water ? 300 : 1500 + random() % 800);
        p.gps_time = 1000.0 + static_cast<double>(i) * 1e-5;
        p.point_source_ID = 7;
        // 0 on the valley floor, 1 on the highest tops.
        const double high = std::clamp((z - 30) / 60, 0.0, 1.0);
        const double shade = 0.9 + 0.1 * std::sin(east * 0.37) * std::cos(north * 0.23);
        double red = 0.22 + 0.45 * high, green = 0.45 - 0.05 * high, blue = 0.12 + 0.2 * high * high;
        if (water) red = 0.1, green = 0.3, blue = 0.6;
        p.red = static_cast<uint16_t>(std::clamp(red * shade, 0.0, 1.0) * 65535);
        p.green = static_cast<uint16_t>(std::clamp(green * shade, 0.0, 1.0) * 65535);
        p.blue = static_cast<uint16_t>(std::clamp(blue * shade, 0.0, 1.0) * 65535);
        points.push_back(p);
    }
    return points;
}

}  // namespace tavrine
