// The COM holder releases each reference it holds once.

#include "win32/com_ptr.h"

#include <gtest/gtest.h>

#include <unknwn.h>

#include <utility>

namespace tavrine::win32 {
namespace {

// An object that counts its references.
class Counted : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
    virtual ~Counted() = default;
    int references = 1;  // the one a function hands out
};

// What a function that gives an interface does with its out pointer.
void hand_out(Counted& object, IUnknown** out) { *out = &object; }

TEST(ComPtr, ReleasesWhatItHoldsWhenItGoes) {
    Counted object;
    {
        ComPtr<IUnknown> held;
        hand_out(object, held.put());
        EXPECT_EQ(held.get(), &object);
        EXPECT_TRUE(held);
        EXPECT_EQ(object.references, 1);
    }
    EXPECT_EQ(object.references, 0);
}

TEST(ComPtr, PutReleasesTheOneBefore) {
    Counted first, second;
    ComPtr<IUnknown> held;
    hand_out(first, held.put());
    hand_out(second, held.put());
    EXPECT_EQ(first.references, 0);
    EXPECT_EQ(second.references, 1);
    held.reset();
    EXPECT_EQ(second.references, 0);
    EXPECT_FALSE(held);
    held.reset();  // nothing held: nothing released
    EXPECT_EQ(second.references, 0);
}

TEST(ComPtr, AMoveHandsTheReferenceOver) {
    Counted object, other;
    ComPtr<IUnknown> from;
    hand_out(object, from.put());
    ComPtr<IUnknown> to(std::move(from));
    EXPECT_FALSE(from);
    EXPECT_EQ(object.references, 1);
    ComPtr<IUnknown> last;
    hand_out(other, last.put());
    last = std::move(to);
    EXPECT_EQ(other.references, 0);
    EXPECT_EQ(object.references, 1);
    last.reset();
    EXPECT_EQ(object.references, 0);
}

}  // namespace
}  // namespace tavrine::win32
