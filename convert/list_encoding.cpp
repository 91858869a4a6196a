/*
 * Turns list bytes that arrive in blocks of any size into UTF-8. take() holds bytes back until
 * decide() has settled the encoding, then sends them and each later block through decode(), which
 * pairs bytes into UTF-16 units for append_unit() to join into code points. A half unit or half
 * surrogate pair waits in a member between calls, so a block may end anywhere. finish() must come
 * last to flush what still waits.
 */
#include "convert/list_encoding.h"

namespace tavrine {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Takes code points up to 10FFFF and does not check for surrogates; append_unit() replaces those
// first. U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

void ListDecoder::take(std::string_view bytes, std::string& out) {
    if (!decided_) {
        undecided_.append(bytes);
        // The byte after the first line end tells "\n\0" (UTF-16LE) apart.
        const size_t line_end = undecided_.find('\n');
        const bool line_end_seen = line_end != std::string::npos && line_end + 1 < undecided_.size();
        // The size limit keeps a list without a line end from being held whole.
        if (!line_end_seen && undecided_.size() < kLongestUndecided) return;
        decide();
        const std::string first = std::move(undecided_);
        undecided_.clear();
        undecided_.shrink_to_fit();
        decode(first, out);
        return;
    }
    decode(bytes, out);
}

void ListDecoder::finish(std::string& out) {
    if (!decided_) {
        decide();
        const std::string first = std::move(undecided_);
        undecided_.clear();
        decode(first, out);
    }
    if (encoding_ == ListEncoding::utf8) return;
    // A waiting high surrogate and an odd last byte together give one U+FFFD, not two.
    if (high_surrogate_ != 0 || pending_byte_ >= 0) append_utf8(kReplacement, out);
    high_surrogate_ = 0;
    pending_byte_ = -1;
}

void ListDecoder::decide() {
    decided_ = true;
    const std::string_view first = undecided_;
    size_t mark = 0;
    if (first.starts_with(kUtf8Mark)) {
        encoding_ = ListEncoding::utf8;
        mark = kUtf8Mark.size();
    } else if (first.starts_with(kUtf16LeMark)) {
        encoding_ = ListEncoding::utf16le;
        mark = kUtf16LeMark.size();
    } else if (first.starts_with(kUtf16BeMark)) {
        encoding_ = ListEncoding::utf16be;
        mark = kUtf16BeMark.size();
    } else if (const size_t line_end = first.find('\n'); line_end != std::string_view::npos) {
        // The parity matters: in big endian "\0a\0\n\0b" a NUL also follows the line end, but its
        // offset 3 is odd, so this test passes it on to the next.
        if (line_end % 2 == 0 && line_end + 1 < first.size() && first[line_end + 1] == '\0') {
            encoding_ = ListEncoding::utf16le;
        } else if (line_end % 2 == 1 && first[line_end - 1] == '\0') {
            encoding_ = ListEncoding::utf16be;
        }
    }
    undecided_.erase(0, mark);
}

void ListDecoder::decode(std::string_view bytes, std::string& out) {
    if (encoding_ == ListEncoding::utf8) {
        out.append(bytes);
        return;
    }
    const bool little_endian = encoding_ == ListEncoding::utf16le;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // -1 means no byte waits, since 0 is a valid first byte.
        if (pending_byte_ < 0) {
            pending_byte_ = value;
            continue;
        }
        const auto first = static_cast<unsigned>(pending_byte_);
        pending_byte_ = -1;
        append_unit(static_cast<char16_t>(little_endian ? (value << 8) | first : (first << 8) | value), out);
    }
}

void ListDecoder::append_unit(char16_t unit, std::string& out) {
    if (high_surrogate_ != 0) {
        const char32_t high = high_surrogate_;
        high_surrogate_ = 0;
        if (is_low_surrogate(unit)) {
            // Each half carries ten bits: D83D and DE00 give 10000 + F400 + 200 = 1F600, all in
            // hex.
            append_utf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
            return;
        }
        // Only the unpaired high half is replaced; the current unit is still handled below and may
        // itself start a new pair.
        append_utf8(kReplacement, out);
    }
    if (is_high_surrogate(unit)) {
        high_surrogate_ = unit;
    } else if (is_low_surrogate(unit)) {
        append_utf8(kReplacement, out);
    } else {
        append_utf8(unit, out);
    }
}

}  // namespace tavrine
