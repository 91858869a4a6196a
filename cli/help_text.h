#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrine {

// The usage lines that a usage error repeats, with the values of the options
// as the library takes them.
std::string usage_text();

// What --help prints: the usage and every option, the values of each as the
// library takes them.
std::string help_text();

// The values `option` ("precision", "force", "separator", "parse") takes, one
// per line, for the shell's completion and the manual page's check; none
// for an option without a list of values, which option_values_refusal says.
std::optional<std::string> option_values_text(std::string_view option);
std::string option_values_refusal(std::string_view option);

}  // namespace tavrine
