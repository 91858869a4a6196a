#include "app/output_clash.h"

#include <string>
#include <unordered_map>

#include "app/output_choice.h"

namespace tavrine {

std::optional<OutputClash> find_output_clash(std::span<const InputFile> files) {
    // Output name without its extension -> the input that gives it.
    std::unordered_map<std::string, const InputFile*> owners;
    owners.reserve(files.size());
    for (const InputFile& file : files) {
        const auto [found, added] = owners.try_emplace(output_file_name(file.output_name(), ""), &file);
        if (!added) return OutputClash{found->second, &file};
    }
    return std::nullopt;
}

}  // namespace tavrine
