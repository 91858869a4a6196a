#include "platform/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace tavrine::platform {

namespace {

// Large enough for the machines Linux runs on; a mask of this many CPUs is
// 1 KiB.
constexpr int kMostCpus = 8192;

std::optional<unsigned> affinity_cpus() {
    cpu_set_t* set = CPU_ALLOC(kMostCpus);
    if (set == nullptr) return std::nullopt;
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> owned(set, [](cpu_set_t* s) { CPU_FREE(s); });
    const size_t size = CPU_ALLOC_SIZE(kMostCpus);
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) != 0) return std::nullopt;
    const int count = CPU_COUNT_S(size, set);
    return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The smallest quota of this process's cgroup v2 group and the groups above
// it: a parent's quota bounds its children's whatever they say.
std::optional<unsigned> quota_cpus() {
    const std::string groups = file_text("/proc/self/cgroup");
    // The unified hierarchy's line: "0::/path/of/the/group".
    std::string path;
    for (size_t at = 0; at < groups.size();) {
        size_t end = groups.find('\n', at);
        if (end == std::string::npos) end = groups.size();
        const std::string_view line(groups.data() + at, end - at);
        if (line.starts_with("0::")) path = std::string(line.substr(3));
        at = end + 1;
    }
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::optional<unsigned> cpus;
    for (;;) {
        if (const std::optional<unsigned> here = cpus_of_cpu_max(file_text("/sys/fs/cgroup" + path + "/cpu.max"))) {
            cpus = std::min(cpus.value_or(*here), *here);
        }
        if (path == "/") break;
        const size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return cpus;
}

}  // namespace

unsigned usable_cpu_count() {
    unsigned cpus = affinity_cpus().value_or(std::thread::hardware_concurrency());
    if (const std::optional<unsigned> quota = quota_cpus()) cpus = std::min(cpus == 0 ? *quota : cpus, *quota);
    return std::max(cpus, 1u);
}

}  // namespace tavrine::platform
