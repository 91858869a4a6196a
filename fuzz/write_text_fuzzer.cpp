// Opens a file from arbitrary bytes and writes its points as TXT, PTS, PTX
// and CSV text with a parse string and a separator taken from the input.
//
// Input: one byte L, then L bytes of parse string (L = 0: the file's own),
// one byte choosing the separator (bit 7 also LF line ends, bit 6 the stored
// values), then the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "fuzz/fuzz_limits.h"
#include "las/byte_stream_in_memory.h"
#include "lasread/las_file_reader.h"
#include "textwrite/output_forms.h"
#include "textwrite/text_point_writer.h"

namespace {

constexpr std::string_view kSeparators[] = {"space", "comma", "tab",   "semicolon", "dot", "colon",
                                            "hyphen", "bogus", "|",     "\"",        "5",   "'"};
constexpr std::string_view kForms[] = {"txt", "pts", "ptx", "csv"};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void write_all(std::span<const uint8_t> file, std::optional<std::string_view> parse_string,
               std::optional<std::string_view> separator, std::string_view form, uint8_t choice) {
    tavrine::LasFileReader reader;
    if (!reader.open(std::make_unique<tavrine::ByteStreamInMemory>(file))) return;
    std::unique_ptr<std::FILE, FileCloser> sink(std::fopen("/dev/null", "wb"));
    if (!sink) return;
    tavrine::TextPointWriter writer;
    tavrine::output_form_named(form)->set_up(writer);
    if ((choice & 0x80) != 0) writer.set_line_end("\n");
    writer.set_stored_values((choice & 0x40) != 0);
    if (writer.open(sink.get(), &reader.header, parse_string, separator)) {
        for (int64_t n = 0; n < tavrine::fuzz::kMaxPoints && reader.read_point(); ++n) {
            if (!writer.write_point(reader.point)) break;
        }
    }
    writer.close();
    reader.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t length = data[0];
    if (size < 2 + length) return 0;
    std::optional<std::string_view> parse_string;
    if (length > 0) parse_string = std::string_view(reinterpret_cast<const char*>(data + 1), length);
    const uint8_t choice = data[1 + length];
    std::optional<std::string_view> separator;
    if (choice != 0) separator = kSeparators[choice % std::size(kSeparators)];
    const std::span<const uint8_t> file(data + 2 + length, size - 2 - length);
    for (const std::string_view form : kForms) write_all(file, parse_string, separator, form, choice);
    return 0;
}
