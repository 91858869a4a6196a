/*
 * Checks the path list through its public calls: adding, growing, marking, compacting, clearing
 * and walking. The two walk helpers collect what a full walk yields, so a test can compare
 * contents and order in one step. The walk position lives inside the list, so every loop here
 * starts with reset_walk() and ends when the current entry answers none. Deletion takes two steps:
 * mark_deleted() hides an entry, and compact() then removes it and renumbers those behind it.
 */
#include "convert/path_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrine {
namespace {

// Takes the list by non-const reference because walking moves its position. The walk is left at
// its end, so a caller that wants to walk again must reset it first.
std::vector<std::string> walk_paths(PathList& list) {
    std::vector<std::string> paths;
    for (list.reset_walk(); list.current_path(); list.advance()) paths.emplace_back(*list.current_path());
    return paths;
}

std::vector<std::string> walk_file_names(PathList& list) {
    std::vector<std::string> names;
    // The loop tests whether there is a name, not whether it is empty. An entry such as "dir/"
    // gives an empty name and the walk goes on past it.
    for (list.reset_walk(); list.current_file_name(); list.advance()) names.emplace_back(*list.current_file_name());
    return names;
}

TEST(PathList, DuplicatesAreIgnoredCaseSensitively) {
    PathList list;
    list.add("C:\\data\\a.kvr");
    list.add("C:\\data\\a.kvr");
    EXPECT_EQ(list.count(), 1);
    list.add("c:\\data\\a.kvr");
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(walk_paths(list), (std::vector<std::string>{"C:\\data\\a.kvr", "c:\\data\\a.kvr"}));
}

TEST(PathList, FileNameStartsAfterTheLastSeparatorFromPositionOne) {
    struct Case {
        const char* path;
        const char* file_name;
    };
    const Case cases[] = {
        {"C:\\data\\a.kvr", "a.kvr"},
        {"/home/user/scan.las", "scan.las"},
        {"dir\\sub/mixed.las", "mixed.las"},
        {"dir/sub\\mixed.las", "mixed.las"},
        {"a.las", "a.las"},
        {"\\a.las", "\\a.las"},  // a separator at position 0 does not count
        {"/a.las", "/a.las"},
        {"//a.las", "a.las"},
        {"dir/", ""},
        {"", ""},
    };
    PathList list;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        list.add(c.path);
        expected.emplace_back(c.file_name);
    }
    // All ten paths differ, so none is dropped as a duplicate, and the empty path counts as an
    // entry too. Without this check a dropped path would shift the names against the expected
    // ones.
    ASSERT_EQ(list.count(), static_cast<int32_t>(std::size(cases)));
    EXPECT_EQ(walk_file_names(list), expected);
}

TEST(PathList, GrowsBy16Then32Then64AndKeepsEntries) {
    PathList list;
    EXPECT_EQ(list.capacity(), 0);
    std::vector<std::string> added;
    // Each pair holds a running total of adds and the capacity expected then; n carries over
    // between pairs. From {16, 16} to {17, 32} only one path is added, and that one forces the
    // growth.
    const std::pair<int, int32_t> capacity_after[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {65, 128}};
    int n = 0;
    for (const auto& [adds, capacity] : capacity_after) {
        for (; n < adds; ++n) {
            added.push_back("/d" + std::to_string(n) + "/f" + std::to_string(n) + ".las");
            list.add(added.back());
        }
        EXPECT_EQ(list.capacity(), capacity) << "after " << adds << " adds";
        EXPECT_EQ(list.count(), adds);
    }
    EXPECT_EQ(walk_paths(list), added);
    std::vector<std::string> names = walk_file_names(list);
    for (size_t i = 0; i < names.size(); ++i) {
        // Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
        std::string expected = "f";
        expected += std::to_string(i);
        expected += ".las";
        EXPECT_EQ(names[i], expected);
    }
}

