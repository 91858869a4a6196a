// tavrine::convert over an InputList, as the programs use it: what its
// observer hears is what the command line prints, its report holds each
// file's end, and a stop or an observer's failure ends it cleanly.

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tavrine/convert.h"
#include "tavrine/input_list.h"
#include "tests/libtavrine/library_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Everything an observer hears, the lines in the order the command line
// prints them.
struct RecordingObserver : ConvertObserver {
    std::vector<std::string> printed;  // status lines (but empty ones) and messages
    std::vector<std::pair<size_t, size_t>> started;
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> progress_of_file;
    std::vector<size_t> finished;
    std::vector<ConvertOutcome> outcomes;

    void status(std::string_view text) override {
        if (!text.empty()) printed.emplace_back(text);
    }
    void message(std::string_view line) override { printed.emplace_back(line); }
    void file_started(size_t index, size_t count) override {
        started.emplace_back(index, count);
        progress_of_file.emplace_back();
    }
    void progress(uint64_t done, uint64_t total) override { progress_of_file.back().emplace_back(done, total); }
    void file_finished(size_t index, const ConvertResult& result) override {
        finished.push_back(index);
        outcomes.push_back(result.outcome);
    }
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One file of every outcome: converted (on several threads), failed,
// incomplete (cut short) and skipped (its output exists).
struct Batch {
    explicit Batch(const fs::path& dir) {
        KvrFileBuilder large(3, 2);
        large.las.points = KvrFileBuilder::walk_points(70'000, 11);
        large.descriptor.chunk_size = 5'000;
        EXPECT_TRUE(test::write_bytes((dir / "large.kvr").string(), large.build().bytes));

        LasFileBuilder cut(1, 2);
        cut.points = test::varied_points(300, 7);
        std::vector<uint8_t> bytes = cut.build();
        bytes.resize(bytes.size() - 100 * cut.effective_record_length());
        EXPECT_TRUE(test::write_bytes((dir / "cut.las").string(), bytes));

        LasFileBuilder kept(0, 0);
        kept.points = test::varied_points(10, 8);
        EXPECT_TRUE(kept.write((dir / "kept.las").string()));
        test::write_file(dir / "kept.pts", "an earlier output\r\n");

        inputs = {dir / "large.kvr", dir / "missing.las", dir / "cut.las", dir / "kept.las"};
    }

    std::vector<fs::path> inputs;
};

TEST(ConvertObserver, HearsWhatTheCommandLinePrintsAndTheReportHoldsEachEnd) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const Batch batch(dir.path());

    for (const char* folder : {"cli", "library"}) {
        fs::create_directories(dir.path() / folder);
        test::write_file(dir.path() / folder / "kept.pts", "an earlier output\r\n");
    }
    test::ChildRun cli_run;
    cli_run.dir = dir.path();
    cli_run.out_path = dir.file("cli.out");
    cli_run.err_path = dir.file("cli.err");
    cli_run.args = {"--threads", "4", "-o", dir.file("cli")};
    for (const fs::path& input : batch.inputs) cli_run.args.push_back(input.string());
    ASSERT_EQ(test::run_child(cli_run), 1);

    InputList list;
    for (const fs::path& input : batch.inputs) list.add(input.string());
    RecordingObserver observer;
    const ConvertReport report =
        convert(list, {.output_dir = dir.path() / "library", .threads = 4}, &observer);

    // The status lines and the reader's lines, in the command line's order;
    // the closing line's seconds aside.
    std::vector<std::string> printed = lines_of(test::read_file(dir.file("cli.err")));
    ASSERT_FALSE(printed.empty());
    ASSERT_FALSE(observer.printed.empty());
    EXPECT_EQ(test::without_time(observer.printed.back()), test::without_time(printed.back()));
    printed.pop_back();
    observer.printed.pop_back();
    EXPECT_EQ(observer.printed, printed);

