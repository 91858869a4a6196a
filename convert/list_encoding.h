#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrine {

// The encodings a list of paths comes in: Windows' own tools write UTF-16
// (Notepad, PowerShell's `>` and Out-File) or UTF-8 after a byte order mark.
enum class ListEncoding { utf8, utf16le, utf16be };

// Turns a line-separated list's bytes, as they arrive in blocks, into UTF-8.
//
// The encoding is that of a byte order mark (EF BB BF, FF FE, FE FF), which
// is no part of the first entry. Without one, a list whose first line end
// is the UTF-16 unit 000A at an even offset is UTF-16 ("a\0\n\0" little
// endian, "\0a\0\n" big endian), any other is UTF-8 and passes unchanged.
// Both guesses need a NUL byte beside the first line end, which as UTF-8
// would make that line or the next one no path: no list that named files
// as UTF-8 is read otherwise.
//
// Until the byte after the first line end (or kLongestUndecided bytes, or
// the list's end) nothing is handed out. A lone surrogate or a last odd
// byte of UTF-16 becomes U+FFFD, as Windows makes of a name that is no
// UTF-16; a unit 0000 stays a NUL byte, for the list's reader to refuse.
class ListDecoder {
public:
    static constexpr size_t kLongestUndecided = size_t{256} << 10;

    // Appends to `out` the UTF-8 of the bytes taken so far that it can.
    void take(std::string_view bytes, std::string& out);
    // The list has ended: appends what is left.
    void finish(std::string& out);

    // Known once something was handed out or the list ended.
    ListEncoding encoding() const { return encoding_; }

private:
    void decide();
    void decode(std::string_view bytes, std::string& out);
    void append_unit(char16_t unit, std::string& out);

    bool decided_ = false;
    ListEncoding encoding_ = ListEncoding::utf8;
    std::string undecided_;     // the first bytes, until decided
    int pending_byte_ = -1;     // a UTF-16 unit's first byte, when its second is yet to come
    char16_t high_surrogate_ = 0;  // waiting for its low half
};

}  // namespace tavrine
