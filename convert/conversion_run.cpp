#include "convert/conversion_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/abandoned_outputs.h"
#include "convert/atomic_output_file.h"
#include "convert/path_identity.h"
#include "convert/output_choice.h"
#include "convert/parallel_conversion.h"
#include "convert/reprojection_setup.h"
#include "las/printable.h"
#include "lasread/las_file_reader.h"
#include "lasread/rescaling_las_file_reader.h"
#include "lasread/spatial_index.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/name_rules.h"
#include "platform/text_encoding.h"
#include "textwrite/line_ends.h"
#include "textwrite/number_format.h"
#include "textwrite/output_forms.h"
#include "textwrite/separators.h"
#include "textwrite/text_point_writer.h"

namespace tavrine {

namespace {

std::unique_ptr<LasFileReader> make_reader(double precision, MessageSink& messages) {
    if (precision == 0.0) return std::make_unique<LasFileReader>(messages);
    return std::make_unique<RescalingLasFileReader>(precision, precision, precision, messages);
}

MessageSink& messages_of(const ConversionOptions& options) {
    return options.messages != nullptr ? *options.messages : standard_error_sink();
}

// Also a dangling link or an unreadable file: anything the rename would replace.
bool name_taken(const std::string& name) { return platform::name_taken(platform::path_from_utf8(name)); }

bool is_folder(const std::string& name) {
    int ignored = 0;
    return platform::is_folder(platform::path_from_utf8(name), ignored);
}

// An output below a sub-folder of the output folder needs that sub-folder;
// when it cannot be made, opening the output says so.
void make_parent_folders(const std::string& file_name) {
    // A folder the system would make under another name than the one asked
    // for is not made: the output's creation refuses the name.
    if (!platform::name_refusal(file_name).empty()) return;
    platform::make_folders(platform::path_from_utf8(file_name).parent_path());
}

constexpr const char* kStandardOutputName = "standard output";
constexpr const char* kFileExists = "WARNING: file exists, enable overwrite.";
constexpr const char* kNoStoredCoordinates =
    "ERROR: X, Y and Z are the stored integers of the file's own system: --to-crs writes x, y and z.";
constexpr const char* kNoPtxSelection =
    "ERROR: a PTX scan keeps all of its points: --force txt or --force pts converts a selection of them.";
constexpr const char* kNoSecondRead =
    "ERROR: a PTS file of selected points states their count first, which needs a second read of the input.";
// A few milliseconds of points at most: a cancelled run stops at once.
constexpr uint32_t kPointsBetweenStopChecks = 4096;

// Writes the PTS text held in `held` to `output` with the count line made
// to state `kept` points, in the padded form and line end of the one held.
// Answers 0, or the error number of the read or write that failed.
int put_held_text(std::FILE* held, int64_t kept, std::FILE* output) {
    std::rewind(held);
    std::string line = std::to_string(kept) + "       ";
    int c = 0;
    bool carriage_return = false;
    while ((c = std::fgetc(held)) != EOF && c != '\n') carriage_return = c == '\r';
    line += carriage_return ? "\r\n" : "\n";
    errno = 0;
    if (platform::write_to_stream(output, line.data(), line.size()) != line.size()) return errno != 0 ? errno : EIO;
    std::vector<char> block(size_t{64} << 10);
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), held);
        if (got > 0 && platform::write_to_stream(output, block.data(), got) != got) return errno != 0 ? errno : EIO;
        if (got < block.size()) break;
    }
    if (std::ferror(held)) return EIO;
    errno = 0;
    return platform::flush_stream(output) ? 0 : (errno != 0 ? errno : EIO);
}

// The points of the input the filter keeps, counted by a reader of their
// own that says nothing: the conversion that follows says it all once.
// None when the input cannot be read twice (a pipe) or a stop came.
std::optional<int64_t> count_kept(const std::string& input, bool found_in_folder, double precision,
                                  const LasFileReader& converting, const PointFilter& filter,
                                  const std::stop_token& stop) {
    const ByteStreamIn* stream = converting.get_stream();
    if (stream == nullptr || !stream->can_seek()) return std::nullopt;
    CollectingSink silent;
    std::unique_ptr<LasFileReader> reader = make_reader(precision, silent);
    if (!reader->open_input(input, found_in_folder)) return std::nullopt;
    FilterCount count;
    for (uint32_t batch = 0; reader->read_point(); ++batch) {
        count.take(filter, reader->point);
        if (batch % kPointsBetweenStopChecks == 0 && stop.stop_requested()) return std::nullopt;
    }
    return count.kept;
}

}  // namespace

