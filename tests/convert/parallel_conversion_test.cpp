// Converting on several threads writes exactly what one thread writes: the
// same output bytes, the same messages in the same order, the same outcome,
// for every way a file can be laid out, cut short or damaged.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/conversion_run.h"
#include "convert/parallel_conversion.h"
#include "file_size_limit.h"
#include "recording_host.h"
#include "tests/support/input_name_fate.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temporary_stream.h"
#include "tests/support/took_message.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

using test::TempDir;

struct Outcome {
    bool converted = false;
    std::string output;
    std::string messages;
    std::vector<std::string> status;  // the closing line's time as "T"
    int64_t last_progress = -1;
};

Outcome convert(const TempDir& dir, const std::string& input, ConversionOptions options, unsigned threads) {
    options.set_threads(threads);
    options.set_overwrite(true);
    options.run_points = 7;  // many units even in small files
    options.min_parallel_points = 0;
    PathList list;
    list.add(dir.file(input));
    test::RecordingStatusLine status;
    test::RecordingProgressBar progress;
    Outcome outcome;
    {
        StderrCapture err;
        outcome.converted = run_conversion(options, list, status, progress).all_converted();
        outcome.messages = err.take();
    }
    for (const std::string& text : status.texts) outcome.status.push_back(test::without_time(text));
    if (!progress.positions.empty()) outcome.last_progress = progress.positions.back();
    const std::string name = input.substr(0, input.size() - 3);
    for (const char* extension : {"txt", "pts", "ptx"}) {
        const std::string text = test::read_file(dir.file(name + extension));
        if (!text.empty()) outcome.output = text;
    }
    return outcome;
}

// Converts the file at 1 thread and at 2, 3 and 8, and expects the same.
void expect_same_at_every_thread_count(const TempDir& dir, const std::string& input,
                                       const ConversionOptions& options) {
    const Outcome one = convert(dir, input, options, 1);
    for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const Outcome many = convert(dir, input, options, threads);
        EXPECT_EQ(many.converted, one.converted);
        EXPECT_TRUE(many.output == one.output) << "outputs differ (" << many.output.size() << " and "
                                               << one.output.size() << " bytes)";
        EXPECT_EQ(many.messages, one.messages);
        EXPECT_EQ(many.status, one.status);
        EXPECT_EQ(many.last_progress, one.last_progress);
    }
}

