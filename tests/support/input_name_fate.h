#pragma once

// A reader opened on a file whose name then goes elsewhere: what parallel
// reading must survive, since its workers read the file the reader opened,
// not whatever the name holds by then.

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "las/byte_stream_in_file.h"
#include "lasread/las_file_reader.h"
#include "tests/support/temp_dir.h"

namespace tavrine::test {

enum class NameFate {
    kept,          // the name still names the file
    renamed_over,  // another file was moved onto its name
    unlinked,      // the name is gone; the file lives on while it is open
    never_named,   // a file that never had a name (memfd_create)
};

// Windows has no file without a name, and refuses to rename a file over one
// that is open: tests of never_named and renamed_over are skipped there.
inline bool fate_possible(NameFate fate) {
#ifdef _WIN32
    return fate != NameFate::never_named && fate != NameFate::renamed_over;
#else
    static_cast<void>(fate);
    return true;
#endif
}

inline const char* fate_name(NameFate fate) {
    switch (fate) {
        case NameFate::kept: return "kept";
        case NameFate::renamed_over: return "renamed_over";
        case NameFate::unlinked: return "unlinked";
        case NameFate::never_named: return "never_named";
    }
    return "";
}

inline bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Opens `reader` on `bytes`, written as `name` in `dir`, then does to that
// name what `fate` says, moving `other` onto it for renamed_over. Returns
// whether all of it went as planned.
inline bool open_then(NameFate fate, LasFileReader& reader, const TempDir& dir, const std::string& name,
                      const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& other) {
#ifndef _WIN32
    if (fate == NameFate::never_named) {
        const int fd = ::memfd_create("tavrine_test", MFD_CLOEXEC);
        if (fd < 0) return false;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                ::close(fd);
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return reader.open(std::make_unique<ByteStreamInFile>(fd));
    }
#endif
    const std::string path = dir.file(name);
    if (!write_whole_file(path, bytes) || !reader.open(path.c_str())) return false;
    std::error_code error;
    if (fate == NameFate::renamed_over) {
        const std::string moved = dir.file(name + ".other");
        if (!write_whole_file(moved, other)) return false;
        std::filesystem::rename(moved, path, error);
    } else if (fate == NameFate::unlinked) {
        std::filesystem::remove(path, error);
    }
    return !error;
}

}  // namespace tavrine::test
