// Runs started from the dialog: what they write, what the window shows
// meanwhile and at their end, and how they stop.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <stop_token>
#include <string>
#include <vector>

#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_gate.h"
#include "tests/win32_dialog/dialog_session.h"
#include "win32/resource_ids.h"
#include "win32/utf16_text.h"

namespace tavrine::win32::test {
namespace {

using tavrine::test::TempDir;
using tavrine::test::files_in;
using tavrine::test::read_file;
using tavrine::test::write_file;

bool write_las(const std::string& path, int count) {
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < count; ++i) builder.add_point({.x = i, .y = 2 * i, .z = 3 * i, .intensity = 7});
    return builder.write(path);
}

// The run's closing line with its time as T.
std::string without_time(const std::string& text) {
    return std::regex_replace(text, std::regex("took [0-9]+\\.[0-9] secs\\."), "took T secs.");
}

// A line's mark as the tests compare it: empty, or its outcome and
// messages, which must come with an icon and follow the path in its tip.
std::vector<std::string> marks(const FileListBox& box) {
    std::vector<std::string> result;
    for (int i = 0; i < box.count(); ++i) {
        const std::string mark = utf8_from_wide(box.mark_text(i));
        const std::string tip = utf8_from_wide(box.tip(i));
        if (mark.empty()) {
            result.push_back(box.has_icon(i) ? "(an icon without a mark)" : "");
        } else if (!box.has_icon(i)) {
            result.push_back("(no icon) " + mark);
        } else if (!tip.ends_with("\r\n" + mark) || tip.size() == mark.size() + 2) {
            result.push_back("(tip " + tip + ") " + mark);
        } else {
            result.push_back(mark);
        }
    }
    return result;
}

// Whether the status line shows all its text: every line it takes is within
// the line's width and above its bottom edge.
testing::AssertionResult status_shown_whole(const Session& s) {
    const HWND line = s.control(TAVRINE_IDC_STATUS_LINE);
    RECT area{};
    SendMessageW(line, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const HDC dc = GetDC(line);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const auto count = static_cast<int>(SendMessageW(line, EM_GETLINECOUNT, 0, 0));
    std::string cut;
    for (int i = 0; i < count; ++i) {
        const auto start = SendMessageW(line, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        const auto length = static_cast<int>(SendMessageW(line, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
        std::wstring text(static_cast<size_t>(std::max(length, 1)) + 1, L'\0');
        *reinterpret_cast<WORD*>(text.data()) = static_cast<WORD>(text.size());
        text.resize(static_cast<size_t>(
            SendMessageW(line, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()))));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        // Appended piece by piece: GCC 12 at -O3 takes " '" + text for an
        // overlapping copy (-Wrestrict).
        if (extent.cx > area.right - area.left) {
            cut += " '";
            cut += utf8_from_wide(text);
            cut += "' is wider than the line;";
        }
    }
    SelectObject(dc, previous);
    ReleaseDC(line, dc);
    if (count * metrics.tmHeight > area.bottom - area.top) {
        cut += ' ';
        cut += std::to_string(count);
        cut += " lines of ";
        cut += std::to_string(metrics.tmHeight);
        cut += " pixels in ";
        cut += std::to_string(area.bottom - area.top);
    }
    if (cut.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the status line cuts '" << s.status() << "':" << cut;
}

// The bar's position and the top of its range.
std::pair<LRESULT, LRESULT> bar_of(const Session& s) {
    const HWND bar = s.control(TAVRINE_IDC_PROGRESS_BAR);
    return {SendMessageW(bar, PBM_GETPOS, 0, 0), SendMessageW(bar, PBM_GETRANGE, FALSE, 0)};
}

// Holds a run at the progress report of one file, the first time it comes,
// until the test lets it go or the run is asked to stop.
class RunGate : public tavrine::test::ThreadGate {
public:
    MainDialog::ProgressHook hook(size_t file) {
        return [this, file](size_t at_file, uint64_t, std::stop_token stop) {
            if (at_file == file) hold_once(stop);
        };
    }
};

class RunTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(s.window(), nullptr);
        ASSERT_TRUE(dir.ok());
    }
    Session s;
    TempDir dir;
};

struct EnterCase {
    const char* name;
    bool by_enter;
};

class UnzipTest : public testing::TestWithParam<EnterCase> {
protected:
    Session s;
    TempDir dir;
};

// Two files: the outputs appear beside the inputs, the status line ends with
// the time taken and the bar stands at its end, the points of both. The list
// is left as it was.
TEST_P(UnzipTest, ConvertsEveryFile) {
    ASSERT_NE(s.window(), nullptr);
    ASSERT_TRUE(write_las(dir.file("small.las"), 3));
    ASSERT_TRUE(write_las(dir.file("large.las"), 2500));
    s.browse({dir.file("small.las"), dir.file("large.las")});
    if (GetParam().by_enter) {
        s.key(s.control(TAVRINE_IDC_FILE_LIST), VK_RETURN);
    } else {
        s.click(TAVRINE_IDC_UNZIP);
    }
    ASSERT_TRUE(s.wait_for_run_end());

    const struct {
        const char* name;
        int points;
    } outputs[] = {{"small.pts", 3}, {"large.pts", 2500}};
    for (const auto& output : outputs) {
        const std::string text = read_file(dir.path() / output.name);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), output.points + 1) << output.name;
        // The count line, its number padded with spaces.
        const std::string count = text.substr(0, text.find("\r\n"));
        EXPECT_EQ(count.substr(0, count.find_last_not_of(' ') + 1), std::to_string(output.points)) << output.name;
    }
    EXPECT_TRUE(std::regex_match(s.status(), std::regex("took [0-9]+\\.[0-9] secs\\."))) << s.status();
    const HWND bar = s.control(TAVRINE_IDC_PROGRESS_BAR);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 2503);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 2503);
    EXPECT_TRUE(s.dialog.is_open());
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"small.las", "large.las"}));
    EXPECT_EQ(s.text(TAVRINE_IDC_UNZIP), L"UNZIP");
    EXPECT_EQ(window_text(s.window()), "Tavrine");  // no percentage once the run is over
}

