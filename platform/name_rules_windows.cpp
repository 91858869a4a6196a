/*
 * Checks a path's spelling against the names Windows treats specially, and expands a short last
 * component. name_refusal goes through the components from left to right and stops at the first it
 * refuses, so a bad folder is reported before a bad file name; it never touches the disk.
 * with_long_name does ask the file system, and returns the path unchanged when that gives no
 * answer.
 */
#include "platform/name_rules.h"

#include <windows.h>

#include <array>

#include "platform/text_encoding.h"
#include "platform/wide_text.h"

namespace tavrine::platform {

namespace {

// ASCII letters only, whatever the locale: the bytes of a longer UTF-8 sequence pass through
// unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// The system looks at the name before its first dot (or a colon, "NUL:"),
// without the spaces after it: "con .txt" and "Com1.tar.gz" are devices.
// The superscript digits 1 to 3 count as digits of COM and LPT.
bool is_device(std::string_view component) {
    std::string_view base = component.substr(0, component.find_first_of(".:"));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (equal_ignoring_case(base, device)) return true;
    }
    if (base.size() < 4) return false;
    const std::string_view prefix = base.substr(0, 3);
    if (!equal_ignoring_case(prefix, "COM") && !equal_ignoring_case(prefix, "LPT")) return false;
    const std::string_view digit = base.substr(3);
    // One byte exactly, so "COM0" and "COM10" are ordinary names.
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    // Two bytes each in UTF-8, which the one-byte test above cannot match.
    constexpr std::array<std::string_view, 3> kSuperscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    for (std::string_view superscript : kSuperscripts) {
        if (digit == superscript) return true;
    }
    return false;
}

std::string quoted(std::string_view component) {
    std::string text(1, '\'');
    text += component;
    text += '\'';
    return text;
}

}  // namespace

std::string name_refusal(std::string_view path) {
    if (path.size() >= 4 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/') &&
        path[2] == '?' && (path[3] == '\\' || path[3] == '/')) {
        return {};
    }
    // "C:" before a drive-relative name is no component.
    if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
    while (!path.empty()) {
        const size_t end = path.find_first_of("/\\");
        const std::string_view component = path.substr(0, end);
        // On the last component npos + 1 would wrap to 0, and the loop would never end.
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
        if (component.empty() || component == "." || component == "..") continue;
        // Tested before the endings, so "aux." is reported as a device and not for its dot.
        if (is_device(component)) return quoted(component) + " is a device name on Windows";
        if (component.back() == '.') return quoted(component) + " ends in a dot, which Windows drops from names";
        if (component.back() == ' ') return quoted(component) + " ends in a space, which Windows drops from names";
    }
    return {};
}

std::string with_long_name(std::string_view path) {
    const size_t start = file_name_start(path);
    if (path.substr(start).find('~') == std::string_view::npos) return std::string(path);
    const std::wstring wide = wide_from_utf8(path);
    std::wstring long_path(MAX_PATH, L'\0');
    DWORD length = GetLongPathNameW(wide.c_str(), long_path.data(), static_cast<DWORD>(long_path.size()));
    // When the buffer is too small the call returns the size needed, terminating NUL included; on
    // success, the length without it. Hence a result equal to the size also means a retry.
    if (length >= long_path.size()) {
        long_path.resize(length);
        length = GetLongPathNameW(wide.c_str(), long_path.data(), static_cast<DWORD>(long_path.size()));
    }
    // A name that names nothing (yet), or a real name with a '~' in it.
    if (length == 0 || length >= long_path.size()) return std::string(path);
    long_path.resize(length);
    const std::string whole = utf8_from_wide(long_path);
    // The folder stays as the caller spelled it, though the call expands that too:
    // "LONGFO~1\LONG~GOJ.LAS" gives "LONGFO~1\long survey.las".
    std::string named(path.substr(0, start));
    named += std::string_view(whole).substr(file_name_start(whole));
    return named;
}

}  // namespace tavrine::platform
