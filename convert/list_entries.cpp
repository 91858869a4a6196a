#include "convert/list_entries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "convert/list_encoding.h"
#include "las/printable.h"

namespace tavrine {

namespace {

constexpr size_t kBlockSize = size_t{64} << 10;

// One entry as it is read: its bytes up to kLongestListEntry, and what
// makes it no path.
struct Entry {
    std::string text;
    bool too_long = false;
    bool holds_nul = false;

    void append(const char* from, const char* to) {
        if (too_long) return;
        const auto size = static_cast<size_t>(to - from);
        if (text.size() + size > kLongestListEntry) {
            too_long = true;
            text.clear();
            text.shrink_to_fit();
            return;
        }
        text.append(from, size);
    }
};

class ListReading {
public:
    ListReading(std::string_view shown, ListSeparator separator, const std::function<bool(std::string_view)>& add,
                const std::function<void()>& refused)
        : shown_(printable(shown)), separator_(separator), add_(add), refused_(refused) {}

    // Takes a block of the list; the entries it ends are handed on.
    void take(const char* data, size_t size) {
        const char end_mark = separator_ == ListSeparator::nul ? '\0' : '\n';
        const char* const end = data + size;
        while (data != end) {
            const char* mark = std::find(data, end, end_mark);
            if (separator_ == ListSeparator::line && !entry_.holds_nul) {
                entry_.holds_nul = std::find(data, mark, '\0') != mark;
            }
            entry_.append(data, mark);
            if (mark == end) return;
            finish_entry();
            data = mark + 1;
        }
    }

    // The last entry, which needs no separator after it.
    void finish() {
        if (!entry_.text.empty() || entry_.too_long) finish_entry();
    }

    void read_error(int error_number) {
        std::fprintf(stderr, "ERROR: cannot read the list '%s': %s\n", shown_.c_str(), std::strerror(error_number));
        whole_ = false;
    }

    bool whole() const { return whole_; }

private:
    void finish_entry() {
        ++number_;
        Entry entry = std::move(entry_);
        entry_ = Entry{};
        if (separator_ == ListSeparator::line && entry.text.ends_with('\r')) entry.text.pop_back();
        if (entry.too_long) {
            std::fprintf(stderr, "ERROR: %s %zu of the list '%s' is longer than any path (over %zu bytes)\n", noun(),
                         number_, shown_.c_str(), kLongestListEntry);
            whole_ = false;
            if (refused_) refused_();
        } else if (entry.holds_nul) {
            std::fprintf(stderr,
                         "ERROR: %s %zu of the list '%s' holds a NUL byte, which no path holds: '%s' "
                         "(a list of names ended by NUL bytes needs --null)\n",
                         noun(), number_, shown_.c_str(), printable(entry.text).c_str());
            whole_ = false;
            if (refused_) refused_();
        } else if (!entry.text.empty()) {
            whole_ = add_(entry.text) && whole_;
        }
    }

    const char* noun() const { return separator_ == ListSeparator::line ? "line" : "entry"; }

    std::string shown_;
    ListSeparator separator_;
    const std::function<bool(std::string_view)>& add_;
    const std::function<void()>& refused_;
    Entry entry_;
    size_t number_ = 0;  // of the entries finished, empty ones included
    bool whole_ = true;
};

}  // namespace

bool read_list_entries(std::FILE* list, std::string_view shown, ListSeparator separator,
                       const std::function<bool(std::string_view)>& add, const std::function<void()>& refused) {
    ListReading reading(shown, separator, add, refused);
    // A list of NUL-ended names is bytes as `find -print0` wrote them; only
    // a list of lines may come from an editor in another encoding.
    ListDecoder decoder;
    std::string decoded;
    const auto hand_on = [&](const char* data, size_t size) {
        if (separator == ListSeparator::nul) {
            reading.take(data, size);
            return;
        }
        decoded.clear();
        decoder.take(std::string_view(data, size), decoded);
        reading.take(decoded.data(), decoded.size());
    };
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    for (;;) {
        errno = 0;
        const size_t got = std::fread(block.get(), 1, kBlockSize, list);
        hand_on(block.get(), got);
        if (got == kBlockSize) continue;
        if (std::ferror(list)) {
            if (errno == EINTR) {
                std::clearerr(list);
                continue;
            }
            // A list that breaks off is not a shorter list: what it would
            // have named is missing from the batch.
            reading.read_error(errno != 0 ? errno : EIO);
            return false;
        }
        if (std::feof(list)) break;
    }
    if (separator == ListSeparator::line) {
        decoded.clear();
        decoder.finish(decoded);
        reading.take(decoded.data(), decoded.size());
    }
    reading.finish();
    return reading.whole();
}

}  // namespace tavrine