INSTANTIATE_TEST_SUITE_P(Ways, UnzipTest,
                         testing::Values(EnterCase{"unzip_clicked", false}, EnterCase{"enter_in_the_file_list", true}),
                         [](const testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

// An input as a batch meets it, by letter: w a whole LAS file, c a KVR file
// cut short, m a missing file, n a file that is no LAS file, e a LAS file
// whose output exists. Answers its path and the mark its line must get
// (empty: none): the outcome, then the file's messages, a line each.
std::pair<std::string, std::string> make_input(const TempDir& dir, char kind, int index) {
    // Built piece by piece: GCC 12 at -O3 takes "f" + std::to_string(i) for
    // an overlapping copy (-Wrestrict).
    std::string stem = "f";
    stem += std::to_string(index);
    const std::string path = dir.file(stem + (kind == 'c' ? ".kvr" : ".las"));
    switch (kind) {
        case 'w':
            write_las(path, 3);
            return {path, ""};
        case 'c': {
            KvrFileBuilder kvr(1, 2);
            kvr.las.points = KvrFileBuilder::walk_points(50, 77);
            kvr.descriptor.chunk_size = 10;
            const KvrLayout layout = kvr.build();
            // Inside the raw first point of chunk 3: 30 points remain.
            write_file(path, std::string(reinterpret_cast<const char*>(layout.bytes.data()),
                                         static_cast<size_t>(layout.chunk_starts[3] + 5)));
            return {path,
                    "incomplete\r\nWARNING: found no VLR with PTS or PTX info.\r\n"
                    "WARNING: end-of-file after 30 of 50 points"};
        }
        case 'm':
            return {path, "failed\r\nERROR: cannot open file '" + path + "'\r\nERROR: cannot open file."};
        case 'n':
            write_file(path, "not a point cloud at all");
            return {path, "failed\r\nERROR: reading header.version_major\r\nERROR: cannot open file."};
        default:
            write_las(path, 3);
            write_file(dir.file(stem + ".pts"), "keep me");
            return {path, "skipped (existing output)\r\nWARNING: file exists, enable overwrite."};
    }
}

struct BatchCase {
    const char* name;
    const char* inputs;  // a letter each, see make_input
    const char* status;  // the last status line, the time as T
};

class BatchTest : public testing::TestWithParam<BatchCase> {
protected:
    Session s;
    TempDir dir;
};

// A run in which files go wrong never ends as if all went well: the last
// status line counts them, and each of their lines carries an icon and its
// messages, which the next file's status line would otherwise have replaced.
TEST_P(BatchTest, SaysWhatBecameOfItsFiles) {
    ASSERT_NE(s.window(), nullptr);
    std::vector<std::string> paths, expected;
    const std::string inputs = GetParam().inputs;
    for (size_t i = 0; i < inputs.size(); ++i) {
        auto [path, mark] = make_input(dir, inputs[i], static_cast<int>(i));
        paths.push_back(path);
        expected.push_back(mark);
    }
    s.browse(paths);
    s.unzip_and_wait();
    EXPECT_EQ(without_time(s.status()), GetParam().status);
    EXPECT_TRUE(status_shown_whole(s));
    EXPECT_EQ(marks(s.dialog.file_list()), expected);
    // The run went through its list, whatever became of the files' points.
    const auto [position, top] = bar_of(s);
    EXPECT_GT(top, 0);
    EXPECT_EQ(position, top);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, BatchTest,
    testing::Values(
        BatchCase{"every_file_converted", "ww", "took T secs."},
        BatchCase{"a_missing_file", "m", "0 of 1 file converted, 1 failed - took T secs."},
        BatchCase{"a_kvr_file_cut_short", "wcw", "2 of 3 files converted, 1 incomplete - took T secs."},
        BatchCase{"no_las_file", "nw", "1 of 2 files converted, 1 failed - took T secs."},
        BatchCase{"an_existing_output", "we", "1 of 2 files converted, 1 skipped (existing output) - took T secs."},
        BatchCase{"every_kind_in_a_batch", "wcmwencw",
                  "3 of 8 files converted, 2 incomplete, 2 failed, 1 skipped (existing output) - took T secs."}),
    [](const testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

TEST_F(RunTest, MarksGoWhenARunStartsOrTheListChanges) {
    const auto [missing, missing_mark] = make_input(dir, 'm', 0);
    const auto [existing, existing_mark] = make_input(dir, 'e', 1);
    s.browse({missing, existing});
    s.unzip_and_wait();
    EXPECT_EQ(marks(s.dialog.file_list()), (std::vector<std::string>{missing_mark, existing_mark}));

    // The next run starts afresh: both files convert now.
    ASSERT_TRUE(write_las(dir.file("f0.las"), 3));
    s.click(TAVRINE_IDC_OVERWRITE);
    s.unzip_and_wait();
    EXPECT_EQ(without_time(s.status()), "took T secs.");
    EXPECT_EQ(marks(s.dialog.file_list()), (std::vector<std::string>{"", ""}));

    // Lines that change lose their marks, also the lines that stay.
    std::filesystem::remove(dir.path() / "f0.las");
    s.unzip_and_wait();
    EXPECT_EQ(marks(s.dialog.file_list()), (std::vector<std::string>{missing_mark, ""}));
    s.browse({dir.file("f2.las")});
    EXPECT_EQ(marks(s.dialog.file_list()), (std::vector<std::string>{"", "", ""}));
    s.unzip_and_wait();
    s.click_line(2, false);
    s.click(TAVRINE_IDC_DELETE);
    EXPECT_EQ(marks(s.dialog.file_list()), (std::vector<std::string>{"", ""}));
}

// The marks are drawn: a shown window paints its list, icons and all.
TEST(MarkedLines, ArePainted) {
    Session shown(true);
    ASSERT_NE(shown.window(), nullptr);
    TempDir dir;
    const auto [missing, mark] = make_input(dir, 'm', 0);
    const auto [whole, none] = make_input(dir, 'w', 1);
    shown.browse({missing, whole});
    shown.unzip_and_wait();
    const HWND list = shown.control(TAVRINE_IDC_FILE_LIST);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump(shown.window());
    EXPECT_EQ(marks(shown.dialog.file_list()), (std::vector<std::string>{mark, none}));
    EXPECT_TRUE(shown.dialog.file_list().has_icon(0));
    EXPECT_FALSE(shown.dialog.file_list().has_icon(1));
}

// a.las and a.kvr side by side would both become a.pts: the run is refused
// before anything is written, as the command line refuses it, whatever the
// overwrite box says.
TEST_F(RunTest, TwoInputsWithOneOutputNameAreRefused) {
    ASSERT_TRUE(write_las(dir.file("a.las"), 3));
    ASSERT_TRUE(write_las(dir.file("a.kvr"), 3));
    s.browse({dir.file("a.las"), dir.file("a.kvr")});
    s.click(TAVRINE_IDC_OVERWRITE);
    s.click(TAVRINE_IDC_UNZIP);
    EXPECT_FALSE(s.dialog.running());
    const std::string folder = dir.path().string();
    EXPECT_EQ(s.status(), "ERROR: '" + dir.file("a.las") + "' and '" + dir.file("a.kvr") +
                              "' would have the same output name in '" + folder + "'.");
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"a.kvr", "a.las"}));
}

TEST_F(RunTest, NamesBeyondAsciiConvert) {
    const std::string input = dir.path().string() + "\\caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.las";
    ASSERT_TRUE(write_las(input, 3));
    s.drop({wide_from_utf8(input)});
    EXPECT_EQ(s.lines(), std::vector<std::string>{"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.las"});
    s.unzip_and_wait();
    EXPECT_EQ(without_time(s.status()), "took T secs.");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(wide_from_utf8(input.substr(0, input.size() - 3) + "pts"))));
    s.click_line(0, false);
    EXPECT_TRUE(s.info().starts_with(input + "\r\n")) << s.info();
}

