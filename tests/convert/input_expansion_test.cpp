#include "convert/input_expansion.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "tests/support/file_system_traits.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temporary_stream.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Each path, with "|" where its output name begins.
std::vector<std::string> marked(const InputExpansion& expansion) {
    std::vector<std::string> paths;
    for (const InputFile& file : expansion.files()) {
        paths.push_back(file.path.substr(0, file.output_name_start) + "|" + std::string(file.output_name()));
    }
    return paths;
}

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    test::write_file(path, "");
}

// The paths of a folder's listing, without those of a.las where that name
// is A.LAS's (Windows): the twin that only a file system telling the letter
// case apart holds.
std::vector<std::string> with_twin_where_it_exists(std::vector<std::string> paths) {
    if (test::kNamesDifferByCase) return paths;
    std::erase_if(paths, [](const std::string& path) { return path.ends_with("|a.las"); });
    return paths;
}

// A folder with inputs at two depths, other files, and names whose order
// differs between bytes and letters.
class InputFolder : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.las", "A.LAS", "c.Kvr", "a.las", "notes.txt", "las", "x.las.bak", "d/e.las",
                                 "d/f/g.kvr", "d.e/h.las", "z/i.las"}) {
            // Windows would write the twin a.las into A.LAS.
            if (!test::kNamesDifferByCase && std::string_view(name) == "a.las") continue;
            touch(dir.path() / "tiles" / name);
        }
        fs::create_directories(dir.path() / "tiles" / "empty");
        fs::create_directories(dir.path() / "tiles" / "folder.las");  // a folder, whatever its name
        fs::current_path(dir.path());
    }
    void TearDown() override { fs::current_path(fs::temp_directory_path()); }

    TempDir dir;
};

TEST_F(InputFolder, StandsForItsInputsInNameOrder) {
    for (const char* argument : {"tiles", "tiles/"}) {
        SCOPED_TRACE(argument);
        InputExpansion expansion(false);
        EXPECT_TRUE(expansion.add(argument));
        EXPECT_EQ(marked(expansion), with_twin_where_it_exists(
                                         {"tiles/|A.LAS", "tiles/|a.las", "tiles/|b.las", "tiles/|c.Kvr"}));
    }
}

TEST_F(InputFolder, RecursionVisitsEachSubFolderAtItsNameAndKeepsItsPath) {
    InputExpansion expansion(true);
    EXPECT_TRUE(expansion.add("./tiles"));
    EXPECT_EQ(marked(expansion),
              with_twin_where_it_exists({"./tiles/|A.LAS", "./tiles/|a.las", "./tiles/|b.las", "./tiles/|c.Kvr",
                                         "./tiles/|d/e.las", "./tiles/|d/f/g.kvr", "./tiles/|d.e/h.las",
                                         "./tiles/|z/i.las"}));
}

TEST_F(InputFolder, SymbolicLinkToAFolderIsNotEnteredOnTheWay) {
    if (!test::kSymbolicLinks) GTEST_SKIP() << "no symbolic links made here";
    fs::create_directory_symlink(dir.path() / "tiles", dir.path() / "tiles" / "z" / "loop");
    fs::create_directory_symlink(dir.path() / "tiles" / "d" / "f", dir.path() / "named");
    InputExpansion expansion(true);
    EXPECT_TRUE(expansion.add("tiles/z"));
    EXPECT_TRUE(expansion.add("named"));  // named itself, it is followed
    EXPECT_EQ(marked(expansion), (std::vector<std::string>{"tiles/z/|i.las", "named/|g.kvr"}));
}