bool write_bytes(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir.file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

ConversionOptions txt(const std::string& parse) {
    ConversionOptions options;
    options.set_forced_format("txt");
    options.set_parse_string(parse);
    return options;
}

// Every chunk layout the builder makes, whole, cut at every chunk start and
// inside every chunk, and with bits flipped inside a chunk.
struct Layout {
    const char* name;
    std::function<void(KvrFileBuilder&)> shape;
};

const Layout kLayouts[] = {
    {"fixed_chunks", [](KvrFileBuilder& b) { b.descriptor.chunk_size = 13; }},
    {"fixed_chunks_exact_fit", [](KvrFileBuilder& b) { b.descriptor.chunk_size = 20; }},
    {"varying_chunks",
     [](KvrFileBuilder& b) {
         b.descriptor.chunk_size = 0;
         b.chunk_points = std::vector<uint32_t>{5, 17, 1, 30, 47};
     }},
    {"varying_chunks_with_an_empty_one",
     [](KvrFileBuilder& b) {
         b.descriptor.chunk_size = 0;
         b.chunk_points = std::vector<uint32_t>{30, 0, 40, 30};
     }},
    {"table_at_end",
     [](KvrFileBuilder& b) {
         b.descriptor.chunk_size = 11;
         b.table_mode = ChunkTableMode::at_end;
     }},
    {"no_table",
     [](KvrFileBuilder& b) {
         b.descriptor.chunk_size = 11;
         b.table_mode = ChunkTableMode::none;
     }},
    {"one_endless_chunk", [](KvrFileBuilder& b) { b.descriptor.compressor = 1; }},
    {"table_lists_too_few_points",
     [](KvrFileBuilder& b) {
         b.descriptor.chunk_size = 0;
         b.chunk_points = std::vector<uint32_t>{25, 25, 25, 25};
         b.table_entries = std::vector<ChunkTableEntry>{{25, 0}, {25, 0}};
     }},
    {"table_lengths_wrong",
     [](KvrFileBuilder& b) {
         b.descriptor.chunk_size = 20;
         b.table_entries = std::vector<ChunkTableEntry>(5, ChunkTableEntry{20, 333});
     }},
    // Units smaller than a run go to a worker together: a damaged or cut
    // chunk inside such a batch, its first or its last.
    {"one_point_chunks", [](KvrFileBuilder& b) { b.descriptor.chunk_size = 1; }},
    {"tiny_varying_chunks",
     [](KvrFileBuilder& b) {
         b.descriptor.chunk_size = 0;
         b.chunk_points = std::vector<uint32_t>{1, 2, 1, 3, 1, 1, 6, 2, 2, 1, 4, 3, 1, 1, 7, 1, 2, 5, 50, 2};
     }},
    {"table_offset_beyond_file",
     [](KvrFileBuilder& b) {
         b.descriptor.chunk_size = 20;
         b.table_offset = 1 << 30;
     }},
};

class ChunkLayouts : public testing::TestWithParam<Layout> {};

TEST_P(ChunkLayouts, SameOutputWholeCutAndDamaged) {
    KvrFileBuilder b(3, 2);
    b.las.points = KvrFileBuilder::walk_points(100, 9);
    GetParam().shape(b);
    // The damaged-table shapes name lengths the builder fills in for real
    // only when it knows them; a first build tells where the chunks are.
    const KvrLayout whole = b.build();
    TempDir dir;
    const ConversionOptions options = txt("xyziRGBtMm");

    ASSERT_TRUE(write_bytes(dir, "whole.kvr", whole.bytes));
    expect_same_at_every_thread_count(dir, "whole.kvr", options);

    std::vector<size_t> cuts;
    for (int64_t start : whole.chunk_starts) {
        cuts.push_back(static_cast<size_t>(start));
        cuts.push_back(static_cast<size_t>(start) + 40);
    }
    for (size_t cut : cuts) {
        if (cut >= whole.bytes.size()) continue;
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        std::vector<uint8_t> bytes(whole.bytes.begin(), whole.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_TRUE(write_bytes(dir, "cut.kvr", bytes));
        expect_same_at_every_thread_count(dir, "cut.kvr", options);
    }

    for (size_t chunk = 0; chunk < whole.chunk_starts.size(); ++chunk) {
        // Past the raw first point, inside the coded data.
        const size_t at = static_cast<size_t>(whole.chunk_starts[chunk]) + 40;
        if (at >= whole.bytes.size()) continue;
        SCOPED_TRACE(testing::Message() << "flipped in chunk " << chunk);
        std::vector<uint8_t> bytes = whole.bytes;
        bytes[at] ^= 0x5A;
        ASSERT_TRUE(write_bytes(dir, "flipped.kvr", bytes));
        expect_same_at_every_thread_count(dir, "flipped.kvr", options);
    }
}

INSTANTIATE_TEST_SUITE_P(Kvr, ChunkLayouts, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Every point format, its default columns and more, at every precision, with
// the file whole and cut inside a record.
TEST(ParallelConversion, LasFilesOfEveryFormatAtEveryPrecision) {
    const double precisions[] = {0.0, 0.01, 0.001, 0.0001, 0.00001, 0.000001};
    for (uint8_t format = 0; format <= 10; ++format) {
        SCOPED_TRACE(testing::Message() << "format " << int{format});
        KvrFileBuilder b(format, 2, format >= 6 ? 4 : 3);
        b.las.points = KvrFileBuilder::walk_points(60, format + 1u);
        const std::vector<uint8_t> bytes = b.las.build();
        TempDir dir;
        ASSERT_TRUE(write_bytes(dir, "whole.las", bytes));
        ASSERT_TRUE(write_bytes(dir, "cut.las", std::vector<uint8_t>(bytes.begin(), bytes.end() - 30)));
        for (double precision : precisions) {
            SCOPED_TRACE(testing::Message() << "precision " << precision);
            ConversionOptions options;
            options.set_precision(precision);
            expect_same_at_every_thread_count(dir, "whole.las", options);
            expect_same_at_every_thread_count(dir, "cut.las", txt("xyzitMmrnc"));
        }
    }
}

// A coordinate that no longer fits at the new scale stops the reading at the
// same point with the same message, in a KVR file and in a LAS file.
TEST(ParallelConversion, RequantizingErrorAtTheSamePoint) {
    KvrFileBuilder b(1, 2);
    b.las.points = KvrFileBuilder::walk_points(80, 3);
    b.las.points[57].x = 2'000'000'000;
    b.descriptor.chunk_size = 9;
    TempDir dir;
    ASSERT_TRUE(write_bytes(dir, "big.kvr", b.build().bytes));
    ASSERT_TRUE(write_bytes(dir, "big.las", b.las.build()));
    ConversionOptions options = txt("xyzM");
    options.set_precision(0.0001);
    for (const char* name : {"big.kvr", "big.las"}) {
        SCOPED_TRACE(name);
        expect_same_at_every_thread_count(dir, name, options);
        EXPECT_NE(convert(dir, name, options, 3).messages.find("does not fit in 32 bits"), std::string::npos);
    }
}

// One run over many files hands the same workers from file to file. Each
// output must still be the one thread's: decoders kept for a file of the same
// layout, rebuilt for another, and a file that needs no re-quantizing after
// one that did.
TEST(ParallelConversion, WorkersReusedAcrossFilesOfDifferentLayoutsAndScales) {
    struct File {
        const char* name;
        uint8_t format;
        uint32_t chunk_size;  // 0: a LAS file
        double scale;
        size_t cut = 0;  // bytes taken off the end
    };
    const File files[] = {
        {"a.kvr", 3, 13, 0.01},   {"b.kvr", 3, 13, 0.001}, {"c.las", 1, 0, 0.01},
        {"d.kvr", 1, 7, 0.01},    {"e.kvr", 3, 13, 0.01, 300}, {"f.kvr", 3, 13, 0.001},
        {"g.kvr", 3, 20, 0.01},
    };
    TempDir dir;
    PathList list;
    for (const File& file : files) {
        KvrFileBuilder b(file.format, 2);
        b.las.points = KvrFileBuilder::walk_points(90, file.format + file.chunk_size);
        b.las.header.x_scale_factor = b.las.header.y_scale_factor = b.las.header.z_scale_factor = file.scale;
        b.descriptor.chunk_size = file.chunk_size;
        std::vector<uint8_t> bytes = file.chunk_size == 0 ? b.las.build() : b.build().bytes;
        bytes.resize(bytes.size() - file.cut);
        ASSERT_TRUE(write_bytes(dir, file.name, bytes));
        list.add(dir.file(file.name));
    }
    ConversionOptions options = txt("xyziRGBtM");
    options.set_precision(0.001);
    options.set_overwrite(true);
    options.run_points = 7;
    options.min_parallel_points = 0;

    auto outputs = [&](unsigned threads) {
        options.set_threads(threads);
        test::RecordingStatusLine status;
        test::RecordingProgressBar progress;
        StderrCapture err;
        run_conversion(options, list, status, progress);
        std::vector<std::string> texts;
        for (const File& file : files) {
            const std::string name(file.name);
            texts.push_back(test::read_file(dir.file(name.substr(0, name.size() - 3) + "txt")));
        }
        return texts;
    };
    const std::vector<std::string> one = outputs(1);
    const std::vector<std::string> two = outputs(2);
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_FALSE(one[i].empty());
        EXPECT_TRUE(two[i] == one[i]) << "outputs differ (" << two[i].size() << " and " << one[i].size()
                                      << " bytes)";
    }
}

// The units' text in memory at once stays within its budget: a tighter one
// takes fewer workers and slots, and one that two units cannot share leaves
// the file to the one reader. The text is the one thread's every time.
TEST(ParallelConversion, TextInFlightStaysWithinItsBudget) {
    KvrFileBuilder b(3, 2);
    b.las.points = KvrFileBuilder::walk_points(600, 21);
    b.descriptor.chunk_size = 50;
    TempDir dir;
    ASSERT_TRUE(write_bytes(dir, "in.kvr", b.build().bytes));
    const std::string path = dir.file("in.kvr");

    // Converts on 8 threads, the one reader going on after the units.
    auto convert_with = [&](int64_t budget, ParallelWorkspace& workspace) {
        LasFileReader reader;
        EXPECT_TRUE(reader.open(path.c_str()));
        std::FILE* stream = test::temporary_stream();
        EXPECT_NE(stream, nullptr);
        TextPointWriter writer;
        EXPECT_TRUE(writer.open(stream, &reader.header, "xyziRGB", std::nullopt));
        const UnitSizes sizes{.run_points = 7, .max_unit_points = 1000, .min_parallel_points = 0,
                              .text_in_flight_bytes = budget};
        const ParallelOutcome outcome = convert_in_parallel(reader, writer, 8, sizes, workspace, [](int64_t) {});
        while (reader.read_point()) writer.write_point(reader.point);
        writer.close();
        std::rewind(stream);
        std::string text;
        char block[4096];
        for (size_t n; (n = std::fread(block, 1, sizeof block, stream)) > 0;) text.append(block, n);
        std::fclose(stream);
        return std::pair{outcome.points_written, text};
    };
    ParallelWorkspace alone;
    const auto [none, expected] = convert_with(0, alone);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(alone.readers.held(), 0u);
    EXPECT_TRUE(alone.writers.empty());

    // "xyziRGB" at scale 0.01: an estimated line of 70 bytes, 3,500 for a unit.
    const size_t unit_text = 50 * 70;
    struct Case {
        int64_t budget;
        size_t slots;  // at most
        int64_t points_by_units;
    };
    const Case cases[] = {{int64_t{1} << 30, 16, 600},
                          {3 * unit_text, 3, 600},
                          {2 * unit_text, 2, 600},
                          {2 * unit_text - 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "budget " << c.budget);
        ParallelWorkspace workspace;
        const auto [points, text] = convert_with(c.budget, workspace);
        EXPECT_EQ(points, c.points_by_units);
        EXPECT_EQ(workspace.in_flight.size(), c.slots);
        EXPECT_LE(workspace.readers.held(), c.slots);
        EXPECT_LE(workspace.writers.size(), c.slots);
        EXPECT_TRUE(text == expected) << "outputs differ (" << text.size() << " and " << expected.size() << " bytes)";
    }
}

// Converts the points of `reader` (open, none read) as TXT on `threads`
// workers, the one reader going on after the units; answers the points the
// units wrote and the text.
std::pair<int64_t, std::string> convert_opened(LasFileReader& reader, size_t threads, ParallelWorkspace& workspace,
                                               int64_t budget = int64_t{20} << 20) {
    std::FILE* stream = test::temporary_stream();
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return {};
    TextPointWriter writer;
    EXPECT_TRUE(writer.open(stream, &reader.header, "xyziRGBt", std::nullopt));
    const UnitSizes sizes{.run_points = 7, .max_unit_points = 1000, .min_parallel_points = 0,
                          .text_in_flight_bytes = budget};
    const ParallelOutcome outcome = convert_in_parallel(reader, writer, threads, sizes, workspace, [](int64_t) {});
    while (reader.read_point()) writer.write_point(reader.point);
    writer.close();
    std::rewind(stream);
    std::string text;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, stream)) > 0;) text.append(block, n);
    std::fclose(stream);
    return {outcome.points_written, text};
}

