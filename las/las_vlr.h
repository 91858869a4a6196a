#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrine {

// The user id as text: up to the first NUL within its 16 bytes.
inline std::string_view user_id_text(const char (&user_id)[16]) {
    size_t n = 0;
    while (n < 16 && user_id[n] != '\0') ++n;
    return {user_id, n};
}

struct LasVlr {
    uint16_t reserved = 0;
    char user_id[16] = {};
    uint16_t record_id = 0;
    uint16_t record_length_after_header = 0;
    char description[32] = {};
    std::vector<uint8_t> data;  // empty when record_length_after_header is 0
};

struct LasEvlr {
    uint16_t reserved = 0;
    char user_id[16] = {};
    uint16_t record_id = 0;
    uint64_t record_length_after_header = 0;
    char description[32] = {};
    std::vector<uint8_t> data;  // the low 32 bits' worth of the length
};

}  // namespace tavrine
