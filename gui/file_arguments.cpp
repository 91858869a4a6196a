/*
 * Picks the file names in one pass, keeping order, repeats and exact bytes.
 */
#include "gui/file_arguments.h"

#include <string_view>

namespace tavrine {

std::vector<std::string> file_arguments(std::span<const char* const> arguments) {
    std::vector<std::string> files;
    bool options_end = false;
    for (const char* argument : arguments) {
        const std::string_view text(argument);
        if (!options_end && text == "--") {
            // Only the first "--" is dropped: "-x -- -y --" yields "-y" and "--".
            options_end = true;
        } else if (options_end || !text.starts_with('-') || text == "-") {
            files.emplace_back(text);
        }
    }
    return files;
}

}  // namespace tavrine
