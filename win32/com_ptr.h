#pragma once

#include <objbase.h>

#include <memory>
#include <utility>

namespace tavrine::win32 {

// Holds one reference to a COM object and releases it when it goes. The
// system's functions that hand out an interface write it through put().
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            held_ = std::exchange(other.held_, nullptr);
        }
        return *this;
    }

    Interface* get() const { return held_; }
    Interface* operator->() const { return held_; }
    explicit operator bool() const { return held_ != nullptr; }
    // Where a function writes the interface it gives; the one held before is released first.
    Interface** put() {
        reset();
        return &held_;
    }
    void reset() {
        if (held_ != nullptr) std::exchange(held_, nullptr)->Release();
    }

private:
    Interface* held_ = nullptr;
};

// Memory the system gave with CoTaskMemAlloc, such as a shell item's name.
struct CoTaskMemFreer {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using CoTaskText = std::unique_ptr<wchar_t, CoTaskMemFreer>;

}  // namespace tavrine::win32
