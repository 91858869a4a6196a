#include "platform/usable_cpus.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

namespace tavrine::platform {

namespace {

std::optional<unsigned> affinity_cpus() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) return std::nullopt;
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
}

// The CPUs a hard cap on the job object this process runs in leaves it; a
// weighted share caps nothing while the machine is idle.
std::optional<unsigned> job_rate_cpus(unsigned processors) {
    JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
    if (QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate, nullptr) == 0) {
        return std::nullopt;  // in no job, or a system without the rate
    }
    const DWORD flags = rate.ControlFlags;
    if ((flags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) == 0 || (flags & JOB_OBJECT_CPU_RATE_CONTROL_WEIGHT_BASED) != 0 ||
        (flags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) == 0 || rate.CpuRate == 0) {
        return std::nullopt;
    }
    return cpus_of_cpu_rate(rate.CpuRate, processors);
}

}  // namespace

unsigned usable_cpu_count() {
    const unsigned processors = std::max(std::thread::hardware_concurrency(), 1u);
    unsigned cpus = affinity_cpus().value_or(processors);
    if (const std::optional<unsigned> capped = job_rate_cpus(processors)) cpus = std::min(cpus, *capped);
    return std::max(cpus, 1u);
}

}  // namespace tavrine::platform
