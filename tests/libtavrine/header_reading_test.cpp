// Reading a header alone, as --info and the dialog's information box do.

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "tavrine/header_summary.h"
#include "tavrine/input_list.h"
#include "tests/libtavrine/library_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

TEST(HeaderReading, SaysWhyAFileCannotBeRead) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    LasFileBuilder junk(2, 0);
    std::vector<uint8_t> bytes = junk.build();
    // Byte 3 is the last letter of the signature "LASF", so the reader meets "LASX", the text its
    // message quotes.
    bytes[3] = 'X';
    ASSERT_TRUE(test::write_bytes(dir.file("junk.las"), bytes));
    // Not a regular file: a named pipe on POSIX; on Windows the null
    // device, refused by its name before it is opened.
#ifdef _WIN32
    const std::string device = "NUL";
    const std::string refusal = "'NUL' is a device name on Windows";
#else
    const std::string device = dir.file("pipe.las");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test;
    // the refusal has to come without waiting for data.
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
    const std::string refusal = "not a regular file";
#endif
    struct Case {
        std::string path;
        bool found_in_folder;
        // Empty where the file opens and its content is at fault, as with the junk file. For the
        // missing file the system's reason stands here alone, while for the device the message
        // repeats it after the path.
        std::string open_failure;
        std::string first_message;
    };
    const Case cases[] = {
        {dir.file("missing.las"), false, "No such file or directory", "ERROR: cannot open file '" + dir.file("missing.las") + "'"},
        {dir.file("junk.las"), false, "", "ERROR: wrong file signature 'LASX'"},
        {device, true, refusal, "ERROR: cannot open file '" + device + "': " + refusal},
    };
    for (const Case& c : cases) {
        const HeaderReading reading = read_header_summary(c.path, c.found_in_folder);
        EXPECT_FALSE(reading.summary.has_value()) << c.path;
        EXPECT_EQ(reading.open_failure, c.open_failure) << c.path;
        // Has to stop the test, since front() on an empty vector is undefined.
        ASSERT_FALSE(reading.messages.empty()) << c.path;
        EXPECT_EQ(reading.messages.front(), c.first_message);
    }
}

// The report is what the command line's --info prints after the path.
TEST(HeaderReading, TheReportIsTheCommandLinesInfo) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    LasFileBuilder las(2, 3);
    las.header.x_scale_factor = 0.1;
    for (int i = 0; i < 4; ++i) las.add_point({.x = i, .y = 2 * i, .z = 3 * i});
    ASSERT_TRUE(las.write(dir.file("a.las")));

    const HeaderReading reading = read_header_summary(dir.file("a.las"));
    // The summary is dereferenced from here on, so an empty one must end the test.
    ASSERT_TRUE(reading.summary.has_value());
    EXPECT_TRUE(reading.messages.empty());
    EXPECT_EQ(reading.summary->point_data_format, 3);
    EXPECT_EQ(reading.summary->number_of_point_records, 4u);
    EXPECT_FALSE(reading.summary->compressed);

    test::ChildRun cli_run;
    cli_run.dir = dir.path();
    cli_run.out_path = dir.file("info.out");
    cli_run.err_path = dir.file("info.err");
    // The bare name goes with the folder set in dir, so the path line expected below is "a.las"
    // and not the temporary folder's full path.
    cli_run.args = {"--info", "a.las"};
    ASSERT_EQ(test::run_child(cli_run), 0);
    std::string report = summary_report(*reading.summary);
    std::string expected = "a.las\n";
    // Carriage returns are dropped from the report before the comparison, so the captured output
    // is matched with plain line feeds.
    for (char c : report) {
        if (c != '\r') expected += c;
    }
    EXPECT_EQ(test::read_file(dir.file("info.out")), expected);

    InputList list;
    list.add(dir.file("a.las"));
    std::string text;
    // The list's route to the report must give the same text as summary_report, carriage returns
    // included.
    EXPECT_TRUE(summarize(list, 0, text));
    EXPECT_EQ(text, report);
    // Emptied so that the exact comparison below sees only what the failing call leaves. With one
    // entry listed, index 1 is the first out of range.
    text.clear();
    EXPECT_FALSE(summarize(list, 1, text));
    EXPECT_EQ(text, "ERROR: index out of range");
}

}  // namespace
}  // namespace tavrine
