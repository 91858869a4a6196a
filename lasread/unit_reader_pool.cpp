#include "lasread/unit_reader_pool.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/usable_cpus.h"

namespace tavrine {

size_t threads_or_every_core(unsigned asked) { return asked != 0 ? asked : platform::usable_cpu_count(); }

UnitReaderPool::UnitReaderPool() = default;
UnitReaderPool::~UnitReaderPool() = default;

size_t UnitReaderPool::open_readers(const LasFileReader& reader, size_t wanted) {
    assert(open_ == 0 || reader.get_stream() == file_);
    file_ = reader.get_stream();
    while (open_ < wanted) {
        // Descriptors or memory that run out for another reader mean fewer
        // workers: the file still reads, down to the one reader alone.
        try {
            if (open_ == readers_.size()) readers_.push_back(std::make_unique<UnitPointReader>());
            if (!readers_[open_]->open(reader)) {
                readers_[open_]->close();
                break;
            }
            ++open_;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    return std::min(open_, wanted);
}

size_t UnitReaderPool::read(const LasFileReader& reader, std::span<const PointUnit> units, size_t threads,
                            size_t fewest_workers, const Pass& pass) {
    fewest_workers = std::max<size_t>(fewest_workers, 1);
    size_t done = 0;
    for (size_t wanted = threads; done < units.size();) {
        wanted = std::min(wanted, units.size() - done);
        if (wanted < fewest_workers) break;
        const size_t open = open_readers(reader, wanted);
        if (open < fewest_workers) break;
        const UnitPass pass_made = pass(units.subspan(done), Readers(readers_.data(), open));
        done += pass_made.done;
        if (!pass_made.memory_refused) break;
        // Memory ran out: half the workers, with what the pool held given
        // back, go on from the unit it ran out at.
        release();
        wanted = open / 2;
    }
    // The one reader goes on, and may need all the memory there is: readers
    // kept for the next file would be in its way.
    if (done < units.size()) release();
    return done;
}

namespace {

// One pass of read_in_any_order over `units`, which start at index `first`
// of the caller's.
UnitPass read_pass_in_any_order(std::span<const PointUnit> units, size_t first, UnitReaderPool::Readers readers,
                                const std::stop_token& stop, const UnitReaderPool::ReadUnit& read_unit) {
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::atomic<size_t> next{0};
    std::atomic<size_t> first_failed{kNone};
    std::atomic<bool> halted{false};
    std::mutex error_mutex;
    std::exception_ptr error;  // the first thing read_unit threw
    // Each entry is written by the one thread that took its unit, and read
    // once they are all joined.
    std::vector<UnitRead> outcomes(units.size(), UnitRead::failed);
    // Units are taken in batches, so that a file of tiny chunks costs each
    // thread one claim and one read from the system per batch, not per unit.
    const std::vector<size_t> batch_starts = unit_batch_starts(units, kRunPoints, readers.size());
    const size_t batches = batch_starts.size() - 1;
    auto work = [&](size_t worker, bool calling) {
        UnitPointReader& reader = *readers[worker];
        for (;;) {
            if (halted.load(std::memory_order_relaxed) || stop.stop_requested()) return;
            const size_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= batches || batch_starts[b] > first_failed.load(std::memory_order_relaxed)) return;
            const size_t batch_size = batch_starts[b + 1] - batch_starts[b];
            reader.read_ahead_to(batch_bytes_end(units.subspan(batch_starts[b], batch_size)));
            for (size_t u = batch_starts[b]; u < batch_starts[b + 1]; ++u) {
                if (u > first_failed.load(std::memory_order_relaxed) || halted.load(std::memory_order_relaxed) ||
                    stop.stop_requested())
                    return;
                UnitRead outcome = UnitRead::failed;
                try {
                    outcome = read_unit(first + u, reader, calling);
                } catch (...) {
                    const std::lock_guard lock(error_mutex);
                    if (!error) error = std::current_exception();
                    halted.store(true, std::memory_order_relaxed);
                    return;
                }
                outcomes[u] = outcome;
                if (outcome != UnitRead::read) {
                    size_t failed = first_failed.load(std::memory_order_relaxed);
                    while (u < failed && !first_failed.compare_exchange_weak(failed, u, std::memory_order_relaxed)) {
                    }
                    break;  // the batch's later units come after a failed one
                }
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        // A thread beyond the batches would find none to take.
        for (size_t w = 1; w < std::min(readers.size(), batches); ++w) {
            // A thread the system refuses, or the memory for it, is done without.
            try {
                helpers.emplace_back(work, w, false);
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        work(0, true);
    }  // the helpers are joined here: what they stored is visible from now on
    if (error) std::rethrow_exception(error);

    UnitPass pass;
    while (pass.done < units.size() && outcomes[pass.done] == UnitRead::read) ++pass.done;
    pass.memory_refused = pass.done < units.size() && outcomes[pass.done] == UnitRead::memory_refused;
    return pass;
}

}  // namespace

size_t UnitReaderPool::read_in_any_order(const LasFileReader& reader, std::span<const PointUnit> units,
                                         size_t threads, std::stop_token stop, const ReadUnit& read_unit) {
    // One worker is the one reader's work on another stream: worth nothing;
    // nor is one beyond the batches, which would find none to take.
    threads = std::min(threads, unit_batch_starts(units, kRunPoints, threads).size() - 1);
    return read(reader, units, threads, 2, [&](std::span<const PointUnit> left, Readers readers) {
        return read_pass_in_any_order(left, static_cast<size_t>(left.data() - units.data()), readers, stop,
                                      read_unit);
    });
}

void UnitReaderPool::close() {
    for (const auto& reader : readers_) reader->close();
    open_ = 0;
    file_ = nullptr;
}

void UnitReaderPool::release() {
    readers_.clear();
    readers_.shrink_to_fit();
    open_ = 0;
    file_ = nullptr;
}

}  // namespace tavrine
