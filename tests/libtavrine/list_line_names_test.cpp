// What the list's lines show for files of one name in several folders.

#include "tavrine/app/line_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrine {
namespace {

// lines[i] is the text expected for paths[i], in the order the paths are added. name becomes the
// suffix of the test's name, so it must be unique and hold only letters, digits and underscores.
struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> lines;
};

class ListLineNamesTest : public testing::TestWithParam<Case> {};

TEST_P(ListLineNamesTest, TellEqualNamesApart) {
    InputList list;
    for (const std::string& path : GetParam().paths) list.add(path);
    EXPECT_EQ(list_line_names(list), GetParam().lines);
}

// An em dash in UTF-8 between two spaces. It is a macro because only literals are joined at
// compile time: "a.las" DASH "north" becomes one string.
#define DASH " \xe2\x80\x94 "

// Folders are added from the right until the lines differ: north\x and south\x share x, so both
// show two folders. A bare a.las has no folder and shows a dot.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListLineNamesTest,
    testing::Values(
        Case{"names_of_their_own", {"C:\\s\\a.las", "C:\\s\\b.las"}, {"a.las", "b.las"}},
        Case{"the_last_folder_tells",
             {"C:\\survey\\north\\a.las", "C:\\survey\\south\\a.las", "C:\\s\\b.las"},
             {"a.las" DASH "north", "a.las" DASH "south", "b.las"}},
        Case{"as_many_folders_as_it_takes",
             {"C:\\survey\\north\\x\\a.las", "C:\\survey\\south\\x\\a.las"},
             {"a.las" DASH "north\\x", "a.las" DASH "south\\x"}},
        Case{"either_separator", {"D:/survey/north/a.las", "D:\\survey\\south\\a.las"},
             {"a.las" DASH "north", "a.las" DASH "south"}},
        Case{"relative_names", {"a.las", "t\\a.las", "u\\t\\a.las"},
             {"a.las" DASH ".", "a.las" DASH "t", "a.las" DASH "u\\t"}},
        Case{"the_same_name_in_another_case_is_another_name", {"C:\\n\\A.las", "C:\\s\\a.las"}, {"A.las", "a.las"}},
        Case{"control_characters_escaped", {"C:\\a\x01\\x.las", "C:\\b\\x.las"},
             {"x.las" DASH "a\\x01", "x.las" DASH "b"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
