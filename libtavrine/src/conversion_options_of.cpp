#include "conversion_options_of.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/option_values.h"

namespace tavrine {

namespace {

constexpr unsigned kMaxThreads = 4096;

// The command line's refusal: "--force: xyz not in {pts,txt}".
[[noreturn]] void refuse(const char* option, const std::string& value, const std::vector<std::string>& allowed) {
    std::string message = std::string(option) + ": " + value + " not in {";
    for (size_t i = 0; i < allowed.size(); ++i) {
        if (i > 0) message += ',';
        message += allowed[i];
    }
    throw std::invalid_argument(message + "}");
}

void check_member(const char* option, const std::string& value, const std::vector<std::string>& allowed) {
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) refuse(option, value, allowed);
}

}  // namespace

ConversionOptions conversion_options_of(const ConvertOptions& options) {
    const auto precision = precision_values().find(options.precision);
    if (precision == precision_values().end()) {
        std::vector<std::string> names;
        for (const auto& entry : precision_values()) names.push_back(entry.first);
        refuse("--precision", options.precision, names);
    }
    if (options.force) check_member("--force", *options.force, forced_format_names());
    if (options.separator) check_member("--separator", *options.separator, separator_names());
    // 0 is the library's "every core", which the command line says by leaving
    // the option out.
    if (options.threads > kMaxThreads) {
        throw std::invalid_argument("--threads: Value " + std::to_string(options.threads) +
                                    " not in range 1 to " + std::to_string(kMaxThreads));
    }
    if (options.output_dir && options.output_dir->empty()) {
        throw std::invalid_argument("--output-dir: the folder name is empty");
    }

    ConversionOptions run;
    run.set_parse_string(options.parse);
    run.set_precision(precision->second);
    if (options.force) run.set_forced_format(*options.force);
    if (options.separator) run.set_separator(*options.separator);
    run.set_overwrite(options.overwrite);
    run.set_threads(options.threads);
    if (options.output_dir) run.set_output_dir(options.output_dir->string());
    return run;
}

}  // namespace tavrine
