// One reader shared by threads that read at the same time: each read gets
// exactly the points it asks for, as it would alone. Under ThreadSanitizer
// this is also the check that sharing a reader is no data race.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"

namespace tavrine {
namespace {

using test::TempDir;

struct SharedCase {
    const char* name;
    const char* file_name;
    std::function<std::vector<uint8_t>()> build;
    unsigned threads;  // of the reader
};

std::vector<uint8_t> kvr_in_chunks() {
    KvrFileBuilder b(3, 2);
    b.las.points = test::varied_points(3000, 21);
    b.descriptor.chunk_size = 100;
    return b.build().bytes;
}

std::vector<uint8_t> las_of_runs() {
    LasFileBuilder b(3, 2);
    b.points = test::varied_points(20'000, 22);
    return b.build();
}

void PrintTo(const SharedCase& file, std::ostream* out) { *out << file.name; }

const SharedCase kSharedCases[] = {
    {"kvr_one_thread", "f.kvr", kvr_in_chunks, 1},
    {"kvr_four_threads", "f.kvr", kvr_in_chunks, 4},
    {"las_one_thread", "f.las", las_of_runs, 1},
    {"las_four_threads", "f.las", las_of_runs, 4},
};

class ReaderReadShared : public testing::TestWithParam<SharedCase> {};

TEST_P(ReaderReadShared, EachThreadGetsItsOwnPoints) {
    TempDir dir;
    const std::string path = dir.file(GetParam().file_name);
    ASSERT_TRUE(test::write_bytes(path, GetParam().build()));
    const test::ReadOutcome whole = test::read_file(path, 1);
    ASSERT_TRUE(whole.complete) << whole.message;

    Reader reader = Reader::open(path, {.threads = GetParam().threads});
    const uint64_t half = reader.point_count() / 2;
    // Each thread reads its half again and again, both starting together, so
    // that their reads overlap whatever the schedule of the other.
    struct Share {
        uint64_t first, count;
        std::vector<test::ReadOutcome> outcomes;
    };
    std::vector<Share> shares{{0, half, {}}, {half, reader.point_count() - half, {}}};
    constexpr int kRounds = 20;
    // A start line of their own rather than std::latch, whose waits the
    // MinGW C++ library of Debian 12 can miss a wake-up of under load.
    std::atomic<size_t> arrived{0};
    {
        std::vector<std::jthread> readers;
        for (Share& share : shares) {
            readers.emplace_back([&] {
                arrived.fetch_add(1);
                while (arrived.load() < shares.size()) std::this_thread::yield();
                for (int round = 0; round < kRounds; ++round)
                    share.outcomes.push_back(test::read_range(reader, share.first, share.count));
            });
        }
    }
    for (const Share& share : shares) {
        for (size_t round = 0; round < share.outcomes.size(); ++round) {
            SCOPED_TRACE(testing::Message() << "points " << share.first << " + " << share.count << ", round " << round);
            ASSERT_TRUE(share.outcomes[round].complete) << share.outcomes[round].message;
            ASSERT_TRUE(share.outcomes[round].arrays == whole.arrays.slice(share.first, share.count));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderReadShared, testing::ValuesIn(kSharedCases),
                         [](const testing::TestParamInfo<SharedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
