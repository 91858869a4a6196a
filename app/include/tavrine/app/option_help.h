#pragma once

#include <string_view>

namespace tavrine {

// What the bundled dialogs say when a value of an option is chosen, in their
// words: lines end in CR LF, as the Windows controls take them. `option` is
// "precision", "force" or "parse" (ConvertOptions' names); empty for a value
// or option that has nothing to say.
std::string_view option_help(std::string_view option, std::string_view value);

}  // namespace tavrine
