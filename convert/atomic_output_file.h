#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pending_output.h"

namespace tavrine {

// "ERROR: cannot write 'NAME': REASON", REASON being the system's text for
// the error number.
std::string cannot_write_message(std::string_view name, int error_number);

// An output file that appears under its final name only once it is whole.
// The text goes to a temporary file in the same folder (on POSIX held open
// by a descriptor from create() on, so that a folder renamed meanwhile
// keeps the temporary file and receives the output), with a name no other
// program run can pick at the same moment; commit() renames it to the final
// name in one step, replacing an earlier file of that name or, when asked to
// keep it, failing with EEXIST whenever that name is taken, even by a file
// that appeared a moment before. Until then an earlier file stays untouched,
// and a failed, discarded or interrupted output leaves nothing behind
// (platform::PendingOutput does the work). The file gets the permissions of
// any newly created file (the umask applies). Names are UTF-8.
class AtomicOutputFile {
public:
    explicit AtomicOutputFile(std::string final_name);
    ~AtomicOutputFile();  // discards an output not committed
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // Creates the temporary file; false (with error_number()) when the folder
    // takes no new file, or when the system would not take the final name
    // for the file it spells (a device's on Windows, or one it changes).
    bool create();
    // Where to write, from create() to commit() or discard(); owned here.
    std::FILE* stream() const { return output_ ? output_->stream() : nullptr; }

    enum class Existing { replace, keep };
    // Flushes and closes the stream and gives the file its final name; false
    // (with error_number()) when any of that fails, the temporary file then
    // being removed. Any earlier write error on the stream also fails it, and
    // with Existing::keep a file under the final name (EEXIST).
    bool commit(Existing existing = Existing::replace);
    // Closes the stream and removes the temporary file.
    void discard();

    const std::string& final_name() const { return final_name_; }
    // Empty before create() and after commit() or discard(); the path the
    // temporary file had when it was made.
    const std::string& temporary_name() const { return temporary_name_; }
    // The errno of the last failure of create() or commit(); 0 for none.
    int error_number() const { return error_number_; }
    // cannot_write_message() for the final name and error_number(), or with
    // why the system would not take the name.
    std::string error_message() const;

private:
    std::string final_name_;
    std::unique_ptr<platform::PendingOutput> output_;
    std::string temporary_name_;
    int error_number_ = 0;
    std::string name_refusal_;  // platform::name_refusal's, when create() refused the name
};

// Removes the temporary file of every output between create() and commit()
// or discard(), for an interruption's handler (see
// platform::remove_pending_outputs).
inline void remove_unfinished_outputs() noexcept { platform::remove_pending_outputs(); }

}  // namespace tavrine
