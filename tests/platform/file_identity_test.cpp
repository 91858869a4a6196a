/*
 * Checks that a file's identity depends on the file and not on the path used to reach it. Paths
 * that lead to one file must compare equal, different files must not, and a path that leads
 * nowhere must give an empty result.
 */
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include "platform_test_folder.h"

namespace tavrine {
namespace {

using platform::identity_of;

TEST(FileIdentity, EverySpellingOfAFileGivesItsIdentity) {
    test::PlatformTestFolder folder;
    folder.write("a.las", "a");
    folder.write("b.las", "b");
    std::filesystem::create_directory(folder.path("sub"));
    // A hard link is a second name for the same file, so no tidying of the path text could make
    // these two equal.
    std::filesystem::create_hard_link(folder.path("a.las"), folder.path("sub/hard.las"));

    const auto a = identity_of(folder.path("a.las"));
    ASSERT_TRUE(a.has_value());
    const std::filesystem::path same_file[] = {
        folder.path("./a.las"),
        folder.path("sub/../a.las"),
        folder.path("sub/hard.las"),
#ifdef _WIN32
        folder.path("A.LAS"),  // names are compared without case
        folder.path("sub\\..\\a.las"),
#endif
    };
    // The first identity is known to hold a value, so an empty result here counts as a mismatch.
    for (const auto& path : same_file) EXPECT_EQ(identity_of(path), a) << path;

    const auto b = identity_of(folder.path("b.las"));
    ASSERT_TRUE(b.has_value());
    EXPECT_NE(*a, *b);
    // A folder has an identity of its own, as on POSIX.
    const auto sub = identity_of(folder.path("sub"));
    ASSERT_TRUE(sub.has_value());
    EXPECT_NE(*sub, *a);
    EXPECT_EQ(identity_of(folder.path("sub/.")), sub);
}

TEST(FileIdentity, NothingNamedHasNoIdentity) {
    test::PlatformTestFolder folder;
    EXPECT_FALSE(identity_of(folder.path("missing.las")).has_value());
    EXPECT_FALSE(identity_of(folder.path("missing/a.las")).has_value());
}

}  // namespace
}  // namespace tavrine
