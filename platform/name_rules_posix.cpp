#include "platform/name_rules.h"

namespace tavrine::platform {

// Every byte but '/' and NUL may end or begin a POSIX name, and no name is
// a device but by being one.
std::string name_refusal(std::string_view) { return {}; }

std::string with_long_name(std::string_view path) { return std::string(path); }

}  // namespace tavrine::platform
