#pragma once

// What the file systems the tests run on can hold, where the systems differ.

namespace tavrine::test {

#ifdef _WIN32
// Windows names one file whatever the letter case: "A.LAS" and "a.las" are
// one file there.
inline constexpr bool kNamesDifferByCase = false;
// The C++ library of the Windows cross build makes no symbolic links
// (create_symlink fails with "Function not implemented").
inline constexpr bool kSymbolicLinks = false;
// A Windows name is UTF-16: bytes that are no UTF-8 name no file there.
inline constexpr bool kNamesAreBytes = false;
#else
inline constexpr bool kNamesDifferByCase = true;
inline constexpr bool kSymbolicLinks = true;
inline constexpr bool kNamesAreBytes = true;
#endif

}  // namespace tavrine::test