struct OpenedFileCase {
    test::NameFate fate;
    bool compressed;
};

class ParallelConversionOfOpenedFile : public testing::TestWithParam<OpenedFileCase> {};

// The workers read the file the conversion opened: one that another file was
// renamed over since, one whose name is gone, one that never had a name. All
// its units are converted on 8 threads, into the text of that file.
TEST_P(ParallelConversionOfOpenedFile, UnitsComeFromTheFileItOpened) {
    if (!test::fate_possible(GetParam().fate)) GTEST_SKIP() << "this system cannot do that to a name";
    auto bytes_of = [&](uint32_t seed) {
        KvrFileBuilder b(3, 2);
        b.las.points = KvrFileBuilder::walk_points(600, seed);
        b.descriptor.chunk_size = 50;
        return GetParam().compressed ? b.build().bytes : b.las.build();
    };
    const std::vector<uint8_t> own = bytes_of(31);
    const std::vector<uint8_t> other = bytes_of(32);
    TempDir dir;
    ParallelWorkspace workspace;
    LasFileReader alone;
    ASSERT_TRUE(test::open_then(test::NameFate::kept, alone, dir, "alone.las", own, {}));
    const auto [none, expected] = convert_opened(alone, 1, workspace);
    ASSERT_EQ(none, 0);

    LasFileReader reader;
    ASSERT_TRUE(test::open_then(GetParam().fate, reader, dir, "in.las", own, other));
    const auto [by_units, text] = convert_opened(reader, 8, workspace);
    EXPECT_EQ(by_units, 600);
    EXPECT_TRUE(text == expected) << "outputs differ (" << text.size() << " and " << expected.size() << " bytes)";
    EXPECT_EQ(workspace.readers.held(), 8u);  // kept for the next file
}

