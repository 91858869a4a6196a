/*
 * Builds, stores and reloads a sidecar index that keeps, for each run of points, the rectangle of
 * their stored x and y, and turns it into the ranges of points that no selection area can hold.
 * Writing cuts the open file into runs, widens a run's rectangle with each point read, and puts
 * the finished bytes in place by a rename. Loading cuts the runs afresh from the open reader and
 * accepts the sidecar only when its length, checksum, run places and input identity all agree.
 * Both directions therefore depend on the run cutting and the identity giving the same answer for
 * an unchanged input.
 */
#include "lasread/spatial_index.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "las/printable.h"
#include "lasread/point_unit_plan.h"
#include "platform/file_stream.h"
#include "platform/text_encoding.h"

namespace tavrine {

namespace {

constexpr char kMagic[8] = {'T', 'A', 'V', 'R', 'I', 'D', 'X', '\0'};
constexpr uint32_t kVersion = 1;
// Magic at byte 0, version at 8, a zero word at 12, input size at 16, modification time at 24,
// digest at 32 and run count at 40 make 48 bytes. The loader reads by these offsets, so a field
// added to the writer must move them too.
constexpr size_t kHeaderBytes = 48;
// Two 64-bit and four 32-bit integers. An index of 3 runs is thus 48 + 3 × 32 + 8 = 152 bytes
// long.
constexpr size_t kRunBytes = 32;
constexpr size_t kChecksumBytes = 8;
// A run per 4,096 records of an uncompressed file; a KVR file's chunks whatever their size.
constexpr int64_t kIndexRunPoints = 4'096;

// FNV-1a, 64 bits: the digest of the input's header and the index's own check.
struct Fnv {
    uint64_t value = 0xcbf29ce484222325ull;
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value ^= bytes[i];
            value *= 0x100000001b3ull;
        }
    }
    // Hashes the value's bytes as they lie in memory, so a type with padding would give a digest
    // that varies between equal values.
    template <typename T>
    void add_value(T v) {
        add(&v, sizeof v);
    }
};

// The runs of an open file, from its point 0 to its header's count.
std::vector<IndexRun> runs_of(const LasFileReader& reader) {
    std::vector<IndexRun> runs;
    int64_t covered = 0;
    for (const PointUnit& unit : plan_point_units(reader, kIndexRunPoints, std::numeric_limits<int64_t>::max())) {
        // A gap or an empty unit ends the cutting, which keeps the runs adjoining: each starts
        // where the one before it ends.
        if (unit.first_point != covered || unit.point_count <= 0) break;
        // The minimum of 1 above the maximum of 0 marks a run that has no point yet.
        runs.push_back({unit.first_point, unit.point_count, 1, 1, 0, 0});
        covered += unit.point_count;
    }
    // Whatever the units leave uncovered becomes one last run: with 8,192 of 10,000 points
    // covered, it starts at 8,192 and holds 1,808.
    if (covered < reader.point_count) runs.push_back({covered, reader.point_count - covered, 1, 1, 0, 0});
    return runs;
}

// The count runs from the epoch of the library's file clock, so it serves for comparing with
// another value taken here, not as a calendar time.
bool file_time(const std::filesystem::path& path, int64_t& mtime) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return false;
    mtime = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return true;
}

