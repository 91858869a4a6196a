// What the system's file dialog answers, read back into full paths.

#include "win32/file_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrine::win32 {
namespace {

// Feeds selected_paths the raw buffers a file dialog leaves, and walks kFileFilter string by
// string. Both are runs of NUL-terminated strings closed by an empty one, so the tests depend on
// literals that keep their inner NULs.
struct Case {
    const char* name;
    std::wstring buffer;  // as the dialog fills it, NULs and all
    std::vector<std::wstring> paths;
};

class SelectedPathsTest : public testing::TestWithParam<Case> {};

TEST_P(SelectedPathsTest, Reads) { EXPECT_EQ(selected_paths(GetParam().buffer), GetParam().paths); }

using namespace std::string_literals;

// The s suffix keeps the NULs inside each literal, where a plain pointer would end at the first.
// One string alone is a full path. With more, the first is the folder and each later one a name in
// it, in the dialog's order: b.kvr stays before a.las.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectedPathsTest,
    testing::Values(
        Case{"nothing", L"\0\0"s, {}},
        Case{"one_file_is_its_full_path", L"C:\\survey\\a.las\0\0"s, {L"C:\\survey\\a.las"}},
        Case{"several_files_follow_their_folder", L"C:\\survey\0b.kvr\0a.las\0\0"s,
             {L"C:\\survey\\b.kvr", L"C:\\survey\\a.las"}},
        Case{"a_drive_root_keeps_its_one_separator", L"D:\\\0a.las\0b.las\0\0"s, {L"D:\\a.las", L"D:\\b.las"}},
        Case{"names_beyond_ascii", L"C:\\caf\u00e9\0\u65e5\u672c.las\0\0"s, {L"C:\\caf\u00e9\\\u65e5\u672c.las"}},
        Case{"the_rest_of_the_buffer_is_not_read", L"C:\\d\0a.las\0\0stale.las\0\0"s, {L"C:\\d\\a.las"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(FileFilter, OffersBothKindsThenEachAlone) {
    std::vector<std::wstring> pieces;
    // A NUL where a string would begin is the empty string that ends the list.
    for (size_t at = 0; at < kFileFilter.size() && kFileFilter[at] != L'\0';) {
        const size_t end = kFileFilter.find(L'\0', at);
        // Without this stop, end + 1 would wrap from npos to 0 and the loop would start over for
        // ever.
        ASSERT_NE(end, std::wstring_view::npos) << "a filter without its NUL";
        pieces.emplace_back(kFileFilter.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"Point clouds (*.las;*.kvr)", L"*.las;*.kvr", L"KVR (*.kvr)", L"*.kvr",
                                                 L"LAS (*.las)", L"*.las"}));
    // The length is given because a view made from the pointer alone would be empty, and every
    // string ends with an empty one.
    EXPECT_TRUE(kFileFilter.ends_with(std::wstring_view(L"\0\0", 2)));
}

}  // namespace
}  // namespace tavrine::win32
