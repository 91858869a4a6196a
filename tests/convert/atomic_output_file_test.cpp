/*
 * Drives AtomicOutputFile through its life against real folders: create() opens a temporary file
 * beside the final name, the text goes in through stream(), and then commit() gives it the final
 * name or discard() drops it. The tests judge the outcome from the folder listing and the bytes on
 * disk, so a leftover temporary fails them as surely as wrong text does. Racing outputs, modes
 * under a umask, failed writes and an interruption are covered too. Each test works in its own
 * TempDir, but the umask and the current set of unfinished outputs belong to the whole process.
 */
#include "convert/atomic_output_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_size_limit.h"
#include "tests/support/file_system_traits.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::files_in;
using test::TempDir;

// The text may stay in the stream's buffer, so a test that reads the temporary file by name has to
// flush first.
void put(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

TEST(AtomicOutputFile, TheFinalNameAppearsOnlyWhenCommitted) {
    TempDir dir;
    const std::string final_name = dir.file("out.pts");
    // The second pass finds the first pass's output and overwrites it with "earlier", so that old
    // and new text can be told apart.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "replacing an earlier file" : "a new file");
        if (earlier) test::write_file(final_name, "earlier");
        AtomicOutputFile file(final_name);
        ASSERT_TRUE(file.create()) << file.error_message();
        put(file.stream(), "new text\r\n");
        std::fflush(file.stream());

        const fs::path temporary = file.temporary_name();
        // A rename replaces a name in one step only within one file system, which is why the
        // temporary must sit in the output's own folder.
        EXPECT_EQ(temporary.parent_path(), dir.path());
        // rfind from position 0 can match only at the start, so this is a prefix test; the rest of
        // the name differs from run to run.
        EXPECT_EQ(temporary.filename().string().rfind(".out.pts.", 0), 0u) << temporary;
        EXPECT_EQ(read_file(temporary), "new text\r\n");
        EXPECT_EQ(fs::exists(final_name), earlier);
        if (earlier) {
            EXPECT_EQ(read_file(final_name), "earlier");
        }

        ASSERT_TRUE(file.commit()) << file.error_message();
        EXPECT_EQ(file.stream(), nullptr);
        EXPECT_EQ(file.temporary_name(), "");
        EXPECT_EQ(read_file(final_name), "new text\r\n");
        EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"out.pts"});
    }
}

TEST(AtomicOutputFile, DiscardingOrDroppingLeavesTheEarlierFile) {
    TempDir dir;
    const std::string final_name = dir.file("out.txt");
    test::write_file(final_name, "earlier");
    {
        AtomicOutputFile file(final_name);
        ASSERT_TRUE(file.create());
        put(file.stream(), "half a line");
        file.discard();
        EXPECT_EQ(file.stream(), nullptr);
        EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"out.txt"});
        // After a discard nothing is left to commit, and a late commit must fail without touching
        // the earlier file.
        EXPECT_FALSE(file.commit());
    }
    {
        // Neither committed nor discarded: the end of this block runs the destructor, which has to
        // clean up before the listing below.
        AtomicOutputFile dropped(final_name);
        ASSERT_TRUE(dropped.create());
        put(dropped.stream(), "half a line");
    }
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(read_file(final_name), "earlier");
}

TEST(AtomicOutputFile, OutputsToOneNameAtOnceNeverShareATemporaryFile) {
    TempDir dir;
    const std::string final_name = dir.file("out.txt");
    std::vector<std::unique_ptr<AtomicOutputFile>> files;
    std::vector<std::string> temporaries;
    for (int i = 0; i < 20; ++i) {
        files.push_back(std::make_unique<AtomicOutputFile>(final_name));
        ASSERT_TRUE(files.back()->create());
        put(files.back()->stream(), std::to_string(i));
        temporaries.push_back(files.back()->temporary_name());
    }
    std::sort(temporaries.begin(), temporaries.end());
    // With the names sorted, equal ones would be neighbours, and unique returns the end only if it
    // found none.
    EXPECT_EQ(std::unique(temporaries.begin(), temporaries.end()), temporaries.end());
    // Commits run in order of creation and each replaces the one before, so the text left is that
    // of the last, "19".
    for (auto& file : files) ASSERT_TRUE(file->commit());
    EXPECT_EQ(read_file(final_name), "19");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"out.txt"});
}

