/*
 * Generates synthetic point items pulse by pulse. Each pulse advances a shared x, y and ground
 * height, then emits its returns around that position; after kLineLength pulses the direction
 * flips and y moves on to the next line. The random draws share one generator, so adding or
 * reordering a draw shifts the values that follow it.
 */
#include "tests/support/point10_encoder_shared.h"

#include <algorithm>
#include <random>

namespace tavrine {

std::vector<Point10Item> point10_random_walk(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_int_distribution<int> percent(0, 99);
    auto below = [&rng](uint32_t n) { return static_cast<int32_t>(rng() % n); };

    constexpr int kLineLength = 400;  // pulses per scan line
    std::vector<Point10Item> items;
    items.reserve(count);
    int32_t x = 4'000'000;
    int32_t y = 9'000'000;
    double ground = 12'000.0;
    int direction = 1;
    int line_pos = 0;
    uint16_t source = 17;

    while (items.size() < count) {
        x += direction * (40 + below(20));
        y += below(5) - 2;
        ground += noise(rng) * 6.0;
        const bool edge = line_pos == 0 || line_pos == kLineLength - 1;
        // Mirrored on backward lines so that the angle follows the position across the line: -20
        // at offset 0, and 19 at offset 399, where 40 * 399 / 400 truncates to 39.
        const int offset = direction > 0 ? line_pos : kLineLength - 1 - line_pos;
        const int angle = -20 + 40 * offset / kLineLength;

        const int roll = percent(rng);
        const int returns = roll < 70 ? 1 : roll < 90 ? 2 : roll < 97 ? 3 : 4;
        // The count check can stop inside a pulse, so the last points may lack returns that their
        // flags announce.
        for (int r = 1; r <= returns && items.size() < count; ++r) {
            Point10Item p;
            p.x = x + (r > 1 ? below(3) - 1 : 0);
            p.y = y + (r > 1 ? below(3) - 1 : 0);
            const double canopy = (returns - r) * (250.0 + below(300));
            p.z = static_cast<int32_t>(ground + canopy);
            const double intensity = (r == 1 ? 900.0 : 350.0) + noise(rng) * 120.0;
            p.intensity = static_cast<uint16_t>(std::clamp(intensity, 0.0, 65535.0));
            // Bits 0-2 hold r, 3-5 the return count, 6 the direction and 7 the edge: the first of
            // two returns, forward and off the edge, gives 1 + 16 + 64 = 81.
            p.flags = static_cast<uint8_t>(r | (returns << 3) | ((direction > 0 ? 1 : 0) << 6) |
                                           ((edge ? 1 : 0) << 7));
            p.classification = r == returns ? (percent(rng) < 90 ? 2 : 1) : 5;
            p.scan_angle_rank = static_cast<uint8_t>(static_cast<int8_t>(angle));
            p.user_data = percent(rng) < 2 ? static_cast<uint8_t>(below(4)) : 0;
            p.point_source_ID = source;
            items.push_back(p);
        }

        if (++line_pos == kLineLength) {
            line_pos = 0;
            direction = -direction;
            y += 180;
            if (percent(rng) < 10) ++source;  // a new flight line now and then
        }
    }
    return items;
}

}  // namespace tavrine
