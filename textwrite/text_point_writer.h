#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "las/las_header.h"
#include "las/message_sink.h"
#include "textwrite/number_format.h"
#include "textwrite/point_writer.h"
#include "textwrite/text_buffer.h"
#include "textwrite/world_transform.h"

namespace tavrine {

// Writes points as ASCII text, one line per point, in plain TXT, PTS, PTX or
// CSV mode. Every line ends in CR LF unless set_line_end says otherwise. A write, flush or close that the system
// refuses (a full disk, a file size limit) stops the output: write_point and
// close report it, and write_error() holds the system's error number. Its
// messages go to `messages`, which must outlive it.
class TextPointWriter : public PointWriter {
public:
    explicit TextPointWriter(MessageSink& messages = standard_error_sink());
    ~TextPointWriter() override;  // closes an output that is still open

    // Before open: x, y and z are printed after `transform` (none: as the
    // file has them), x and y with the decimals it shifts them by; with
    // `decimals` every coordinate takes that many decimals before the shift
    // instead of its scale factor's.
    void set_world_transform(std::unique_ptr<WorldTransform> transform, std::optional<int> decimals);

    // Choose the mode before open; when both are set, PTS wins.
    void set_pts(bool on);
    void set_ptx(bool on);
    // CSV: plain text with a first line of column names, quoted where they
    // hold the separator, a quote or a line end; a comma between columns
    // unless a separator is named; the stored values (set_stored_values).
    // PTS and PTX win over it.
    void set_csv(bool on);
    // Formats 6-10 only: 'c', 'r' and 'n' print the class (0-255) and the
    // returns (0-15) the point stores instead of the folded ones.
    void set_stored_values(bool on);
    // The bytes after every line, header lines included: "\r\n" unless set.
    // `text` must outlive the writer (a line end of the table).
    void set_line_end(std::string_view text);

    // Creates or truncates the named file and opens on it. The header is
    // borrowed until close. parse_string "original" (or none) asks for the
    // parse string of the file's PTS or PTX record. separator_name is a
    // name of the separator table or a single character it allows
    // (separator_character).
    bool open(const char* file_name, const LasHeader* header, std::optional<std::string_view> parse_string,
              std::optional<std::string_view> separator_name);
    // The same on a stream the caller owns.
    bool open(std::FILE* stream, const LasHeader* header, std::optional<std::string_view> parse_string,
              std::optional<std::string_view> separator_name);

    // False once a write to the output has failed; nothing more is written.
    bool write_point(const LasPoint& point) override;
    // The same for the point at `index` (from 0) of its file, which its M
    // and m columns print: with points left out, a line's number is still
    // its point's place in the file.
    bool write_point_at(const LasPoint& point, int64_t index) {
        p_count_ = index;
        return write_point(point);
    }
    // The number a PTS count line states, set before open; none: the
    // header's point count.
    void set_count_line(std::optional<int64_t> points) { count_line_points_ = points; }
    bool chunk() override { return false; }
    bool update_header(const void*, bool, bool) override { return true; }
    // Flushes (and closes an output it opened by name); the bytes written,
    // or -1 when a write, the flush or the close failed.
    int64_t close(bool update_npoints = true) override;

    // The error number of the first failed write since open; 0 while every
    // write succeeded. Kept after close, until the next open.
    int write_error() const { return write_error_; }

    // Validates every symbol and binds each digit to the start of its extra
    // attribute, saying what is wrong to the writer's sink. Needs the header of open
    // for digits (without one, no extra attribute exists).
    bool check_parse_string(std::string_view parse_string);

    // Whether writing points like `point` (bound to the file's items) can
    // print nothing: only an extra attribute column can warn. Needs open.
    bool writes_points_silently(const LasPoint& point) const;
    // A generous estimate of the bytes of one line, from the columns alone:
    // what the text of many points in memory at once is sized by. Needs open.
    size_t line_bytes_estimate() const;

