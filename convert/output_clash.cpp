#include "convert/output_clash.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "convert/path_identity.h"
#include "convert/output_choice.h"
#include "platform/text_encoding.h"

namespace tavrine {

namespace {

// The folder part of `path`, up to its last separator, or empty.
std::string_view folder_part(std::string_view path) { return path.substr(0, platform::file_name_start(path)); }

// The output's path without its extension, beside the input, its folder by
// identity where it has one, so that "x/a.las" and "./x/a.kvr" meet. Names
// compare as the file system compares them (without case on Windows).
std::string beside_key(const InputFile& file) {
    const std::string output = output_file_name(file.path, "");
    const std::string_view folder = folder_part(output);
    std::string key;
    if (const auto identity = identity_of(folder.empty() ? std::string(".") : std::string(folder))) {
        key = std::to_string(identity->volume) + ':' + std::to_string(identity->file);
    } else {
        key = platform::comparable_name(folder);
    }
    key += '/';
    key += platform::comparable_name(std::string_view(output).substr(folder.size()));
    return key;
}

}  // namespace

std::optional<OutputClash> find_output_clash(std::span<const InputFile> files, OutputPlace place) {
    // Output name without its extension -> the input that gives it.
    std::unordered_map<std::string, const InputFile*> owners;
    owners.reserve(files.size());
    for (const InputFile& file : files) {
        std::string key = place == OutputPlace::output_folder
                              ? platform::comparable_name(output_file_name(file.output_name(), ""))
                              : beside_key(file);
        const auto [found, added] = owners.try_emplace(std::move(key), &file);
        if (!added) return OutputClash{found->second, &file};
    }
    return std::nullopt;
}

std::string input_folder_shown(std::string_view path) {
    const std::string_view folder = folder_part(path);
    if (folder.empty()) return ".";
    // "x/" shows as "x"; the root ("/", and on Windows "C:\") and a
    // drive's current folder ("C:") as they are.
    if (!platform::is_separator(folder.back())) return std::string(folder);
    const std::string_view without_separator = folder.substr(0, folder.size() - 1);
    const bool drive_root = without_separator.size() == 2 && platform::file_name_start(without_separator) == 2;
    return std::string(without_separator.empty() || drive_root ? folder : without_separator);
}

}  // namespace tavrine
