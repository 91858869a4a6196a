#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

namespace tavrine {

// Growable room for text that is written before it is read. Unlike a
// vector's, new room is not cleared first: a unit's text is megabytes, and
// clearing it would cost another pass over memory that the text then
// overwrites anyway. Reserving takes address space; its pages are touched
// only as text is written into them.
class TextBuffer {
public:
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    std::span<const char> text() const { return {bytes_.get(), size_}; }

    void clear() { size_ = 0; }
    // The text so far is kept.
    void reserve(size_t capacity) {
        if (capacity <= capacity_) return;
        std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }
    // Declares the first `size` bytes, written through data(), the text.
    void set_size(size_t size) { size_ = std::min(size, capacity_); }

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace tavrine
