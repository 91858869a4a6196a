// The folders "Open folder" names to Explorer.

#include "win32/folder_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tavrine/paths.h"

namespace tavrine::win32 {
namespace {

// Checks that folder_holding and whole_folder_path answer with absolute folder names in UTF-8,
// from full paths in a table and from relative names. The table's is_file picks which of the two
// functions a row tries.
struct FolderCase {
    const char* name;
    const char* path;  // UTF-8, as the library names it
    bool is_file;      // folder_holding, else whole_folder_path
    const char* folder;
};

class FolderPathsTest : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderPathsTest, AreWholeAndUtf8) {
    const FolderCase& c = GetParam();
    const std::filesystem::path path = path_from_name(c.path);
    EXPECT_EQ(c.is_file ? folder_holding(path) : whole_folder_path(path), c.folder);
}

// A folder loses its closing separator, but a drive's root keeps it, since "C:" alone means the
// current folder of that drive. In the row with dots, "." drops out and "tiles\.." cancels itself,
// which leaves C:\survey.
INSTANTIATE_TEST_SUITE_P(
    Paths, FolderPathsTest,
    testing::Values(FolderCase{"a_file_s_folder", "C:\\survey\\a.pts", true, "C:\\survey"},
                    FolderCase{"a_file_in_a_drive_s_root", "D:\\a.pts", true, "D:\\"},
                    FolderCase{"names_beyond_ascii", "C:\\caf\xc3\xa9\\\xe6\x97\xa5\\a.pts", true,
                               "C:\\caf\xc3\xa9\\\xe6\x97\xa5"},
                    FolderCase{"dots_taken_out", "C:\\survey\\.\\tiles\\..\\a.pts", true, "C:\\survey"},
                    FolderCase{"slashes_become_the_system_s", "C:/survey/tiles/a.pts", true, "C:\\survey\\tiles"},
                    FolderCase{"a_folder", "C:\\survey\\out", false, "C:\\survey\\out"},
                    FolderCase{"a_folder_with_its_separator", "C:\\survey\\out\\", false, "C:\\survey\\out"},
                    FolderCase{"a_drive_s_root", "C:\\", false, "C:\\"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A relative name is made whole from the current folder.
TEST(FolderPaths, ARelativeNameIsMadeWhole) {
    const std::string current = name_from_path(std::filesystem::current_path());
    // The current folder ends in a separator only when it is a drive's root; adding a second one
    // there would make the expected name wrong.
    const std::string separator = current.ends_with('\\') ? "" : "\\";
    EXPECT_EQ(whole_folder_path(path_from_name("out")), current + separator + "out");
    EXPECT_EQ(folder_holding(path_from_name("out\\a.pts")), current + separator + "out");
    // A bare file name has no folder part of its own, so the answer is the current folder itself,
    // with nothing added.
    EXPECT_EQ(folder_holding(path_from_name("a.pts")), current);
}

}  // namespace
}  // namespace tavrine::win32
