// The built binary on files whose headers lie about how much they hold, under
// an address-space limit: memory and work stay bounded by the file's size, so
// each ends at once with the end-of-file warning or a clear error, exactly as
// one thread would end it, and leaves no temporary file behind.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spawned_tavrine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::files_in;
using test::TempDir;

// Unused when TAVRINE_SANITIZED_BINARY is defined, since the one line that sets the limit is then
// compiled out; hence maybe_unused. Sanitizers such as AddressSanitizer reserve far more address
// space than this for their own bookkeeping.
[[maybe_unused]] constexpr rlim_t kOneGiB = rlim_t{1} << 30;
constexpr int kRealPoints = 10'000;  // more than two units of 4,096 records

struct Finished {
    int exit_status = -1;
    std::string err;
};

// Of `limits` only the resource settings count: folder, arguments and both stream paths are
// overwritten here. The streams go to a folder of their own, so that a listing of `dir` shows just
// the input and what the program left there. The error text is read after the wait, when the child
// can write no more.
Finished run_tavrine(const TempDir& dir, const std::vector<std::string>& args, const test::Spawn& limits = {}) {
    TempDir streams;
    test::Spawn spawn = limits;
    spawn.dir = dir.path();
    spawn.args = args;
    spawn.out_path = streams.file("out");
    spawn.err_path = streams.file("err");
    const pid_t child = test::spawn_tavrine(spawn);
    Finished run;
    run.exit_status = test::wait_for_exit_status(child);
    run.err = read_file(streams.file("err"));
    return run;
}

std::vector<LasBuilderPoint> walk(int count) { return KvrFileBuilder::walk_points(static_cast<size_t>(count), 7); }

LasFileBuilder las(uint8_t version_minor, int real_points) {
    LasFileBuilder builder(version_minor, 1);
    builder.points = walk(real_points);
    return builder;
}

// The lie is applied last, so it overrides the honest setup: 10,000 points in chunks of 1,000,
// which makes ten chunks.
std::vector<uint8_t> kvr(const std::function<void(KvrFileBuilder&)>& lie) {
    KvrFileBuilder builder(3, 2, 4);
    builder.las.points = walk(kRealPoints);
    builder.descriptor.chunk_size = 1000;
    lie(builder);
    return builder.build().bytes;
}

// One sample: the name serves as trace label and as the stem of the input and output file names,
// so it must be unique and fit for a file name.
struct HostileFile {
    const char* name;
    std::vector<uint8_t> bytes;
    // False where the lie does not hide the points: a chunk table that claims
    // more chunks than its bytes hold is read for what it holds.
    bool points_missing = true;
};

