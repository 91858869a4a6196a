#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace tavrine::platform {

// An output written under a temporary name in its final folder, and given
// its final name in one step once it is whole. The temporary name is
// ".NAME.RANDOM", made exclusively (no other run can take it). The stream is
// binary on both systems: "\r\n" stays two bytes, never "\r\r\n".
// Errors are errno values.
class PendingOutput {
public:
    // Null with `error` set when the folder takes no new file.
    static std::unique_ptr<PendingOutput> create(const std::filesystem::path& final_path, int& error);
    ~PendingOutput();  // discards an output not committed
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    std::FILE* stream() const { return stream_; }
    const std::filesystem::path& temporary_path() const { return temporary_path_; }

    enum class Existing { replace, keep };
    // Flushes and closes the stream, then renames. With Existing::keep a file
    // already under the final name (even one that appeared a moment ago)
    // stays and the commit fails with EEXIST; with replace it is replaced in
    // one step. 0 on success; otherwise the errno, the temporary file removed.
    int commit(Existing existing);
    // Closes the stream and removes the temporary file.
    void discard();

private:
    PendingOutput(std::filesystem::path final_path, std::filesystem::path temporary_path, std::FILE* stream);

    std::filesystem::path final_path_;
    std::filesystem::path temporary_path_;  // empty once committed or discarded
    std::FILE* stream_;
};

}  // namespace tavrine::platform
