/*
 * Copies strerror's text into a string, so later strerror calls cannot change it.
 */
#include "platform/system_error.h"

#include <cstring>

namespace tavrine::platform {

std::string error_text(int error_number) { return std::strerror(error_number); }

}  // namespace tavrine::platform
