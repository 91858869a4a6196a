/*
 * Meets the shared interface with an empty body, so callers need no platform check.
 */
#include "platform/blocked_reads.h"

namespace tavrine::platform {

void end_blocked_reads(std::thread::native_handle_type) {}

}  // namespace tavrine::platform
