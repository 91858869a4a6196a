// The default thread count: the CPUs this process may run on, from its
// affinity and a CPU quota, never more than the machine has or less than one.

#include "platform/usable_cpus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <thread>

namespace tavrine::platform {
namespace {

TEST(UsableCpus, QuotaOfACgroup) {
    struct Case {
        std::string_view text;
        std::optional<unsigned> cpus;
    };
    const Case cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2u},
        {"150000 100000\n", 2u},   // a part of a CPU is one more thread's worth
        {"100001 100000", 2u},
        {"50000 100000\n", 1u},    // less than one CPU still runs one thread
        {"1000 1000000\n", 1u},
        {"1600000 100000\n", 16u},
        {"", std::nullopt},
        {"100000", std::nullopt},
        {"0 100000\n", std::nullopt},
        {"100000 0\n", std::nullopt},
        {"-5 100000\n", std::nullopt},
        {"12x 100000\n", std::nullopt},
        {"200000 100000 7\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cpus_of_cpu_max(c.text), c.cpus) << '"' << c.text << '"';
}

TEST(UsableCpus, HardCapOfAJob) {
    struct Case {
        uint32_t rate;  // 1/100 of a percent of all CPUs
        unsigned processors, cpus;
    };
    const Case cases[] = {
        {10000, 8, 8}, {5000, 8, 4}, {5001, 8, 5}, {1, 8, 1}, {2500, 15, 4}, {20000, 8, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cpus_of_cpu_rate(c.rate, c.processors), c.cpus) << c.rate << " of " << c.processors;
    }
}

TEST(UsableCpus, BetweenOneAndTheMachinesCpus) {
    const unsigned cpus = usable_cpu_count();
    EXPECT_GE(cpus, 1u);
    const unsigned machine = std::thread::hardware_concurrency();
    if (machine != 0) {
        EXPECT_LE(cpus, machine);
    }
}

}  // namespace
}  // namespace tavrine::platform