// The run's thread is held at its first progress report: the window's thread
// still answers, and shows the run as on.
TEST_F(RunTest, ARunHeldMidwayLeavesTheWindowAnswering) {
    ASSERT_TRUE(write_las(dir.file("big.las"), 5000));
    s.browse({dir.file("big.las")});
    RunGate gate;
    s.dialog.set_progress_hook(gate.hook(0));
    s.click(TAVRINE_IDC_UNZIP);
    gate.wait_for_arrivals();

    {
        ModalInspector about(L"About Tavrine", [](HWND) {});
        s.click(TAVRINE_IDC_ABOUT);
        EXPECT_TRUE(about.seen());
    }
    EXPECT_TRUE(s.dialog.running());
    EXPECT_EQ(s.text(TAVRINE_IDC_UNZIP), L"Cancel");
    EXPECT_TRUE(s.enabled(TAVRINE_IDC_UNZIP));
    EXPECT_EQ(SendMessageW(s.window(), DM_GETDEFID, 0, 0), MAKELRESULT(TAVRINE_IDC_UNZIP, DC_HASDEFID));
    for (const int id : {TAVRINE_IDC_BROWSE, TAVRINE_IDC_DELETE, TAVRINE_IDC_CLEAR, TAVRINE_IDC_FILE_LIST,
                         TAVRINE_IDC_PARSE_XYZ, TAVRINE_IDC_PRECISION_MM, TAVRINE_IDC_OVERWRITE, TAVRINE_IDC_FORCE_PTS,
                         TAVRINE_IDC_FORCE_TXT}) {
        EXPECT_FALSE(s.enabled(id)) << id;
    }
    EXPECT_TRUE(s.enabled(TAVRINE_IDC_ABOUT));

    gate.release();
    ASSERT_TRUE(s.wait_for_run_end());
    EXPECT_EQ(s.text(TAVRINE_IDC_UNZIP), L"UNZIP");
    EXPECT_TRUE(s.enabled(TAVRINE_IDC_FILE_LIST));
    EXPECT_TRUE(s.enabled(TAVRINE_IDC_PARSE_XYZ));
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"big.las", "big.pts"}));
}

