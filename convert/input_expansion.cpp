#include "convert/input_expansion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "las/printable.h"
#include "platform/file_system.h"
#include "platform/name_rules.h"
#include "platform/text_encoding.h"

namespace tavrine {

namespace {


char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace

bool has_input_extension(std::string_view name) {
    return ends_with_ignoring_case(name, ".las") || ends_with_ignoring_case(name, ".kvr");
}

bool InputExpansion::add(std::string_view path) {
    int ignored = 0;  // what cannot be told a folder is taken as a file, and opening it says why
    const std::string named(path);
    // A name cut at a NUL byte would be another file's or folder's: such a
    // path is taken as it is, and opening it says that it names nothing.
    const bool holds_nul = named.find('\0') != std::string::npos;
    // Nor is a name the system would take for a device or for another name
    // asked about: its opening refuses it, with the reason.
    const bool refused = !platform::name_refusal(named).empty();
    if (!named.empty() && !holds_nul && !refused && platform::is_folder(platform::path_from_utf8(named), ignored)) {
        std::string prefix = named;
        // The folder's files are named after it as it was spelled, joined by
        // a separator unless it ends in one (or in "C:").
        if (platform::file_name_start(prefix) != prefix.size()) prefix += platform::separator_after(prefix);
        size_t found = 0;
        const bool read = add_folder(prefix, named, prefix.size(), found);
        if (read && found == 0) {
            std::fprintf(stderr, "WARNING: found no .las or .kvr file in folder '%s'\n", printable(named).c_str());
        }
        return read;
    }
    // The file name, also for a path that ends in a separator (then empty).
    // A short name stands for its long one, which the output's name follows.
    const std::string file = refused || holds_nul ? named : platform::with_long_name(named);
    add_file(file, platform::file_name_start(file), false);
    return true;
}

bool InputExpansion::add_list(std::FILE* list, std::string_view shown, ListSeparator separator) {
    return read_list_entries(
        list, shown, separator, [this](std::string_view path) { return add(path); }, [this] { ++refused_; });
}

bool InputExpansion::add_folder(const std::string& prefix, const std::string& shown, size_t output_name_start,
                                size_t& found) {
    std::vector<platform::FolderName> entries;
    // A folder that could not be listed is no empty folder: its inputs
    // would be missing from the batch without a word.
    if (const int error = platform::list_folder(platform::path_from_utf8(prefix), entries); error != 0) {
        std::fprintf(stderr, "ERROR: cannot read folder '%s': %s\n", printable(shown).c_str(), std::strerror(error));
        ++refused_;
        return false;
    }
    std::erase_if(entries, [this](const platform::FolderName& entry) {
        // One whose kind cannot be told may be a sub-folder: walking, it is
        // reported below; named as an input, it fails when opened.
        const bool maybe_folder = entry.is_folder || (entry.error != 0 && recursive_);
        return !maybe_folder && !has_input_extension(entry.name);
    });
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderName& a, const platform::FolderName& b) { return a.name < b.name; });

    bool all_read = true;
    for (const platform::FolderName& entry : entries) {
        if (entry.error != 0 && recursive_ && !has_input_extension(entry.name)) {
            std::fprintf(stderr, "ERROR: cannot read folder '%s': %s\n", printable(prefix + entry.name).c_str(),
                         std::strerror(entry.error));
            ++refused_;
            all_read = false;
        } else if (!entry.is_folder) {
            add_file(prefix + entry.name, output_name_start, true);
            ++found;
        } else if (recursive_) {
            all_read = add_folder(prefix + entry.name + platform::separator_after(prefix), prefix + entry.name,
                                  output_name_start, found) &&
                       all_read;
        }
    }
    return all_read;
}

// One file under two spellings (dup/x.kvr and ./dup/x.kvr, or a link to it)
// is one input: the first spelling stays for the messages.
void InputExpansion::add_file(std::string path, size_t output_name_start, bool found_in_folder) {
    if (const std::optional<FileIdentity> identity = identity_of(path)) {
        if (!identities_.insert(*identity).second) return;
    } else if (!listed_.insert(path).second) {
        return;  // a path that names nothing yet is known by its spelling
    }
    files_.push_back({std::move(path), output_name_start, found_in_folder});
}

}  // namespace tavrine
