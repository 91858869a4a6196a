#include "tavrine/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <system_error>

#include "convert/atomic_output_file.h"
#include "convert/path_identity.h"
#include "las/printable.h"
#include "platform/text_encoding.h"

namespace tavrine {

namespace {

// The words a conversion uses for the same refusals.
constexpr const char* kFileExists = "WARNING: file exists, enable overwrite.";
constexpr const char* kWouldOverwriteInput = "ERROR: output file would overwrite the input file.";

WholeFileResult failed(std::string message) { return {WholeFileResult::Outcome::failed, std::move(message)}; }

}  // namespace

WholeFileResult write_whole_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                 const WholeFileOptions& options) {
    const std::string name = platform::utf8_from_path(path);
    if (!options.source.empty() && names_same_file(platform::utf8_from_path(options.source), name))
        return failed(kWouldOverwriteInput);
    // Looked at by name, not opened: opening a named pipe to find out what
    // it is would wait for its reader.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::exists(status)) {
        if (!options.overwrite) return {WholeFileResult::Outcome::exists, kFileExists};
        if (std::filesystem::is_directory(status)) return failed(cannot_write_message(name, EISDIR));
        if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status))
            return failed("ERROR: cannot write '" + printable(name) + "': not a regular file");
    }

    AtomicOutputFile file(name);
    if (!file.create()) return failed(file.error_message());
    // A write too large for the stream's buffer goes to the system at once:
    // its error number is the reason, which the stream's error flag alone
    // would not keep.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) {
        const int error_number = errno != 0 ? errno : EIO;
        file.discard();
        return failed(cannot_write_message(name, error_number));
    }
    if (!file.commit(options.overwrite ? AtomicOutputFile::Existing::replace : AtomicOutputFile::Existing::keep)) {
        // A file that appeared under the name meanwhile stays.
        if (file.error_number() == EEXIST && !options.overwrite) return {WholeFileResult::Outcome::exists, kFileExists};
        return failed(file.error_message());
    }
    return {WholeFileResult::Outcome::written, {}};
}

}  // namespace tavrine
