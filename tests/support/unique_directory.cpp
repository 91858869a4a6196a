#include "tests/support/unique_directory.h"

#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace tavrine::test {

#ifdef _WIN32

// The Windows C run-time has no mkdtemp; creating a folder fails when the
// name is taken, which gives the same guarantee one name at a time.
std::filesystem::path make_unique_directory(const std::filesystem::path& parent, std::string_view prefix) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
        std::error_code error;
        const std::filesystem::path candidate = parent / name;
        if (std::filesystem::create_directory(candidate, error)) return candidate;
        if (error) return {};
    }
    return {};
}

#else

std::filesystem::path make_unique_directory(const std::filesystem::path& parent, std::string_view prefix) {
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

#endif

}  // namespace tavrine::test
