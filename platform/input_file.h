#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace tavrine::platform {

// An input opened for reading, as the readers need it: positioned reads that
// any number of threads may make at once on the one open file (each reader
// of a unit keeps its own offset; there is no shared position), and plain
// forward reads for a pipe. Errors are errno values on both systems.
class InputFile {
public:
    enum class Kind { regular, pipe_or_device };

    // Opens without ever waiting (a named pipe with no writer opens at once).
    // Refuses a folder with EISDIR and, with `regular_only`, anything that is
    // not a regular file with ENXIO. Null with `error` set when refused.
    static std::unique_ptr<InputFile> open(const std::filesystem::path& path, bool regular_only, int& error);

    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    Kind kind() const { return kind_; }
    // The size when opened; 0 for a pipe.
    uint64_t size() const { return size_; }

    // Up to buffer.size() bytes from `offset`; fewer only at the end of the
    // file. Returns the count (0 at the end), or -1 with `error` set.
    // Safe from several threads at once; regular files only.
    int64_t read_at(uint64_t offset, std::span<uint8_t> buffer, int& error) const;
    // The next bytes of a pipe or device (or of a file, from its start); one
    // thread at a time. Same results as read_at.
    int64_t read(std::span<uint8_t> buffer, int& error);

private:
    struct Native;
    InputFile(std::unique_ptr<Native> native, Kind kind, uint64_t size);

    std::unique_ptr<Native> native_;
    Kind kind_;
    uint64_t size_;
};

}  // namespace tavrine::platform
