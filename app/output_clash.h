#pragma once

#include <optional>
#include <span>

#include "app/input_expansion.h"

namespace tavrine {

// Two inputs whose outputs in one output folder would share a name.
struct OutputClash {
    const InputFile* first;   // the earlier in the list
    const InputFile* second;
};

// The first pair of inputs whose output names, below an output folder, are
// equal but for the extension. The extension (pts, ptx or txt) depends on
// each file's records, so a.las and a.kvr clash even when one of them would
// become a.ptx: which output a user gets must not depend on file contents.
// None when every output name is its own. Each path must be listed once.
std::optional<OutputClash> find_output_clash(std::span<const InputFile> files);

}  // namespace tavrine
