#include "file_opening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "las/printable_text.h"
#include "tavrine/error.h"

namespace tavrine {

namespace {

// Why the file cannot be opened, as the system says it; 0 when it opens.
// A folder opens, but holds no bytes to read.
int open_error(const std::string& path) {
    // Without blocking: a pipe with no writer would wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat status {};
    const int error = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) ? EISDIR : 0;
    ::close(fd);
    return error;
}

}  // namespace

std::string joined_lines(const CollectingSink& messages, size_t from) {
    std::string text;
    const std::vector<std::string>& lines = messages.lines();
    for (size_t i = from; i < lines.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += lines[i];
    }
    return text;
}

void open_or_throw(LasFileReader& reader, const CollectingSink& messages, const std::string& path) {
    if (reader.open(path.c_str())) return;
    // The reader's line for a file it cannot open, also for a folder, where
    // it only found no header to read. Asked only once the reader failed: a
    // pipe opened and closed before the reader's own open would leave its
    // writer with nobody to write to.
    if (const int error = open_error(path); error != 0)
        throw OpenError("ERROR: cannot open file '" + printable(path) + "'", error);
    const std::string text = joined_lines(messages);
    throw Error(text.empty() ? "ERROR: cannot open file." : text);
}

}  // namespace tavrine
