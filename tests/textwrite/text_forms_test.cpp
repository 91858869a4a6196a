// The CSV form's line of column names, the stored classes and returns, the
// line end and the separators given as a character.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temporary_stream.h"
#include "textwrite/line_ends.h"
#include "textwrite/output_forms.h"
#include "textwrite/separators.h"
#include "textwrite/text_buffer.h"
#include "writer_test_support.h"

namespace tavrine {
namespace {

using WriterSetup = std::function<void(TextPointWriter&)>;

// What one run left behind: whether open accepted the settings, the bytes in the stream and the
// text sent to stderr.
struct Written {
    bool opened = false;
    std::string file;
    std::string errors;
};

// As test::run_writer, with the writer set up by `setup` before it opens.
Written run_with(const WriterSetup& setup, const LasHeader& header, std::optional<std::string_view> parse_string,
                 const std::vector<const LasPoint*>& points,
                 std::optional<std::string_view> separator = std::nullopt) {
    Written run;
    std::FILE* stream = test::temporary_stream();
    EXPECT_NE(stream, nullptr);
    // The EXPECT above only records the failure, so the null stream has to be turned away here
    // before the writer gets it.
    if (stream == nullptr) return run;
    testing::internal::CaptureStderr();
    {
        // The inner scope ends the writer's life before the capture is collected and the stream is
        // read, so whatever it still prints or flushes is counted.
        TextPointWriter writer;
        setup(writer);
        run.opened = writer.open(stream, &header, parse_string, separator);
        // A refused open writes no points but still goes through close, and what had reached the
        // stream by then is returned for the test to judge.
        if (run.opened) {
            for (const LasPoint* point : points) writer.write_point(*point);
        }
        writer.close();
    }
    run.errors = testing::internal::GetCapturedStderr();
    // Read before fclose, because closing the temporary stream removes its file.
    run.file = test::read_all(stream);
    std::fclose(stream);
    return run;
}

// `form` has to be a known name, since the pointer found is used without a null check.
void set_up_form(TextPointWriter& writer, std::string_view form) { output_form_named(form)->set_up(writer); }

const WriterSetup kCsv = [](TextPointWriter& writer) { set_up_form(writer, "csv"); };

void fill_csv_header(LasHeader& header) {
    // Two decimals on all three axes: a stored 150 prints as 1.50.
    header.x_scale_factor = header.y_scale_factor = header.z_scale_factor = 0.01;
    // The PTS form prints this count in its first line, so a test that writes another number of
    // points sets it again.
    header.number_of_point_records = 1;
}

struct NamesCase {
    const char* parse;
    const char* separator;  // null: the form's own
    const char* names;      // the first line, without its line end
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.parse << " by " << (c.separator ? c.separator : "default"); }

class CsvColumnNames : public testing::TestWithParam<NamesCase> {};

// Attributes 0 to 4: a plain name, an empty one, one holding a comma, one
// holding quotes, one with a line end; 5 fills all 32 bytes without a NUL.
TEST_P(CsvColumnNames, NameEverySymbolsColumnsInOrder) {
    const NamesCase& c = GetParam();
    LasHeader header;
    fill_csv_header(header);
    test::add_extra_attribute(header, 1, 1, 0, 0, 0, "height above ground");
    test::add_extra_attribute(header, 1, 1, 0, 0, 0, "");
    test::add_extra_attribute(header, 1, 1, 0, 0, 0, "amplitude,dB");
    test::add_extra_attribute(header, 1, 1, 0, 0, 0, "the \"raw\" one");
    test::add_extra_attribute(header, 1, 1, 0, 0, 0, "two\r\nlines");
    test::add_extra_attribute(header, 1, 1, 0, 0, 0, "abcdefghijklmnopqrstuvwxyz012345");
    LasPoint point;
    test::set_extra_bytes(point, {1, 2, 3, 4, 5, 6});
    // A null separator in the case becomes nullopt, which leaves the form its own comma.
    const Written run = run_with(kCsv, header, c.parse, {&point},
                                 c.separator ? std::optional<std::string_view>(c.separator) : std::nullopt);
    ASSERT_TRUE(run.opened) << run.errors;
    // A name may hold a line end of its own: the line is as long as the names.
    const std::string names = std::string(c.names) + "\r\n";
    // Only the start of the file is compared; the point's own line that follows is not this test's
    // concern.
    EXPECT_EQ(run.file.substr(0, names.size()), names);
}

// A name is quoted only if it holds the separator in use, a quote or a line end: "amplitude,dB"
// has quotes by comma and none by semicolon, and "height above ground" has them only by space.
// Inner quotes are doubled, and an empty name becomes "attribute_" and its number. 'W' stands for
// seven columns and so gives seven names. Cases are named by index because "" is empty and "2" and
// "0z" occur twice, which GoogleTest does not take as test names.
INSTANTIATE_TEST_SUITE_P(
    Symbols, CsvColumnNames,
    testing::Values(
        NamesCase{"xyz", nullptr, "x,y,z"}, NamesCase{"XYZ", nullptr, "X,Y,Z"},
        NamesCase{"tiarncupedRGBMmws", nullptr,
                  "gps_time,intensity,scan_angle,return_number,number_of_returns,classification,user_data,"
                  "point_source_id,edge_of_flight_line,scan_direction_flag,red,green,blue,index,index0,"
                  "wave_packet_descriptor_index,skip"},
        NamesCase{"xW", nullptr,
                  "x,wave_packet_descriptor_index,byte_offset_to_waveform_data,waveform_packet_size,"
                  "return_point_waveform_location,x_t,y_t,z_t"},
        NamesCase{"xxss", nullptr, "x,x,skip,skip"},
        NamesCase{"0", nullptr, "height above ground"}, NamesCase{"1", nullptr, "attribute_1"},
        NamesCase{"2", nullptr, "\"amplitude,dB\""}, NamesCase{"2", "semicolon", "amplitude,dB"},
        NamesCase{"3", nullptr, "\"the \"\"raw\"\" one\""}, NamesCase{"4", nullptr, "\"two\r\nlines\""},
        NamesCase{"5", nullptr, "abcdefghijklmnopqrstuvwxyz012345"},
        NamesCase{"0z", "space", "\"height above ground\" z"}, NamesCase{"0z", "|", "height above ground|z"},
        NamesCase{"10", "tab", "attribute_1\theight above ground"}, NamesCase{"", nullptr, ""}),
    [](const testing::TestParamInfo<NamesCase>& info) { return "case" + std::to_string(info.index); });

TEST(CsvForm, WritesTheNamesOnceThenWhatTxtWritesByComma) {
    LasHeader header;
    fill_csv_header(header);
    LasPoint first;
    first.x = 150;
    first.y = -5;
    first.intensity = 4095;
    LasPoint second;
    second.z = 1;
    const WriterSetup txt = [](TextPointWriter& writer) { set_up_form(writer, "txt"); };
    // The txt form run by comma is the reference: the CSV text must be the line of names followed
    // by exactly these bytes.
    const Written plain = run_with(txt, header, "xyzi", {&first, &second}, "comma");
    // With a scale of 0.01, 150 gives 1.50 and -5 gives -0.05; fields left alone print as zero.
    EXPECT_EQ(plain.file, "1.50,-0.05,0.00,4095\r\n0.00,0.00,0.01,0\r\n");
    const Written csv = run_with(kCsv, header, "xyzi", {&first, &second});
    EXPECT_EQ(csv.file, "x,y,z,intensity\r\n" + plain.file);
    EXPECT_EQ(csv.errors, "");
}

TEST(CsvForm, ARefusedParseStringWritesNoNames) {
    LasHeader header;
    fill_csv_header(header);
    // The header has no attribute 7, so open refuses the string. The names must wait for that
    // check, unlike the first lines of PTS and PTX, which stay in the file after a refused string.
    const Written run = run_with(kCsv, header, "xyz7", {});
    EXPECT_FALSE(run.opened);
    EXPECT_EQ(run.file, "");
}

// Attribute names as long as a field can hold, ten of them, each quoted: a
// line of names longer than the room the writer keeps for one column.
TEST(CsvForm, ALongLineOfNamesIsWrittenWhole) {
    LasHeader header;
    fill_csv_header(header);
    std::string expected;
    for (int k = 0; k < 10; ++k) {
        // 31 letters and a comma fill the 32 bytes of the name field, and the comma forces the
        // quotes.
        const std::string name = std::string(31, static_cast<char>('a' + k)) + ",";
        test::add_extra_attribute(header, 1, 1, 0, 0, 0, name);
        if (k > 0) expected += ',';
        expected += '"';
        expected += name;
        expected += '"';
    }
    LasPoint point;
    test::set_extra_bytes(point, std::vector<uint8_t>(10, 9));
    // Forty digits name the ten attributes four times. Ten quoted names with their commas take 10
    // * 34 + 9 = 349 characters, so the whole line has 4 * 349 + 3 = 1399.
    const Written run = run_with(kCsv, header, "0123456789012345678901234567890123456789", {&point});
    ASSERT_TRUE(run.opened);
    std::string names;
    for (int repeat = 0; repeat < 4; ++repeat) {
        if (repeat > 0) names += ',';
        names += expected;
    }
    // No name here holds a line end, so the first one found closes the line of names.
    EXPECT_EQ(run.file.substr(0, run.file.find("\r\n")), names);
}

// Class 40 and return 9 of 12 as formats 6-10 store them; the folded values
// are what the reader leaves in the fields of formats 0-5.
void fill_whole_values(LasPoint& point) {
    // 40 does not fit in five bits: 40 & 0x1F leaves 8, which is what the folded cases print.
    point.extended_classification = 40;
    point.classification_byte = 40 & 0x1F;
    // Four bits each, the return number low and the number of returns high: 9 | 12 << 4 is 201.
    point.extended_returns = 9 | (12 << 4);
    // Three bits each, so 9 of 12 cannot be held; the folded pair is 6 of 7. The two pairs differ
    // in both numbers, so a column taken from the wrong field shows.
    point.return_flags = 6 | (7 << 3);
}

struct StoredCase {
    const char* name;
    int format;             // 6-10, or below: no whole values
    bool compressed_point14;  // the item list, not the format number, says so
    WriterSetup setup;
    const char* line;       // "c r n"
};

TEST(StoredValues, PrintTheWholeClassAndReturnsOfFormatsSixToTen) {
    // Leaves the writer at its defaults, under which even format 6 prints the folded values.
    const WriterSetup txt = [](TextPointWriter&) {};
    // Asks for the whole values by hand. The CSV cases below never do this and still expect them,
    // so the form's own set-up has to switch them on.
    const WriterSetup stored = [](TextPointWriter& writer) { writer.set_stored_values(true); };
    const WriterSetup pts_stored = [](TextPointWriter& writer) {
        set_up_form(writer, "pts");
        writer.set_stored_values(true);
    };
    const WriterSetup ptx_stored = [](TextPointWriter& writer) {
        set_up_form(writer, "ptx");
        writer.set_stored_values(true);
    };
    const StoredCase cases[] = {
        {"format 6 folded", 6, false, txt, "8 6 7"},
        {"format 6 stored", 6, false, stored, "40 9 12"},
        {"format 10 stored", 10, false, stored, "40 9 12"},
        {"format 7 in PTS", 7, false, pts_stored, "40 9 12"},
        {"format 8 in PTX", 8, false, ptx_stored, "40 9 12"},
        {"format 6 in CSV", 6, false, kCsv, "40,9,12"},
        {"format 1 stored", 1, false, stored, "8 6 7"},
        {"format 5 in CSV", 5, false, kCsv, "8,6,7"},
        {"compressed format 6", 6, true, stored, "40 9 12"},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        LasHeader header;
    fill_csv_header(header);
        // Formats 1 and 5 expect the folded values even when stored ones are asked for: the
        // setting counts only where the format has whole values.
        header.point_data_format = static_cast<uint8_t>(c.format);
        if (c.compressed_point14) {
            header.compression = std::make_unique<CompressionDescriptor>();
            // The item list comes on top of format number 6, so this case covers a header that
            // also carries a compression descriptor.
            header.compression->items.push_back({CompressionItem::POINT14, 30, 3});
        }
        LasPoint point;
        fill_whole_values(point);
        const Written run = run_with(c.setup, header, "crn", {&point});
        ASSERT_TRUE(run.opened) << run.errors;
        // Finds the line end before the last line. Starting at size - 3 skips the file's closing
        // "\r\n": for "8 6 7\r\n", 7 bytes long, the search starts at 4, finds nothing, and the
        // whole file is the line. With PTS, PTX and CSV it cuts off the lines that come first.
        const size_t last_line = run.file.rfind("\r\n", run.file.size() - 3);
        const std::string line =
            run.file.substr(last_line == std::string::npos ? 0 : last_line + 2, run.file.size());
        EXPECT_EQ(line, std::string(c.line) + "\r\n");
    }
}

// The class byte of formats 0-5 keeps its flags, stored values or not.
TEST(StoredValues, LeaveTheClassByteOfFormatsZeroToFive) {
    LasHeader header;
    fill_csv_header(header);
    header.point_data_format = 3;
    LasPoint point;
    // 2 | 0x80 is 130. The column must show 130, not the bare class 2, with stored values asked
    // for and in CSV alike.
    point.classification_byte = 2 | 0x80;
    const WriterSetup stored = [](TextPointWriter& writer) { writer.set_stored_values(true); };
    EXPECT_EQ(run_with(stored, header, "c", {&point}).file, "130\r\n");
    EXPECT_EQ(run_with(kCsv, header, "c", {&point}).file, "classification\r\n130\r\n");
}

TEST(LineEnd, EndsEveryLineOfEveryForm) {
    LasHeader header;
    fill_csv_header(header);
    // Gives PTX its scan header; without such a record that form falls back to the count line of
    // PTS.
    header.vlrs.push_back(test::ptx_record("xyz"));
    LasPoint point;
    point.x = 100;
    const std::string_view lf = line_end_named("lf")->text;
    struct Case {
        const char* form;
        std::string expected;
    };
    std::string ptx_lines;
    // The shared scan header is kept with "\r\n" ends; dropping each '\r' gives the text expected
    // with "\n".
    for (const char c : test::kPtxHeaderLines) {
        if (c != '\r') ptx_lines += c;
    }
    const Case cases[] = {
        {"txt", "1.00 0.00\n1.00 0.00\n"},
        {"pts", "2       \n1.00 0.00\n1.00 0.00\n"},
        {"ptx", ptx_lines + "1.00 0.00\n1.00 0.00\n"},
        {"csv", "x,y\n1.00,0.00\n1.00,0.00\n"},
    };
    // Overrides the 1 of fill_csv_header, as two points are written and the PTS line must say 2.
    header.number_of_point_records = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // The form is set up first and the line end after it, so the choice made here stands. The
        // lambda refers to `c` and `lf`, which outlive the run.
        const WriterSetup setup = [&](TextPointWriter& writer) {
            set_up_form(writer, c.form);
            writer.set_line_end(lf);
        };
        const Written run = run_with(setup, header, "xy", {&point, &point});
        EXPECT_EQ(run.file, c.expected);
    }
    EXPECT_EQ(line_end_named("crlf")->text, "\r\n");
    EXPECT_EQ(line_ends().front().name, "crlf");
    // An unknown name gives null and not some default, so callers can tell a typing error from a
    // choice.
    EXPECT_EQ(line_end_named("cr"), nullptr);
}

// Text formatted apart, as the threads do it, is the text of one writer:
// the form's settings travel with format_like, the names do not.
TEST(LineEnd, UnitsFormattedApartKeepTheFormsSettings) {
    LasHeader header;
    fill_csv_header(header);
    header.point_data_format = 6;
    // The points live behind unique_ptr, so the borrowed addresses stay good while this vector
    // grows.
    std::vector<std::unique_ptr<LasPoint>> points;
    std::vector<const LasPoint*> borrowed;
    for (int n = 0; n < 50; ++n) {
        auto& point = points.emplace_back(std::make_unique<LasPoint>());
        fill_whole_values(*point);
        point->x = n * 7;
        borrowed.push_back(point.get());
    }
    const WriterSetup setup = [](TextPointWriter& writer) {
        set_up_form(writer, "csv");
        writer.set_line_end(line_end_named("lf")->text);
    };
    const std::string alone = run_with(setup, header, "xcrnM", borrowed, "|").file;
    // Checks the reference itself first: if both ways lost the names or the whole values,
    // comparing them with each other would still pass.
    ASSERT_TRUE(alone.starts_with("x|classification|return_number|number_of_returns|index\n0.00|40|9|12|1\n"));

    std::FILE* stream = test::temporary_stream();
    ASSERT_NE(stream, nullptr);
    {
        TextPointWriter writer;
        setup(writer);
        ASSERT_TRUE(writer.open(stream, &header, "xcrnM", "|"));
        TextPointWriter formatter;
        // The formatter is never opened, so its parse string, separator and form settings can come
        // only from this call, which therefore follows the writer's open.
        formatter.format_like(writer);
        TextBuffer text;
        for (size_t first = 0; first < borrowed.size(); first += 20) {
            // 50 points in steps of 20 make units of 20, 20 and 10; the minimum cuts the last one
            // short.
            const size_t end = std::min(borrowed.size(), first + 20);
            // `first` counts the points before this unit, which lets column 'M' run on: the second
            // unit starts at 20 and its first line shows 21.
            formatter.format_into(text, static_cast<int64_t>(first));
            for (size_t i = first; i < end; ++i) formatter.write_point(*borrowed[i]);
            // Ends the unit before its text is taken; the next round uses the same buffer again.
            formatter.finish_formatting();
            // The writer sees only text here, so it has to be told how many points the text holds.
            ASSERT_TRUE(writer.write_formatted(text.text(), static_cast<int64_t>(end - first)));
        }
        writer.close();
    }
    EXPECT_EQ(test::read_all(stream), alone);
    std::fclose(stream);
}

TEST(Separators, ASingleCharacterSeparatesUnlessANumberCanHoldIt) {
    struct Case {
        std::string_view given;
        // Empty when the text is refused as a separator.
        std::optional<char> character;
    };
    // A digit, a sign, '.', 'e' and 'E' can occur in a printed number such as -1.5e+09, so none of
    // them is taken as a character, though the words "dot" and "minus" still give '.' and '-'.
    // Refused too are the double quote, a raw tab, 0x7f, bytes beyond ASCII, the empty text and
    // longer texts that are no known name.
    const Case cases[] = {
        {"|", '|'},  {";", ';'},  {"'", '\''},  {"x", 'x'},   {"a", 'a'},       {"~", '~'},
        {" ", ' '},  {"!", '!'},  {"tab", '\t'}, {"dot", '.'}, {"minus", '-'},  {"comma", ','},
        {"0", {}},   {"9", {}},   {"+", {}},     {"-", {}},    {".", {}},       {"e", {}},
        {"E", {}},   {"\"", {}},  {"\t", {}},    {"\x7f", {}}, {"\xc3\xa9", {}}, {"", {}},
        {"||", {}},  {"pipe", {}}, {"\xe9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given));
        EXPECT_EQ(separator_character(c.given), c.character);
    }
    for (const std::string_view ambiguous : {"dot", "period", "hyphen", "minus"}) {
        EXPECT_TRUE(separator_is_ambiguous(ambiguous)) << ambiguous;
    }
    // The question is about names that yield a character found in numbers. "." is clear in this
    // sense although separator_character refuses it.
    for (const std::string_view clear : {"comma", "tab", "space", "colon", "semicolon", "|", ".", "x"}) {
        EXPECT_FALSE(separator_is_ambiguous(clear)) << clear;
    }
}

TEST(Separators, TheWriterTakesACharacterAndRefusesWhatItCannotUse) {
    LasHeader header;
    fill_csv_header(header);
    // With this record PTS does not complain of a missing one, which leaves the separator warning
    // as its only message.
    header.vlrs.push_back(test::info_record(2000, 32, "xyz"));
    LasPoint point;
    point.x = 123;
    point.y = -4;
    const WriterSetup txt = [](TextPointWriter&) {};
    // 'W' on an untouched point gives seven zeros, and the given character must stand between them
    // as well.
    EXPECT_EQ(run_with(txt, header, "xyW", {&point}, "|").file, "1.23|-0.04|0|0|0|0|0|0|0\r\n");
    // The warning PTS gives for any separator but the space names the character.
    const WriterSetup pts = [](TextPointWriter& writer) { set_up_form(writer, "pts"); };
    const Written in_pts = run_with(pts, header, "xyz", {&point}, ";");
    EXPECT_EQ(in_pts.file, "1       \r\n1.23;-0.04;0.00\r\n");
    EXPECT_EQ(in_pts.errors, "WARNING: the separator for PTS should be 'space' not ';'\n");
    for (const std::string_view refused : {"5", "\"", "e", "pipe"}) {
        SCOPED_TRACE(std::string(refused));
        const Written run = run_with(kCsv, header, "xy", {&point}, refused);
        EXPECT_FALSE(run.opened);
        EXPECT_EQ(run.errors, "ERROR: unknown seperator '" + std::string(refused) + "'\n");
        // Even the line of names is missing, so the separator is refused before anything is
        // written.
        EXPECT_EQ(run.file, "");
    }
}

TEST(OutputForms, CsvIsForcibleAndItsExtensionPicksIt) {
    const OutputForm* csv = output_form_named("csv");
    ASSERT_NE(csv, nullptr);
    EXPECT_TRUE(csv->forcible);
    EXPECT_TRUE(csv->parallel_units);
    EXPECT_EQ(csv->extension, "csv");
    // Compares addresses: the lookup by file name and the one by form name must lead to the same
    // object.
    EXPECT_EQ(&output_form_of("out/a.csv"), csv);
    EXPECT_EQ(output_form_of("a.pts").name, "pts");
    EXPECT_EQ(output_form_of("a.ptx").name, "ptx");
    EXPECT_EQ(output_form_of("a.txt").name, "txt");
    // An extension that no form claims falls back to txt.
    EXPECT_EQ(output_form_of("a.xyz").name, "txt");
}

}  // namespace
}  // namespace tavrine
