// Which points a run from the dialog keeps: the fields reach the run as the
// command line's options would, and a refused value starts none.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/win32_dialog/dialog_session.h"
#include "win32/resource_ids.h"
#include "win32/utf16_text.h"

namespace tavrine::win32::test {
namespace {

using tavrine::test::TempDir;
using tavrine::test::files_in;
using tavrine::test::read_file;

// Twelve points whose class is their place modulo 4, and whose return is
// their place modulo 3 plus one, of three: each test keeps a different set,
// and classes and returns cross.
bool write_mixed_las(const std::string& path) {
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < 12; ++i) {
        builder.add_point({.x = i,
                           .return_number = static_cast<uint8_t>(i % 3 + 1),
                           .number_of_returns = 3,
                           .classification = static_cast<uint8_t>(i % 4)});
    }
    return builder.write(path);
}

// The PTS output's count line and the places of its points (their x, in
// hundredths).
struct Kept {
    std::string count;
    std::vector<int> places;
    bool operator==(const Kept&) const = default;
};

Kept kept_in(const std::string& content) {
    std::istringstream lines(content);
    Kept kept;
    std::string line;
    std::getline(lines, line);
    kept.count = line.substr(0, line.find_last_not_of(" \r") + 1);
    kept.count.erase(0, kept.count.find_first_not_of(' '));
    while (std::getline(lines, line)) {
        if (line.empty() || line == "\r") continue;
        kept.places.push_back(static_cast<int>(std::lround(std::stod(line) * 100)));
    }
    return kept;
}

std::string without_time(const std::string& text) {
    return std::regex_replace(text, std::regex("took [0-9]+\\.[0-9] secs\\."), "took T secs.");
}

void fill(Session& s, const char* classes, int returns, const char* every) {
    SetWindowTextW(s.control(TAVRINE_IDC_KEEP_CLASSES), wide_from_utf8(classes).c_str());
    SendMessageW(s.control(TAVRINE_IDC_RETURNS), CB_SETCURSEL, static_cast<WPARAM>(returns), 0);
    SetWindowTextW(s.control(TAVRINE_IDC_EVERY), wide_from_utf8(every).c_str());
}

struct SelectionCase {
    const char* name;
    const char* classes;
    int returns;  // all, first, last, single
    const char* every;
    std::vector<int> kept;  // the places of the points kept
    const char* status;
};

class SelectionTest : public testing::TestWithParam<SelectionCase> {
protected:
    Session s;
    TempDir dir;
};

const std::vector<int> kEvery{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The output holds the points the fields keep, its count line says how
// many, and the status line the points kept of those read.
TEST_P(SelectionTest, KeepsThePointsAskedFor) {
    ASSERT_NE(s.window(), nullptr);
    ASSERT_TRUE(write_mixed_las(dir.file("mixed.las")));
    s.browse({dir.file("mixed.las")});
    fill(s, GetParam().classes, GetParam().returns, GetParam().every);
    s.unzip_and_wait();
    EXPECT_EQ(without_time(s.status()), GetParam().status);
    const Kept expected{std::to_string(GetParam().kept.size()), GetParam().kept};
    EXPECT_EQ(kept_in(read_file(dir.file("mixed.pts"))), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SelectionTest,
    testing::Values(SelectionCase{"nothing_asked", "", 0, "", kEvery, "took T secs."},
                    SelectionCase{"blanks_ask_nothing", "  ", 0, " ", kEvery, "took T secs."},
                    SelectionCase{"one_class", "2", 0, "", {2, 6, 10}, "3 of 12 points kept - took T secs."},
                    SelectionCase{"first_returns", "", 1, "", {0, 3, 6, 9}, "4 of 12 points kept - took T secs."},
                    SelectionCase{"last_returns", "", 2, "", {2, 5, 8, 11}, "4 of 12 points kept - took T secs."},
                    SelectionCase{"single_returns_none", "", 3, "", {}, "0 of 12 points kept - took T secs."},
                    SelectionCase{"every_5th", "", 0, "5", {0, 5, 10}, "3 of 12 points kept - took T secs."},
                    // Counted among the points the other tests keep.
                    SelectionCase{"classes_returns_and_every", "1-3", 1, "2", {3, 9},
                                  "2 of 12 points kept - took T secs."}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    const char* classes;
    const char* every;
    const char* status;  // the library's refusal, word for word
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {
protected:
    Session s;
    TempDir dir;
};

// Nothing runs and nothing is written; the dialog stays ready.
TEST_P(RefusalTest, StartsNoRun) {
    ASSERT_NE(s.window(), nullptr);
    ASSERT_TRUE(write_mixed_las(dir.file("mixed.las")));
    s.browse({dir.file("mixed.las")});
    fill(s, GetParam().classes, 0, GetParam().every);
    s.click(TAVRINE_IDC_UNZIP);
    EXPECT_FALSE(s.dialog.running());
    EXPECT_EQ(s.status(), GetParam().status);
    EXPECT_TRUE(s.options.selection.empty());
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"mixed.las"});
    EXPECT_TRUE(s.enabled(TAVRINE_IDC_KEEP_CLASSES));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RefusalTest,
    testing::Values(RefusalCase{"class_above_255", "256", "", "--class: '256' is not a class (0 to 255)"},
                    RefusalCase{"a_range_backwards", "5-3", "", "--class: '5-3' is a range whose start is above its end"},
                    RefusalCase{"every_0", "", "0", "--every: '0' is not a whole number of 1 or more"},
                    RefusalCase{"both_refused", "x", "0", "--class: 'x' is not a number or a range of numbers"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine::win32::test
