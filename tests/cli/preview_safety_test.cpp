// tavrine --preview writes its picture as a conversion writes its output,
// and reads only what can be read to its end: the input itself, an earlier
// picture, a link's target, a named pipe or a device under the picture's
// name, a full disk and a file size limit each leave every file as it was
// (but the new picture, when one is written), with a clear message, a
// status that says so, and no temporary file; a named pipe or a device as
// the input is refused at once, and a header claiming far more points than
// the file holds is told as a conversion tells it.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spawned_tavrine.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"

#ifdef TAVRINE_HAVE_PREVIEW

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::files_in;
using test::read_file;
using test::TempDir;

struct Finished {
    int exit_status = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

Finished run_tavrine(const TempDir& dir, const std::vector<std::string>& args,
                     const std::function<void(test::Spawn&)>& adjust = {}) {
    TempDir streams;
    test::Spawn spawn{dir.path(), args, streams.file("out"), streams.file("err"), std::nullopt, true};
    if (adjust) adjust(spawn);
    Finished run;
    const test::Ended ended = test::wait_for_end(test::spawn_tavrine(spawn));
    run.exit_status = ended.exit_status;
    run.signal = ended.signal;
    run.out = read_file(streams.file("out"));
    run.err = read_file(streams.file("err"));
    return run;
}

std::vector<uint8_t> tile() {
    KvrFileBuilder kvr(3, 2);
    kvr.las.points = KvrFileBuilder::walk_points(2000, 41);
    kvr.descriptor.chunk_size = 250;
    return kvr.build().bytes;
}

const std::string kEarlier = "an earlier picture";

// What a file is now: its kind and, for a regular file, its bytes.
std::string state_of(const fs::path& path) {
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string();
    if (fs::is_fifo(status)) return "named pipe";
    if (fs::is_character_file(status)) return "device";
    if (fs::is_directory(status)) return "folder";
    if (!fs::exists(status)) return "none";
    return read_file(path);
}

TEST(PreviewOutput, IsWrittenWholeOrNotAtAllAndNeverOverWhatItMustNotReplace) {
    TempDir reference;
    ASSERT_TRUE(test::write_bytes(reference.file("tile.kvr"), tile()));
    ASSERT_EQ(run_tavrine(reference, {"--preview", "view.png", "tile.kvr"}).exit_status, 0);
    const std::string picture = read_file(reference.path() / "view.png");
    ASSERT_EQ(picture.substr(1, 3), "PNG");
    const std::string input = read_file(reference.path() / "tile.kvr");

    const auto earlier = [](const TempDir& dir, const std::string& name) { test::write_file(dir.path() / name, kEarlier); };
    struct Case {
        const char* name;
        std::function<bool(const TempDir&)> set_up;  // false: the case cannot be made here
        std::vector<std::string> args;                // before the input, tile.kvr
        std::function<void(test::Spawn&)> adjust;
        int exit_status;
        std::string err;
        std::vector<std::pair<std::string, std::string>> states;  // each file's state afterwards
    };
    const Case cases[] = {
        {"the input itself", nullptr, {"--preview", "tile.kvr"}, nullptr, 1,
         "ERROR: output file would overwrite the input file.\n", {}},
        {"the input itself, asked to overwrite", nullptr, {"--overwrite", "--preview", "./tile.kvr"}, nullptr, 1,
         "ERROR: output file would overwrite the input file.\n", {}},
        {"a link to the input",
         [](const TempDir& dir) {
             fs::create_symlink("tile.kvr", dir.path() / "view.png");
             return true;
         },
         {"--overwrite", "--preview", "view.png"}, nullptr, 1, "ERROR: output file would overwrite the input file.\n",
         {{"view.png", "link to tile.kvr"}}},
        {"an earlier picture",
         [&](const TempDir& dir) {
             earlier(dir, "view.png");
             return true;
         },
         {"--preview", "view.png"}, nullptr, 1, "WARNING: file exists, enable overwrite.\n", {{"view.png", kEarlier}}},
        {"an earlier picture, asked to overwrite",
         [&](const TempDir& dir) {
             earlier(dir, "view.png");
             return true;
         },
         {"--preview", "view.png", "--overwrite"}, nullptr, 0, "", {{"view.png", picture}}},
        {"a link",
         [&](const TempDir& dir) {
             earlier(dir, "target.png");
             fs::create_symlink("target.png", dir.path() / "view.png");
             return true;
         },
         {"--preview", "view.png"}, nullptr, 1, "WARNING: file exists, enable overwrite.\n",
         {{"view.png", "link to target.png"}, {"target.png", kEarlier}}},
        {"a link, asked to overwrite: the link is replaced, never its target",
         [&](const TempDir& dir) {
             earlier(dir, "target.png");
             fs::create_symlink("target.png", dir.path() / "view.png");
             return true;
         },
         {"--overwrite", "--preview", "view.png"}, nullptr, 0, "", {{"view.png", picture}, {"target.png", kEarlier}}},
        {"a named pipe",
         [](const TempDir& dir) { return ::mkfifo(dir.file("view.png").c_str(), 0600) == 0; },
         {"--preview", "view.png"}, nullptr, 1, "WARNING: file exists, enable overwrite.\n",
         {{"view.png", "named pipe"}}},
        {"a named pipe, asked to overwrite",
         [](const TempDir& dir) { return ::mkfifo(dir.file("view.png").c_str(), 0600) == 0; },
         {"--overwrite", "--preview", "view.png"}, nullptr, 1, "ERROR: cannot write 'view.png': not a regular file\n",
         {{"view.png", "named pipe"}}},
        // A device that takes no byte ("No space left on device"), made
        // here: only root can.
        {"a device, asked to overwrite",
         [](const TempDir& dir) { return ::mknod(dir.file("view.png").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0; },
         {"--overwrite", "--preview", "view.png"}, nullptr, 1, "ERROR: cannot write 'view.png': not a regular file\n",
         {{"view.png", "device"}}},
        {"a folder, asked to overwrite",
         [](const TempDir& dir) { return fs::create_directory(dir.path() / "view.png"); },
         {"--overwrite", "--preview", "view.png"}, nullptr, 1, "ERROR: cannot write 'view.png': Is a directory\n",
         {{"view.png", "folder"}}},
        // A file size limit below the picture's size, as a full disk: with
        // the limit's signal ignored, and at its default, which would end
        // the program midway through the file.
        {"a file size limit",
         [&](const TempDir& dir) {
             earlier(dir, "view.png");
             return true;
         },
         {"--overwrite", "--preview", "view.png"}, [](test::Spawn& spawn) { spawn.file_size_limit = 100; }, 1,
         "ERROR: cannot write 'view.png': File too large\n", {{"view.png", kEarlier}}},
        {"a file size limit whose signal ends a program",
         [&](const TempDir& dir) {
             earlier(dir, "view.png");
             return true;
         },
         {"--overwrite", "--preview", "view.png"},
         [](test::Spawn& spawn) {
             spawn.file_size_limit = 100;
             spawn.file_size_signal_ignored = false;
         },
         1, "ERROR: cannot write 'view.png': File too large\n", {{"view.png", kEarlier}}},
        // A picture larger than the stream's buffer, which goes to the
        // system in one write: its reason is the system's all the same.
        {"a file size limit, a large picture",
         [&](const TempDir& dir) {
             earlier(dir, "view.png");
             return true;
         },
         {"--overwrite", "--preview", "view.png", "--preview-size", "2048x2048"},
         [](test::Spawn& spawn) { spawn.file_size_limit = 100; }, 1, "ERROR: cannot write 'view.png': File too large\n",
         {{"view.png", kEarlier}}},
        {"a new picture in a folder that is not there", nullptr, {"--preview", "none/view.png"}, nullptr, 1,
         "ERROR: cannot write 'none/view.png': No such file or directory\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(test::write_bytes(dir.file("tile.kvr"), tile()));
        if (c.set_up && !c.set_up(dir)) {
            std::printf("skipped \"%s\": cannot be set up here\n", c.name);
            continue;
        }
        std::vector<std::string> before = files_in(dir.path());
        std::vector<std::string> args = c.args;
        args.push_back("tile.kvr");
        const Finished run = run_tavrine(dir, args, c.adjust);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(read_file(dir.path() / "tile.kvr"), input);
        for (const auto& [file, state] : c.states) EXPECT_EQ(state_of(dir.path() / file), state) << file;
        // Nothing left behind, nothing removed.
        if (c.exit_status == 0 && !std::count(before.begin(), before.end(), "view.png")) before.push_back("view.png");
        std::sort(before.begin(), before.end());
        EXPECT_EQ(files_in(dir.path()), before);
    }
}

// A named pipe that nobody writes to, a device, a pipe held open by a writer
// that never writes: refused at once as no regular file. A header claiming
// 10^12 points for a file of 5,000 gives the picture of those and the
// conversion's warning, with status 1.
TEST(PreviewInput, IsARegularFileAndWhatItLacksIsTold) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("unwritten.las").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.file("silent.kvr").c_str(), 0600), 0);
    const int silent_writer = ::open(dir.file("silent.kvr").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(silent_writer, 0);
    LasFileBuilder claiming(4, 1);
    for (int i = 0; i < 5000; ++i) claiming.add_point({.x = i, .y = i % 70, .z = i % 13});
    claiming.header.number_of_point_records = 0;
    claiming.header.extended_number_of_point_records = 1'000'000'000'000;
    ASSERT_TRUE(claiming.write(dir.file("claiming.las")));
    const Finished conversion = run_tavrine(dir, {"--force", "txt", "claiming.las"});
    const std::string warning = "WARNING: end-of-file after 5000 of 1000000000000 points\n";
    ASSERT_NE(conversion.err.find(warning), std::string::npos) << conversion.err;
    ASSERT_EQ(conversion.exit_status, 1);

    const struct {
        std::string input;
        std::string err;
        bool written;
    } cases[] = {
        {"unwritten.las", "ERROR: cannot open file 'unwritten.las': not a regular file\n", false},
        {"silent.kvr", "ERROR: cannot open file 'silent.kvr': not a regular file\n", false},
        {"/dev/zero", "ERROR: cannot open file '/dev/zero': not a regular file\n", false},
        {"claiming.las", warning, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const Finished run = run_tavrine(dir, {"--preview", "p.png", c.input});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(fs::exists(dir.path() / "p.png"), c.written);
        fs::remove(dir.path() / "p.png");
    }
    ::close(silent_writer);
}

}  // namespace
}  // namespace tavrine

#endif