FileOutcome convert_file(const ConversionOptions& options, std::string_view input_path, StatusLine& status,
                         ProgressBar& progress, std::string_view output_name, ParallelWorkspace* workspace,
                         std::stop_token stop, bool found_in_folder) {
    const std::string input(input_path);
    // A reprojection starts from the file's own coordinates: the precision
    // only sets the decimals it prints.
    const double reader_precision = options.to_crs ? 0.0 : options.precision;
    std::unique_ptr<LasFileReader> reader = make_reader(reader_precision, messages_of(options));
    if (!reader->open_input(input, found_in_folder)) {
        status.set_text("ERROR: cannot open file.");
        return FileOutcome::failed;
    }

    OutputChoice output = choose_output(options, output_base(options, input, output_name), reader->header);
    if (options.output_file) output.file_name = *options.output_file;
    if (options.chosen_output != nullptr) *options.chosen_output = output.file_name;
    const bool to_file = options.output_stream == nullptr;
    const OutputForm& form = *output.form;
    std::optional<PointFilter> filter;
    if (!options.selection.empty()) {
        filter.emplace(options.selection, reader->header, reader->point, reader->requantizer());
        if (const std::optional<std::string> refusal = filter->refusal()) {
            status.set_text(*refusal);
            return FileOutcome::failed;
        }
        // A scan is a grid of exactly its rows times its columns.
        if (form.name == "ptx") {
            status.set_text(kNoPtxSelection);
            return FileOutcome::failed;
        }
    }
    // Points the index says no area holds need not be read. Not at another
    // scale: a point's place moves by up to half a step there.
    PointsOutside outside;
    const Requantizer* requantizer = reader->requantizer();
    if (filter && !options.selection.areas.empty() && (requantizer == nullptr || !requantizer->changes_anything())) {
        std::string warning;
        if (const std::optional<SpatialIndex> index = load_spatial_index(input, *reader, warning)) {
            outside = PointsOutside(*index, options.selection.areas, reader->header);
        } else if (!warning.empty()) {
            messages_of(options).line(warning);
        }
    }
    const PointsOutside* skip = outside.empty() ? nullptr : &outside;
    // The finished output replaces a file of its name; if that is the input
    // itself, the input would be gone.
    if (to_file && names_same_file(input, output.file_name)) {
        status.set_text("ERROR: output file would overwrite the input file.");
        return FileOutcome::failed;
    }
    // Known by its name alone: opening it to find out would wait for ever on
    // a named pipe.
    if (to_file && !options.overwrite && name_taken(output.file_name)) {
        status.set_text(kFileExists);
        return FileOutcome::skipped;
    }
    // No file can replace a folder: said now, not after the whole conversion.
    if (to_file && options.overwrite && is_folder(output.file_name)) {
        status.set_text(cannot_write_message(output.file_name, EISDIR));
        return FileOutcome::failed;
    }

    // Declared before the writer, so that it outlives the writer's use of its
    // stream, also when an exception unwinds this function: the writer's
    // destructor flushes into it. Standard output is written as it goes: it
    // has no other name.
    std::optional<AtomicOutputFile> file;
    auto writer = std::make_unique<TextPointWriter>(messages_of(options));
    form.set_up(*writer);
    // Points from a pipe are read once: their text waits in a file of its
    // own until the count is known.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> held_text(nullptr, &std::fclose);
    const ByteStreamIn* input_stream = reader->get_stream();
    if (filter && form.name == "pts" && input_stream != nullptr && !input_stream->can_seek()) {
        held_text.reset(std::tmpfile());
        if (!held_text) {
            status.set_text(kNoSecondRead);
            return FileOutcome::failed;
        }
    } else if (filter && form.name == "pts") {
        ParallelWorkspace own_counting_workspace;
        std::optional<int64_t> kept = count_kept_in_parallel(
            *reader, *filter, options.worker_threads(),
            {options.run_points, options.max_unit_points, options.min_parallel_points, options.text_in_flight_bytes},
            workspace != nullptr ? *workspace : own_counting_workspace, stop, skip);
        if (!kept && !stop.stop_requested()) {
            kept = count_kept(input, found_in_folder, options.precision, *reader, *filter, stop);
        }
        if (stop.stop_requested()) return FileOutcome::cancelled;
        if (!kept) {
            status.set_text(kNoSecondRead);
            return FileOutcome::failed;
        }
        writer->set_count_line(*kept);
    }
    writer->set_stored_values(options.stored_values);
    if (options.line_end) {
        if (const LineEnd* line_end = line_end_named(*options.line_end)) writer->set_line_end(line_end->text);
    }

    std::string parse_string;
    if (output.parse_string) {
        parse_string = *output.parse_string;
    } else if (options.parse_string != "original") {
        parse_string = options.parse_string;
    } else if (output.has_information_record) {
        parse_string = "original";  // the writer reads it from the record
    } else {
        parse_string = reader->point.has_rgb ? "xyziRGB" : "xyzi";
    }

    const int64_t point_count = reader->point_count;
    progress.set_position(0);
    progress.set_range(0, point_count / 1000);
    progress.set_points(0, point_count);
    const int64_t step = point_count / 200;  // every 0.5 %; 0 below 200 points
    int64_t threshold = step;

    ReprojectionSetUp reprojection;
    if (options.to_crs) {
        if (prints_stored_coordinates(parse_string)) {
            status.set_text(kNoStoredCoordinates);
            return FileOutcome::failed;
        }
        reprojection = set_up_reprojection(reader->header, *options.to_crs, options.from_crs);
        for (const std::string& warning : reprojection.warnings) messages_of(options).line(warning);
        if (reprojection.error) {
            status.set_text(*reprojection.error);
            return FileOutcome::failed;
        }
        std::optional<int> decimals;
        if (options.precision != 0.0) decimals = coordinate_decimals(options.precision);
        writer->set_world_transform(std::move(reprojection.transform), decimals);
    }

    std::optional<std::string_view> separator;
    if (options.separator) separator = *options.separator;
    if (to_file && options.output_dir) make_parent_folders(output.file_name);
    if (to_file && options.abandoned_outputs != nullptr) {
        options.abandoned_outputs->clear_folder_of(output.file_name, messages_of(options));
    }
    if (to_file) {
        file.emplace(output.file_name);
        if (!file->create()) {
            status.set_text(file->error_message());
            return FileOutcome::failed;
        }
    }
    const std::string& output_name_shown = to_file ? file->final_name() : kStandardOutputName;
    std::FILE* const output_stream = to_file ? file->stream() : options.output_stream;
    if (!writer->open(held_text ? held_text.get() : output_stream, &reader->header, parse_string, separator)) {
        // The header lines written before the rejection are this case's
        // known result; they never take the place of an earlier output.
        if (writer->close() < 0) {
            status.set_text(cannot_write_message(output_name_shown, writer->write_error()));
        } else if (to_file && !name_taken(file->final_name()) &&
                   !file->commit(AtomicOutputFile::Existing::keep)) {
            status.set_text(file->error_message());
        } else {
            status.set_text("ERROR: cannot open writer.");
        }
        return FileOutcome::failed;
    }

    auto report = [&](int64_t written) {
        if (written >= threshold) {
            progress.set_points(written, point_count);
            progress.set_position(written / 1000);
            threshold = step > 0 ? written - written % step + step : written + 1;
        }
    };
    ParallelWorkspace own_workspace;
    const ParallelOutcome parallel =
        convert_in_parallel(*reader, *writer, form.parallel_units ? options.worker_threads() : 1,
                            {options.run_points, options.max_unit_points, options.min_parallel_points,
                             options.text_in_flight_bytes},
                            workspace != nullptr ? *workspace : own_workspace, report, stop,
                            filter ? &*filter : nullptr, skip);
    // The writer, then the temporary file, go as this function returns.
    if (parallel.cancelled) return FileOutcome::cancelled;
    if (parallel.write_failed || parallel.reader_lost) {
        reader->close();
        if (writer->close() < 0) status.set_text(cannot_write_message(output_name_shown, writer->write_error()));
        return FileOutcome::failed;
    }
    FilterCount count = parallel.count;
    if (!filter) {
        for (uint32_t batch = 0; reader->read_point(); ++batch) {
            if (!writer->write_point(reader->point)) break;
            report(writer->points_written());
            if (batch % kPointsBetweenStopChecks == 0 && stop.stop_requested()) return FileOutcome::cancelled;
        }
        count.read = count.kept = writer->points_written();
    } else {
        for (uint32_t batch = 0;; ++batch) {
            // Runs that no area holds are passed over as read: none of their points is kept.
            if (skip != nullptr) {
                const int64_t inside = std::min(skip->next_inside(count.read), point_count);
                if (inside > count.read && (inside == point_count || reader->seek(inside))) {
                    count.read = inside;
                    if (inside == point_count) break;
                }
            }
            if (!reader->read_point()) break;
            if (count.take(*filter, reader->point) && !writer->write_point_at(reader->point, count.read - 1)) break;
            report(count.read);
            if (batch % kPointsBetweenStopChecks == 0 && stop.stop_requested()) return FileOutcome::cancelled;
        }
    }
    // The thresholds stop short of the last few points of most counts.
    progress.set_points(count.read, point_count);
    if (options.point_counts != nullptr) *options.point_counts = count;
    if (const std::optional<std::string> warning = untransformed_warning(reprojection))
        messages_of(options).line(*warning);

    reader->close();
    if (writer->close() < 0) {
        status.set_text(cannot_write_message(output_name_shown, writer->write_error()));
        return FileOutcome::failed;
    }
    if (held_text) {
        if (const int error = put_held_text(held_text.get(), count.kept, output_stream); error != 0) {
            status.set_text(cannot_write_message(output_name_shown, error));
            return FileOutcome::failed;
        }
    }
    if (file && !file->commit(options.overwrite ? AtomicOutputFile::Existing::replace
                                                 : AtomicOutputFile::Existing::keep)) {
        // A file that appeared under the name during the run stays.
        if (file->error_number() == EEXIST && !options.overwrite) {
            status.set_text(kFileExists);
            return FileOutcome::skipped;
        }
        status.set_text(file->error_message());
        return FileOutcome::failed;
    }
    // The end-of-file warning and the re-quantizing error stop the reading
    // early; the points read are valid output, but not the whole file.
    return count.read < point_count ? FileOutcome::incomplete : FileOutcome::converted;
}

