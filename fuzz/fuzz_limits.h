#pragma once

#include <cstdint>

namespace tavrine::fuzz {

// Points read per input at most. A file may announce billions of points that
// a few coded bytes can yield; the reader's cost per point is what the
// timeout watches, not the announced count.
inline constexpr int64_t kMaxPoints = 20000;

}  // namespace tavrine::fuzz
