/*
 * Searches the path's whole native string, past any NUL, and throws with its printable form in the
 * message.
 */
#include "nul_free_path.h"

#include <stdexcept>
#include <string>

#include "las/printable_text.h"

namespace tavrine {

void expect_nul_free(const std::filesystem::path& path) {
    const std::string& name = path.native();
    if (name.find('\0') == std::string::npos) return;
    throw std::invalid_argument("tavrine: the path '" + printable(name) + "' holds a NUL byte");
}

}  // namespace tavrine