// Past 260 characters, where Windows' C run-time lists another folder or
// none and a walk lost the deeper files without a word: every depth is
// listed and walked, named relative or whole. The folders are made and the
// files written through the platform layer, which reaches them on Windows.
TEST_F(InputFolder, FoldersPastTheShortPathLimitAreListedAndWalked) {
    const std::string level(120, 'd');
    const std::string deep = "deep/" + level + "/" + level + "/" + level;
    ASSERT_EQ(platform::make_folders(platform::path_from_utf8(deep)), 0);
    for (const std::string& file : {"deep/" + level + "/top.las", deep + "/bottom.kvr"}) {
        std::FILE* stream = platform::open_file(platform::path_from_utf8(file), "wb");
        ASSERT_NE(stream, nullptr) << file;
        std::fclose(stream);
    }
    const std::string whole = platform::utf8_from_path(fs::absolute(dir.path())) + "/" + deep;
    for (const std::string& named : {deep, whole}) {
        SCOPED_TRACE(named.substr(0, 40));
        InputExpansion expansion(false);
        EXPECT_TRUE(expansion.add(named));
        EXPECT_EQ(marked(expansion), (std::vector<std::string>{named + "/|bottom.kvr"}));
    }
    InputExpansion walk(true);
    EXPECT_TRUE(walk.add("deep"));
    EXPECT_EQ(marked(walk), (std::vector<std::string>{"deep/|" + level + "/" + level + "/" + level + "/bottom.kvr",
                                                      "deep/|" + level + "/top.las"}));
}

