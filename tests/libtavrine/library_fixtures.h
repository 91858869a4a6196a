#pragma once

// What the tests of the public library share: points that set every field,
// arrays for every column a file holds, and the command line's conversion of
// a file, run in-process, to compare against.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "convert/conversion_run.h"
#include "tavrine/reader.h"
#include "tests/convert/recording_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"

namespace tavrine::test {

// An airborne walk in which every field also takes values off the usual
// path: every flag set and clear, classes above 31, returns beyond 7 of up to
// 15, both scanner channel bits, scan angles up to the format's limits, a
// wave packet offset beyond 2^32.
inline std::vector<LasBuilderPoint> varied_points(size_t count, uint32_t seed, size_t extra_bytes = 0) {
    std::vector<LasBuilderPoint> points = KvrFileBuilder::walk_points(count, seed, extra_bytes);
    std::mt19937 random(seed + 1);
    auto below = [&](uint32_t n) { return random() % n; };
    for (LasBuilderPoint& p : points) {
        p.scan_direction_flag = below(2) == 1;
        p.edge_of_flight_line = below(5) == 0;
        p.synthetic = below(3) == 0;
        p.key_point = below(4) == 0;
        p.withheld = below(6) == 0;
        p.overlap = below(3) == 0;
        p.scanner_channel = static_cast<uint8_t>(below(4));
        if (below(8) == 0) p.classification = static_cast<uint8_t>(below(256));
        p.scan_angle = static_cast<int16_t>(below(8) == 0 ? (below(2) == 0 ? -30000 : 30000)
                                                          : static_cast<int>(below(10001)) - 5000);
        if (below(10) == 0) {
            p.number_of_returns = static_cast<uint8_t>(8 + below(8));
            p.return_number = static_cast<uint8_t>(1 + below(p.number_of_returns));
        }
        p.nir = static_cast<uint16_t>(below(65536));
        p.byte_offset_to_waveform_data += uint64_t{1} << 33;
        p.waveform_packet_size = static_cast<uint32_t>(below(1u << 31)) * 2u + 1u;
        p.x_t = static_cast<float>(below(2001)) / 7.0f - 100.0f;
        p.y_t = 1.0f / static_cast<float>(1 + below(100));
        p.z_t = -static_cast<float>(below(1000)) * 1e-7f;
    }
    return points;
}

// The version a file of this point format has at the least.
inline uint8_t version_minor_for(uint8_t point_data_format) {
    return point_data_format >= 6 ? 4 : point_data_format >= 4 ? 3 : 2;
}

// Arrays for every column a file holds, `count` points each.
struct ColumnArrays {
    std::vector<int32_t> X, Y, Z;
    std::vector<double> x, y, z;
    std::vector<uint16_t> intensity;
    std::vector<uint8_t> printed_return_number, printed_number_of_returns, scan_direction_flag, edge_of_flight_line;
    std::vector<uint8_t> printed_classification, synthetic, key_point, withheld, overlap, scanner_channel;
    std::vector<uint8_t> classification, return_number, number_of_returns, classification_flags;
    std::vector<int8_t> scan_angle_rank;
    std::vector<int16_t> scan_angle;
    std::vector<uint8_t> user_data;
    std::vector<uint16_t> point_source_id;
    std::vector<double> gps_time;
    std::vector<uint16_t> red, green, blue, nir;
    std::vector<uint8_t> wavepacket_index;
    std::vector<uint64_t> wavepacket_offset;
    std::vector<uint32_t> wavepacket_size;
    std::vector<float> return_point_wave_location, x_t, y_t, z_t;
    std::vector<uint8_t> extra_bytes;
    size_t extra_bytes_per_point = 0;

    // Bit for bit: damaged points may hold NaN times, which equal nothing.
    bool operator==(const ColumnArrays& other) const {
        bool same = extra_bytes_per_point == other.extra_bytes_per_point;
        ColumnArrays left = *this, right = other;
        left.each([&](Field field, const auto& column) {
            right.each([&](Field other_field, const auto& other_column) {
                if (field != other_field) return;
                same = same && column.size() == other_column.size() && sizeof column[0] == sizeof other_column[0] &&
                       (column.empty() || std::memcmp(column.data(), other_column.data(), column.size() * sizeof column[0]) == 0);
            });
        });
        return same;
    }

