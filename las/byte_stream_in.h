#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tavrine {

// Thrown by every ByteStreamIn read that runs out of data. It is the one
// exception in the system; callers catch it right around the read (or group of
// reads) and turn it into their own message.
struct EndOfData {};

// Every byte taken from an input file passes through this interface. Reads
// never return short: they deliver all requested bytes or throw EndOfData.
//
// The bytes come from a window that the concrete stream owns; reading from it
// is inline code, and only an empty window costs a virtual call (refill). The
// arithmetic decoder pulls every code byte through read_byte, and the raw
// item readers every item through read_bytes, so neither may cost a call.
class ByteStreamIn {
public:
    ByteStreamIn() = default;
    ByteStreamIn(const ByteStreamIn&) = delete;
    ByteStreamIn& operator=(const ByteStreamIn&) = delete;
    virtual ~ByteStreamIn() = default;

    uint32_t read_byte() {
        if (next_ == end_) [[unlikely]]
            return read_byte_after_refill();
        return *next_++;
    }
    void read_bytes(uint8_t* bytes, uint32_t num_bytes) {
        if (static_cast<uint64_t>(end_ - next_) < num_bytes) [[unlikely]] {
            read_bytes_across_refills(bytes, num_bytes);
            return;
        }
        if (num_bytes != 0) std::memcpy(bytes, next_, num_bytes);
        next_ += num_bytes;
    }
    // The next `num_bytes` bytes in place, when the window holds them all
    // (then they count as read); null otherwise, with nothing read.
    const uint8_t* take_in_place(uint32_t num_bytes) {
        if (static_cast<uint64_t>(end_ - next_) < num_bytes) return nullptr;
        const uint8_t* bytes = next_;
        next_ += num_bytes;
        return bytes;
    }

    // For a reader that keeps its place in the window in a register for a
    // while (the arithmetic decoder, for a whole item): the window as it
    // stands, and where that reader got to, which must lie within it.
    const uint8_t* window_next() const { return next_; }
    const uint8_t* window_end() const { return end_; }
    void move_in_window(const uint8_t* next) { next_ = next; }

    void read_u16_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 2); }
    void read_u32_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 4); }
    void read_u64_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 8); }
    // Big-endian getters leave the destination untouched when the read fails.
    void read_u16_be(void* dest) { read_reversed(dest, 2); }
    void read_u32_be(void* dest) { read_reversed(dest, 4); }
    void read_u64_be(void* dest) { read_reversed(dest, 8); }

    virtual bool can_seek() const = 0;
    virtual int64_t position() const = 0;
    virtual bool seek_to(int64_t position) = 0;
    // Moves to `distance` bytes before the end; 0 goes to the end.
    virtual bool seek_from_end(int64_t distance = 0) = 0;

    // Another stream over the same bytes, with a position of its own (0), so
    // that another thread reads it while this one reads on: the same file,
    // whatever has become of its name since it was opened. Null for a stream
    // that cannot give one (a pipe's bytes come once), or when the system
    // refuses (no descriptor or memory left). Safe to call while no other
    // thread moves this stream.
    virtual std::unique_ptr<ByteStreamIn> duplicate(size_t block_size) const = 0;
    // A hint: reads beyond `end` are not wanted for a while, so refills
    // stop there instead of reading a whole block past it. Negative: none.
    virtual void set_read_end(int64_t end) { static_cast<void>(end); }

protected:
    // Makes at least one more byte available in [next_, end_); false when
    // the data has ended (the window then stays empty).
    virtual bool refill() = 0;

    const uint8_t* next_ = nullptr;  // the next byte to deliver
    const uint8_t* end_ = nullptr;   // one past the window's last byte

private:
    uint32_t read_byte_after_refill();
    void read_bytes_across_refills(uint8_t* bytes, uint32_t num_bytes);
    void read_reversed(void* dest, uint32_t num_bytes);
};

}  // namespace tavrine