template <typename T>
void put(std::vector<unsigned char>& out, T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // every target is little-endian, as the file is
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Copies instead of casting the pointer, so the position needs no alignment. The caller makes sure
// that sizeof(T) bytes are there.
template <typename T>
T get(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

}  // namespace

bool SpatialIndex::may_hold(const IndexRun& run, std::span<const SelectionArea> areas, const LasHeader& header) const {
    if (areas.empty()) return true;
    // A run without points can match no area, and its placeholder rectangle must not reach the
    // comparison below.
    if (run.min_x > run.max_x || run.min_y > run.max_y) return false;
    // The world coordinates of the corners, computed as the filter computes
    // a point's: a scale may be negative, which swaps the ends.
    const double x_a = header.world_x(run.min_x), x_b = header.world_x(run.max_x);
    const double y_a = header.world_y(run.min_y), y_b = header.world_y(run.max_y);
    // With a scale of -0.01 and no offset, stored 100 to 200 becomes -1 to -2; sorting gives x0 =
    // -2 and x1 = -1.
    const double x0 = std::min(x_a, x_b), x1 = std::max(x_a, x_b);
    const double y0 = std::min(y_a, y_b), y1 = std::max(y_a, y_b);
    for (const SelectionArea& area : areas) {
        double box[4];
        area.bounds(box);
        // Touching edges count as overlap. Only the area's bounding box is compared, so true means
        // that the run has to be read, not that it holds a selected point.
        if (box[0] <= x1 && x0 <= box[2] && box[1] <= y1 && y0 <= box[3]) return true;
    }
    return false;
}

PointsOutside::PointsOutside(const SpatialIndex& index, std::span<const SelectionArea> areas,
                             const LasHeader& header) {
    for (const IndexRun& run : index.runs) {
        if (index.may_hold(run, areas, header)) continue;
        const int64_t end = run.first_point + run.point_count;
        // Adjoining runs are merged: [0, 4096) and [4096, 8192) become [0, 8192). The searches
        // below look at a single range and rely on this, and on the runs being in file order.
        if (!ranges_.empty() && ranges_.back().second == run.first_point) {
            ranges_.back().second = end;
        } else {
            ranges_.emplace_back(run.first_point, end);
        }
    }
}

bool PointsOutside::covers(int64_t first, int64_t end) const {
    // The last range that starts at `first` or before.
    auto after = std::upper_bound(ranges_.begin(), ranges_.end(), first,
                                  [](int64_t point, const auto& range) { return point < range.first; });
    if (after == ranges_.begin()) return false;
    --after;
    // With ranges [0, 4096) and [8192, 12288), asking for [8192, 9000) finds the second and holds,
    // while [4000, 5000) finds the first, which ends too early.
    return after->second >= end;
}

int64_t PointsOutside::next_inside(int64_t at) const {
    auto after = std::upper_bound(ranges_.begin(), ranges_.end(), at,
                                  [](int64_t point, const auto& range) { return point < range.first; });
    if (after == ranges_.begin()) return at;
    --after;
    // With those same ranges, 9000 moves on to 12288, while 5000 lies past the end of the range
    // found and stays. The answer can equal the point count when the last range reaches the end of
    // the file.
    return std::max(at, after->second);
}

std::string index_name(std::string_view input_path) {
    std::string name(input_path);
    name += ".tvx";
    return name;
}

bool input_identity(std::string_view input_path, const LasFileReader& reader, uint64_t& size, int64_t& mtime,
                    uint64_t& digest) {
    const std::filesystem::path path = platform::path_from_utf8(input_path);
    std::error_code error;
    const uintmax_t file_size = std::filesystem::file_size(path, error);
    if (error || !file_time(path, mtime)) return false;
    size = file_size;
    Fnv fnv;
    // The header and its records, as the file holds them.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::open_file(path, "rb"), &std::fclose);
    if (!file) return false;
    std::array<unsigned char, 4096> block;
    // The header's offset is capped at the file's size, so one that points past the end does not
    // make the loop below run out of bytes.
    uint64_t left = std::min<uint64_t>(reader.header.offset_to_point_data, file_size);
    while (left > 0) {
        const size_t got = std::fread(block.data(), 1, std::min<uint64_t>(left, block.size()), file.get());
        // A read error, or a file that has become shorter since its size was taken, ends here
        // instead of looping forever.
        if (got == 0) return false;
        fnv.add(block.data(), got);
        left -= got;
    }
    // The chunk table, as the places of the runs it gives.
    for (const PointUnit& unit : plan_point_units(reader, kIndexRunPoints, std::numeric_limits<int64_t>::max())) {
        // The order and width of these values are part of the digest: changing either makes every
        // index already written mismatch.
        fnv.add_value(unit.first_point);
        fnv.add_value(unit.point_count);
        fnv.add_value(unit.start);
    }
    fnv.add_value(reader.point_count);
    digest = fnv.value;
    return true;
}

std::optional<std::string> write_spatial_index(std::string_view input_path, LasFileReader& reader) {
    SpatialIndex index;
    // Taken before the points are read, so that a change of the input's size or time during the
    // reading leaves an index that no longer fits it.
    if (!input_identity(input_path, reader, index.input_size, index.input_mtime, index.digest)) {
        return "ERROR: cannot tell the size and time of '" + printable(input_path) + "'";
    }
    index.runs = runs_of(reader);
    size_t run = 0;
    while (reader.read_point()) {
        const int64_t at = reader.points_read - 1;
        while (run + 1 < index.runs.size() && at >= index.runs[run].first_point + index.runs[run].point_count) ++run;
        IndexRun& into = index.runs[run];
        // The first point of a run replaces the placeholder rectangle; widening it instead would
        // wrongly draw in the values 0 and 1.
        if (into.min_x > into.max_x) {
            into.min_x = into.max_x = reader.point.x;
            into.min_y = into.max_y = reader.point.y;
        } else {
            into.min_x = std::min(into.min_x, reader.point.x);
            into.max_x = std::max(into.max_x, reader.point.x);
            into.min_y = std::min(into.min_y, reader.point.y);
            into.max_y = std::max(into.max_y, reader.point.y);
        }
    }
    // An index of a partly read file would have rectangles too small for their runs, and points
    // would be skipped later, so nothing is written.
    if (reader.points_read < reader.point_count) {
        return "ERROR: the points of '" + printable(input_path) + "' end after " + std::to_string(reader.points_read) +
               " of " + std::to_string(reader.point_count) + ": no index written";
    }

    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    put(out, kVersion);
    // Fills bytes 12 to 15, so that the 64-bit fields start at byte 16.
    put(out, uint32_t{0});
    put(out, index.input_size);
    put(out, index.input_mtime);
    put(out, index.digest);
    put(out, static_cast<uint64_t>(index.runs.size()));
    for (const IndexRun& r : index.runs) {
        put(out, r.first_point);
        put(out, r.point_count);
        put(out, r.min_x);
        put(out, r.min_y);
        put(out, r.max_x);
        put(out, r.max_y);
    }
    Fnv check;
    check.add(out.data(), out.size());
    put(out, check.value);

    const std::string name = index_name(input_path);
    const std::filesystem::path final_path = platform::path_from_utf8(name);
    const std::filesystem::path temporary = platform::path_from_utf8(name + ".part");
    // Takes the error number as an argument, since removing the temporary file may change errno
    // before the message is made.
    auto failed = [&](int error_number) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "ERROR: cannot write '" + printable(name) + "': " + std::strerror(error_number);
    };
    std::FILE* file = platform::open_file(temporary, "wb");
    if (file == nullptr) return failed(errno);
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Kept now because closing the file may overwrite errno.
    const int write_error = errno;
    // The close comes first in the condition so that it happens even after a short write. It also
    // flushes buffered bytes, so its failure means that the index is not whole.
    if (std::fclose(file) != 0 || !written) return failed(written ? errno : write_error);
    std::error_code error;
    std::filesystem::rename(temporary, final_path, error);
    if (error) return failed(error.value());
    return std::nullopt;
}

