#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace tavrine::platform {

// An input opened for reading, as the readers need it: positioned reads,
// which any number of threads may make at once (each reader of a unit keeps
// its own offset; there is no shared position), and plain forward reads for
// a pipe. Errors are errno values on both systems.
class InputFile {
public:
    enum class Kind {
        regular,       // a file: positioned reads, a size
        block_device,  // POSIX: positioned reads, no size of its own
        stream         // a pipe, a terminal, a character device: forward only
    };

    // Opens an input of a batch without ever waiting (a named pipe with no
    // writer opens at once, and reads as empty while nobody writes to it).
    // Refuses a folder with EISDIR and, with `regular_only`, anything that is
    // not a regular file with ENXIO. On Windows also a name that name_refusal
    // refuses (a device's, or one the system would change) with EINVAL,
    // before anything is opened, and a device reached by another spelling
    // with ENODEV: no read of a console or a serial line ever waits. Null
    // with `error` set when refused.
    static std::unique_ptr<InputFile> open(const std::filesystem::path& path, bool regular_only, int& error);
    // Opens as the system opens a name for reading, nothing refused: a named
    // pipe waits for its writer, and a folder opens on POSIX (reading it
    // then fails). Null with `error` set when the system refuses.
    static std::unique_ptr<InputFile> open_as_named(const std::filesystem::path& path, int& error);
    // Takes over an open descriptor of the C run-time (a POSIX descriptor,
    // or a Windows C run-time one), which it closes. Null with `error` set
    // for one that is not open.
    static std::unique_ptr<InputFile> adopt(int descriptor, int& error);
    // The process's standard input, through a handle of its own: closing it
    // leaves standard input open. Null with `error` set when it is closed.
    static std::unique_ptr<InputFile> standard_input(int& error);

    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    Kind kind() const { return kind_; }
    bool seekable() const { return kind_ != Kind::stream; }
    // The size when opened; 0 for anything but a regular file.
    uint64_t size() const { return size_; }
    // The size now (a file may grow or shrink while it is read); -1 with
    // `error` set when the system will not say.
    int64_t current_size(int& error) const;

    // Another handle on the same open file, not on whatever its name names
    // by now: POSIX F_DUPFD_CLOEXEC; Windows a handle reopened from this one,
    // or a duplicate of it. Null with `error` set when the system refuses
    // (no descriptors left).
    std::unique_ptr<InputFile> duplicate(int& error) const;

    // Up to buffer.size() bytes from `offset`; fewer only at the end of the
    // file. Returns the count (0 at the end), or -1 with `error` set.
    // Safe from several threads at once; seekable inputs only.
    int64_t read_at(uint64_t offset, std::span<uint8_t> buffer, int& error) const;
    // The next bytes of a stream (or of a file, from its start), as many as
    // are there up to buffer.size(), waiting for some; one thread at a time.
    // Same results as read_at.
    int64_t read(std::span<uint8_t> buffer, int& error);

private:
    struct Native;
    InputFile(std::unique_ptr<Native> native, Kind kind, uint64_t size);

    std::unique_ptr<Native> native_;
    Kind kind_;
    uint64_t size_;
};

}  // namespace tavrine::platform
