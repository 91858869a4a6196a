#include "tavrine/app/top_view.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "cell_grid.h"
#include "height_palette.h"

namespace tavrine {

namespace {

// How far the gaps between sampled points close, in cells: never beyond a
// few, which would smear a lake (no returns) or the tile's corners over.
constexpr int kMostGapPasses = 32;
// Heights outside the middle 98 % of the sample (a bird, a noisy return)
// take the end colours instead of squeezing the ramp.
constexpr double kHeightQuantile = 0.01;
// Light from the north-west, 45 degrees up: toward the light, per unit of
// (east, north, up).
constexpr float kLightEast = -0.5f, kLightNorth = 0.5f, kLightUp = 0.70710678f;

void check_size(const TopViewOptions& options) {
    for (uint32_t side : {options.width, options.height}) {
        if (side < 1 || side > kLargestTopView)
            throw std::invalid_argument("tavrine: a top view of " + std::to_string(options.width) + "x" +
                                        std::to_string(options.height) + " pixels: each side must be 1 to " +
                                        std::to_string(kLargestTopView));
    }
}

// Where the sample lies on the picture: its cells are square, the sample's
// longer side fills the picture and the other is centred.
struct Placement {
    double west = 0, north = 0, cell = 1;  // world units
    uint32_t left = 0, top = 0, columns = 1, rows = 1;
};

Placement place(const PointSample& sample, uint32_t width, uint32_t height) {
    const auto [west, east] = std::minmax_element(sample.x.begin(), sample.x.end());
    const auto [south, north] = std::minmax_element(sample.y.begin(), sample.y.end());
    Placement p;
    p.west = *west;
    p.north = *north;
    const double across = *east - *west, along = *north - *south;
    p.cell = std::max(across / width, along / height);
    if (!(p.cell > 0) || !std::isfinite(p.cell)) {
        // One place only: it takes the middle cell.
        p.cell = 1;
        p.left = width / 2;
        p.top = height / 2;
        return p;
    }
    p.columns = static_cast<uint32_t>(std::min<double>(width, std::floor(across / p.cell) + 1));
    p.rows = static_cast<uint32_t>(std::min<double>(height, std::floor(along / p.cell) + 1));
    p.left = (width - p.columns) / 2;
    p.top = (height - p.rows) / 2;
    return p;
}

// Colours stored in 8 bits (every value below 256) count as they are,
// the usual 16 bits by their high byte.
bool colours_of_eight_bits(const PointSample& sample) {
    for (const std::vector<uint16_t>* channel : {&sample.red, &sample.green, &sample.blue}) {
        if (std::any_of(channel->begin(), channel->end(), [](uint16_t value) { return value > 255; })) return false;
    }
    return true;
}

bool has_colours(const PointSample& sample) {
    if (sample.red.size() != sample.size()) return false;
    for (size_t i = 0; i < sample.size(); ++i) {
        if (sample.red[i] != 0 || sample.green[i] != 0 || sample.blue[i] != 0) return true;
    }
    return false;
}

// The highest point of each cell, with its colour.
void bin(const PointSample& sample, const Placement& p, bool coloured, CellGrid& grid) {
    const float colour_scale = coloured && colours_of_eight_bits(sample) ? 1.0f : 1.0f / 257.0f;
    for (size_t i = 0; i < sample.size(); ++i) {
        const double column = std::floor((sample.x[i] - p.west) / p.cell);
        const double row = std::floor((p.north - sample.y[i]) / p.cell);
        if (!(column >= 0) || !(row >= 0)) continue;  // NaN too
        const size_t cell = (p.top + std::min<size_t>(static_cast<size_t>(row), p.rows - 1)) * grid.width + p.left +
                            std::min<size_t>(static_cast<size_t>(column), p.columns - 1);
        const auto z = static_cast<float>(sample.z[i]);
        if (grid.filled(cell) && !(z > grid.z[cell])) continue;
        grid.z[cell] = z;
        if (coloured) {
            grid.red[cell] = sample.red[i] * colour_scale;
            grid.green[cell] = sample.green[i] * colour_scale;
            grid.blue[cell] = sample.blue[i] * colour_scale;
        }
    }
}

// A gap closes up to the spacing of the sample's places: the runs when it
// was read at many places, its points when it is the whole file.
int gap_passes(const PointSample& sample, const Placement& p) {
    const double places = sample.runs.size() > 1 ? static_cast<double>(sample.runs.size()) : sample.size();
    const double spacing = std::sqrt(static_cast<double>(p.columns) * p.rows / std::max(places, 1.0));
    return static_cast<int>(std::clamp(std::ceil(spacing), 1.0, static_cast<double>(kMostGapPasses)));
}

// The heights whose colours are the ramp's ends.
std::pair<float, float> height_range(const PointSample& sample) {
    std::vector<double> z;
    z.reserve(sample.z.size());
    for (double value : sample.z) {
        if (std::isfinite(value)) z.push_back(value);
    }
    if (z.empty()) return {0.0f, 0.0f};
    const auto at = [&](double quantile) {
        auto nth = z.begin() + static_cast<ptrdiff_t>(quantile * static_cast<double>(z.size() - 1));
        std::nth_element(z.begin(), nth, z.end());
        return static_cast<float>(*nth);
    };
    const float low = at(kHeightQuantile);
    return {low, at(1 - kHeightQuantile)};
}

// How much light falls on the cell by the slope between the cells `reach`
// away on either side: 1 on level ground, less on slopes that face away
// from the light. Where gaps were closed, a reach of a few cells spans the
// steps between the closed cells, which would show as lines.
float light_at(const CellGrid& grid, size_t cell, float cell_size, int reach) {
    const uint32_t row = static_cast<uint32_t>(cell / grid.width), column = static_cast<uint32_t>(cell % grid.width);
    const auto height_or_own = [&](int64_t r, int64_t c) {
        if (r < 0 || c < 0 || r >= grid.height || c >= grid.width) return grid.z[cell];
        const size_t other = static_cast<size_t>(r) * grid.width + static_cast<size_t>(c);
        return grid.filled(other) ? grid.z[other] : grid.z[cell];
    };
    const float run = 2.0f * static_cast<float>(reach) * cell_size;
    const float east = (height_or_own(row, int64_t{column} + reach) - height_or_own(row, int64_t{column} - reach)) / run;
    const float north = (height_or_own(int64_t{row} - reach, column) - height_or_own(int64_t{row} + reach, column)) / run;
    // The surface's normal is (-east, -north, 1), unnormalised.
    const float facing = (-east * kLightEast - north * kLightNorth + kLightUp) /
                         std::sqrt(east * east + north * north + 1);
    return std::max(facing, 0.0f) / kLightUp;
}

uint8_t channel(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f); }

}  // namespace

