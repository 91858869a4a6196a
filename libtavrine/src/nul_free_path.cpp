#include "nul_free_path.h"

#include <stdexcept>
#include <string>

#include "engine_path.h"
#include "las/printable.h"

namespace tavrine {

void expect_nul_free(const std::filesystem::path& path) {
    // The system's own characters: UTF-16 on Windows, bytes on POSIX.
    if (path.native().find(std::filesystem::path::value_type{}) == std::filesystem::path::string_type::npos) return;
    throw std::invalid_argument("tavrine: the path '" + printable(engine_path(path)) + "' holds a NUL byte");
}

}  // namespace tavrine
