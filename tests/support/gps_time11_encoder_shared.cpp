/*
 * Builds test times by advancing one clock per stream, pulse by pulse, and storing the clock's
 * bits once per return. At least one stream is needed, because the first pulse already uses clock
 * 0.
 */
#include "tests/support/gps_time11_encoder_shared.h"

#include <bit>
#include <random>

namespace tavrine {

std::vector<uint64_t> gps_time11_random_walk(size_t count, uint32_t seed, int streams) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(0, 99);
    std::normal_distribution<double> jitter(0.0, 1.0);

    // 200,000 pulses a second; streams start an hour apart.
    constexpr double kPulse = 5e-6;
    std::vector<double> clocks;
    for (int i = 0; i < streams; ++i) clocks.push_back(3.0e8 + 3600.0 * i + 0.37 * i);

    std::vector<uint64_t> times;
    times.reserve(count);
    int stream = 0;
    while (times.size() < count) {
        // A 3 in 100 chance per pulse; the draw may pick the same stream again.
        if (streams > 1 && percent(rng) < 3) stream = static_cast<int>(rng() % streams);
        double& clock = clocks[stream];
        const int roll = percent(rng);
        // 85 % of pulses advance one step, 12 % advance 2 to 9, and 3 % advance 20 to 219.
        const int skipped = roll < 85 ? 1 : roll < 97 ? 2 + static_cast<int>(rng() % 8) : 20 + static_cast<int>(rng() % 200);
        clock += kPulse * skipped + kPulse * 1e-3 * jitter(rng);
        const int returns = percent(rng) < 70 ? 1 : 2 + static_cast<int>(rng() % 3);
        // The second condition cuts the last pulse short so that exactly count times come out.
        for (int r = 0; r < returns && times.size() < count; ++r) {
            times.push_back(std::bit_cast<uint64_t>(clock));
        }
    }
    return times;
}

}  // namespace tavrine
