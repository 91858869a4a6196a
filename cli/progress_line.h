#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tavrine/app/progress_rate.h"

namespace tavrine {

// What the terminal bar knows about the file being converted.
struct ProgressState {
    int32_t file_index = 0;  // from 0
    int32_t file_count = 0;  // below 2: a single file, no place in a batch shown
    int64_t done_points = 0;
    int64_t total_points = 0;
    std::chrono::steady_clock::time_point started;  // when the file's points began
};

// The text of the bar's line for `state` at clock reading `now`, made to fit
// `width` terminal columns less one (a write into the last column wraps on
// some terminals). From a wide terminal down, it drops the words, then the
// bar, the rate and the batch place, keeping the percentage longest:
//
//   file 2/5  45% [#########           ] 4,500,000/10,000,000 points 1.50M points/s 0:03 left
//
// The rate and the time left are the library's (progress_rate: a second of
// work and some points done, the average over the file so far).
std::string progress_line(const ProgressState& state, std::chrono::steady_clock::time_point now, int width);

}  // namespace tavrine