#ifndef _WIN32
// Past what the system lets one path name, a folder cannot be read: the walk
// says which and why, and keeps what it found above it.
TEST_F(InputFolder, AFolderTooDeepToNameIsAnErrorWithItsReason) {
    const std::string level(200, 'd');
    std::string deep = "deep";
    fs::create_directory(deep);
    touch("deep/top.las");
    int folder = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    for (int i = 0; i < 25; ++i) {  // 5,000 bytes, past PATH_MAX
        ASSERT_EQ(::mkdirat(folder, level.c_str(), 0700), 0);
        const int next = ::openat(folder, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        ASSERT_GE(folder = next, 0);
        deep += "/" + level;
    }
    ::close(folder);
    InputExpansion walk(true);
    StderrCapture capture;
    EXPECT_FALSE(walk.add("deep"));
    const std::string said = capture.take();
    EXPECT_TRUE(said.starts_with("ERROR: cannot read folder 'deep/" + level + "/")) << said.substr(0, 80);
    EXPECT_TRUE(said.ends_with("': File name too long\n")) << said.substr(said.size() - 80);
    EXPECT_EQ(marked(walk), (std::vector<std::string>{"deep/|top.las"}));
    // std::filesystem cannot remove what it cannot name either.
    EXPECT_EQ(std::system("rm -rf deep"), 0);
}
#endif

TEST_F(InputFolder, FilesAreTakenAsNamedAndEachPathOnce) {
    InputExpansion expansion(false);
    EXPECT_TRUE(expansion.add("tiles/b.las"));
    EXPECT_TRUE(expansion.add("tiles/notes.txt"));  // named: converting it decides
    EXPECT_TRUE(expansion.add("missing.las"));
    EXPECT_TRUE(expansion.add("/abs/missing.kvr"));
    EXPECT_TRUE(expansion.add("tiles"));
    EXPECT_TRUE(expansion.add("tiles/a.las"));
    EXPECT_EQ(marked(expansion),
              with_twin_where_it_exists({"tiles/|b.las", "tiles/|notes.txt", "|missing.las", "/abs/|missing.kvr",
                                         "tiles/|A.LAS", "tiles/|a.las", "tiles/|c.Kvr"}));
}

// Sameness is the file's identity, not its spelling: the first spelling
// stays, whatever names the same file later (another path, a symbolic or a
// hard link, a folder that holds it).
TEST_F(InputFolder, OneFileUnderSeveralSpellingsIsTakenOnce) {
    std::vector<const char*> paths{"./tiles/a.las", "tiles/a.las", "tiles/../tiles/a.las", "link.las", "hard.kvr",
                                   "tiles", "missing.las", "./missing.las"};
    if (test::kSymbolicLinks) {
        fs::create_symlink("tiles/a.las", "link.las");
    } else {
        std::erase(paths, std::string_view("link.las"));
    }
    fs::create_hard_link("tiles/c.Kvr", "hard.kvr");
    InputExpansion expansion(false);
    for (const char* path : paths) EXPECT_TRUE(expansion.add(path)) << path;
    // On Windows a.las is A.LAS, which the folder then gives again.
    const std::vector<std::string> expected =
        test::kNamesDifferByCase ? std::vector<std::string>{"./tiles/|a.las", "|hard.kvr", "tiles/|A.LAS",
                                                            "tiles/|b.las", "|missing.las", "./|missing.las"}
                                 : std::vector<std::string>{"./tiles/|a.las", "|hard.kvr", "tiles/|b.las",
                                                            "|missing.las", "./|missing.las"};
    EXPECT_EQ(marked(expansion), expected);
}

TEST_F(InputFolder, FolderWithoutInputsIsReported) {
    InputExpansion expansion(true);
    {
        StderrCapture capture;
        EXPECT_TRUE(expansion.add("tiles/empty"));
        EXPECT_TRUE(expansion.files().empty());
        EXPECT_EQ(capture.take(), "WARNING: found no .las or .kvr file in folder 'tiles/empty'\n");
    }
    // A folder whose inputs were all listed before is not empty.
    StderrCapture capture;
    EXPECT_TRUE(expansion.add("tiles/d/e.las"));
    EXPECT_TRUE(expansion.add("tiles/d/"));
    EXPECT_TRUE(expansion.add("tiles/d"));
    EXPECT_EQ(capture.take(), "");
}

// POSIX only: a folder's permissions that keep its owner out, and a child
// process of another user (fork, setuid).
#ifndef _WIN32
// What a user without the right to read the folder sees, run in a child
// process as such a user when the tests run as root (root reads every folder).
std::string message_for_unreadable(const std::string& named) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDERR_FILENO);
        constexpr uid_t kUnusedUser = 47017;
        if (::geteuid() == 0 && (::setgid(kUnusedUser) != 0 || ::setuid(kUnusedUser) != 0)) ::_exit(3);
        InputExpansion expansion(true);
        // The folder counts once as an input refused, for the run to count
        // it as a file that failed.
        const bool read = expansion.add(named);
        ::_exit(!read && expansion.refused() == 1 ? 1 : 0);
    }
    ::close(ends[1]);
    std::string text;
    char block[256];
    for (ssize_t n; (n = ::read(ends[0], block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1 ? text : "status " + std::to_string(status);
}

TEST_F(InputFolder, AnUnreadableFolderIsNamedAsGiven) {
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::create_directories("unread");
    fs::create_directories("tiles/unread");
    for (const char* folder : {"unread", "tiles/unread"}) {
        fs::permissions(folder, fs::perms::owner_exec | fs::perms::others_exec);
    }
    const struct {
        const char* named;
        const char* shown;
    } cases[] = {
        {"unread/", "unread/"},
        {"unread", "unread"},
        {"./unread", "./unread"},
        {"tiles", "tiles/unread"},  // a sub-folder met on the way, recursively
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string text = message_for_unreadable(c.named);
        EXPECT_EQ(text.substr(0, text.find(':', 7)), std::string("ERROR: cannot read folder '") + c.shown + "'");
    }
    for (const char* folder : {"unread", "tiles/unread"}) fs::permissions(folder, fs::perms::owner_all);
}
#endif

// A list's bytes as a stream, as a list file or standard input gives them.
class ListStream {
public:
    explicit ListStream(const std::string& bytes) : file_(test::temporary_stream_holding(bytes)) {}
    ~ListStream() {
        if (file_ != nullptr) std::fclose(file_);
    }
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
};

TEST_F(InputFolder, ListLinesAreArgumentsWithoutEmptyLinesOrCarriageReturns) {
    const ListStream list("tiles/b.las\r\n\n  spaced name.las\ntiles/d\r\n\r\nlast.kvr");
    InputExpansion expansion(false);
    EXPECT_TRUE(expansion.add_list(list.get(), "list"));
    EXPECT_EQ(marked(expansion),
              (std::vector<std::string>{"tiles/|b.las", "|  spaced name.las", "tiles/d/|e.las", "|last.kvr"}));
}

TEST(InputExtension, AnyLetterCaseOfLasAndKvr) {
    for (const char* name : {"a.las", "a.LAS", "a.LaS", "a.kvr", "a.KVR", ".las", "x.y.kvr"}) {
        EXPECT_TRUE(has_input_extension(name)) << name;
    }
    for (const char* name : {"las", "a.la", "a.lasx", "a_las", "a.pts", "a.las.gz", ""}) {
        EXPECT_FALSE(has_input_extension(name)) << name;
    }
}

}  // namespace
}  // namespace tavrine