// Two files of 5,000 points, the run held as the second starts, two seconds
// into the run by the dialog's clock: the file's line, the rate and the time
// left are shown whole.
TEST_F(RunTest, TheRateAndTimeLeftAreShownWhole) {
    ASSERT_TRUE(write_las(dir.file("north_pier_2024.las"), 5000));
    ASSERT_TRUE(write_las(dir.file("south_pier_2024.las"), 5000));
    s.browse({dir.file("north_pier_2024.las"), dir.file("south_pier_2024.las")});
    RunGate gate;
    s.dialog.set_progress_hook(gate.hook(1));
    // The run starts at the first reading and every later one is two seconds
    // on, so that the rate does not depend on which report the window took
    // while the click was handled: the last one before the hold is shown.
    bool started = false;
    s.dialog.set_clock([&] {
        const auto at = s.now + (started ? std::chrono::seconds(2) : std::chrono::seconds(0));
        started = true;
        return at;
    });
    s.click(TAVRINE_IDC_UNZIP);
    gate.wait_for_arrivals();
    pump(s.window());
    EXPECT_EQ(s.status(), "unzipping 'south_pier_2024.las' ... (2 of 2) - 2.50k points/s, 0:02 left");
    EXPECT_TRUE(status_shown_whole(s));
    EXPECT_EQ(window_text(s.window()), "50% - Tavrine");

    gate.release();
    ASSERT_TRUE(s.wait_for_run_end());
    EXPECT_EQ(without_time(s.status()), "took T secs.");
}

