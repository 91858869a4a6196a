#include "platform/text_encoding.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "platform/command_words.h"

#include "platform/wide_text.h"

namespace tavrine::platform {

std::filesystem::path path_from_utf8(std::string_view name) { return std::filesystem::path(wide_from_utf8(name)); }

std::string utf8_from_path(const std::filesystem::path& path) { return utf8_from_wide(path.native()); }

namespace {

// The names `pattern` stands for, each component's wildcards matched against
// that folder's entries without letter case (as the file system compares),
// in name order at each level; none when it matches nothing.
void expand_wildcards(const std::string& folder, std::string_view pattern, std::vector<std::string>& found) {
    const size_t separator = pattern.find_first_of("/\\");
    const std::string_view component = pattern.substr(0, separator);
    const std::string_view rest = separator == std::string_view::npos ? std::string_view() : pattern.substr(separator);
    if (!has_wildcard(component)) {
        std::string next = folder + std::string(component);
        if (rest.empty()) {
            std::error_code error;
            if (std::filesystem::exists(path_from_utf8(next), error)) found.push_back(std::move(next));
            return;
        }
        expand_wildcards(next + rest.front(), rest.substr(1), found);
        return;
    }
    const std::string comparable_pattern = comparable_name(component);
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(path_from_utf8(folder.empty() ? "." : folder), error), end;
         !error && it != end; it.increment(error)) {
        std::string name = utf8_from_path(it->path().filename());
        if (matches_wildcard(comparable_pattern, comparable_name(name))) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (rest.empty()) {
            found.push_back(folder + name);
        } else {
            std::error_code ignored;
            if (std::filesystem::is_directory(path_from_utf8(folder + name), ignored))
                expand_wildcards(folder + name + rest.front(), rest.substr(1), found);
        }
    }
}

// A word with '*' or '?' that was not quoted and names no file stands for
// the names it matches, as a shell would have given them; one that matches
// nothing stays as it is, and opening it says so.
void add_expanded(CommandWord word, std::vector<std::string>& arguments) {
    std::error_code error;
    if (word.quoted || !has_wildcard(word.text) || std::filesystem::exists(path_from_utf8(word.text), error) ||
        word.text.starts_with("\\\\?\\") || word.text.starts_with("//?/")) {
        arguments.push_back(std::move(word.text));
        return;
    }
    // The drive or the root, as spelled, is where the matching begins.
    size_t start = 0;
    if (word.text.size() >= 2 && word.text[1] == ':') start = 2;
    while (start < word.text.size() && is_separator(word.text[start])) ++start;
    std::vector<std::string> found;
    expand_wildcards(word.text.substr(0, start), std::string_view(word.text).substr(start), found);
    if (found.empty()) {
        arguments.push_back(std::move(word.text));
        return;
    }
    for (std::string& name : found) arguments.push_back(std::move(name));
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    const wchar_t* line = GetCommandLineW();
    // Without the wide line the narrow one is all there is.
    if (line == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<CommandWord> words = split_command_line(utf8_from_wide(line));
    std::vector<std::string> arguments;
    arguments.reserve(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        if (i == 0) {
            arguments.push_back(std::move(words[i].text));
        } else {
            add_expanded(std::move(words[i]), arguments);
        }
    }
    return arguments;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

char separator_after(std::string_view folder) {
    const size_t separator = folder.find_last_of("/\\");
    return separator == std::string_view::npos ? '/' : folder[separator];
}

size_t file_name_start(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator != std::string_view::npos) return separator + 1;
    // "C:a.las" names a.las in drive C's current folder.
    if (path.size() >= 2 && path[1] == ':') return 2;
    return 0;
}

// The invariant locale's upper case, which is what NTFS's own table of
// upper-case letters holds for the letters of every script; a name that
// would not map keeps its spelling, so that it still compares by bytes.
std::string comparable_name(std::string_view name) {
    std::wstring wide = wide_from_utf8(name);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    std::wstring upper(wide.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, upper.data(), length, nullptr,
                      nullptr, 0) == length) {
        wide = std::move(upper);
    }
    return utf8_from_wide(wide);
}

}  // namespace tavrine::platform