INSTANTIATE_TEST_SUITE_P(
    Fates, ParallelConversionOfOpenedFile,
    testing::Values(OpenedFileCase{test::NameFate::renamed_over, true}, OpenedFileCase{test::NameFate::unlinked, true},
                    OpenedFileCase{test::NameFate::never_named, true},
                    OpenedFileCase{test::NameFate::renamed_over, false},
                    OpenedFileCase{test::NameFate::unlinked, false},
                    OpenedFileCase{test::NameFate::never_named, false}),
    [](const testing::TestParamInfo<OpenedFileCase>& info) {
        return std::string(info.param.compressed ? "kvr_" : "las_") + test::fate_name(info.param.fate);
    });

// Extra attribute columns that warn keep their one warning: such a file goes
// to one thread.
TEST(ParallelConversion, ExtraAttributeWarningsOnce) {
    KvrFileBuilder b(0, 2);
    b.las.points = KvrFileBuilder::walk_points(40, 5, 2);
    b.descriptor.chunk_size = 6;
    // One 32-bit attribute: longer than the 2 extra bytes the points carry.
    std::vector<uint8_t> descriptor(192, 0);
    descriptor[2] = 6;
    descriptor[4] = 'f';
    b.las.add_vlr({.user_id = "LASF_Spec", .record_id = 4, .payload = descriptor});
    TempDir dir;
    ASSERT_TRUE(write_bytes(dir, "extra.kvr", b.build().bytes));
    expect_same_at_every_thread_count(dir, "extra.kvr", txt("xyz0"));
    EXPECT_NE(convert(dir, "extra.kvr", txt("xyz0"), 8).messages.find("lies beyond"), std::string::npos);
}

}  // namespace
}  // namespace tavrine

