#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tavrine/point_sample.h"
#include "tavrine/reader.h"

namespace tavrine {

struct TopViewOptions {
    // The picture's size in pixels, each 1 to kLargestTopView.
    uint32_t width = 256;
    uint32_t height = 256;
    // The points read for it (sample_points).
    uint64_t max_points = SampleOptions{}.max_points;
};

inline constexpr uint32_t kLargestTopView = 8192;

// A file seen from above, north up: the sample's points binned into square
// cells that fit the picture (centred; the rest transparent), each cell
// showing its highest point, coloured by the file's colours where the
// points have them and by height otherwise (low blue and green through
// yellow and brown to white), lit from the north-west so that the relief
// shows. Cells between the sampled points take their neighbours' look, as
// far as the sample's spacing.
struct TopView {
    uint32_t width = 0;
    uint32_t height = 0;
    // 4 bytes a pixel, red, green, blue, alpha; row after row from the top
    // (north) left (west) corner. Alpha 0 where there is no point.
    std::vector<uint8_t> rgba;
    bool file_colours = false;  // coloured by the points' own colours, not by height
};

// Draws the sample. Throws std::invalid_argument for a size outside 1 to
// kLargestTopView. An empty sample draws a transparent picture.
[[nodiscard]] TopView draw_top_view(const PointSample& sample, const TopViewOptions& options = {});

// sample_points(path, {options.max_points}, control), then draw_top_view:
// what the dialog shows beside a file's summary and `tavrine --preview`
// writes. Throws as sample_points does.
[[nodiscard]] TopView top_view(const std::filesystem::path& path, const TopViewOptions& options = {},
                                           const ReadControl& control = {});

}  // namespace tavrine
