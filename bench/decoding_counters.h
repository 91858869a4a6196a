#pragma once

// The counters every item decoding benchmark reports beside its time: how
// many decoding steps (bits, symbols, raw pieces) an item takes, and what
// one step costs, so that a change shows whether it made steps cheaper or
// fewer.

#include <cstddef>

#include <benchmark/benchmark.h>

namespace tavrine {

inline void report_decoding(benchmark::State& state, size_t items, size_t coded_bytes, size_t symbols) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(items));
    state.counters["coded_bytes_per_item"] = static_cast<double>(coded_bytes) / static_cast<double>(items);
    state.counters["symbols_per_item"] = static_cast<double>(symbols) / static_cast<double>(items);
    // Seconds per symbol, shown in ns by the reporter's prefix.
    state.counters["time_per_symbol"] = benchmark::Counter(
        static_cast<double>(symbols), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace tavrine
