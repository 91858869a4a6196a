#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace tavrine::platform {

// An output written under a temporary name in its final folder, and given
// its final name in one step once it is whole. The temporary name is
// ".NAME.RANDOM" (NAME cut to 200 bytes), made exclusively: no other run can
// take it. The stream is binary on both systems: "\r\n" stays two bytes,
// never "\r\r\n". Errors are errno values.
//
// POSIX holds the folder open from create() to the end, so that a folder
// renamed meanwhile keeps the temporary file and receives the output; the
// file gets the permissions of any new file (the umask applies). Windows
// names the folder by its path; a folder that holds an open file cannot be
// renamed there.
//
// From create() until commit() or discard(), the temporary file is among
// those remove_pending_outputs() removes, and it is held: on POSIX by an
// exclusive flock() on it, on Windows by its open handle, which lets no
// other program open it without sharing. A process ended outright (SIGKILL,
// TerminateProcess) holds nothing any more, and its temporary file is left
// for remove_abandoned_outputs() to find.
class PendingOutput {
public:
    // Null with `error` set when the folder takes no new file; on Windows
    // EINVAL for a name that name_refusal refuses.
    static std::unique_ptr<PendingOutput> create(const std::filesystem::path& final_path, int& error);
    ~PendingOutput();  // discards an output not committed
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Where to write, until commit() or discard(); owned here.
    std::FILE* stream() const { return stream_; }
    // The final path's folder, as spelled there, and the temporary name;
    // empty once committed or discarded.
    const std::filesystem::path& temporary_path() const { return temporary_path_; }

    enum class Existing { replace, keep };
    // Flushes and closes the stream, then renames. With Existing::keep a file
    // already under the final name (even one that appeared a moment ago, or
    // a folder or a dangling link) stays and the commit fails with EEXIST;
    // with replace it is replaced in one step. 0 on success; otherwise the
    // errno (an earlier write error on the stream among them), the temporary
    // file removed.
    int commit(Existing existing);
    // Closes the stream and removes the temporary file.
    void discard();

private:
    struct Native;
    PendingOutput(std::unique_ptr<Native> native, std::filesystem::path temporary_path, std::FILE* stream);

    std::unique_ptr<Native> native_;
    std::filesystem::path temporary_path_;
    std::FILE* stream_;
};

// Removes the temporary file of every output between create() and commit()
// or discard(). Safe in a signal handler (POSIX: atomics and unlinkat only)
// and on the thread of a Windows console's control handler, also while an
// output is being created or committed.
void remove_pending_outputs() noexcept;

// Removes from `folder` the temporary files that runs ended outright left:
// names ".NAME.RANDOM" as create() makes them, whose NAME `is_output_name`
// takes, that are regular files last written before `started` and that no
// process holds (see PendingOutput). A file being written by a live run is
// held, however long it has been still; one that appeared after `started`
// is left as well, whatever holds it. The number of files removed; a folder
// that cannot be listed has none.
size_t remove_abandoned_outputs(const std::filesystem::path& folder, std::chrono::system_clock::time_point started,
                                const std::function<bool(std::string_view)>& is_output_name);

}  // namespace tavrine::platform