std::optional<SpatialIndex> load_spatial_index(std::string_view input_path, const LasFileReader& reader,
                                               std::string& warning) {
    warning.clear();
    const std::string name = index_name(input_path);
    const std::filesystem::path path = platform::path_from_utf8(name);
    std::error_code error;
    // No warning here: having no sidecar is the ordinary case. A path whose existence cannot be
    // determined counts as absent too.
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    const std::string unusable = "WARNING: the index '" + printable(name) + "' ";
    const uintmax_t size = std::filesystem::file_size(path, error);
    // The runs are those of the file as it is cut now: any other size is no
    // index of it, and is not read into memory.
    const std::vector<IndexRun> expected = runs_of(reader);
    if (error || size != kHeaderBytes + kChecksumBytes + expected.size() * kRunBytes) {
        warning = unusable + "cannot be read: not used";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::open_file(path, "rb"), &std::fclose);
        if (!file || std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
            warning = unusable + "cannot be read: not used";
            return std::nullopt;
        }
    }
    Fnv check;
    check.add(bytes.data(), bytes.size() - kChecksumBytes);
    const unsigned char* at = bytes.data();
    // The length was checked above, so these fixed offsets lie inside the buffer. The run count
    // must agree with that length, which keeps the loop below within both the bytes and the
    // expected runs.
    if (std::memcmp(at, kMagic, sizeof kMagic) != 0 || get<uint32_t>(at + 8) != kVersion ||
        get<uint64_t>(bytes.data() + bytes.size() - kChecksumBytes) != check.value ||
        get<uint64_t>(at + 40) != (bytes.size() - kHeaderBytes - kChecksumBytes) / kRunBytes) {
        warning = unusable + "is damaged: not used";
        return std::nullopt;
    }
    SpatialIndex index;
    index.input_size = get<uint64_t>(at + 16);
    index.input_mtime = get<int64_t>(at + 24);
    index.digest = get<uint64_t>(at + 32);
    const uint64_t runs = get<uint64_t>(at + 40);
    int64_t covered = 0;
    for (uint64_t i = 0; i < runs; ++i) {
        const unsigned char* r = at + kHeaderBytes + i * kRunBytes;
        IndexRun run{get<int64_t>(r), get<int64_t>(r + 8), get<int32_t>(r + 16), get<int32_t>(r + 20),
                     get<int32_t>(r + 24), get<int32_t>(r + 28)};
        if (run.first_point != expected[i].first_point || run.point_count != expected[i].point_count) {
            warning = unusable + "is damaged: not used";
            return std::nullopt;
        }
        covered += run.point_count;
        index.runs.push_back(run);
    }
    uint64_t input_size = 0;
    int64_t input_mtime = 0;
    uint64_t digest = 0;
    // The identity is computed last, as it reads the input's header again, and it must come before
    // the comparisons, which use the values it fills in.
    if (covered != reader.point_count || !input_identity(input_path, reader, input_size, input_mtime, digest) ||
        input_size != index.input_size || input_mtime != index.input_mtime || digest != index.digest) {
        warning = unusable + "is not that of the file as it is now: not used";
        return std::nullopt;
    }
    return index;
}

}  // namespace tavrine
