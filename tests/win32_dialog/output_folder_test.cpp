// Where the outputs go and what shows them: an output folder by the command
// line's -o rules, the folder picker (a stand-in's and the system's own,
// cancelled), "Open folder" through a stand-in Explorer, and "Add folder ...".

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <stop_token>
#include <string>
#include <vector>

#include "tavrine/convert.h"
#include "tavrine/paths.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_gate.h"
#include "tests/win32_dialog/dialog_session.h"
#include "win32/folder_chooser.h"
#include "win32/option_choices.h"
#include "win32/resource_ids.h"

namespace tavrine::win32::test {
namespace {

using tavrine::test::TempDir;
using tavrine::test::files_in;
using tavrine::test::read_file;
using tavrine::test::write_file;

bool write_las(const std::filesystem::path& path, int count) {
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < count; ++i) builder.add_point({.x = i, .y = 2 * i, .z = 3 * i, .intensity = 7});
    return builder.write(name_from_path(path));
}

bool write_kvr(const std::filesystem::path& path) {
    KvrFileBuilder kvr(1, 2);
    kvr.las.points = KvrFileBuilder::walk_points(50, 77);
    kvr.descriptor.chunk_size = 10;
    const std::vector<uint8_t> bytes = kvr.build().bytes;
    write_file(path, std::string(bytes.begin(), bytes.end()));
    return std::filesystem::file_size(path) == bytes.size();
}

std::string without_time(const std::string& text) {
    return std::regex_replace(text, std::regex("took [0-9]+\\.[0-9] secs\\."), "took T secs.");
}

bool visible(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

class OutputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(s.window(), nullptr);
        ASSERT_FALSE(dir.path().empty());
    }
    std::string name(const std::string& relative) const { return name_from_path(dir.path() / relative); }
    Session s;
    TempDir dir;
};

struct OutputFolderCase {
    const char* name;
    std::vector<std::string> inputs;  // below the temporary folder
    const char* earlier;              // out\a.pts there before; null: no folder at all
    bool overwrite;
    const char* status;               // the time as T; null: the clash the library finds
    std::vector<std::string> written; // in the output folder afterwards
};

class OutputFolderTest : public OutputTest, public testing::WithParamInterface<OutputFolderCase> {};

