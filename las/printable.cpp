/*
 * Escapes control characters in text; a fixed-width field is cut at its NUL first, since a NUL
 * that reached printable would come out as \x00.
 */
#include "las/printable.h"

#include <cstring>

namespace tavrine {

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!is_control(byte)) {
            out += c;
            continue;
        }
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\x";
                // High half first: ESC is 0x1B, so the digits 1 and b give \x1b.
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        }
    }
    return out;
}

std::string field_text(const char* field, size_t width) {
    // strnlen stops at the width, so a full field with no NUL is not read past its end.
    return std::string(field, ::strnlen(field, width));
}

std::string printable_field(const char* field, size_t width) {
    return printable(field_text(field, width));
}

}  // namespace tavrine
