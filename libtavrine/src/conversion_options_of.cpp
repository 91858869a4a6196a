/*
 * Turns the public options into those of a conversion run in two stages: first every refusal, then
 * the copying. The refusals throw std::invalid_argument naming the option at fault, and since the
 * first one found ends the call, their order decides which message a caller with several mistakes
 * sees.
 */
#include "conversion_options_of.h"

#include <stdexcept>
#include <string>

#include "convert/precisions.h"
#include "convert/reprojection_setup.h"
#include "tavrine/option_values.h"
#include "engine_path.h"
#include "selection_tests.h"

namespace tavrine {

namespace {

// In the command line's words: "--force: xyz not in {pts,txt}".
void check_value(const char* option, std::string_view value) {
    // An empty optional means the value is accepted; otherwise it holds the text that follows the
    // option's name.
    if (const auto refusal = option_value_refusal(option, value)) {
        throw std::invalid_argument("--" + std::string(option) + ": " + *refusal);
    }
}

}  // namespace

ConversionOptions conversion_options_of(const ConvertOptions& options) {
    check_value("precision", options.precision);
    if (options.force) check_value("force", *options.force);
    if (options.separator) check_value("separator", *options.separator);
    if (options.line_end) check_value("line-end", *options.line_end);
    if (options.output) {
        // Tested before the conflicts below, so an empty name is reported as such even when an
        // output folder is given too.
        if (options.output->empty()) throw std::invalid_argument("--output: the file name is empty");
        if (options.output_dir) throw std::invalid_argument("--output cannot be given with --output-dir");
        if (options.output_stream != nullptr) throw std::invalid_argument("--output cannot be given with --stdout");
    }
    // 0 is the library's "every core", which the command line says by leaving
    // the option out.
    if (options.threads > kMostThreads) {
        throw std::invalid_argument("--threads: " + threads_refusal(std::to_string(options.threads)));
    }
    // Both names are checked before the rule that ties them together, so a bad source system is
    // reported ahead of a missing target.
    if (options.to_crs) check_value("to-crs", *options.to_crs);
    if (options.from_crs) check_value("from-crs", *options.from_crs);
    if (options.from_crs && !options.to_crs) throw std::invalid_argument("--from-crs: needs --to-crs");
    if (options.to_crs && prints_stored_coordinates(options.parse))
        throw std::invalid_argument("--to-crs: the parse string's X, Y and Z are the stored integers, "
                                    "which no other coordinate system has");
    if (options.output_dir && options.output_dir->empty()) {
        throw std::invalid_argument("--output-dir: the folder name is empty");
    }

    ConversionOptions run;
    run.set_parse_string(options.parse);
    // The lookup's result is dereferenced without a test, which relies on check_value having
    // refused unknown precision names at the top.
    run.set_precision(precision_named(options.precision)->scale);
    if (options.force) run.set_forced_format(*options.force);
    if (options.separator) run.set_separator(*options.separator);
    if (options.line_end) run.line_end = *options.line_end;
    run.stored_values = options.stored_values;
    // Paths cross into the engine's UTF-8 form here and for the output folder below.
    if (options.output) run.output_file = engine_path(*options.output);
    run.set_overwrite(options.overwrite);
    run.set_threads(options.threads);
    if (options.output_dir) run.set_output_dir(engine_path(*options.output_dir));
    run.set_output_stream(options.output_stream);
    run.selection = options.selection.tests();
    run.to_crs = options.to_crs;
    run.from_crs = options.from_crs;
    return run;
}

}  // namespace tavrine
