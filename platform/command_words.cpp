#include "platform/command_words.h"

namespace tavrine::platform {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The length of the UTF-8 sequence that `lead` begins (1 for a stray byte),
// so that '?' stands for a whole character.
size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool matches_from(std::string_view pattern, std::string_view name) {
    // The classic backtracking match: the last '*' seen takes one more
    // character each time the rest fails; linear in practice, quadratic at worst.
    size_t p = 0, n = 0;
    size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += sequence_length(static_cast<unsigned char>(name[n]));
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            star_name += sequence_length(static_cast<unsigned char>(name[star_name]));
            n = star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size() && n == name.size();
}

}  // namespace

std::vector<CommandWord> split_command_line(std::string_view line) {
    std::vector<CommandWord> words;
    size_t at = 0;
    // The program's name: no backslash is special in it.
    if (at < line.size()) {
        CommandWord program;
        if (line[at] == '"') {
            const size_t end = line.find('"', at + 1);
            program.text = line.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
            program.quoted = true;
            at = end == std::string_view::npos ? line.size() : end + 1;
        }
        while (at < line.size() && !is_blank(line[at])) program.text += line[at++];
        words.push_back(std::move(program));
    }
    while (true) {
        while (at < line.size() && is_blank(line[at])) ++at;
        if (at >= line.size()) break;
        CommandWord word;
        bool in_quotes = false;
        while (at < line.size() && (in_quotes || !is_blank(line[at]))) {
            const char c = line[at];
            if (c == '\\') {
                size_t backslashes = 0;
                while (at < line.size() && line[at] == '\\') {
                    ++backslashes;
                    ++at;
                }
                if (at >= line.size() || line[at] != '"') {
                    word.text.append(backslashes, '\\');
                    continue;
                }
                const bool closes_the_word = at + 1 >= line.size() || is_blank(line[at + 1]);
                // A word that already holds a quote is an option's text, not
                // a name, which cannot hold one.
                const bool names_a_folder = word.text.find('"') == std::string::npos;
                if (backslashes % 2 == 1 && in_quotes && closes_the_word && names_a_folder) {
                    // cmd's "folder\": the quote is the closing one.
                    word.text.append((backslashes + 1) / 2, '\\');
                    in_quotes = false;
                    ++at;
                    continue;
                }
                word.text.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word.text += '"';
                    ++at;
                }
                continue;  // an even run leaves its quote to the next turn
            }
            if (c == '"') {
                word.quoted = true;
                if (in_quotes && at + 1 < line.size() && line[at + 1] == '"') {
                    word.text += '"';
                    at += 2;
                    continue;
                }
                in_quotes = !in_quotes;
                ++at;
                continue;
            }
            word.text += c;
            ++at;
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool matches_wildcard(std::string_view pattern, std::string_view name) {
    if (!name.empty() && name.front() == '.' && (pattern.empty() || pattern.front() != '.')) return false;
    return matches_from(pattern, name);
}

}  // namespace tavrine::platform
