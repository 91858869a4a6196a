// Reader::read with a selection stores exactly the points the command line's
// conversion writes for it, read at once or in ranges whose passed counts
// are handed on, on any thread count; and tavrine::convert takes it as the
// command line does.

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tavrine/convert.h"
#include "tavrine/point_index.h"
#include "tavrine/reader.h"
#include "tavrine/selection.h"
#include "tests/libtavrine/library_fixtures.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using Options = std::vector<std::pair<std::string, std::string>>;

// Compares two ways to the same points as plain text: convert writes raw coordinates to a file,
// and Reader fills arrays that are printed in the same form. selection_of turns option pairs into
// a Selection, converted_lines gives the expected text, and read_at_once and read_in_ranges give
// the actual one. A ranged read carries two totals: points stored, which set where the next range
// writes, and points passed, which the next read takes. Later tests add an index, whole or
// damaged, an empty selection and refused ones.
Selection selection_of(const Options& options) {
    Selection selection;
    for (const auto& [option, text] : options) selection.set(option, text);
    return selection;
}

// The raw coordinates of the points the command line writes, a line each.
std::string converted_lines(const fs::path& input, const fs::path& out, const Selection& selection) {
    ConvertOptions options;
    options.parse = "XYZ";
    options.force = "txt";
    // Callers convert the same input into the same directory more than once, so an earlier result
    // has to be replaced.
    options.overwrite = true;
    options.output_dir = out;
    options.selection = selection;
    const std::vector<ConvertResult> results = convert(std::vector<fs::path>{input}, options);
    EXPECT_EQ(results.size(), 1u);
    // This text can never equal lines of numbers, so a conversion without output also fails the
    // caller's comparison.
    if (results.empty() || !results[0].output) return "no output";
    std::string text = test::read_file(*results[0].output);
    std::string lines;
    for (char c : text) {
        // Dropping carriage returns lets text with Windows line ends equal the '\n' lines that
        // Raw::lines makes.
        if (c != '\r') lines += c;
    }
    return lines;
}

// Three arrays sized for the whole file, since how many points a selection keeps is known only
// after the read.
struct Raw {
    std::vector<int32_t> x, y, z;
    explicit Raw(size_t count) : x(count), y(count), z(count) {}
    // Binds the part of each array from `from` to its end, so a later range is stored behind the
    // earlier ones. The arrays must outlive the buffers, which are given pointers into them.
    PointBuffers buffers(size_t from) {
        PointBuffers b;
        b.bind(Field::X, x.data() + from, x.size() - from);
        b.bind(Field::Y, y.data() + from, y.size() - from);
        b.bind(Field::Z, z.data() + from, z.size() - from);
        return b;
    }
    // Prints only the first `count` entries; those after them were not filled by kept points.
    std::string lines(uint64_t count) const {
        std::ostringstream text;
        for (size_t i = 0; i < count; ++i) text << x[i] << ' ' << y[i] << ' ' << z[i] << '\n';
        return text.str();
    }
};

std::string read_at_once(const fs::path& input, const Selection& selection, unsigned threads) {
    Reader reader = Reader::open(input, {threads});
    Raw raw(reader.point_count());
    const Reader::Selected selected = reader.read(0, reader.point_count(), raw.buffers(0), selection);
    return raw.lines(selected.kept);
}

// Ranges of `step` points, each handing the points that passed on.
std::string read_in_ranges(const fs::path& input, const Selection& selection, uint64_t step) {
    Reader reader = Reader::open(input);
    Raw raw(reader.point_count());
    uint64_t kept = 0;
    uint64_t passed = 0;
    for (uint64_t first = 0; first < reader.point_count(); first += step) {
        // The last range is cut to what is left: 400 points in steps of 37 end with a range of 30.
        const uint64_t count = std::min(step, reader.point_count() - first);
        // Thinning counts across ranges, so the passed total goes in with each read. With "every"
        // 7 alone, a count that began again at point 37 would be two off, as 37 is 5 * 7 + 2.
        const Reader::Selected selected = reader.read(first, count, raw.buffers(kept), selection, passed);
        kept += selected.kept;
        passed += selected.passed;
    }
    return raw.lines(kept);
}

