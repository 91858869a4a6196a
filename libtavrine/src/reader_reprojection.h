#pragma once

#include <cstddef>
#include <memory>

#include "convert/reprojection_setup.h"
#include "las/message_sink.h"
#include "tavrine/columns.h"
#include "tavrine/reader.h"

namespace tavrine {

// A reader's points written in another coordinate system: the world
// columns of a read are transformed once stored, in batches on the read's
// threads, each with a copy of the transform of its own.
class ReaderReprojection {
public:
    // None without options.to_crs. Throws Error when the file's system (or
    // options.from_crs) and options.to_crs give no transform, in the command
    // line's words; what the records say goes to `messages`.
    static std::unique_ptr<ReaderReprojection> make(const LasHeader& header, const ReadOptions& options,
                                                    MessageSink& messages);

    explicit ReaderReprojection(ReprojectionSetUp setup) : setup_(std::move(setup)) {}

    // The first `count` points of the buffers' x, y and z columns; heights
    // that are not asked for count as 0. Throws std::invalid_argument for x
    // without y or y without x. Points the systems give no position to are
    // set to infinity and said once to `messages`.
    void apply(const PointBuffers& buffers, size_t count, size_t threads, MessageSink& messages) const;

private:
    ReprojectionSetUp setup_;
};

}  // namespace tavrine
