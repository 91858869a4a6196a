// A process started on two of the CPUs takes two threads by default, however
// many the machine has.

#include <sched.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

// Runs platform_print_usable_cpus under taskset, pinned first to one CPU and then to two, and
// expects the first line it prints to be that number. The CPU list comes from this process's own
// affinity mask. The test skips where taskset is not found or too few CPUs are allowed.
std::filesystem::path taskset_program() {
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "taskset";
        if (std::filesystem::exists(candidate)) return candidate;
    }
    return {};
}

// The first `count` CPUs this process may run on, as taskset's list.
std::string allowed_cpus(int count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return {};
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu) {
        if (!CPU_ISSET(cpu, &set)) continue;
        if (!list.empty()) list += ',';
        list += std::to_string(cpu);
        --count;
    }
    // A list shorter than asked for would not match the expected number, so it comes back empty,
    // as it does when the mask cannot be read. With CPUs 2, 5 and 7 allowed, a count of 2 gives
    // "2,5" and a count of 4 gives nothing.
    return count == 0 ? list : std::string();
}

TEST(UsableCpus, FollowTheAffinityOfTheProcess) {
    const std::filesystem::path taskset = taskset_program();
    if (taskset.empty()) GTEST_SKIP() << "no taskset on this machine";
    test::TempDir dir;
    for (const int cpus : {1, 2}) {
        const std::string list = allowed_cpus(cpus);
        if (list.empty()) GTEST_SKIP() << "fewer than " << cpus << " CPUs allowed here";
        // Both rounds use the same file: run_child truncates it, so the second round cannot read
        // the first one's output.
        const std::filesystem::path out = dir.file("cpus.txt");
        test::ChildRun run{.program = taskset,
                           .args = {"-c", list, TAVRINE_BINARY_DIR "/tests/platform_print_usable_cpus"},
                           .out_path = out,
                           .err_path = dir.file("err.txt")};
        ASSERT_EQ(test::run_child(run), 0) << list;
        std::ifstream in(out);
        std::string printed;
        std::getline(in, printed);
        EXPECT_EQ(printed, std::to_string(cpus)) << "under taskset -c " << list;
    }
}

}  // namespace
}  // namespace tavrine