FileOutcome convert_file_or_report(const ConversionOptions& options, std::string_view input_path,
                                   StatusLine& status, ProgressBar& progress, std::string_view output_name,
                                   ParallelWorkspace& workspace, std::stop_token stop, bool found_in_folder) {
    try {
        return convert_file(options, input_path, status, progress, output_name, &workspace, std::move(stop),
                            found_in_folder);
    } catch (const std::bad_alloc&) {
        status.set_text("ERROR: out of memory.");
    } catch (const std::exception& error) {
        status.set_text("ERROR: " + printable(error.what()));
    } catch (...) {
        status.set_text("ERROR: unexpected failure.");
    }
    // Text held for the units, or the workers, may be what exhausted memory.
    workspace.release();
    return FileOutcome::failed;
}

namespace {

// What is said about the file in progress, passed on to the host and kept
// for the run's observer: the status lines but the "unzipping" one and the
// empty text that clears the line, and the reader's and writer's lines.
class FileMessages final : public StatusLine, public MessageSink {
public:
    FileMessages(StatusLine& status, MessageSink& messages) : status_(status), messages_(messages) {}

    void set_text(std::string_view text) override {
        status_.set_text(text);
        if (!text.empty()) lines_.emplace_back(text);
    }
    void line(std::string_view text) override {
        messages_.line(text);
        lines_.emplace_back(text);
    }
    // Says which file begins, without keeping it among the file's messages.
    void begin(std::string_view file_name) {
        lines_.clear();
        std::string text = "unzipping '";
        text += printable(file_name);
        text += "' ...";
        status_.set_text(text);
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    StatusLine& status_;
    MessageSink& messages_;
    std::vector<std::string> lines_;
};

}  // namespace

RunSummary run_conversion(const ConversionOptions& options, PathList& list, StatusLine& status,
                          ProgressBar& progress, std::stop_token stop, RunObserver* observer) {
    const auto start = std::chrono::steady_clock::now();
    RunSummary summary;
    list.reset_walk();
    // Inputs refused before the run fail as files that cannot be opened do,
    // so that the closing line adds up to the status.
    summary.files = list.count() + list.refused();
    summary.failed = list.refused();
    if (summary.files == 0) return summary;

    FileMessages said(status, messages_of(options));
    ConversionOptions file_options = options;
    file_options.messages = &said;
    std::string chosen_output;
    if (options.output_stream == nullptr) file_options.chosen_output = &chosen_output;
    summary.selection = !options.selection.empty();
    FilterCount file_count;
    file_options.point_counts = &file_count;
    ParallelWorkspace workspace;
    AbandonedOutputs abandoned;
    file_options.abandoned_outputs = &abandoned;
    for (int32_t index = 0; list.current_path(); list.advance(), ++index) {
        if (stop.stop_requested()) {
            summary.cancelled = true;
            break;
        }
        progress.begin_file(index, list.count());
        said.begin(*list.current_file_name());
        if (index == 0 && options.separator && separator_is_ambiguous(*options.separator)) {
            said.line("WARNING: separator '" + *options.separator +
                      "' also stands in numbers: the columns cannot be told apart reliably.");
        }
        chosen_output.clear();
        file_count = {};
        const FileOutcome outcome = convert_file_or_report(file_options, *list.current_path(), said, progress,
                                                           *list.current_output_name(), workspace, stop,
                                                           list.current_found_in_folder());
        summary.count(outcome);
        summary.points_read += file_count.read;
        summary.points_kept += file_count.kept;
        if (observer != nullptr) {
            observer->file_done({index, *list.current_path(), outcome, chosen_output, said.lines()});
        }
        if (outcome == FileOutcome::cancelled) break;
        if (outcome == FileOutcome::converted || outcome == FileOutcome::incomplete) status.set_text("");
    }

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    summary.seconds = elapsed.count();
    status.set_text(closing_line(summary));
    return summary;
}

}  // namespace tavrine