    // Points formatted by other writers, in parallel, come together here:
    // - format_like makes this writer format points exactly as `prototype`
    //   (open) does, without a stream and without header lines; the
    //   prototype's header is borrowed until then. The prototype's sink is
    //   not taken: a writer on another thread must not share it, and points
    //   that writes_points_silently accepts say nothing.
    // - format_into formats the points written next straight into `text`
    //   (emptied first, borrowed until finish_formatting), numbered from
    //   `first_index`; finish_formatting settles its size.
    // - write_formatted puts such text on this writer's stream as its next
    //   `point_count` points.
    void format_like(const TextPointWriter& prototype);
    void format_into(TextBuffer& text, int64_t first_index);
    void finish_formatting();
    // The bytes formatted into the text since format_into.
    size_t formatted_size() const { return fill_; }
    bool write_formatted(std::span<const char> text, int64_t point_count);

private:
    // Room that one column (or the W group) can take at most, separators
    // included; the buffer is flushed before a column when less is left.
    static constexpr size_t kColumnRoom = 512;
    // The W group, the longest column, holds up to about 100 characters of
    // integers and short numbers before the number text of its last float.
    static_assert(kColumnRoom >= 160 + kNumberTextCapacity);
    static constexpr size_t kOutputBufferSize = 64 * 1024;

    bool open_on_attached_stream(std::optional<std::string_view> parse_string,
                                 std::optional<std::string_view> separator_name);
    void open_pts();
    void open_ptx();
    void warn_if_not_pts_form(const char* mode_name) const;
    void write_count_line();
    void write_ptx_header(const std::vector<uint8_t>& payload);
    void write_column_names();
    void put_long(std::string_view text);

    void write_column(char symbol, const LasPoint& point);
    void write_wave_packet(const LasPoint& point);
    void write_extra_attribute(int k, const LasPoint& point);
    void write_line_end();
    // Keeps at least `room` bytes free in the area being filled.
    void reserve(size_t room) {
        if (area_size_ - fill_ < room) make_room(room);
    }
    void make_room(size_t room);
    void flush();
    void note_write_error();
    char* cursor() { return area_ + fill_; }
    NumberText number_text() { return NumberText(cursor(), kNumberTextCapacity); }
    void put(char c) { area_[fill_++] = c; }
    void put(std::string_view text);  // at most kColumnRoom characters
    template <typename Integer>
    void put_integer(Integer value);

    MessageSink* messages_;  // never null
    bool owns_stream_ = false;
    std::FILE* stream_ = nullptr;
    TextBuffer* text_ = nullptr;  // instead of a stream, after format_into
    const LasHeader* header_ = nullptr;  // borrowed until close
    std::optional<std::string> parse_string_;
    bool pts_ = false;
    bool ptx_ = false;
    std::optional<int64_t> count_line_points_;
    bool csv_ = false;
    bool stored_values_ = false;
    // Stored values asked for and the points have the layout of formats
    // 6-10, from the header at open.
    bool print_stored_ = false;
    std::string_view line_end_ = "\r\n";  // 1 or 2 bytes
    char separator_ = ' ';
    std::string separator_name_ = "space";  // as given: a name or the character
    std::array<int32_t, 10> attribute_starts_ = {};  // within a point's extra_bytes
    // How x, y and z are formatted, from the header's scale factors and
    // offsets at open: with `decimals` decimals (or trimmed), from the
    // record's integer plus `offset_units` where the offset allows it.
    struct CoordinateFormat {
        int decimals = kTrimmedDecimals;
        bool by_units = false;
        int64_t offset_units = 0;
    };
    static CoordinateFormat coordinate_format(double scale_factor, double offset);
    void put_coordinate(const CoordinateFormat& format, int32_t stored, double (LasHeader::*world)(int32_t) const);
    void apply_world_transform();
    void transform_point(const LasPoint& point);
    void put_axis(size_t axis, int32_t stored, double (LasHeader::*world)(int32_t) const);
    std::array<CoordinateFormat, 3> coordinate_formats_ = {};
    uint16_t warned_beyond_point_ = 0;  // bit k: attribute k was reported once
    std::unique_ptr<WorldTransform> transform_;  // none: coordinates as the file has them
    std::optional<int> transform_decimals_;      // instead of the scale factors'
    std::array<bool, 3> transformed_axis_ = {};  // printed from transformed_, not the file
    bool transform_needed_ = false;              // a column prints a transformed axis
    std::array<double, 3> transformed_ = {};     // the point being written, transformed

    std::vector<char> output_;  // kOutputBufferSize bytes, made once
    // Lines are formatted into output_, or after format_into straight into
    // the caller's text; fill_ bytes of it are taken.
    char* area_ = nullptr;
    size_t area_size_ = 0;
    size_t fill_ = 0;
    int64_t bytes_flushed_ = 0;  // since open, for streams without a position
    int write_error_ = 0;        // errno of the first failed write; 0: none
};

}  // namespace tavrine
