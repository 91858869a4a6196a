#pragma once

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

    void set_precision(double value) { precision = value; }
    void set_parse_string(std::string_view text) { parse_string = text; }
    void set_forced_format(std::optional<std::string_view> text) {
        forced_format = text ? std::optional<std::string>(*text) : std::nullopt;
    }
    void set_overwrite(bool value) { overwrite = value; }
    void set_separator(std::optional<std::string_view> name) {
        separator = name ? std::optional<std::string>(*name) : std::nullopt;
    }
};

}  // namespace tavrine
