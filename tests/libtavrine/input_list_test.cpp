// The public input list: what a dialog edits and what the command line's
// arguments come to.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "tavrine/input_list.h"
#include "tests/support/file_system_traits.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<std::string> paths_of(const InputList& list) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < list.size(); ++i) paths.emplace_back(list.path(i));
    return paths;
}

TEST(InputList, KeepsOrderAndEachSpellingOnceAndRemovesByPosition) {
    InputList list;
    for (const char* path : {"/d/a.las", "/d/b.kvr", "/d/a.las", "/D/a.las", "c.las", "/d/e.las"}) list.add(path);
    EXPECT_EQ(paths_of(list), (std::vector<std::string>{"/d/a.las", "/d/b.kvr", "/D/a.las", "c.las", "/d/e.las"}));
    EXPECT_EQ(list.file_name(0), "a.las");
    EXPECT_EQ(list.file_name(3), "c.las");
    EXPECT_FALSE(list.found_in_folder(0));

    InputList copy = list;
    const std::vector<size_t> positions = {3, 1, 1, 99};  // any order, twice, beyond the end
    list.remove(positions);
    EXPECT_EQ(paths_of(list), (std::vector<std::string>{"/d/a.las", "/D/a.las", "/d/e.las"}));
    EXPECT_EQ(copy.size(), 5u);  // a copy is a list of its own
    // A removed path may be listed again.
    list.add("/d/b.kvr");
    EXPECT_EQ(list.path(3), "/d/b.kvr");

    InputList moved = std::move(copy);
    EXPECT_EQ(moved.size(), 5u);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a list moved from is empty
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.path(0), "");
}

// Folders stand for their .las and .kvr files in byte order, their
// sub-folders' only when recursive; a file named twice, by another spelling
// or through a link, is listed once, and only within one finder's batch.
TEST(InputFinder, ExpandsFoldersAsTheCommandLineDoes) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    fs::create_directories(dir.path() / "tiles" / "sub");
    for (const char* name : {"tiles/b.las", "tiles/A.KVR", "tiles/c.txt", "tiles/sub/d.las"}) {
        test::write_file(dir.path() / name, "x");
    }
    // A hard link where no symbolic one can be made: a link all the same.
    if (test::kSymbolicLinks) {
        fs::create_symlink(dir.path() / "tiles" / "b.las", dir.path() / "link.las");
    } else {
        fs::create_hard_link(dir.path() / "tiles" / "b.las", dir.path() / "link.las");
    }
    // The folder's files follow its spelling: "C:\...\tiles\b.las" on Windows.
    const std::string tiles = dir.file("tiles");
    const std::string sep(1, platform::separator_after(tiles));

    struct Case {
        bool recursive;
        std::vector<std::string> named;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {false, {tiles}, {tiles + sep + "A.KVR", tiles + sep + "b.las"}},
        {true, {tiles}, {tiles + sep + "A.KVR", tiles + sep + "b.las", tiles + sep + "sub" + sep + "d.las"}},
        {false, {dir.file("link.las"), tiles, tiles + "/./b.las"}, {dir.file("link.las"), tiles + sep + "A.KVR"}},
        {false, {dir.file("none.las")}, {dir.file("none.las")}},
    };
    for (const Case& c : cases) {
        InputList list;
        InputFinder finder(list, c.recursive);
        for (const std::string& path : c.named) EXPECT_TRUE(finder.add(path)) << path;
        EXPECT_EQ(paths_of(list), c.listed) << c.named.front();
    }

    InputList list;
    {
        InputFinder finder(list, true);
        finder.add(tiles);
    }
    EXPECT_TRUE(list.found_in_folder(0));
    // The part an output folder keeps is the path below the folder walked:
    // the list shows the file name alone.
    EXPECT_EQ(list.file_name(2), "d.las");
    InputFinder later(list);
    later.add(dir.file("link.las"));  // another batch: the link is an entry of its own
    EXPECT_EQ(list.size(), 4u);
}

TEST(InputFinder, TakesListsOfLinesOrOfNulEndedNames) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    struct Case {
        std::string text;
        bool nul_separated;
        std::vector<std::string> listed;
        bool whole;
    };
    const Case cases[] = {
        {"a.las\r\n\nb.kvr\n", false, {"a.las", "b.kvr"}, true},
        {std::string("a\nb.las\0c.las\0", 14), true, {"a\nb.las", "c.las"}, true},
        {std::string("a.las\nb\0.las\nc.las\n", 19), false, {"a.las", "c.las"}, false},
    };
    for (const Case& c : cases) {
        test::write_file(dir.path() / "list", c.text);
        std::FILE* file = std::fopen(dir.file("list").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        InputList list;
        InputFinder finder(list);
        StderrCapture said;
        EXPECT_EQ(finder.add_list(file, "list", c.nul_separated), c.whole);
        std::fclose(file);
        EXPECT_EQ(paths_of(list), c.listed);
    }
}

}  // namespace
}  // namespace tavrine