    const std::vector<std::pair<size_t, size_t>> started = {{0, 4}, {1, 4}, {2, 4}, {3, 4}};
    EXPECT_EQ(observer.started, started);
    EXPECT_EQ(observer.finished, (std::vector<size_t>{0, 1, 2, 3}));
    const std::vector<ConvertOutcome> outcomes = {ConvertOutcome::converted, ConvertOutcome::failed,
                                                  ConvertOutcome::incomplete, ConvertOutcome::skipped};
    EXPECT_EQ(observer.outcomes, outcomes);
    // The first file's progress starts at 0 and ends at its whole count.
    ASSERT_FALSE(observer.progress_of_file[0].empty());
    EXPECT_EQ(observer.progress_of_file[0].front(), (std::pair<uint64_t, uint64_t>{0, 70'000}));
    EXPECT_EQ(observer.progress_of_file[0].back(), (std::pair<uint64_t, uint64_t>{70'000, 70'000}));

    ASSERT_EQ(report.files.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(report.files[i].input, batch.inputs[i]);
        EXPECT_EQ(report.files[i].outcome, outcomes[i]);
    }
    EXPECT_EQ(report.files[0].output, dir.path() / "library" / "large.pts");
    EXPECT_EQ(report.files[2].output, dir.path() / "library" / "cut.pts");
    EXPECT_FALSE(report.files[1].output.has_value());
    EXPECT_FALSE(report.files[3].output.has_value());
    EXPECT_EQ(report.summary.files, 4u);
    EXPECT_EQ(report.summary.converted, 1u);
    EXPECT_EQ(report.summary.failed, 1u);
    EXPECT_EQ(report.summary.incomplete, 1u);
    EXPECT_EQ(report.summary.skipped, 1u);
    EXPECT_FALSE(report.summary.all_converted());
    EXPECT_EQ(test::files_in(dir.path() / "library"), test::files_in(dir.path() / "cli"));
    for (const char* name : {"large.pts", "cut.pts", "kept.pts"}) {
        EXPECT_EQ(test::read_file(dir.path() / "library" / name), test::read_file(dir.path() / "cli" / name)) << name;
    }
}

// The stop is asked for from the observer itself, on the conversion's own
// thread, as the second file's points begin: no schedule decides where it
// lands.
TEST(ConvertObserver, AStopEndsTheFileInProgressAndTheReportSaysSo) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const Batch batch(dir.path());
    InputList list;
    for (const fs::path& input : {batch.inputs[3], batch.inputs[0], batch.inputs[2]}) list.add(input.string());

    struct StoppingObserver : RecordingObserver {
        std::stop_source stop;
        void progress(uint64_t done, uint64_t total) override {
            RecordingObserver::progress(done, total);
            if (started.size() == 2) stop.request_stop();
        }
    } observer;
    const ConvertReport report = convert(list, {.output_dir = dir.path() / "out", .overwrite = true, .threads = 4},
                                         &observer, observer.stop.get_token());

    EXPECT_TRUE(report.summary.cancelled);
    EXPECT_FALSE(report.summary.all_converted());
    ASSERT_EQ(report.files.size(), 2u);
    EXPECT_EQ(report.files[0].outcome, ConvertOutcome::converted);
    EXPECT_EQ(report.files[1].outcome, ConvertOutcome::cancelled);
    EXPECT_FALSE(report.files[1].output.has_value());
    EXPECT_EQ(observer.printed.back(), "run cancelled after 1 of 3 files.");
    // The finished output stays; nothing of the stopped one, not even its
    // temporary file, and nothing of the file after it.
    EXPECT_EQ(test::files_in(dir.path() / "out"), std::vector<std::string>{"kept.pts"});
}

// What an observer throws is the caller's: it ends the conversion as a stop
// does (no unfinished output) and comes out of convert, instead of being
// taken for a failure of the file and converting on.
TEST(ConvertObserver, WhatItThrowsEndsTheConversionAndComesOut) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const Batch batch(dir.path());
    InputList list;
    for (const fs::path& input : {batch.inputs[3], batch.inputs[0], batch.inputs[2]}) list.add(input.string());

    struct ThrowingObserver : RecordingObserver {
        void progress(uint64_t done, uint64_t total) override {
            RecordingObserver::progress(done, total);
            if (started.size() == 2 && done > 0) throw std::runtime_error("the window went away");
        }
    } observer;
    try {
        convert(list, {.output_dir = dir.path() / "out", .overwrite = true, .threads = 4}, &observer);
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the window went away");
    }
    EXPECT_EQ(test::files_in(dir.path() / "out"), std::vector<std::string>{"kept.pts"});
    // Told once: the observer is not asked again once it threw.
    EXPECT_EQ(observer.started.size(), 2u);
}

TEST(ConvertObserver, ClashingOutputsAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() / "x");
    fs::create_directories(dir.path() / "y");
    for (const char* name : {"x/a.las", "y/a.las", "x/a.kvr"}) {
        LasFileBuilder las(0, 0);
        las.points = test::varied_points(5, 1);
        ASSERT_TRUE(las.write(dir.file(name)));
    }
    // Appended piece by piece: GCC 12 takes a one-character literal in
    // front of a string for an overlapping copy and warns.
    auto clash = [](const std::string& first, const std::string& second, const std::string& folder) {
        std::string message(1, '\'');
        message += first;
        message += "' and '";
        message += second;
        message += "' would have the same output name in '";
        message += folder;
        message += '\'';
        return message;
    };
    struct Case {
        std::vector<std::string> inputs;
        ConvertOptions options;
        std::optional<std::string> clash;
    };
    const Case cases[] = {
        {{dir.file("x/a.las"), dir.file("y/a.las")},
         {.output_dir = dir.path() / "out"},
         clash(dir.file("x/a.las"), dir.file("y/a.las"), dir.file("out"))},
        {{dir.file("x/a.las"), dir.file("y/a.las")}, {}, std::nullopt},
        {{dir.file("x/a.las"), dir.file("x/a.kvr")}, {}, clash(dir.file("x/a.las"), dir.file("x/a.kvr"), dir.file("x"))},
        {{dir.file("x/a.las"), dir.file("x/a.kvr")}, {.output_stream = stdout}, std::nullopt},
    };
    for (const Case& c : cases) {
        InputList list;
        for (const std::string& input : c.inputs) list.add(input);
        EXPECT_EQ(output_name_clash(list, c.options), c.clash);
        if (!c.clash) continue;
        try {
            convert(list, c.options);
            ADD_FAILURE() << "converted despite " << *c.clash;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), *c.clash);
        }
        EXPECT_FALSE(fs::exists(dir.path() / "out"));
        EXPECT_EQ(test::files_in(dir.path() / "x"), (std::vector<std::string>{"a.kvr", "a.las"}));
    }
}

}  // namespace
}  // namespace tavrine
