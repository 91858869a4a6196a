#pragma once

// Inside platform/: how PendingOutput names its temporary files, on both
// systems, so that a later run tells them apart from every other name.

#include <optional>
#include <string_view>

namespace tavrine::platform {

// ".NAME.RANDOM": RANDOM is this many letters and digits.
inline constexpr size_t kTemporaryRandomCharacters = 8;

inline bool is_letter_or_digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The NAME of a temporary file's name ".NAME.RANDOM" (UTF-8), or none for
// a name of another shape.
inline std::optional<std::string_view> output_name_of_temporary(std::string_view name) {
    constexpr size_t kSuffix = 1 + kTemporaryRandomCharacters;  // ".RANDOM"
    if (name.size() < 1 + 1 + kSuffix || name.front() != '.') return std::nullopt;
    const size_t dot = name.size() - kSuffix;
    if (name[dot] != '.') return std::nullopt;
    for (const char c : name.substr(dot + 1)) {
        if (!is_letter_or_digit(c)) return std::nullopt;
    }
    return name.substr(1, dot - 1);
}

}  // namespace tavrine::platform