// A process's file size limit (RLIMIT_FSIZE) stands in for a full disk:
// POSIX only.
#ifndef _WIN32
namespace tavrine {
namespace {

// A full disk stops the parallel writer as it stops the one thread: the same
// status text, a failed file, and nothing under the output's name.
TEST(ParallelConversion, WriteFailureAtAnyPointIsReportedAndLeavesNoOutput) {
    KvrFileBuilder b(3, 2);
    b.las.points = KvrFileBuilder::walk_points(400, 12);
    b.descriptor.chunk_size = 25;
    TempDir dir;
    ASSERT_TRUE(write_bytes(dir, "in.kvr", b.build().bytes));
    const ConversionOptions options = txt("xyziRGB");
    const size_t text_size = convert(dir, "in.kvr", options, 1).output.size();
    ASSERT_GT(text_size, 4000u);
    std::filesystem::remove(dir.file("in.txt"));
    for (rlim_t limit : {rlim_t{0}, rlim_t{700}, rlim_t{text_size / 2}, rlim_t{text_size - 1}}) {
        std::string first;
        for (unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << ", " << threads << " threads");
            const std::optional<std::string> status = test::run_with_file_size_limit(limit, [&] {
                const Outcome outcome = convert(dir, "in.kvr", options, threads);
                std::string text = outcome.converted ? "converted" : "failed";
                for (const std::string& line : outcome.status) text += "|" + line;
                return text;
            });
            ASSERT_TRUE(status);
            EXPECT_NE(status->find("cannot write"), std::string::npos) << *status;
            if (threads == 1) first = *status;
            EXPECT_EQ(*status, first);
            EXPECT_FALSE(std::filesystem::exists(dir.file("in.txt")));
        }
    }
}

}  // namespace
}  // namespace tavrine
#endif