    // Calls `visit(field, column)` for every column.
    template <typename Visit>
    void each(Visit&& visit) {
        visit(Field::X, X); visit(Field::Y, Y); visit(Field::Z, Z);
        visit(Field::x, x); visit(Field::y, y); visit(Field::z, z);
        visit(Field::intensity, intensity);
        visit(Field::printed_return_number, printed_return_number); visit(Field::printed_number_of_returns, printed_number_of_returns);
        visit(Field::scan_direction_flag, scan_direction_flag);
        visit(Field::edge_of_flight_line, edge_of_flight_line);
        visit(Field::printed_classification, printed_classification); visit(Field::synthetic, synthetic);
        visit(Field::key_point, key_point); visit(Field::withheld, withheld);
        visit(Field::overlap, overlap); visit(Field::scanner_channel, scanner_channel);
        visit(Field::scan_angle_rank, scan_angle_rank); visit(Field::scan_angle, scan_angle);
        visit(Field::user_data, user_data); visit(Field::point_source_id, point_source_id);
        visit(Field::gps_time, gps_time);
        visit(Field::red, red); visit(Field::green, green); visit(Field::blue, blue); visit(Field::nir, nir);
        visit(Field::wavepacket_index, wavepacket_index);
        visit(Field::wavepacket_offset, wavepacket_offset);
        visit(Field::wavepacket_size, wavepacket_size);
        visit(Field::return_point_wave_location, return_point_wave_location);
        visit(Field::x_t, x_t); visit(Field::y_t, y_t); visit(Field::z_t, z_t);
        visit(Field::extra_bytes, extra_bytes);
        visit(Field::classification, classification);
        visit(Field::return_number, return_number);
        visit(Field::number_of_returns, number_of_returns);
        visit(Field::classification_flags, classification_flags);
    }

    // Sized for `count` points of every column the reader's file holds; the
    // rest stay empty. The filler makes a column the read forgot show.
    static ColumnArrays for_reader(const Reader& reader, size_t count) {
        ColumnArrays arrays;
        arrays.extra_bytes_per_point = reader.extra_bytes_per_point();
        arrays.each([&](Field field, auto& column) {
            if (!reader.has_field(field)) return;
            const size_t per_point = field == Field::extra_bytes ? arrays.extra_bytes_per_point : 1;
            column.assign(count * per_point, static_cast<typename std::decay_t<decltype(column)>::value_type>(0x5A));
        });
        return arrays;
    }

    PointBuffers buffers() {
        PointBuffers b;
        each([&](Field field, auto& column) {
            if (!column.empty()) b.bind(field, column.data(), column.size());
        });
        return b;
    }

    // The first `count` points only.
    ColumnArrays prefix(size_t count) const {
        ColumnArrays copy = *this;
        copy.each([&](Field field, auto& column) {
            const size_t per_point = field == Field::extra_bytes ? extra_bytes_per_point : 1;
            if (column.size() > count * per_point) column.resize(count * per_point);
        });
        return copy;
    }

    // Points [first, first + count) only.
    ColumnArrays slice(size_t first, size_t count) const {
        ColumnArrays copy = *this;
        copy.each([&](Field field, auto& column) {
            const size_t per_point = field == Field::extra_bytes ? extra_bytes_per_point : 1;
            if (column.empty()) return;
            column.erase(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(first * per_point));
            column.resize(count * per_point);
        });
        return copy;
    }
};

// Reads the points [first, first + count) at the thread count; the
// arrays hold what was read when the file's points end early.
struct ReadOutcome {
    ColumnArrays arrays;
    bool complete = true;
    uint64_t points_read = 0;
    std::string message;  // of the IncompleteFileError
};

inline ReadOutcome read_range(Reader& reader, uint64_t first, uint64_t count) {
    ReadOutcome outcome;
    outcome.arrays = ColumnArrays::for_reader(reader, count);
    try {
        reader.read(first, count, outcome.arrays.buffers());
        outcome.points_read = count;
    } catch (const IncompleteFileError& error) {
        outcome.complete = false;
        outcome.points_read = error.points_read();
        outcome.message = error.what();
        outcome.arrays = outcome.arrays.prefix(error.points_read());
    }
    return outcome;
}

inline ReadOutcome read_file(const std::string& path, unsigned threads) {
    Reader reader = Reader::open(path, {.threads = threads});
    return read_range(reader, 0, reader.point_count());
}

// What the command line makes of a file at --threads 1, as TXT with these
// columns: the lines without their CR LF, and what it says on standard error.
struct CliOutcome {
    std::vector<std::string> lines;
    std::string messages;
    std::string status_error;  // its last "ERROR: " status line ("ERROR: cannot open file.")

    // What it says of the file: the reader's lines, or where the reader said
    // nothing, the status line that stands for them.
    std::string says() const {
        if (!messages.empty()) return messages.substr(0, messages.size() - 1);
        return status_error;
    }
};

inline CliOutcome convert_with_cli(const std::string& path, const std::string& parse_string) {
    ConversionOptions options;
    options.set_forced_format("txt");
    options.set_parse_string(parse_string);
    options.set_overwrite(true);
    options.set_threads(1);
    PathList list;
    list.add(path);
    RecordingStatusLine status;
    RecordingProgressBar progress;
    CliOutcome outcome;
    {
        StderrCapture err;
        run_conversion(options, list, status, progress);
        outcome.messages = err.take();
    }
    for (const std::string& text : status.texts)
        if (text.starts_with("ERROR: ")) outcome.status_error = text;
    std::ifstream in(path.substr(0, path.size() - 3) + "txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        outcome.lines.push_back(line);
    }
    return outcome;
}

}  // namespace tavrine::test
