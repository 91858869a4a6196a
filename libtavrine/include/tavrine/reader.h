#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "tavrine/columns.h"
#include "tavrine/error.h"
#include "tavrine/export.h"
#include "tavrine/extra_attribute.h"
#include "tavrine/header_record.h"
#include "tavrine/header_summary.h"
#include "tavrine/selection.h"

namespace tavrine {

// Consecutive points of a file, from `first` on.
struct PointRange {
    uint64_t first = 0;
    uint64_t count = 0;

    friend bool operator==(const PointRange&, const PointRange&) = default;
};

struct ReadOptions {
    // Threads decoding one read; 0: every CPU this process may run on (its
    // affinity mask, bounded by a CPU quota). The values read are the same
    // whatever the count.
    unsigned threads = 0;
    // Refuses anything but a regular file (a named pipe, a device, a
    // terminal) at once, never waiting on it: for a look at a file that must
    // end whatever is behind the name. OpenError with ENXIO, its what()
    // "ERROR: cannot open file 'NAME': not a regular file".
    bool regular_file_only = false;
    // Set: every read gives x, y (and z, where both systems have a vertical
    // part) in this coordinate system (EPSG:4326, WKT, PROJJSON ...), easting
    // or longitude first, as the command line's --to-crs writes them; a read
    // of x needs y too, and heights not read count as 0. Open throws Error
    // when the file states no system (and from_crs names none) or no
    // transform can be made. X, Y and Z stay the stored integers.
    std::optional<std::string> to_crs{};
    // The system the points are in, for a file that states none; it
    // overrides the file's own with a warning among messages().
    std::optional<std::string> from_crs{};
};

// Follows one read and may stop it. Either may be left empty.
struct ReadControl {
    // A stop requested through it, from any thread, ends the read within a
    // unit of points (a KVR chunk, 4,096 LAS records) or 4,096 points of the
    // one reader: read then throws Cancelled, and the arrays hold no points
    // to rely on. A read that was done when the stop came returns as usual.
    std::stop_token stop{};
    // Called on the thread that called read, with the points of the range
    // stored so far: once as the read starts (with 0), then after each unit
    // that thread reads and every 4,096 points the one reader reads; not
    // while a pipe blocks or the other threads finish their last units.
    // What it throws ends the read (the other threads stop at their next
    // unit) and comes out of read.
    std::function<void(uint64_t points_stored)> progress{};
};

// An open LAS or KVR file whose points are read into the caller's arrays.
//
//     tavrine::Reader reader = tavrine::Reader::open("tile.kvr");
//     std::vector<double> x(std::min<uint64_t>(reader.point_count(), 1'000'000));  // world x
//     reader.read(0, x.size(), {.x = x});
//
// A reader may be shared by threads: its reads take turns, each under the
// reader's own lock, so that every read gets exactly the points it asks for
// while the others wait. Reads of different readers run side by side.
class TAVRINE_API Reader {
public:
    // Opens the file and reads its header. Throws OpenError when the file
    // cannot be opened (or, with options.regular_file_only, is no regular
    // file), Error when it is no LAS or KVR file this library reads,
    // std::invalid_argument for a path holding a NUL byte (which the system
    // would take for the end of the name).
    [[nodiscard]] static Reader open(const std::filesystem::path& path, ReadOptions options = {});

    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;
    ~Reader();

    const HeaderSummary& header() const;
    // The points there are to read: the header's count. Only a claim: a
    // damaged file may claim far more points than it holds, up to 2^63 - 1.
    // Arrays sized by it want a look at the file's size first (an
    // uncompressed record takes header().point_data_record_length bytes), or
    // reads in blocks, which end where the points end.
    uint64_t point_count() const;
    // The threads each read may decode on: the count asked for, or for 0
    // the CPUs this process may run on.
    size_t threads() const;
    // The columns the file's points hold, in the order of Field.
    std::span<const FieldInfo> fields() const;
    bool has_field(Field field) const;
    // 0 when the points carry no extra bytes.
    size_t extra_bytes_per_point() const;
    // What the extra bytes hold, as the file describes them; none without a description.
    std::span<const ExtraAttribute> extra_attributes() const;
    // The file's VLRs, then its EVLRs, in file order.
    std::span<const HeaderRecord> records() const;
    // The lines the reader has said about the file, in order, as the command
    // line prints them: the warnings of opening it ("WARNING: point size 20
    // too small for point type 1 ..."), then those of the reads, including
    // the lines an IncompleteFileError carries.
    std::vector<std::string> messages() const;
    // The points a read can start at without decoding a point before them:
    // for a KVR file the first point of each chunk its chunk table lists, in
    // order, from 0 (as far as the chunks are of a size the parallel read
    // takes; {0} without a table); empty for uncompressed points, where every
    // point is such a start. A program that cuts a file into ranges at these
    // points decodes every chunk once.
    std::vector<uint64_t> chunk_starts() const;
    // The units a read is cut into, in file order: the chunks a KVR file's
    // chunk table lists, runs of 4,096 records of a LAS file. A read that
    // starts at a unit's first point decodes nothing before it, and one that
    // stays inside the unit decodes nothing after it: reads of points spread
    // over a file (a preview's sample) decode each point once. They may stop
    // short of point_count(), or be none (a KVR file without a usable chunk
    // table, a stream that cannot seek); of a LAS file only the records that
    // lie inside the file are listed, whatever its header claims.
    std::vector<PointRange> units() const;

    // Reads the points [first, first + count) into the buffers' columns.
    // Throws IncompleteFileError when the file's points end before; throws
    // std::out_of_range for points beyond point_count(), and
    // std::invalid_argument for a column too short or one the file lacks.
    // A file opened on a stream that cannot seek (a pipe, /dev/stdin) is read
    // forward only: a read may start where the last one ended or further on,
    // and throws Error for a point before that. `control` may stop the read
    // (throwing Cancelled) and hears how far it got; the reader reads on
    // as usual afterwards.
    void read(uint64_t first, uint64_t count, const PointBuffers& buffers, const ReadControl& control = {});

    // What a read of a selection did: the points it stored, and those of the
    // range that passed every test of the selection but `every`.
    struct Selected {
        uint64_t kept = 0;
        uint64_t passed = 0;
    };
    // Reads the points [first, first + count) that `selection` keeps into the
    // buffers' first positions, in file order, as the command line writes
    // them, and answers how many. The buffers need room for `count` points.
    // `passed_before` is the number of points before `first` that passed (the
    // `passed` of the reads before, from the file's first point): its every
    // Nth point counts per file however the file is cut into reads. Throws
    // Error when the selection wants GPS time and the points have none, and
    // otherwise as read does; an IncompleteFileError counts the points kept.
    // One thread reads a selection; with areas, the runs that the file's
    // valid spatial index (write_index) says no area holds are not read, and
    // an index that does not fit the file is said among the messages once.
    // The points stored are the same with or without an index.
    Selected read(uint64_t first, uint64_t count, const PointBuffers& buffers, const Selection& selection,
                  uint64_t passed_before = 0, const ReadControl& control = {});

private:
    struct State;
    struct Reading;  // the one read both reads share
    explicit Reader(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;  // null only once moved from
};

}  // namespace tavrine
