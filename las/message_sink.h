#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine {

// Where a reader or writer sends what it has to say about a file, so that a
// caller other than the terminal can have the text. It receives whole lines
// without their line end, in the order they are said; the severity is the
// line's own prefix ("ERROR: ", "WARNING: "), and an indented line that goes
// on with a message (the "please upgrade" after an error) arrives as a line
// of its own right after it.
class MessageSink {
public:
    MessageSink() = default;
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;
    virtual ~MessageSink() = default;

    virtual void line(std::string_view text) = 0;

    // One line formatted as printf would print it, of any length.
    [[gnu::format(printf, 2, 3)]] void format_line(const char* format, ...);
};

// Standard error: each line with its "\n" in one write, as the command line
// and the dialog print them.
class StandardErrorSink final : public MessageSink {
public:
    void line(std::string_view text) override;
};

// The sink of every reader, parser and writer that is not given one. It holds no
// state, so all may share it.
MessageSink& standard_error_sink();

// Keeps every line, and passes each on to `forward_to` as well unless that
// is null (it must outlive this sink).
class CollectingSink final : public MessageSink {
public:
    // A pointer, not a reference: given another collecting sink, a reference
    // would pick the (deleted) copy constructor.
    explicit CollectingSink(MessageSink* forward_to = nullptr) : forward_to_(forward_to) {}

    void line(std::string_view text) override;

    const std::vector<std::string>& lines() const { return lines_; }
    // The first "ERROR: " line without that prefix; none when nothing failed.
    std::optional<std::string_view> first_error() const;

private:
    MessageSink* forward_to_ = nullptr;
    std::vector<std::string> lines_;
};

}  // namespace tavrine
