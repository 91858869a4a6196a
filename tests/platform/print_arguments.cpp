// Prints each argument the platform layer gives, in hex, one a line, so that
// a test can check the bytes a name beyond ASCII arrives as. With --narrow
// first, the arguments of argv itself instead.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

int main(int argc, char** argv) {
    const bool narrow = argc > 1 && std::strcmp(argv[1], "--narrow") == 0;
    const std::vector<std::string> arguments =
        narrow ? std::vector<std::string>(argv + 1, argv + argc) : tavrine::platform::utf8_arguments(argc, argv);
    for (size_t i = 1; i < arguments.size(); ++i) {
        for (unsigned char c : arguments[i]) std::printf("%02x", c);
        std::printf("\n");
    }
    return 0;
}
