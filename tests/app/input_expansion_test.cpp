/*
 * Checks how InputExpansion turns arguments, folders and list lines into an ordered list of input
 * files, using a real folder tree. The fixture builds the tree and makes its parent the working
 * directory, so the tests can pass relative arguments and check that they come back as spelled.
 * Results go through marked(), which shows a path and the start of its output name in one string.
 * The extension test at the end needs no folder.
 */
#include "app/input_expansion.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Each path, with "|" where its output name begins.
std::vector<std::string> marked(const InputExpansion& expansion) {
    // With the path "tiles/d/e.las" and output_name_start 6 this gives "tiles/|d/e.las", so one
    // comparison covers the path, the split and the order.
    std::vector<std::string> paths;
    for (const InputFile& file : expansion.files()) {
        paths.push_back(file.path.substr(0, file.output_name_start) + "|" + std::string(file.output_name()));
    }
    return paths;
}

// The parent folders come first because an output stream does not create them.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    test::write_file(path, "");
}

// A folder with inputs at two depths, other files, and names whose order
// differs between bytes and letters.
class InputFolder : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.las", "A.LAS", "c.Kvr", "a.las", "notes.txt", "las", "x.las.bak", "d/e.las",
                                 "d/f/g.kvr", "d.e/h.las", "z/i.las"}) {
            touch(dir.path() / "tiles" / name);
        }
        fs::create_directories(dir.path() / "tiles" / "empty");
        fs::create_directories(dir.path() / "tiles" / "folder.las");  // a folder, whatever its name
        fs::current_path(dir.path());
    }
    // Runs before `dir` is destroyed, so the process has left the folder by the time it is
    // removed.
    void TearDown() override { fs::current_path(fs::temp_directory_path()); }

    TempDir dir;
};

TEST_F(InputFolder, StandsForItsInputsInNameOrder) {
    for (const char* argument : {"tiles", "tiles/"}) {
        SCOPED_TRACE(argument);
        InputExpansion expansion(false);
        EXPECT_TRUE(expansion.add(argument));
        // Byte order puts "A" (65) before "a" (97). Without recursion nothing from the sub-folders
        // appears.
        EXPECT_EQ(marked(expansion),
                  (std::vector<std::string>{"tiles/|A.LAS", "tiles/|a.las", "tiles/|b.las", "tiles/|c.Kvr"}));
    }
}

TEST_F(InputFolder, RecursionVisitsEachSubFolderAtItsNameAndKeepsItsPath) {
    InputExpansion expansion(true);
    EXPECT_TRUE(expansion.add("./tiles"));
    // Sorting whole paths as bytes would put "d.e/h.las" before "d/e.las", since "." (46) is less
    // than "/" (47). The expected order compares folder names instead, and "d" comes before "d.e".
    EXPECT_EQ(marked(expansion),
              (std::vector<std::string>{"./tiles/|A.LAS", "./tiles/|a.las", "./tiles/|b.las", "./tiles/|c.Kvr",
                                        "./tiles/|d/e.las", "./tiles/|d/f/g.kvr", "./tiles/|d.e/h.las",
                                        "./tiles/|z/i.las"}));
}

TEST_F(InputFolder, SymbolicLinkToAFolderIsNotEnteredOnTheWay) {
    // The link leads back to an ancestor of itself, so following it would go round through
    // tiles/z/loop/z/loop.
    fs::create_directory_symlink(dir.path() / "tiles", dir.path() / "tiles" / "z" / "loop");
    fs::create_directory_symlink(dir.path() / "tiles" / "d" / "f", dir.path() / "named");
    InputExpansion expansion(true);
    EXPECT_TRUE(expansion.add("tiles/z"));
    EXPECT_TRUE(expansion.add("named"));  // named itself, it is followed
    EXPECT_EQ(marked(expansion), (std::vector<std::string>{"tiles/z/|i.las", "named/|g.kvr"}));
}

TEST_F(InputFolder, FilesAreTakenAsNamedAndEachPathOnce) {
    InputExpansion expansion(false);
    EXPECT_TRUE(expansion.add("tiles/b.las"));
    EXPECT_TRUE(expansion.add("tiles/notes.txt"));  // named: converting it decides
    EXPECT_TRUE(expansion.add("missing.las"));
    EXPECT_TRUE(expansion.add("/abs/missing.kvr"));
    // The folder adds just A.LAS, a.las and c.Kvr here: b.las keeps its earlier place, and naming
    // a.las afterwards adds nothing.
    EXPECT_TRUE(expansion.add("tiles"));
    EXPECT_TRUE(expansion.add("tiles/a.las"));
    EXPECT_EQ(marked(expansion),
              (std::vector<std::string>{"tiles/|b.las", "tiles/|notes.txt", "|missing.las", "/abs/|missing.kvr",
                                        "tiles/|A.LAS", "tiles/|a.las", "tiles/|c.Kvr"}));
}

TEST_F(InputFolder, FolderWithoutInputsIsReported) {
    InputExpansion expansion(true);
    {
        StderrCapture capture;
        // An empty folder earns a warning but is no failure, so add still returns true.
        EXPECT_TRUE(expansion.add("tiles/empty"));
        EXPECT_TRUE(expansion.files().empty());
        EXPECT_EQ(capture.take(), "WARNING: found no .las or .kvr file in folder 'tiles/empty'\n");
    }
    // A folder whose inputs were all listed before is not empty.
    StderrCapture capture;
    EXPECT_TRUE(expansion.add("tiles/d/e.las"));
    // This call still finds d/f/g.kvr as a new file. The next one finds nothing that is not listed
    // already, and must stay silent too.
    EXPECT_TRUE(expansion.add("tiles/d/"));
    EXPECT_TRUE(expansion.add("tiles/d"));
    EXPECT_EQ(capture.take(), "");
}

TEST_F(InputFolder, ListLinesAreArgumentsWithoutEmptyLinesOrCarriageReturns) {
    // Covers both line endings, an empty line, a line holding just a carriage return, leading
    // spaces that belong to the name, and a last line without a line break.
    std::istringstream list("tiles/b.las\r\n\n  spaced name.las\ntiles/d\r\n\r\nlast.kvr");
    InputExpansion expansion(false);
    EXPECT_TRUE(expansion.add_lines(list));
    EXPECT_EQ(marked(expansion),
              (std::vector<std::string>{"tiles/|b.las", "|  spaced name.las", "tiles/d/|e.las", "|last.kvr"}));
}

TEST(InputExtension, AnyLetterCaseOfLasAndKvr) {
    for (const char* name : {"a.las", "a.LAS", "a.LaS", "a.kvr", "a.KVR", ".las", "x.y.kvr"}) {
        EXPECT_TRUE(has_input_extension(name)) << name;
    }
    // The last extension decides, so "a.las.gz" is refused, and "las" lacks the dot.
    for (const char* name : {"las", "a.la", "a.lasx", "a_las", "a.pts", "a.las.gz", ""}) {
        EXPECT_FALSE(has_input_extension(name)) << name;
    }
}

}  // namespace
}  // namespace tavrine
