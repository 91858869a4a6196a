#include "convert/abandoned_outputs.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/atomic_output_file.h"
#include "las/message_sink.h"
#include "tests/support/file_system_traits.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempDir;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

enum class Kind { file, folder, fifo, link };

struct Case {
    const char* name;
    Kind kind;
    bool written_after_start;  // by another run that is younger than this one
    bool removed;
};

// Only what one of our runs names its temporary file, a regular file
// older than the run: a user's hidden files stay, whatever they look like.
const Case kCases[] = {
    {".a.pts.AbCd1234", Kind::file, false, true},
    {".b.txt.0123abcd", Kind::file, false, true},
    {".c.csv.ZZZZZZZZ", Kind::file, false, true},
    {".d.ptx.zzzzzzzz", Kind::file, true, false},        // newer than the run: maybe a run starting up
    {".notes.md.12345678", Kind::file, false, false},   // no output's name
    {".a.pts.AbCd123", Kind::file, false, false},       // a random part too short
    {".a.pts.AbCd12345", Kind::file, false, false},     // and too long
    {".a.pts.AbCd-234", Kind::file, false, false},      // not of letters and digits
    {"a.pts.AbCd1234", Kind::file, false, false},       // not hidden
    {".pts.AbCd1234", Kind::file, false, false},        // an extension alone
    {".e.pts.AbCd1234", Kind::folder, false, false},
    {".f.pts.AbCd1234", Kind::fifo, false, false},      // never opened to wait for a writer
    {".g.pts.AbCd1234", Kind::link, false, false},      // the link's target least of all
};

TEST(AbandonedOutputs, OnlyOurTemporaryFilesThatNoRunHoldsGoAndTheRunSaysSoOnce) {
    TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    test::write_file(dir.path() / "target.pts", "kept");
    std::vector<std::string> kept = {};
    for (const Case& c : kCases) {
        const fs::path path = out / c.name;
        switch (c.kind) {
            case Kind::file: test::write_file(path, "text"); break;
            case Kind::folder: fs::create_directory(path); break;
            case Kind::fifo:
            case Kind::link:
#ifdef _WIN32
                continue;  // neither is made here
#else
                if (c.kind == Kind::fifo) {
                    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                } else {
                    fs::create_symlink(dir.path() / "target.pts", path);
                }
                break;
#endif
        }
        if (c.written_after_start) fs::last_write_time(path, fs::last_write_time(path) + 2h);
        if (!c.removed) kept.push_back(c.name);
    }
    // A run converting into the folder right now, however long ago it last
    // wrote: its temporary file is held.
    AtomicOutputFile live((out / "live.pts").string());
    ASSERT_TRUE(live.create());
    kept.push_back(fs::path(live.temporary_name()).filename().string());
    kept.push_back("done.pts");
    test::write_file(out / "done.pts", "an output");
    std::sort(kept.begin(), kept.end());

    // The run began an hour from now: every file above is older than it,
    // but for those written two hours on.
    AbandonedOutputs sweep(std::chrono::system_clock::now() + 1h);
    CollectingSink messages;
    sweep.clear_folder_of((out / "x.pts").string(), messages);
    EXPECT_EQ(names_in(out), kept);
    EXPECT_EQ(test::read_file(dir.path() / "target.pts"), "kept");
    ASSERT_EQ(messages.lines().size(), 1u);
    EXPECT_EQ(messages.lines()[0], "WARNING: removed 3 temporary files left in folder '" + out.string() +
                                       "' by runs that ended early");

    // Once per folder and run: a file left there later waits for the next run.
    test::write_file(out / ".h.pts.AbCd1234", "text");
    sweep.clear_folder_of((out / "y.txt").string(), messages);
    EXPECT_EQ(messages.lines().size(), 1u);
    EXPECT_TRUE(fs::exists(out / ".h.pts.AbCd1234"));
    EXPECT_TRUE(live.commit());
}

// The folder beside the input when no output folder is named, and one file:
// the words for one.
TEST(AbandonedOutputs, TheCurrentFolderIsNamedAsADot) {
    TempDir dir;
    const fs::path earlier = fs::current_path();
    fs::current_path(dir.path());
    test::write_file(".a.pts.AbCd1234", "text");
    AbandonedOutputs sweep(std::chrono::system_clock::now() + 1h);
    CollectingSink messages;
    sweep.clear_folder_of("a.pts", messages);
    EXPECT_EQ(messages.lines(),
              std::vector<std::string>{"WARNING: removed 1 temporary file left in folder '.' by a run that ended early"});
    EXPECT_FALSE(fs::exists(".a.pts.AbCd1234"));
    fs::current_path(earlier);
}

}  // namespace
}  // namespace tavrine
