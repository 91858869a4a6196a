#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "las/message_sink.h"
#include "lasread/point_filter.h"
#include "lasread/point_selection.h"
#include "lasread/unit_reader_pool.h"

namespace tavrine {

class AbandonedOutputs;

// What the user chose; one instance lives as long as the program.
struct ConversionOptions {
    double precision = 0.0;               // 0: keep the file's scale factors
    std::string parse_string = "original";  // or "original": take it from the file
    std::optional<std::string> forced_format;  // none, or a forcible form's name: "pts", "txt", "csv"
    bool overwrite = false;
    std::optional<std::string> separator;  // a separator name of the text writer; none: space
    std::optional<std::string> line_end;   // a line end name of the text writer; none: CR LF
    bool stored_values = false;            // formats 6-10: classes and returns as stored
    unsigned threads = 0;                  // threads converting one file; 0: every CPU this process may run on
    // With several threads, a file is converted in units: runs of this many
    // records of an uncompressed file, the chunks of a KVR file. A chunk of
    // more than max_unit_points is left to one thread. (Tests make both small.)
    int64_t run_points = kRunPoints;
    int64_t max_unit_points = kMaxUnitPoints;
    // A file of fewer points goes to one thread: the workers' streams,
    // buffers and threads cost about a millisecond per file, more than they
    // save on a small tile, and batches hold thousands of those.
    int64_t min_parallel_points = 65'536;
    // The units' text in memory at once, by an estimate of a line; beyond it
    // fewer threads share a file (peak memory stays near 32 MiB).
    int64_t text_in_flight_bytes = int64_t{20} << 20;

    // The thread count to use: every CPU this process may run on for 0.
    size_t worker_threads() const { return threads_or_every_core(threads); }
    std::optional<std::string> output_dir;  // none: each output beside its input
    // The output of the one input goes there, in the form it would have
    // without it; none: the name follows from the input.
    std::optional<std::string> output_file;
    // Borrowed, open for the whole run. Set: the text goes there, in the form
    // its file would have, and no output file is named, checked or made.
    std::FILE* output_stream = nullptr;
    // Borrowed, for the whole run: where each file's reader and writer say
    // what went wrong with it. None: standard error, as the programs print it.
    MessageSink* messages = nullptr;
    // Borrowed, for the whole run, when set: each file's output name once it
    // is chosen, for a caller that reports it. Choosing it again would read
    // the input's header again, which a pipe gives only once.
    std::string* chosen_output = nullptr;
    // Borrowed, for the whole run, when set: clears each output folder of the
    // temporary files that killed runs left, before the first output there.
    AbandonedOutputs* abandoned_outputs = nullptr;

    // Set: x and y (and z, where both systems have a vertical part) are
    // written in this coordinate system, from the file's own or from_crs.
    std::optional<std::string> to_crs;
    std::optional<std::string> from_crs;

    // The points each file keeps; empty: all of them.
    PointSelection selection;
    // Borrowed, for the whole run, when set: each file's points read and
    // kept, once it is done with.
    FilterCount* point_counts = nullptr;

    void set_precision(double value) { precision = value; }
    void set_parse_string(std::string_view text) { parse_string = text; }
    void set_forced_format(std::optional<std::string_view> text) {
        forced_format = text ? std::optional<std::string>(*text) : std::nullopt;
    }
    void set_overwrite(bool value) { overwrite = value; }
    void set_threads(unsigned count) { threads = count; }
    void set_separator(std::optional<std::string_view> name) {
        separator = name ? std::optional<std::string>(*name) : std::nullopt;
    }
    void set_output_dir(std::optional<std::string_view> folder) {
        output_dir = folder ? std::optional<std::string>(*folder) : std::nullopt;
    }
    void set_output_stream(std::FILE* stream) { output_stream = stream; }
};

}  // namespace tavrine
