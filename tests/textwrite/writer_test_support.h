#pragma once

// Small builders shared by the text writer tests: headers, records and points
// made in memory, and a run of the writer on a temporary stream whose whole
// content and standard error are handed back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "las/las_header.h"
#include "las/las_point.h"
#include "tests/support/temporary_stream.h"
#include "textwrite/text_point_writer.h"

namespace tavrine::test {

enum class Mode { txt, pts, ptx, both };

// A "Vellorin" information record: the parse string goes to bytes 16-31 of a
// payload of `payload_size` bytes (when it fits).
inline LasVlr info_record(uint16_t record_id, size_t payload_size, std::string_view parse_string,
                          std::string_view user_id = "Vellorin") {
    LasVlr record;
    std::memcpy(record.user_id, user_id.data(), std::min<size_t>(user_id.size(), 16));
    record.record_id = record_id;
    record.record_length_after_header = static_cast<uint16_t>(payload_size);
    record.data.assign(payload_size, 0);
    for (size_t i = 0; i < parse_string.size() && 16 + i < payload_size; ++i) record.data[16 + i] = parse_string[i];
    return record;
}

template <typename T>
void store(std::vector<uint8_t>& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// A 272-byte PTX record: 4 columns, 3 rows, position (1, 2.5, -3), identity
// axes and a matrix holding 1e-7, 1e+20 and 0.1 off the diagonal.
inline LasVlr ptx_record(std::string_view parse_string) {
    LasVlr record = info_record(2001, 272, parse_string);
    store<uint32_t>(record.data, 32, 4);
    store<uint32_t>(record.data, 40, 3);
    const double numbers[28] = {1, 2.5, -3,              //
                                1, 0, 0, 0, 1, 0, 0, 0, 1,  //
                                1, 1e-7, 0, 0, 0, 1, 1e20, 0, 0, 0, 1, 0.1, 0, 0, 0, 1};
    for (size_t i = 0; i < 28; ++i) store<double>(record.data, 48 + 8 * i, numbers[i]);
    return record;
}

inline constexpr std::string_view kPtxHeaderLines =
    "4     \r\n3     \r\n1 2.5 -3\r\n1 0 0\r\n0 1 0\r\n0 0 1\r\n"
    "1 1e-07 0 0\r\n0 1 1e+20 0\r\n0 0 1 0.1\r\n0 0 0 1\r\n";

// An extra attribute of the given type at the next free offset.
inline void add_extra_attribute(LasHeader& header, uint8_t data_type, int32_t size, uint8_t options = 0,
                                double scale = 0.0, double offset = 0.0, std::string_view name = "attr") {
    LasExtraBytesDescriptor descriptor;
    descriptor.data_type = data_type;
    descriptor.options = options;
    std::memcpy(descriptor.name, name.data(), std::min<size_t>(name.size(), 32));
    descriptor.scale[0] = scale;
    descriptor.offset[0] = offset;
    const int32_t start = header.extra_attribute_count == 0
                              ? 0
                              : header.extra_attribute_offsets.back() + header.extra_attribute_sizes.back();
    header.extra_attribute_descriptors.push_back(descriptor);
    header.extra_attribute_offsets.push_back(start);
    header.extra_attribute_sizes.push_back(size);
    ++header.extra_attribute_count;
}

inline void set_extra_bytes(LasPoint& point, std::vector<uint8_t> bytes) {
    point.extra_bytes = std::move(bytes);
    point.extra_bytes_count = static_cast<uint32_t>(point.extra_bytes.size());
}

struct WriterRun {
    bool opened = false;
    std::string file;    // the whole output
    std::string errors;  // everything written to standard error
    int64_t bytes = 0;   // what close reported
};

inline std::string read_all(std::FILE* stream) {
    std::rewind(stream);
    std::string content;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) content.append(chunk, n);
    return content;
}

inline void set_mode(TextPointWriter& writer, Mode mode) {
    writer.set_pts(mode == Mode::pts || mode == Mode::both);
    writer.set_ptx(mode == Mode::ptx || mode == Mode::both);
}

// Opens a writer on a temporary stream, writes every point (also after a
// failed open, as a caller that ignores the result would) and closes it.
inline WriterRun run_writer(Mode mode, const LasHeader& header, std::optional<std::string_view> parse_string,
                            const std::vector<const LasPoint*>& points,
                            std::optional<std::string_view> separator = std::nullopt) {
    WriterRun run;
    std::FILE* stream = test::temporary_stream();
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return run;
    testing::internal::CaptureStderr();
    {
        TextPointWriter writer;
        set_mode(writer, mode);
        run.opened = writer.open(stream, &header, parse_string, separator);
        if (run.opened) {
            for (const LasPoint* point : points) writer.write_point(*point);
        }
        run.bytes = writer.close();
    }
    run.errors = testing::internal::GetCapturedStderr();
    run.file = read_all(stream);
    std::fclose(stream);
    return run;
}

}  // namespace tavrine::test
