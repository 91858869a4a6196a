/*
 * Checks output that is written under a temporary hidden name and takes its final name only on
 * commit. Each test creates an output, writes through its stream, then commits, discards or drops
 * it, and looks at what the folder holds afterwards. Failures come back as errno values, from
 * commit as its result and from create through the error argument.
 */
#include "platform/pending_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform_test_folder.h"

namespace tavrine {
namespace {

using platform::PendingOutput;
using Existing = PendingOutput::Existing;

// Line ends as the writer makes them, and a byte that text mode would take
// for the end of a file on Windows.
const std::string kText = "1.000 2.000\r\n3.000 4.000\r\n\x1a\n";

// A taken name is no obstacle to creating the output; the choice between keeping and replacing is
// made at commit.
TEST(PendingOutput, CommitGivesTheFinalNameOrKeepsWhatIsThere) {
    struct Case {
        const char* name;
        bool earlier_file;
        Existing existing;
        int result;
        const char* final_content;
    };
    const Case cases[] = {
        {"new name, keep", false, Existing::keep, 0, "new"},
        {"new name, replace", false, Existing::replace, 0, "new"},
        {"taken name, replace", true, Existing::replace, 0, "new"},
        {"taken name, keep", true, Existing::keep, EEXIST, "earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a file left by one cannot count as the earlier file of
        // the next.
        test::PlatformTestFolder folder;
        if (c.earlier_file) folder.write("out.pts", "earlier");
        int error = 0;
        auto output = PendingOutput::create(folder.path("out.pts"), error);
        ASSERT_NE(output, nullptr) << std::strerror(error);
        std::fputs("new", output->stream());
        EXPECT_EQ(output->commit(c.existing), c.result);
        EXPECT_EQ(folder.read("out.pts"), c.final_content);
        // Committed or refused, nothing but the final name is left.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"out.pts"});
    }
}

TEST(PendingOutput, TheTextIsHiddenUntilCommittedAndKeepsItsBytes) {
    test::PlatformTestFolder folder;
    int error = 0;
    auto output = PendingOutput::create(folder.path("caf\xc3\xa9.pts"), error);
    ASSERT_NE(output, nullptr);
    std::fwrite(kText.data(), 1, kText.size(), output->stream());
    // Pushes the buffered text out to the file, so the listing below is taken with the content
    // already written.
    std::fflush(output->stream());
    const std::vector<std::string> pending = folder.names();
    ASSERT_EQ(pending.size(), 1u);
    // The pending name is a dot, the final name, another dot and a further part that is left
    // unchecked.
    EXPECT_TRUE(pending[0].starts_with(".caf\xc3\xa9.pts.")) << pending[0];
    ASSERT_EQ(output->commit(Existing::keep), 0);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"caf\xc3\xa9.pts"});
    EXPECT_EQ(folder.read("caf\xc3\xa9.pts"), kText);
}

TEST(PendingOutput, ADiscardedOrAbandonedOutputLeavesNothing) {
    test::PlatformTestFolder folder;
    int error = 0;
    auto discarded = PendingOutput::create(folder.path("a.pts"), error);
    ASSERT_NE(discarded, nullptr);
    std::fputs("x", discarded->stream());
    discarded->discard();
    // After a discard there is no open output left to commit, and even replace cannot bring it
    // back.
    EXPECT_EQ(discarded->commit(Existing::replace), EBADF);
    {
        // Leaving this block destroys the output with neither commit nor discard, which must
        // remove its file too.
        auto abandoned = PendingOutput::create(folder.path("b.pts"), error);
        ASSERT_NE(abandoned, nullptr);
        std::fputs("y", abandoned->stream());
    }
    EXPECT_TRUE(folder.names().empty());
}

TEST(PendingOutput, AFolderThatIsNotThereTakesNoOutput) {
    test::PlatformTestFolder folder;
    int error = 0;
    EXPECT_EQ(PendingOutput::create(folder.path("missing/a.pts"), error), nullptr);
    EXPECT_EQ(error, ENOENT) << std::strerror(error);
}

}  // namespace
}  // namespace tavrine
