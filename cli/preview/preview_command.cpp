/*
 * Turns a point file into a PNG picture: sample the points, draw them, encode the picture in
 * memory, write the file. Each step that fails prints its reason to standard error and ends with
 * status 1; as writing comes last, an earlier failure leaves the output alone.
 * preview_size_refusal checks the size text and yields the numbers that write_preview takes.
 */
#include "cli/preview_command.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/png_file.h"
#include "tavrine/error.h"
#include "tavrine/paths.h"
#include "tavrine/printable_text.h"
#include "tavrine/app/top_view.h"
#include "tavrine/whole_file.h"

namespace tavrine {

namespace {

bool parse_side(std::string_view text, uint32_t& side) {
    // Five digits always fit 32 bits, so the number cannot overflow. The leading zero refuses "0"
    // and "010"; the end test below refuses "12a".
    if (text.empty() || text.size() > 5 || text.front() == '0') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    return error == std::errc() && end == text.data() + text.size() && side >= 1 && side <= kLargestTopView;
}

}  // namespace

std::string preview_size_refusal(std::string_view text, PreviewSize* size) {
    const size_t cross = text.find('x');
    PreviewSize parsed;
    // Splits at the first x: "256x256x1" leaves "256x1" as the height, which parse_side refuses.
    if (cross == std::string_view::npos || !parse_side(text.substr(0, cross), parsed.width) ||
        !parse_side(text.substr(cross + 1), parsed.height)) {
        return printable_text(text) + " is not WIDTHxHEIGHT, each from 1 to " + std::to_string(kLargestTopView);
    }
    // Set only once both sides have passed, so a refused text leaves the caller's size as it was.
    if (size != nullptr) *size = parsed;
    return {};
}

int write_preview(const std::string& input, const std::string& output, PreviewSize size, bool overwrite) {
    TopView view;
    bool whole = true;
    try {
        const PointSample sample = sample_points(input);
        if (!sample.message.empty()) {
            std::fprintf(stderr, "%s\n", sample.message.c_str());
            // The points that were read are still drawn and written; the run then ends with status
            // 1.
            whole = false;
        }
        view = draw_top_view(sample, {.width = size.width, .height = size.height});
    } catch (const Error& error) {
        // The library's messages show names escaped already.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::vector<uint8_t> png;
    std::string reason;
    if (!encode_png(view, png, reason)) {
        std::fprintf(stderr, "ERROR: cannot write '%s': %s\n", printable_text(output).c_str(), reason.c_str());
        return 1;
    }
    const WholeFileResult written =
        write_whole_file(path_from_name(output), png, {.overwrite = overwrite, .source = path_from_name(input)});
    if (written.outcome != WholeFileResult::Outcome::written) {
        std::fprintf(stderr, "%s\n", written.message.c_str());
        return 1;
    }
    return whole ? 0 : 1;
}

}  // namespace tavrine