TEST(ReaderSelection, StoresThePointsTheCommandLineWrites) {
    test::TempDir dir;
    KvrFileBuilder coded(1, 2);
    coded.las.points = test::varied_points(400, 21);
    coded.descriptor.chunk_size = 50;
    ASSERT_TRUE(test::write_bytes(dir.file("coded.kvr"), coded.build().bytes));
    LasFileBuilder extended(4, 6);
    extended.points = test::varied_points(400, 22);
    ASSERT_TRUE(extended.write(dir.file("extended.las")));

    // A list of pairs rather than a map, because an option such as area may be given twice and
    // both must reach the selection.
    const Options cases[] = {
        {{"class", "1-2,200-255"}},
        {{"return", "last"}, {"drop-flag", "withheld,overlap"}},
        {{"every", "7"}},
        {{"drop-class", "0-5"}, {"every", "3"}},
        {{"area", "circle:1000,-500,2"}, {"area", "rect:1001,-503,1010,-499"}, {"z-range", "-1e9,20.3"}},
        {{"time-range", "1000.0005,1000.002"}},
    };
    for (const char* name : {"coded.kvr", "extended.las"}) {
        for (const Options& options : cases) {
            SCOPED_TRACE(std::string(name) + " " + options.front().first + " " + options.front().second);
            const Selection selection = selection_of(options);
            const std::string expected = converted_lines(dir.file(name), dir.path() / "out", selection);
            EXPECT_EQ(read_at_once(dir.file(name), selection, 1), expected);
            EXPECT_EQ(read_at_once(dir.file(name), selection, 8), expected);
            // Steps of 37 do not line up with the chunks of 50, so ranges begin and end inside
            // chunks.
            EXPECT_EQ(read_in_ranges(dir.file(name), selection, 37), expected);
        }
    }
}

// With an index the same points, read in ranges or at once; a damaged
// index is said once among the reader's messages and changes nothing.
TEST(ReaderSelection, AnIndexChangesNoPoint) {
    test::TempDir dir;
    KvrFileBuilder coded(1, 2);
    coded.las.points = test::varied_points(600, 23);
    coded.descriptor.chunk_size = 40;
    ASSERT_TRUE(test::write_bytes(dir.file("coded.kvr"), coded.build().bytes));
    const Selection selection = selection_of({{"area", "circle:1000,-500,2"}, {"area", "rect:1001,-503,1010,-499"}, {"every", "2"}});
    const std::string expected = converted_lines(dir.file("coded.kvr"), dir.path() / "out", selection);
    // An empty text would let the comparisons below pass without a single point being selected.
    ASSERT_NE(expected, "");

    // The expected text is made before the index exists, so it comes from a conversion that could
    // not use one.
    write_index(dir.file("coded.kvr"));
    EXPECT_EQ(read_at_once(dir.file("coded.kvr"), selection, 1), expected);
    EXPECT_EQ(read_in_ranges(dir.file("coded.kvr"), selection, 37), expected);
    EXPECT_EQ(converted_lines(dir.file("coded.kvr"), dir.path() / "out", selection), expected);

    test::write_file(dir.path() / "coded.kvr.tvx", "damaged");
    Reader reader = Reader::open(dir.file("coded.kvr"));
    Raw raw(reader.point_count());
    const Reader::Selected selected = reader.read(0, reader.point_count(), raw.buffers(0), selection);
    EXPECT_EQ(raw.lines(selected.kept), expected);
    // The second read on the same reader is there for the message check: the warning must still be
    // listed once, not once per read.
    reader.read(0, reader.point_count(), raw.buffers(0), selection);
    EXPECT_EQ(reader.messages(),
              std::vector<std::string>{"WARNING: the index '" + dir.file("coded.kvr") + ".tvx' cannot be read: not used"});
}

TEST(ReaderSelection, WithoutSelectionReadsEveryPointAndTimeNeedsTime) {
    test::TempDir dir;
    LasFileBuilder timeless(2, 0);
    timeless.points = test::varied_points(30, 4);
    ASSERT_TRUE(timeless.write(dir.file("a.las")));
    Reader reader = Reader::open(dir.file("a.las"));
    Raw raw(30);
    const Reader::Selected all = reader.read(0, 30, raw.buffers(0), Selection());
    EXPECT_EQ(all.kept, 30u);
    EXPECT_EQ(all.passed, 30u);
    // The selection itself is valid; only the read can find that point format 0 has no time to
    // compare.
    EXPECT_THROW(reader.read(0, 30, raw.buffers(0), selection_of({{"time-range", "0,1"}})), Error);
    // A class is one byte, so 256 is already refused when the option is set, before any file is
    // involved.
    EXPECT_THROW(Selection().set("class", "256"), std::invalid_argument);
    try {
        Selection().set("area", "tile:0,0,0");
    } catch (const std::invalid_argument& refused) {
        EXPECT_STREQ(refused.what(), "--area: 'tile:0,0,0' has a size that is not above 0");
    }
}

}  // namespace
}  // namespace tavrine