TopView draw_top_view(const PointSample& sample, const TopViewOptions& options) {
    check_size(options);
    TopView view;
    view.width = options.width;
    view.height = options.height;
    view.rgba.assign(static_cast<size_t>(view.width) * view.height * 4, 0);
    if (sample.size() == 0) return view;

    view.file_colours = has_colours(sample);
    const Placement p = place(sample, view.width, view.height);
    CellGrid grid(view.width, view.height, view.file_colours);
    bin(sample, p, view.file_colours, grid);
    const int passes = gap_passes(sample, p);
    close_gaps(grid, p.left, p.top, p.columns, p.rows, passes);
    const int reach = std::clamp(passes / 3, 1, 4);

    const auto [low, high] = height_range(sample);
    const float span = high > low ? high - low : 1.0f;
    // Colours of the file's own are a photograph's: its light is in them.
    const float shading = view.file_colours ? 0.25f : 0.5f;
    for (size_t cell = 0; cell < grid.z.size(); ++cell) {
        if (!grid.filled(cell)) continue;
        std::array<float, 3> colour;
        if (view.file_colours) {
            colour = {grid.red[cell], grid.green[cell], grid.blue[cell]};
        } else {
            colour = height_colour(high > low ? (grid.z[cell] - low) / span : 0.5f);
        }
        const float light = 1 - shading + shading * light_at(grid, cell, static_cast<float>(p.cell), reach);
        uint8_t* pixel = &view.rgba[4 * cell];
        for (int k = 0; k < 3; ++k) pixel[k] = channel(colour[static_cast<size_t>(k)] * light);
        pixel[3] = 255;
    }
    return view;
}

TopView top_view(const std::filesystem::path& path, const TopViewOptions& options, const ReadControl& control) {
    check_size(options);
    return draw_top_view(sample_points(path, {.max_points = options.max_points}, control), options);
}

}  // namespace tavrine
