/*
 * Returns the text that TAVRINE_VERSION_STRING held when this was compiled.
 */
#include "tavrine/version.h"

namespace tavrine {

const char* version() noexcept { return TAVRINE_VERSION_STRING; }

}  // namespace tavrine
