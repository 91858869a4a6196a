#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tavrine/export.h"

namespace tavrine {

struct WholeFileOptions {
    // Replace a regular file (or a link, never what it leads to) already
    // under the name; without it, whatever is there stays.
    bool overwrite = false;
    // The file the bytes were made from, which they must never replace,
    // however the two names are spelled; empty for none.
    std::filesystem::path source{};
};

struct WholeFileResult {
    enum class Outcome {
        written,  // the file is there, whole
        exists,   // a file of the name was there and `overwrite` was off: it stays as it was
        failed    // nothing written, nothing removed but what the call made
    };
    Outcome outcome = Outcome::failed;
    // The command line's line for any outcome but written: "WARNING: file
    // exists, enable overwrite.", "ERROR: output file would overwrite the
    // input file.", "ERROR: cannot write 'NAME': REASON"; empty when written.
    std::string message;
};

// Writes `bytes` as the file `path` the way a conversion writes its output:
// under a temporary name in the same folder, given the final name in one
// step once whole, so that the file is complete or absent and an earlier
// file survives any failure (a full disk, a file size limit). A folder, a
// named pipe or a device under the name is never opened nor replaced, also
// with `overwrite` ("... : not a regular file"). A file size limit fails the
// write only where the process ignores SIGXFSZ (as the command line does).
[[nodiscard]] TAVRINE_API WholeFileResult write_whole_file(const std::filesystem::path& path,
                                                           std::span<const uint8_t> bytes,
                                                           const WholeFileOptions& options = {});

}  // namespace tavrine
