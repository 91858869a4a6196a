#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "convert/input_expansion.h"

namespace tavrine {

// Two inputs whose outputs in one output folder would share a name.
struct OutputClash {
    const InputFile* first;   // the earlier in the list
    const InputFile* second;
};

// Where the outputs go: into one output folder, or each beside its input.
enum class OutputPlace { output_folder, beside_inputs };

// The first pair of inputs whose output names are equal but for the
// extension: below the output folder, or beside the inputs in one folder
// (however that folder is spelled). The extension (pts, ptx or txt) depends
// on each file's records, so a.las and a.kvr clash even when one of them
// would become a.ptx: which output a user gets must not depend on file
// contents, and one output must never silently replace the other. None when
// every output name is its own. Each path must be listed once.
std::optional<OutputClash> find_output_clash(std::span<const InputFile> files,
                                             OutputPlace place = OutputPlace::output_folder);

// The folder an input's output goes to beside it, as the input's path
// spells it ("." for a bare file name), for messages.
std::string input_folder_shown(std::string_view path);

}  // namespace tavrine
