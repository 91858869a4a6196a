#pragma once

// The run's last status line, "took 12.3 secs.", is the one text whose
// digits vary from run to run. (Matched by hand: <regex> makes g++ 12 warn
// falsely under the sanitizers.)

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrine::test {

// The length of a "took D+.D secs." at the start of `text`; 0 for none.
inline size_t took_message_length(std::string_view text) {
    constexpr std::string_view kStart = "took ";
    constexpr std::string_view kEnd = " secs.";
    if (text.substr(0, kStart.size()) != kStart) return 0;
    size_t at = kStart.size();
    const size_t digits_from = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == digits_from || at + 2 > text.size() || text[at] != '.' ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1])))
        return 0;
    at += 2;
    if (text.substr(at, kEnd.size()) != kEnd) return 0;
    return at + kEnd.size();
}

inline bool is_took_message(std::string_view text) {
    return !text.empty() && took_message_length(text) == text.size();
}

// Every "took D+.D secs." becomes "took T secs.".
inline std::string without_time(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        if (const size_t length = took_message_length(text.substr(at)); length > 0) {
            out += "took T secs.";
            at += length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace tavrine::test
