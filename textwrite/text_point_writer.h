#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "lasread/las_header.h"
#include "textwrite/point_writer.h"

namespace tavrine {

// Writes points as ASCII text, one line per point, in plain TXT, PTS or PTX
// mode. Every line ends in CR LF.
class TextPointWriter : public PointWriter {
public:
    TextPointWriter();
    ~TextPointWriter() override;  // closes an output that is still open

    // Choose the mode before open; when both are set, PTS wins.
    void set_pts(bool on);
    void set_ptx(bool on);

    // Creates or truncates the named file and opens on it. The header is
    // borrowed until close. parse_string "original" (or none) asks for the
    // parse string of the file's PTS or PTX record.
    bool open(const char* file_name, const LasHeader* header, std::optional<std::string_view> parse_string,
              std::optional<std::string_view> separator_name);
    // The same on a stream the caller owns.
    bool open(std::FILE* stream, const LasHeader* header, std::optional<std::string_view> parse_string,
              std::optional<std::string_view> separator_name);

    bool write_point(const LasPoint& point) override;
    bool chunk() override { return false; }
    bool update_header(const void*, bool, bool) override { return true; }
    int64_t close(bool update_npoints = true) override;

    bool check_parse_string(std::string_view parse_string);

    // Filled in by the implementation: stream, output buffer, modes,
    // separator, scratch number text and the attribute starts table.
};

}  // namespace tavrine
