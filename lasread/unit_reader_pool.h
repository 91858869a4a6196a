#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

#include "lasread/las_file_reader.h"
#include "lasread/point_unit_plan.h"
#include "lasread/unit_point_reader.h"

namespace tavrine {

// How every parallel read cuts a file into units: runs of kRunPoints records
// of an uncompressed file, the chunks of a KVR file. A chunk of more than
// kMaxUnitPoints points is left to the one reader. A run's text (a few
// hundred kilobytes) stays in the caches between the worker that formats it
// and the writer that hands it to the system.
inline constexpr int64_t kRunPoints = 4'096;
inline constexpr int64_t kMaxUnitPoints = 1'000'000;

// `asked` threads; for 0, every CPU this process may run on (its affinity,
// bounded by a CPU quota: platform::usable_cpu_count).
size_t threads_or_every_core(unsigned asked);

// What one pass of workers over units came to.
struct UnitPass {
    size_t done = 0;              // units read and taken, from the first on
    bool memory_refused = false;  // memory ran out at the first unit not done: fewer workers may go on
};

// How one unit went, for read_in_any_order.
enum class UnitRead { read, failed, memory_refused };

// The unit readers that read one file's units on several threads, each on a
// stream of its own over the file the one reader opened (a duplicate of its
// stream, never the file's name again). Kept from file to file: a batch of
// thousands of tiles would otherwise build the readers' decoders for each.
//
// The pool takes fewer workers where the system refuses one (descriptors or
// memory for its reader, memory in a pass, a thread), and none below what a
// caller finds worth it: the units from the first one not done are then the
// one reader's, which goes on from there exactly as it reads alone.
class UnitReaderPool {
public:
    using Readers = std::span<const std::unique_ptr<UnitPointReader>>;
    // Reads `units` with `readers` (one per worker, at least the caller's
    // fewest) and answers how far it got.
    using Pass = std::function<UnitPass(std::span<const PointUnit> units, Readers readers)>;
    // Reads units[index] with `reader`, on the thread that called
    // read_in_any_order when `calling`.
    using ReadUnit = std::function<UnitRead(size_t index, UnitPointReader& reader, bool calling)>;

    UnitReaderPool();
    UnitReaderPool(const UnitReaderPool&) = delete;
    UnitReaderPool& operator=(const UnitReaderPool&) = delete;
    ~UnitReaderPool();

    // Reads `units` of the file `reader` has open (no other thread using
    // it) through `pass`, with up to `threads` readers and at least
    // `fewest_workers`. A pass that ran out of memory is tried again with half
    // as many workers on the units it did not do, once the pool has given
    // back what it held. Answers how many units were done, from the first
    // on; when some are left, the pool has given back everything, for the
    // one reader, which reads on from there, may need that memory. Between
    // two close() calls every call must name the same open file: the readers
    // stay open on it from call to call.
    size_t read(const LasFileReader& reader, std::span<const PointUnit> units, size_t threads, size_t fewest_workers,
                const Pass& pass);

    // read, with each unit read once by `read_unit` on up to `threads`
    // threads, the calling one among them, in no set order. A unit that
    // fails makes every later one useless: no thread takes one after it. A
    // stop requested through `stop` ends every thread at its next unit.
    // What `read_unit` throws ends every thread at its next unit and is
    // thrown again once all of them have stopped.
    size_t read_in_any_order(const LasFileReader& reader, std::span<const PointUnit> units, size_t threads,
                             std::stop_token stop, const ReadUnit& read_unit);

    // Lets go of the file; the readers' decoders stay for the next one.
    void close();
    // Gives back everything the pool holds.
    void release();
    // Readers held, open or not: what the pool keeps in memory.
    size_t held() const { return readers_.size(); }

private:
    // Opens readers on the file up to `wanted`; fewer when the system runs
    // out of descriptors or memory. Answers how many are open.
    size_t open_readers(const LasFileReader& reader, size_t wanted);

    std::vector<std::unique_ptr<UnitPointReader>> readers_;
    size_t open_ = 0;                        // readers_[0, open_) are open on the file
    const ByteStreamIn* file_ = nullptr;     // the stream they duplicate, while open_ > 0
};

}  // namespace tavrine
