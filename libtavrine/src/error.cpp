#include "tavrine/error.h"

#include "platform/system_error.h"

namespace tavrine {

// The destructors are defined here, so that the classes' type information
// lives in the library and a catch in the caller's program matches it.
Error::Error(const std::string& message) : std::runtime_error(message) {}
Error::~Error() = default;

OpenError::OpenError(const std::string& message, int error_number)
    : Error(message), error_number_(error_number) {}
OpenError::~OpenError() = default;

std::string OpenError::reason() const { return platform::error_text(error_number_); }

IncompleteFileError::IncompleteFileError(const std::string& message, uint64_t points_read)
    : Error(message), points_read_(points_read) {}
IncompleteFileError::~IncompleteFileError() = default;

Cancelled::Cancelled() : std::runtime_error("tavrine: stopped on request") {}
Cancelled::~Cancelled() = default;

}  // namespace tavrine
