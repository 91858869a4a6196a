#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tavrine {

// What the user chose; one instance lives as long as the program.
struct ConversionOptions {
    double precision = 0.0;               // 0: keep the file's scale factors
    std::string parse_string = "original";  // or "original": take it from the file
    std::optional<std::string> forced_format;  // none, "pts", "txt" or "xyz"
    bool overwrite = false;
    std::optional<std::string> separator;  // a separator name of the text writer; none: space
    std::optional<std::string> output_dir;  // none: each output beside its input
    // Borrowed, open for the whole run. Set: the text goes there, in the form
    // its file would have, and no output file is named, checked or made.
    std::FILE* output_stream = nullptr;

    void set_precision(double value) { precision = value; }
    void set_parse_string(std::string_view text) { parse_string = text; }
    void set_forced_format(std::optional<std::string_view> text) {
        forced_format = text ? std::optional<std::string>(*text) : std::nullopt;
    }
    void set_overwrite(bool value) { overwrite = value; }
    void set_separator(std::optional<std::string_view> name) {
        separator = name ? std::optional<std::string>(*name) : std::nullopt;
    }
    void set_output_dir(std::optional<std::string_view> folder) {
        output_dir = folder ? std::optional<std::string>(*folder) : std::nullopt;
    }
    void set_output_stream(std::FILE* stream) { output_stream = stream; }
};

}  // namespace tavrine
