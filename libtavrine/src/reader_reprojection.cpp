/*
 * Moves the x, y and z columns of a finished read into another coordinate system, in place. `make`
 * builds the set-up once when the file is opened, and `apply` runs after each read over the points
 * stored. Large reads are split into ranges, one per worker, which share only the count of
 * untransformed points.
 */
#include "reader_reprojection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "tavrine/error.h"

namespace tavrine {

namespace {

// Points one thread transforms at least: fewer cost more to hand out than
// to do.
constexpr size_t kPointsPerThread = 16'384;

double load(std::span<double> column, size_t stride, size_t i) {
    if (stride == 0) return column[i];
    double value;
    // The stride is in bytes, from one record's value to the next: with stride 24, point 2 lies 48
    // bytes in. A value inside a record need not be aligned for a double, hence memcpy.
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(column.data()) + i * stride, sizeof value);
    return value;
}

void store(std::span<double> column, size_t stride, size_t i, double value) {
    if (stride == 0) {
        column[i] = value;
        return;
    }
    std::memcpy(reinterpret_cast<unsigned char*>(column.data()) + i * stride, &value, sizeof value);
}

void transform_range(WorldTransform& transform, const PointBuffers& b, size_t begin, size_t end) {
    const bool with_z = !b.z.empty();
    for (size_t i = begin; i < end; ++i) {
        double x = load(b.x, b.record_stride, i);
        double y = load(b.y, b.record_stride, i);
        double z = with_z ? load(b.z, b.record_stride, i) : 0.0;
        transform.apply(x, y, z);
        store(b.x, b.record_stride, i, x);
        store(b.y, b.record_stride, i, y);
        if (with_z) store(b.z, b.record_stride, i, z);
    }
}

}  // namespace

std::unique_ptr<ReaderReprojection> ReaderReprojection::make(const LasHeader& header, const ReadOptions& options,
                                                             MessageSink& messages) {
    if (!options.to_crs) {
        if (options.from_crs) throw std::invalid_argument("--from-crs: needs --to-crs");
        return nullptr;
    }
    ReprojectionSetUp setup = set_up_reprojection(header, *options.to_crs, options.from_crs);
    // Warnings go out before the error is thrown, so the sink has them even when the set-up is
    // refused.
    for (const std::string& warning : setup.warnings) messages.line(warning);
    if (setup.error) throw Error(*setup.error);
    return std::make_unique<ReaderReprojection>(std::move(setup));
}

void ReaderReprojection::apply(const PointBuffers& buffers, size_t count, size_t threads,
                               MessageSink& messages) const {
    if (buffers.x.empty() && buffers.y.empty() && buffers.z.empty()) return;
    // Comes before the look at `count`: Reader calls with a count of 0 before reading, just to
    // have this mismatch refused early.
    if (buffers.x.empty() != buffers.y.empty())
        throw std::invalid_argument("tavrine: a read into another coordinate system needs x and y together");
    if (buffers.x.empty() || count == 0) return;  // heights alone keep the file's
    // The counter keeps growing from read to read, so this call's share is a difference. That
    // holds only while no other `apply` transforms points on the same set-up; Reader keeps its
    // lock for this.
    const int64_t untransformed_before = setup_.untransformed->load();
    // Whole batches set the number of workers: 100,000 points make 6, or 4 where only 4 threads
    // are allowed; 10,000 make 0, raised to 1.
    const size_t workers = std::clamp<size_t>(count / kPointsPerThread, 1, std::max<size_t>(threads, 1));
    if (workers == 1) {
        const std::unique_ptr<WorldTransform> transform = setup_.transform->clone();
        transform_range(*transform, buffers, 0, count);
    } else {
        std::vector<std::unique_ptr<WorldTransform>> transforms;
        // All copies are made before a thread starts, as growing the vector would pull it from
        // under a running part.
        for (size_t w = 0; w < workers; ++w) transforms.push_back(setup_.transform->clone());
        auto part = [&](size_t w) {
            // Each range starts where the one before ends: 100,000 points on 6 workers give 0 to
            // 16,666, then 16,666 to 33,333.
            transform_range(*transforms[w], buffers, count * w / workers, count * (w + 1) / workers);
        };
        // Declared after what the threads use, so its destructor joins them before the transforms
        // go and before the counter is read again.
        std::vector<std::jthread> pool;
        for (size_t w = 1; w < workers; ++w) {
            try {
                pool.emplace_back(part, w);
            } catch (const std::system_error&) {
                part(w);  // a thread the system would not start: done here instead
            }
        }
        part(0);
    }
    const int64_t untransformed = setup_.untransformed->load() - untransformed_before;
    if (untransformed > 0) {
        // Carries just this call's count, so that the warning doesn't repeat points of earlier
        // reads.
        ReprojectionSetUp counted;
        counted.untransformed = std::make_shared<std::atomic<int64_t>>(untransformed);
        if (const std::optional<std::string> warning = untransformed_warning(counted)) messages.line(*warning);
    }
}

}  // namespace tavrine