std::vector<HostileFile> hostile_files() {
    std::vector<HostileFile> files;
    // Real points under a false count. From minor version 4 on, the count goes into the 64-bit
    // field and the 32-bit one is zeroed, so that the two do not contradict each other. Below that
    // only the 32-bit field exists, and a larger count would be cut by the cast; the one such call
    // passes 0xFFFFFFFF, which just fits.
    auto claiming = [&](const char* name, uint8_t minor, uint64_t count) {
        LasFileBuilder builder = las(minor, kRealPoints);
        if (minor >= 4) {
            builder.header.number_of_point_records = 0;
            builder.header.extended_number_of_point_records = count;
        } else {
            builder.header.number_of_point_records = static_cast<uint32_t>(count);
        }
        files.push_back({name, builder.build()});
    };
    claiming("las12_claims_4294967295", 2, 0xFFFFFFFFull);
    claiming("las14_claims_10e12", 4, 1'000'000'000'000ull);
    claiming("las14_claims_2e50", 4, uint64_t{1} << 50);
    claiming("las14_claims_2e62", 4, uint64_t{1} << 62);
    // Counts that an int64_t reads as negative.
    claiming("las14_claims_2e63", 4, uint64_t{1} << 63);
    // All 64 bits set: 18446744073709551615 unsigned, but -1 as an int64_t.
    claiming("las14_claims_2e64_minus_1", 4, ~uint64_t{0});
    {
        // No real points, just 200 zero bytes after the 375-byte LAS 1.4 header, 575 in all. At 28
        // bytes for a record of format 1 that is seven whole records and four bytes of an eighth.
        LasFileBuilder builder = las(4, 0);
        builder.header.number_of_point_records = 0;
        builder.header.extended_number_of_point_records = 1'000'000'000'000ull;
        builder.point_data = std::vector<uint8_t>(200, 0);
        files.push_back({"las14_575_bytes_claims_10e12", builder.build()});
    }
    {
        // Patched in the built bytes: the builder would fill the gap.
        std::vector<uint8_t> bytes = las(2, 100).build();
        constexpr size_t kOffsetField = 96;
        // The field is a little-endian uint32_t, so its fourth byte is the highest: 0x40 there
        // adds 0x40 << 24 = 2^30 to the true offset, in a file of 100 points.
        bytes[kOffsetField + 3] = 0x40;  // 2^30 and more
        files.push_back({"point_data_offset_past_the_end", std::move(bytes)});
    }
    // The two extremes of a 16-bit record length: zero, by which no file size can be divided, and
    // the maximum, at which 20 records already take 1,310,700 bytes.
    for (const uint16_t length : {uint16_t{0}, uint16_t{65535}}) {
        // Few points: at 65,535 bytes each they make a large file.
        LasFileBuilder builder = las(2, 20);
        builder.header.point_data_record_length = length;
        builder.header.number_of_point_records = 0xFFFFFFFFu;
        files.push_back({length == 0 ? "record_length_0" : "record_length_65535", builder.build()});
    }
    files.push_back({"kvr_claims_10e12", kvr([](KvrFileBuilder& b) {
                         b.las.header.number_of_point_records = 0;
                         b.las.header.extended_number_of_point_records = 1'000'000'000'000ull;
                     })});
    // The points stay readable because the header's count is still true; only the table claims
    // 4,294,967,295 chunks instead of ten. Hence points_missing is false, and the run must succeed
    // without a warning.
    files.push_back(
        {"kvr_chunk_count_4294967295", kvr([](KvrFileBuilder& b) { b.table_count = 0xFFFFFFFFu; }), false});
    // Both lies at once: here neither the point count nor the chunk count can serve to bound the
    // other.
    files.push_back({"kvr_claims_10e12_with_chunk_count_4294967295", kvr([](KvrFileBuilder& b) {
                         b.las.header.number_of_point_records = 0;
                         b.las.header.extended_number_of_point_records = 1'000'000'000'000ull;
                         b.table_count = 0xFFFFFFFFu;
                     })});
    return files;
}

