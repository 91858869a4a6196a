// Prints each argument the platform layer gives, in hex, one a line, so that
// a test can check the bytes a name beyond ASCII arrives as.
#include <cstdio>

#include "platform/text_encoding.h"

int main(int argc, char** argv) {
    const auto arguments = tavrine::platform::utf8_arguments(argc, argv);
    for (size_t i = 1; i < arguments.size(); ++i) {
        for (unsigned char c : arguments[i]) std::printf("%02x", c);
        std::printf("\n");
    }
    return 0;
}
