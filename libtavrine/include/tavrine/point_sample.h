#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrine/export.h"
#include "tavrine/point_units.h"
#include "tavrine/reader.h"

namespace tavrine {

struct SampleOptions {
    // The most points the sample holds and the most that are decoded: a
    // file of more gives a sample spread over all of it. At least 1.
    uint64_t max_points = 200'000;
};

// Some of a file's points, read as Reader::read gives them, for a look at
// the file rather than its conversion.
struct PointSample {
    uint64_t file_points = 0;  // the header's count
    // The runs of the file the points come from, in file order; the points
    // below are theirs, run after run.
    std::vector<PointRange> runs;
    // World coordinates (raw * scale factor + offset).
    std::vector<double> x, y, z;
    // The points' colours as stored; empty when the points have none.
    std::vector<uint16_t> red, green, blue;
    // Why the sample holds fewer points than planned (the points ended
    // early: "WARNING: end-of-file after ..."); empty when it holds them all.
    std::string message;

    size_t size() const { return x.size(); }
};

// Reads a sample of the file's points: all of them when there are at most
// `max_points`; else runs spread evenly over the file. A KVR file gives the
// first points of chunks spread over its chunk table (2,048 chunks at most,
// each decoded once and only as far as its run); a LAS file short runs of
// records spread over the records it holds. A KVR file whose chunks cannot
// be told apart gives its first `max_points` points. Memory grows with the
// points read, never with what the header claims.
//
// Only a regular file is read: anything else (a named pipe, a device) is
// refused at once with OpenError, "ERROR: cannot open file 'NAME': not a
// regular file", since what is behind it might never come. Throws as
// Reader::open does for a file it cannot read, Cancelled when `control`
// stops it; a file whose points end early, also after the records or chunks
// it holds when its header claims more, gives the points read before their
// end, and says so in `message` as a conversion would. `control`'s progress
// hears the points sampled so far, on the calling thread.
[[nodiscard]] TAVRINE_API PointSample sample_points(const std::filesystem::path& path,
                                                    const SampleOptions& options = {},
                                                    const ReadControl& control = {});

}  // namespace tavrine