// The folder is made when missing; an output there stays unless "overwrite"
// is checked; two inputs that would take one name there are refused before
// anything is written, as the command line refuses them, whatever
// "overwrite" says; nothing is written beside the inputs.
TEST_P(OutputFolderTest, TakesTheOutputsByTheCommandLinesRules) {
    const OutputFolderCase& c = GetParam();
    std::vector<std::string> paths;
    for (const std::string& input : c.inputs) {
        std::filesystem::create_directories((dir.path() / input).parent_path());
        ASSERT_TRUE(input.ends_with(".kvr") ? write_kvr(dir.path() / input) : write_las(dir.path() / input, 3));
        paths.push_back(name(input));
    }
    const std::string out = name("out");
    if (c.earlier != nullptr) {
        std::filesystem::create_directory(dir.path() / "out");
        write_file(dir.path() / "out" / "a.pts", c.earlier);
    }
    s.browse(paths);
    if (c.overwrite) s.click(TAVRINE_IDC_OVERWRITE);
    s.choose_output_folder(out);
    EXPECT_TRUE(s.checked(TAVRINE_IDC_OUTPUT_FOLDER));
    EXPECT_FALSE(s.checked(TAVRINE_IDC_OUTPUT_BESIDE));
    EXPECT_EQ(window_text(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH)), out);
    EXPECT_TRUE(visible(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH)));
    EXPECT_EQ(s.info(), output_folder_info(out));
    ASSERT_TRUE(s.options.output_dir.has_value());
    EXPECT_EQ(name_from_path(*s.options.output_dir), out);

    s.unzip_and_wait();
    std::string status = c.status != nullptr ? c.status : "";
    if (c.status == nullptr) {
        const std::optional<std::string> clash = output_name_clash(s.list, s.options);
        ASSERT_TRUE(clash.has_value());
        EXPECT_NE(clash->find("would have the same output name in '" + out + "'"), std::string::npos) << *clash;
        status = "ERROR: " + *clash + ".";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
    }
    EXPECT_EQ(without_time(s.status()), status);
    if (std::filesystem::exists(dir.path() / "out")) {
        EXPECT_EQ(files_in(dir.path() / "out"), c.written);
    }
    if (c.earlier != nullptr) {
        EXPECT_EQ(read_file(dir.path() / "out" / "a.pts") == c.earlier, !c.overwrite);
    }
    for (const char* folder : {"x", "y"}) {
        if (!std::filesystem::exists(dir.path() / folder)) continue;
        for (const std::string& file : files_in(dir.path() / folder)) {
            EXPECT_FALSE(file.ends_with(".pts")) << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OutputFolderTest,
    testing::Values(
        OutputFolderCase{"into_a_folder_made_for_them", {"x\\a.las", "x\\b.kvr"}, nullptr, false, "took T secs.",
                         {"a.pts", "b.pts"}},
        OutputFolderCase{"an_earlier_output_stays", {"x\\a.las"}, "keep me", false,
                         "0 of 1 file converted, 1 skipped (existing output) - took T secs.", {"a.pts"}},
        OutputFolderCase{"an_earlier_output_replaced_with_overwrite", {"x\\a.las"}, "keep me", true, "took T secs.",
                         {"a.pts"}},
        OutputFolderCase{"two_inputs_of_one_output_name", {"x\\a.las", "y\\a.las"}, nullptr, true, nullptr, {}},
        // One file on Windows, however its letters are written.
        OutputFolderCase{"names_that_differ_in_case_only", {"x\\a.las", "y\\A.kvr"}, nullptr, false, nullptr, {}}),
    [](const testing::TestParamInfo<OutputFolderCase>& info) { return std::string(info.param.name); });

// Cancelling the picker leaves the outputs where they were to go; a folder
// chosen and then "beside the input" again writes beside them.
TEST_F(OutputTest, AFolderPickerCancelledKeepsTheChoice) {
    s.choose_output_folder("");
    EXPECT_TRUE(s.checked(TAVRINE_IDC_OUTPUT_BESIDE));
    EXPECT_FALSE(s.checked(TAVRINE_IDC_OUTPUT_FOLDER));
    EXPECT_FALSE(s.options.output_dir.has_value());
    EXPECT_FALSE(visible(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH)));
    EXPECT_EQ(s.folder_captions, std::vector<std::wstring>{std::wstring(kOutputFolderCaption)});

    s.choose_output_folder("C:\\data\\text");
    EXPECT_TRUE(s.checked(TAVRINE_IDC_OUTPUT_FOLDER));
    s.choose_output_folder("");  // asked again, cancelled: the folder stays
    EXPECT_TRUE(s.checked(TAVRINE_IDC_OUTPUT_FOLDER));
    EXPECT_FALSE(s.checked(TAVRINE_IDC_OUTPUT_BESIDE));
    ASSERT_TRUE(s.options.output_dir.has_value());
    EXPECT_EQ(name_from_path(*s.options.output_dir), "C:\\data\\text");
    EXPECT_EQ(window_text(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH)), "C:\\data\\text");
    EXPECT_TRUE(visible(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH)));
    EXPECT_EQ(s.folder_captions.size(), 3u);

    s.click(TAVRINE_IDC_OUTPUT_BESIDE);
    EXPECT_TRUE(s.checked(TAVRINE_IDC_OUTPUT_BESIDE));
    EXPECT_FALSE(s.checked(TAVRINE_IDC_OUTPUT_FOLDER));
    EXPECT_FALSE(s.options.output_dir.has_value());
    EXPECT_FALSE(visible(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH)));
    EXPECT_EQ(s.info(), output_beside_info());
    EXPECT_EQ(s.folder_captions.size(), 3u);  // "beside the input" asks nothing
}

// A folder of a name beyond ASCII is the conversion's folder by that name.
TEST_F(OutputTest, AFolderNamedBeyondAsciiTakesTheOutputs) {
    ASSERT_TRUE(write_las(dir.path() / "a.las", 3));
    s.browse({name("a.las")});
    const std::string out = name("caf\xc3\xa9 \xe6\x97\xa5");
    s.choose_output_folder(out);
    EXPECT_EQ(window_text(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH)), out);
    s.unzip_and_wait();
    EXPECT_EQ(without_time(s.status()), "took T secs.");
    EXPECT_TRUE(std::filesystem::exists(path_from_name(out + "\\a.pts")));
}

struct PickerCase {
    const char* name;
    int button;
    std::wstring_view caption;
};

class SystemPickerTest : public OutputTest, public testing::WithParamInterface<PickerCase> {};

