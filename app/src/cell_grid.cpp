#include "cell_grid.h"

namespace tavrine {

CellGrid::CellGrid(uint32_t grid_width, uint32_t grid_height, bool with_colour)
    : width(grid_width), height(grid_height),
      z(static_cast<size_t>(grid_width) * grid_height, std::numeric_limits<float>::quiet_NaN()) {
    if (with_colour) {
        red.assign(z.size(), 0.0f);
        green.assign(z.size(), 0.0f);
        blue.assign(z.size(), 0.0f);
    }
}

namespace {

// The cells of the area around one cell, itself left out.
template <typename Visit>
void for_each_neighbour(uint32_t left, uint32_t top, uint32_t columns, uint32_t rows, uint32_t width, size_t cell,
                        Visit&& visit) {
    const auto row = static_cast<int64_t>(cell / width), column = static_cast<int64_t>(cell % width);
    for (int64_t r = row - 1; r <= row + 1; ++r) {
        if (r < top || r >= static_cast<int64_t>(top) + rows) continue;
        for (int64_t c = column - 1; c <= column + 1; ++c) {
            if (c < left || c >= static_cast<int64_t>(left) + columns || (r == row && c == column)) continue;
            visit(static_cast<size_t>(r) * width + static_cast<size_t>(c));
        }
    }
}

}  // namespace

// Pass by pass over the empty cells at the edge of the filled ones only, so
// that the work grows with the cells filled, not with the passes.
void close_gaps(CellGrid& grid, uint32_t left, uint32_t top, uint32_t columns, uint32_t rows, int passes) {
    const bool coloured = !grid.red.empty();
    std::vector<char> queued(grid.z.size(), 0);
    std::vector<size_t> edge;
    for (uint32_t row = top; row < top + rows; ++row) {
        for (uint32_t column = left; column < left + columns; ++column) {
            const size_t cell = static_cast<size_t>(row) * grid.width + column;
            if (!grid.filled(cell)) continue;
            for_each_neighbour(left, top, columns, rows, grid.width, cell, [&](size_t other) {
                if (!grid.filled(other) && !queued[other]) {
                    queued[other] = 1;
                    edge.push_back(other);
                }
            });
        }
    }
    std::vector<float> values;  // z, red, green, blue of each edge cell
    std::vector<size_t> next;
    for (int pass = 0; pass < passes && !edge.empty(); ++pass) {
        values.assign(4 * edge.size(), 0.0f);
        for (size_t i = 0; i < edge.size(); ++i) {
            float* sums = &values[4 * i];
            int neighbours = 0;
            for_each_neighbour(left, top, columns, rows, grid.width, edge[i], [&](size_t other) {
                if (!grid.filled(other)) return;
                sums[0] += grid.z[other];
                if (coloured) {
                    sums[1] += grid.red[other];
                    sums[2] += grid.green[other];
                    sums[3] += grid.blue[other];
                }
                ++neighbours;
            });
            for (int k = 0; k < 4; ++k) sums[k] /= static_cast<float>(neighbours);  // an edge cell has one at least
        }
        // Set after the pass: a cell filled in this pass is no neighbour yet.
        for (size_t i = 0; i < edge.size(); ++i) {
            grid.z[edge[i]] = values[4 * i];
            if (coloured) {
                grid.red[edge[i]] = values[4 * i + 1];
                grid.green[edge[i]] = values[4 * i + 2];
                grid.blue[edge[i]] = values[4 * i + 3];
            }
        }
        next.clear();
        for (size_t cell : edge) {
            for_each_neighbour(left, top, columns, rows, grid.width, cell, [&](size_t other) {
                if (!grid.filled(other) && !queued[other]) {
                    queued[other] = 1;
                    next.push_back(other);
                }
            });
        }
        edge.swap(next);
    }
}

}  // namespace tavrine
