#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrine::platform {

// The CPUs this process may run on, the default thread count of every face
// and of the library: on Linux the CPUs of its affinity mask (taskset, a
// cluster's task binding, a container's cpuset), fewer where a cgroup v2 CPU
// quota of its own or an ancestor's group (cpu.max) allows less time; on
// Windows the CPUs of its affinity mask, fewer where a job object caps its
// CPU rate. At least 1, whatever the system does not say.
unsigned usable_cpu_count();

// The CPUs a cgroup's cpu.max allows, "QUOTA PERIOD" in microseconds,
// rounded up (150000 of 100000 is 2): none for "max", no quota, or text
// that is not two positive whole numbers.
inline std::optional<unsigned> cpus_of_cpu_max(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view quota_text = text.substr(0, space);
    const std::string_view period_text = text.substr(space + 1);
    uint64_t quota = 0;
    uint64_t period = 0;
    const auto whole = [](std::string_view digits, uint64_t& value) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && value > 0;
    };
    if (!whole(quota_text, quota) || !whole(period_text, period)) return std::nullopt;
    const uint64_t cpus = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<unsigned>(cpus < 1 ? 1 : cpus > 0xFFFFu ? 0xFFFFu : cpus);
}

// The CPUs a job object's hard cap of `rate` (in 1/100 of a percent of all
// `processors` CPUs, 1 to 10000) allows, rounded up, at least 1.
inline unsigned cpus_of_cpu_rate(uint32_t rate, unsigned processors) {
    const uint64_t share = uint64_t{rate} * processors;
    const uint64_t cpus = share / 10000 + (share % 10000 != 0 ? 1 : 0);
    return static_cast<unsigned>(cpus < 1 ? 1 : cpus > processors ? processors : cpus);
}

}  // namespace tavrine::platform
