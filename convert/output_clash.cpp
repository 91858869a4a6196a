#include "convert/output_clash.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "convert/file_identity.h"
#include "convert/output_choice.h"

namespace tavrine {

namespace {

// The folder part of `path`, up to its last '/', or empty.
std::string_view folder_part(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// The output's path without its extension, beside the input, its folder by
// identity where it has one, so that "x/a.las" and "./x/a.kvr" meet.
std::string beside_key(const InputFile& file) {
    const std::string output = output_file_name(file.path, "");
    const std::string_view folder = folder_part(output);
    std::string key;
    if (const auto identity = identity_of(folder.empty() ? std::string(".") : std::string(folder))) {
        key = std::to_string(identity->device) + ':' + std::to_string(identity->number);
    } else {
        key = folder;
    }
    key += '/';
    key += std::string_view(output).substr(folder.size());
    return key;
}

}  // namespace

std::optional<OutputClash> find_output_clash(std::span<const InputFile> files, OutputPlace place) {
    // Output name without its extension -> the input that gives it.
    std::unordered_map<std::string, const InputFile*> owners;
    owners.reserve(files.size());
    for (const InputFile& file : files) {
        std::string key = place == OutputPlace::output_folder ? output_file_name(file.output_name(), "")
                                                              : beside_key(file);
        const auto [found, added] = owners.try_emplace(std::move(key), &file);
        if (!added) return OutputClash{found->second, &file};
    }
    return std::nullopt;
}

std::string input_folder_shown(std::string_view path) {
    const std::string_view folder = folder_part(path);
    if (folder.empty()) return ".";
    // "x/" shows as "x", the root as "/".
    return std::string(folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder);
}

}  // namespace tavrine