TEST(PathList, MarkAndCompactKeepsOrderAndFileNames) {
    PathList list;
    for (const char* path : {"/a/0.las", "/b/1.las", "/c/2.las", "/d/3.las", "/e/4.las"}) list.add(path);
    list.mark_deleted(1);
    list.mark_deleted(3);
    list.mark_deleted(3);   // already marked: no effect
    list.mark_deleted(5);   // out of range: no effect
    list.mark_deleted(-1);  // out of range: no effect
    // Marking alone leaves count() and the indexes as they were; only compact() lowers them.
    EXPECT_EQ(list.count(), 5);
    EXPECT_TRUE(list.is_marked(1));
    // Index 3 is still within count(), yet a marked entry answers none.
    EXPECT_FALSE(list.get_path(3));
    // A walk skips the marked entries.
    EXPECT_EQ(walk_paths(list), (std::vector<std::string>{"/a/0.las", "/c/2.las", "/e/4.las"}));

    list.compact();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(walk_paths(list), (std::vector<std::string>{"/a/0.las", "/c/2.las", "/e/4.las"}));
    EXPECT_EQ(walk_file_names(list), (std::vector<std::string>{"0.las", "2.las", "4.las"}));
    // Two marked entries stood before "/e/4.las", so its index falls from 4 to 2.
    EXPECT_EQ(*list.get_path(2), "/e/4.las");
    EXPECT_FALSE(list.get_path(3));

    // A kept path is still listed after compaction; a deleted one can be
    // added again.
    list.add("/c/2.las");
    EXPECT_EQ(list.count(), 3);
    list.add("/b/1.las");
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(*list.get_path(3), "/b/1.las");
}

TEST(PathList, CompactWithoutMarksChangesNothing) {
    PathList list;
    list.add("/a/x.las");
    list.add("/a/y.las");
    list.compact();
    EXPECT_EQ(walk_paths(list), (std::vector<std::string>{"/a/x.las", "/a/y.las"}));
}

TEST(PathList, ClearKeepsCapacityAndEmptiesTheWalk) {
    PathList list;
    // The 17th add takes the capacity from 16 to 32, which gives clear() a grown list to keep.
    for (int i = 0; i < 20; ++i) list.add("/p/" + std::to_string(i));
    ASSERT_EQ(list.capacity(), 32);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), 32);
    EXPECT_TRUE(walk_paths(list).empty());
    EXPECT_FALSE(list.get_path(0));
    // This path was listed before clear(). It must be accepted once more, so the duplicate check
    // may not remember cleared entries; the second add is then refused as usual.
    list.add("/p/0");
    list.add("/p/0");
    EXPECT_EQ(list.capacity(), 32);
    EXPECT_EQ(walk_paths(list), (std::vector<std::string>{"/p/0"}));
}

TEST(PathList, OutputNameIsTheFileNameUnlessGivenAndFollowsCompaction) {
    PathList list;
    list.add("/d/a.las");
    // The output name starts at character 3 of the path: "/d/" is skipped and "sub/b.las" is left.
    list.add("/d/sub/b.las", 3);
    list.add("/d/c.las", 1);
    list.add("x.las", 99);  // beyond the end: nothing is kept
    list.add("/d/sub/b.las", 0);  // already listed: the first start stays
    // Removes "/d/c.las" and its start 1. "x.las" moves from index 3 to 2 and must bring its own
    // start along, or it would take over the one of the removed entry.
    list.mark_deleted(2);
    list.compact();
    std::vector<std::string> names;
    // An output name that is empty but present does not end this loop, which is how the "" of
    // "x.las" gets into the result.
    for (list.reset_walk(); list.current_output_name(); list.advance()) names.emplace_back(*list.current_output_name());
    EXPECT_EQ(names, (std::vector<std::string>{"a.las", "sub/b.las", ""}));
    EXPECT_EQ(walk_file_names(list), (std::vector<std::string>{"a.las", "b.las", "x.las"}));
}

TEST(PathList, OutOfRangeIndexAnswersNone) {
    PathList list;
    EXPECT_FALSE(list.get_path(0));
    EXPECT_FALSE(list.get_path(-1));
    list.reset_walk();
    EXPECT_FALSE(list.current_path());
    EXPECT_FALSE(list.current_file_name());
    EXPECT_FALSE(list.current_output_name());
    // Advancing with nothing to walk must leave the walk at its end.
    list.advance();
    EXPECT_FALSE(list.current_path());
}

}  // namespace
}  // namespace tavrine
