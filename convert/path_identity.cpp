/*
 * Compares files by the identity the platform layer gives them rather than by spelling, with equal
 * strings settled before any lookup.
 */
#include "convert/path_identity.h"

#include "las/byte_stream_in_file.h"
#include "platform/text_encoding.h"

namespace tavrine {

std::optional<FileIdentity> identity_of(const std::string& path) {
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return platform::identity_of(platform::path_from_utf8(path));
}

bool names_same_file(const std::string& input, const std::string& output) {
    if (input == output) return true;
    // Standard input redirected from the output's file would be replaced too.
    const std::optional<FileIdentity> input_identity =
        input == kStandardInputName ? platform::standard_input_identity() : identity_of(input);
    // Two empty identities would compare equal, hence the test that the input has one first.
    return input_identity && input_identity == identity_of(output);
}

}  // namespace tavrine