// Each sample is converted once with one thread and no limit; that run is the reference. Runs with
// the default thread count and with eight must then match its status, messages, output and file
// list.
TEST(HostileFiles, EndAtOnceAsOneThreadWouldUnderAnAddressSpaceLimit) {
    for (const HostileFile& file : hostile_files()) {
        SCOPED_TRACE(file.name);
        const std::string input = std::string(file.name) + ".las";
        const std::string output = std::string(file.name) + ".txt";

        TempDir one_thread;
        test::write_file(one_thread.path() / input, std::string(file.bytes.begin(), file.bytes.end()));
        // The input is named relative to the working folder, so messages that quote it read the
        // same in each run although the temporary folders differ.
        const Finished reference = run_tavrine(one_thread, {"--force", "txt", "--threads", "1", input});
        EXPECT_EQ(reference.exit_status, file.points_missing ? 1 : 0) << reference.err;
        const bool warned = reference.err.find("WARNING: end-of-file after ") != std::string::npos;
        const bool refused = reference.err.find("ERROR") != std::string::npos;
        // Holds in both directions: missing points must be reported, by warning or by error, and a
        // file whose points can all be read must cause neither.
        EXPECT_EQ(warned || refused, file.points_missing) << reference.err;
        // Taken from the reference rather than assumed, as a refused file may leave no output
        // where a truncated one leaves the points that were read.
        const bool has_output = fs::exists(one_thread.path() / output);

        // The empty string stands for leaving out --threads altogether.
        for (const char* threads : {"", "8"}) {
            SCOPED_TRACE(*threads ? "--threads 8" : "default threads");
            TempDir dir;
            test::write_file(dir.path() / input, std::string(file.bytes.begin(), file.bytes.end()));
            std::vector<std::string> args = {"--force", "txt"};
            if (*threads) args.insert(args.end(), {"--threads", threads});
            args.push_back(input);
            test::Spawn limits;
#ifndef TAVRINE_SANITIZED_BINARY
            limits.address_space_limit = kOneGiB;
#endif
            const Finished run = run_tavrine(dir, args, limits);
            EXPECT_EQ(run.exit_status, reference.exit_status) << run.err;
            // The time is stripped from both texts first, since it varies from run to run.
            EXPECT_EQ(test::without_time(run.err), test::without_time(reference.err));
            std::vector<std::string> expected = {input};
            if (has_output) expected.push_back(output);
            std::sort(expected.begin(), expected.end());
            // The whole listing is compared, so a single leftover file fails the test. The
            // expected names are sorted above because the comparison depends on order.
            EXPECT_EQ(files_in(dir.path()), expected) << "no temporary file";
            if (has_output) {
                EXPECT_EQ(read_file(dir.path() / output), read_file(one_thread.path() / output));
            }
        }
    }
}

// The counts of a file of more than 2^32 - 1 points are printed whole and
// unsigned, wherever they appear: the warning, the PTS count line, --info and
// --json.
TEST(HostileFiles, ClaimedCountsArePrintedWholeAndUnsigned) {
    // Each count is beyond 32 bits, and the last two are beyond int64_t: 2^63 printed as signed
    // would read -9223372036854775808.
    for (const uint64_t claimed : {uint64_t{1'000'000'000'000}, uint64_t{1} << 63, ~uint64_t{0}}) {
        const std::string count = std::to_string(claimed);
        SCOPED_TRACE(count);
        TempDir dir;
        LasFileBuilder builder = las(4, 10);
        builder.header.number_of_point_records = 0;
        builder.header.extended_number_of_point_records = claimed;
        ASSERT_TRUE(builder.write(dir.file("big.las")));

        const Finished run = run_tavrine(dir, {"--force", "pts", "big.las"});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_NE(run.err.find("WARNING: end-of-file after 10 of " + count + " points\n"), std::string::npos)
            << run.err;
        const std::string text = read_file(dir.path() / "big.pts");
        // The first line with its line end: the claimed count, seven spaces, CR LF. Without any
        // newline, npos + 1 wraps to 0 and the empty string fails the comparison.
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), count + "       \r\n");
        // One count line and the ten points that exist, whatever the count line claims.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);

        // Started directly, because run_tavrine keeps only standard error and these checks need
        // standard output. The status is 0 here, though the conversion of the same file ends with
        // 1.
        TempDir streams;
        test::Spawn info;
        info.dir = dir.path();
        info.args = {"--info", "big.las"};
        info.out_path = streams.file("info");
        info.err_path = streams.file("err");
        EXPECT_EQ(test::wait_for_exit_status(test::spawn_tavrine(info)), 0);
        EXPECT_NE(read_file(streams.file("info")).find("number of point records " + count + "\n"), std::string::npos)
            << read_file(streams.file("info"));
        info.args = {"--info", "--json", "big.las"};
        info.out_path = streams.file("json");
        EXPECT_EQ(test::wait_for_exit_status(test::spawn_tavrine(info)), 0);
        EXPECT_NE(read_file(streams.file("json")).find("\"number_of_point_records\":" + count + ","), std::string::npos)
            << read_file(streams.file("json"));
    }
}

}  // namespace
}  // namespace tavrine
