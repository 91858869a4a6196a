/*
 * Generates synthetic colour items: three channel values drift in a random walk, each item adds a
 * little noise, and occasional rolls switch grey or 16-bit mode, pin a channel or start a run of
 * repeats.
 */
#include "tests/support/rgb12_encoder_shared.h"

#include <algorithm>
#include <random>

namespace tavrine {

std::vector<Rgb12Item::Bytes> rgb12_random_walk(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(0, 99);
    std::normal_distribution<double> noise(0.0, 1.0);

    std::vector<Rgb12Item::Bytes> colours;
    colours.reserve(count);
    double base[3] = {120.0, 140.0, 90.0};
    bool grey = false;
    bool wide = false;  // 16-bit channels: value * 257
    int run = 0;
    Rgb12Item::Bytes last = {};
    while (colours.size() < count) {
        if (run > 0) {
            --run;
            colours.push_back(last);
            continue;
        }
        const int roll = percent(rng);
        if (roll < 2) grey = !grey;
        if (roll >= 2 && roll < 4) wide = !wide;
        // Between 0 and 5 repeats follow the item still built in this pass, so a run of 3 gives
        // four equal items in a row.
        if (roll >= 4 && roll < 8) run = static_cast<int>(rng() % 6);
        if (roll >= 8 && roll < 10) {
            // A saturated patch: a channel pinned at 0 or 255.
            base[rng() % 3] = percent(rng) < 50 ? -40.0 : 300.0;
        }
        // The walk may go up to 65 beyond the byte range, so a channel can stay pinned at 0 or 255
        // until its steps lead back.
        for (double& b : base) b = std::clamp(b + noise(rng) * 12.0, -60.0, 320.0);
        Rgb12Item::Bytes c;
        for (int ch = 0; ch < 3; ++ch) {
            const int source = grey ? 0 : ch;
            const int v = std::clamp(static_cast<int>(base[source] + noise(rng) * 4.0), 0, 255);
            const int wide_v = wide ? v * 257 : v;
            c[2 * ch] = static_cast<uint8_t>(wide_v);
            c[2 * ch + 1] = static_cast<uint8_t>(wide_v >> 8);
        }
        last = c;
        colours.push_back(c);
    }
    return colours;
}

}  // namespace tavrine