struct StopCase {
    const char* name;
    const char* how;  // "cancel" (Enter on the default button), "escape", "close"
    int held_file;
};

class StopTest : public testing::TestWithParam<StopCase> {
protected:
    Session s;
    TempDir dir;
};

// A run held at a file's first report is stopped: that file's unfinished
// output goes, no temporary file stays, the files finished before keep
// theirs, and the status line says how far the run came.
TEST_P(StopTest, KeepsOnlyFinishedOutputs) {
    const StopCase& c = GetParam();
    ASSERT_NE(s.window(), nullptr);
    const std::vector<std::string> inputs =
        c.held_file == 0 ? std::vector<std::string>{"a.las"} : std::vector<std::string>{"a.las", "b.las", "c.las"};
    std::vector<std::string> paths;
    for (const std::string& name : inputs) {
        ASSERT_TRUE(write_las(dir.file(name), 5000));
        paths.push_back(dir.file(name));
    }
    s.browse(paths);
    RunGate gate;
    s.dialog.set_progress_hook(gate.hook(c.held_file));
    s.key(s.control(TAVRINE_IDC_FILE_LIST), VK_RETURN);
    gate.wait_for_arrivals();
    ASSERT_TRUE(s.dialog.running());

    const std::string how = c.how;
    if (how == "cancel") {
        // The focus went to "Cancel", the default button: Enter presses it.
        s.key(GetFocus(), VK_RETURN);
    } else if (how == "escape") {
        s.key(GetFocus(), VK_ESCAPE);
    } else {
        SendMessageW(s.window(), WM_CLOSE, 0, 0);
        EXPECT_FALSE(s.dialog.is_open());
        EXPECT_FALSE(s.dialog.running()) << "closing waits for the run";
    }
    ASSERT_TRUE(s.wait_for_run_end());

    std::vector<std::string> expected = inputs;
    if (c.held_file == 1) expected.push_back("a.pts");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_in(dir.path()), expected);
    if (how == "close") return;
    EXPECT_TRUE(s.dialog.is_open());
    EXPECT_EQ(s.status(), "run cancelled after " + std::to_string(c.held_file) + " of " +
                              std::to_string(inputs.size()) + " files.");
    // Not the share of the files finished before, as if the run had got on.
    EXPECT_EQ(bar_of(s).first, 0);
    EXPECT_EQ(s.text(TAVRINE_IDC_UNZIP), L"UNZIP");
    EXPECT_TRUE(s.enabled(TAVRINE_IDC_BROWSE));
}

INSTANTIATE_TEST_SUITE_P(Ways, StopTest,
                         testing::Values(StopCase{"cancel_first_of_one", "cancel", 0},
                                         StopCase{"escape_first_of_one", "escape", 0},
                                         StopCase{"closing_the_window", "close", 0},
                                         StopCase{"cancel_second_of_three", "cancel", 1}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine::win32::test