// The system's own picker, with the caption of what it is for, cancelled:
// nothing is chosen, nothing listed, and the outputs go where they went.
TEST_P(SystemPickerTest, CancelledChoosesNothing) {
    s.dialog.set_folder_chooser(choose_folder);
    {
        ModalInspector picker(std::wstring(GetParam().caption), [](HWND) {}, IDCANCEL);
        s.click(GetParam().button);
        EXPECT_TRUE(picker.seen());
    }
    EXPECT_TRUE(s.dialog.is_open());
    EXPECT_TRUE(s.checked(TAVRINE_IDC_OUTPUT_BESIDE));
    EXPECT_FALSE(s.checked(TAVRINE_IDC_OUTPUT_FOLDER));
    EXPECT_FALSE(s.options.output_dir.has_value());
    EXPECT_TRUE(s.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, SystemPickerTest,
                         testing::Values(PickerCase{"output_folder", TAVRINE_IDC_OUTPUT_FOLDER, kOutputFolderCaption},
                                         PickerCase{"add_folder", TAVRINE_IDC_ADD_FOLDER, kAddFolderCaption}),
                         [](const testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

struct OpenFolderCase {
    const char* name;
    bool input_exists;
    bool into_folder;  // an output folder "out", else beside the input in "in"
    bool opens;        // whether the stand-in Explorer can
    bool enabled;      // "Open folder" after the run
};

class OpenFolderTest : public OutputTest, public testing::WithParamInterface<OpenFolderCase> {};

// After a run, the output folder, or the folder of the run's first output;
// a run beside its inputs that wrote nothing has no folder to show. The
// folder is named whole, as Explorer needs it.
TEST_P(OpenFolderTest, ShowsWhereTheOutputsWent) {
    const OpenFolderCase& c = GetParam();
    std::filesystem::create_directory(dir.path() / "in");
    if (c.input_exists) {
        ASSERT_TRUE(write_las(dir.path() / "in" / "a.las", 3));
    }
    s.browse({name("in\\a.las")});
    if (c.into_folder) s.choose_output_folder(name("out"));
    EXPECT_FALSE(s.enabled(TAVRINE_IDC_OPEN_FOLDER));
    s.unzip_and_wait();
    ASSERT_EQ(s.enabled(TAVRINE_IDC_OPEN_FOLDER), c.enabled);
    if (!c.enabled) {
        EXPECT_EQ(s.dialog.folder_to_open(), "");
        return;
    }
    const std::string folder = name(c.into_folder ? "out" : "in");
    const std::string closing = s.status();
    s.opens = c.opens;
    s.click(TAVRINE_IDC_OPEN_FOLDER);
    EXPECT_EQ(s.opened, std::vector<std::string>{folder});
    EXPECT_EQ(s.status(), c.opens ? closing : "ERROR: cannot open the folder '" + folder + "'.");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OpenFolderTest,
    testing::Values(OpenFolderCase{"beside_the_input", true, false, true, true},
                    OpenFolderCase{"the_output_folder", true, true, true, true},
                    OpenFolderCase{"an_explorer_that_cannot", true, false, false, true},
                    OpenFolderCase{"nothing_written_beside", false, false, true, false},
                    OpenFolderCase{"nothing_written_into_a_folder", false, true, true, true}),
    [](const testing::TestParamInfo<OpenFolderCase>& info) { return std::string(info.param.name); });

// Holds a run at its progress reports until the test lets it go.
class RunGate : public tavrine::test::ThreadGate {
public:
    MainDialog::ProgressHook hook() {
        return [this](size_t, uint64_t, std::stop_token stop) { hold(stop); };
    }
};

// A run's outputs are not those of the one before: "Open folder" waits for
// the run's end, and the new controls are locked with the others meanwhile.
TEST_F(OutputTest, ARunInProgressHasNoFolderToOpen) {
    ASSERT_TRUE(write_las(dir.path() / "a.las", 5000));
    s.browse({name("a.las")});
    s.unzip_and_wait();
    ASSERT_TRUE(s.enabled(TAVRINE_IDC_OPEN_FOLDER));
    s.click(TAVRINE_IDC_OVERWRITE);
    RunGate gate;
    s.dialog.set_progress_hook(gate.hook());
    s.click(TAVRINE_IDC_UNZIP);
    gate.wait_for_arrivals();
    ASSERT_TRUE(s.dialog.running());
    for (const int id : {TAVRINE_IDC_OPEN_FOLDER, TAVRINE_IDC_ADD_FOLDER, TAVRINE_IDC_OUTPUT_BESIDE,
                         TAVRINE_IDC_OUTPUT_FOLDER}) {
        EXPECT_FALSE(s.enabled(id)) << id;
    }
    gate.release();
    ASSERT_TRUE(s.wait_for_run_end());
    for (const int id : {TAVRINE_IDC_OPEN_FOLDER, TAVRINE_IDC_ADD_FOLDER, TAVRINE_IDC_OUTPUT_BESIDE,
                         TAVRINE_IDC_OUTPUT_FOLDER}) {
        EXPECT_TRUE(s.enabled(id)) << id;
    }
    EXPECT_EQ(s.dialog.folder_to_open(), name_from_path(dir.path()));
}

// A folder stands for its .las and .kvr files in byte order of their names,
// any letter case, as on the command line.
TEST_F(OutputTest, AddFolderListsItsFilesAsTheCommandLine) {
    for (const char* file : {"b.kvr", "a.LAS", "notes.txt", "C.las"}) write_file(dir.path() / file, "");
    s.folder = name_from_path(dir.path());
    s.click(TAVRINE_IDC_ADD_FOLDER);
    EXPECT_EQ(s.folder_captions, std::vector<std::wstring>{std::wstring(kAddFolderCaption)});
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"C.las", "a.LAS", "b.kvr"}));
    s.folder.clear();  // cancelled
    s.click(TAVRINE_IDC_ADD_FOLDER);
    EXPECT_EQ(s.lines().size(), 3u);
    EXPECT_EQ(s.folder_captions.size(), 2u);
}

}  // namespace
}  // namespace tavrine::win32::test
