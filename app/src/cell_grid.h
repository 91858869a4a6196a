#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tavrine {

// The cells of a top view: each cell's height and colour, NaN height where
// no point fell.
struct CellGrid {
    CellGrid(uint32_t grid_width, uint32_t grid_height, bool with_colour);

    bool filled(size_t cell) const { return z[cell] == z[cell]; }  // false for NaN

    uint32_t width, height;
    std::vector<float> z;
    std::vector<float> red, green, blue;  // empty without colour
};

// Fills each empty cell that borders on filled ones with their mean height
// and colour, `passes` times over, so that a gap up to twice that many
// cells wide closes; the cells outside [left, left + columns) x [top, top +
// rows) stay as they are.
void close_gaps(CellGrid& grid, uint32_t left, uint32_t top, uint32_t columns, uint32_t rows, int passes);

}  // namespace tavrine