// Two runs racing for one output name without leave to replace: the first to
// commit wins, the other fails with EEXIST and leaves only the winner's file.
TEST(AtomicOutputFile, KeepingAnExistingFileLetsExactlyOneOutputTakeTheName) {
    TempDir dir;
    const std::string final_name = dir.file("out.txt");
    AtomicOutputFile first(final_name);
    AtomicOutputFile second(final_name);
    ASSERT_TRUE(first.create());
    ASSERT_TRUE(second.create());
    put(first.stream(), "first");
    put(second.stream(), "second");
    // The output created later commits first: creating a temporary reserves nothing, only the
    // commit takes the name.
    ASSERT_TRUE(second.commit(AtomicOutputFile::Existing::keep)) << second.error_message();
    EXPECT_FALSE(first.commit(AtomicOutputFile::Existing::keep));
    EXPECT_EQ(first.error_number(), EEXIST);
    // A refused commit gives up its temporary as well, so the loser needs no discard.
    EXPECT_EQ(first.temporary_name(), "");
    EXPECT_EQ(read_file(final_name), "second");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"out.txt"});

    // Also a dangling link or a folder takes the name.
    for (const bool link : {true, false}) {
        if (link && !test::kSymbolicLinks) continue;
        SCOPED_TRACE(link ? "a dangling link" : "a folder");
        const std::string name = dir.file(link ? "link.txt" : "folder.txt");
        // fs::exists follows links and reports false for this one, so a commit that relied on it
        // would take the name for free.
        if (link) fs::create_symlink(dir.file("nowhere"), name);
        if (!link) fs::create_directory(name);
        AtomicOutputFile file(name);
        ASSERT_TRUE(file.create());
        EXPECT_FALSE(file.commit(AtomicOutputFile::Existing::keep));
        EXPECT_EQ(file.error_number(), EEXIST);
        EXPECT_EQ(link ? fs::is_symlink(name) : fs::is_directory(name), true);
    }
    const std::vector<std::string> expected = test::kSymbolicLinks
                                                  ? std::vector<std::string>{"folder.txt", "link.txt", "out.txt"}
                                                  : std::vector<std::string>{"folder.txt", "out.txt"};
    EXPECT_EQ(files_in(dir.path()), expected);
}

// The umask and a process's file size limit: POSIX only.
#ifndef _WIN32
TEST(AtomicOutputFile, PermissionsFollowTheUmask) {
    TempDir dir;
    // From the second mask on, each output replaces one with wider permissions, which must not
    // carry over to the new file.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{027}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        // The umask holds for the whole process, so results are kept in bools and the old mask is
        // restored before an ASSERT can leave the test.
        const mode_t previous = ::umask(mask);
        AtomicOutputFile file(dir.file("out.txt"));
        const bool created = file.create();
        const bool committed = created && file.commit();
        ::umask(previous);
        ASSERT_TRUE(committed);
        struct stat info {};
        ASSERT_EQ(::stat(dir.file("out.txt").c_str(), &info), 0);
        // Mask 027, for example, takes group write and everything for others from 0666, leaving
        // 0640.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    }
}

#endif

TEST(AtomicOutputFile, FailuresGiveTheSystemsReason) {
    TempDir dir;
    AtomicOutputFile missing_folder(dir.file("gone/out.txt"));
    EXPECT_FALSE(missing_folder.create());
    // The message names the output asked for, not the temporary that could not be made.
    EXPECT_EQ(missing_folder.error_message(),
              "ERROR: cannot write '" + dir.file("gone/out.txt") + "': No such file or directory");

#ifndef _WIN32
    // A write the C library holds in its buffer fails at the commit.
    test::write_file(dir.file("out.txt"), "earlier");
    // One hundred bytes against a limit of 10: put() sees no error, and the flush at the commit
    // meets the limit. Each outcome returns its own string, so a wrong turn shows in the
    // comparison.
    const auto text = test::run_with_file_size_limit(10, [&] {
        AtomicOutputFile file(dir.file("out.txt"));
        if (!file.create()) return std::string("create failed");
        put(file.stream(), std::string(100, 'x'));
        if (file.commit()) return std::string("committed");
        return file.error_message();
    });
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "ERROR: cannot write '" + dir.file("out.txt") + "': File too large");
    EXPECT_EQ(read_file(dir.file("out.txt")), "earlier");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"out.txt"});
#endif
}

TEST(AtomicOutputFile, AnInterruptionRemovesOnlyUnfinishedFiles) {
    TempDir dir;
    AtomicOutputFile finished(dir.file("a.txt"));
    ASSERT_TRUE(finished.create());
    ASSERT_TRUE(finished.commit());
    AtomicOutputFile unfinished(dir.file("b.txt"));
    ASSERT_TRUE(unfinished.create());
    put(unfinished.stream(), "half");
    // These are a.txt and the temporary of b.txt, whose final name does not exist yet.
    ASSERT_EQ(files_in(dir.path()).size(), 2u);

    // The call is given no file, so a committed output must no longer count as unfinished although
    // its object is still alive.
    remove_unfinished_outputs();
    // POSIX removes the name at once; Windows once the file's handle closes,
    // as the interrupted program ends.
#ifndef _WIN32
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"a.txt"});
#endif
    // Where the name is already gone, discarding must still work and leave a.txt alone.
    unfinished.discard();
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace tavrine
