// The selected file's top view beside the summary: the library's picture of
// the file, drawn on a thread of its own while the window answers, the
// newest selection's, and a word where there is no picture.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "tavrine/paths.h"
#include "tavrine/app/top_view.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/survey_points.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_gate.h"
#include "tests/win32_dialog/dialog_session.h"
#include "win32/resource_ids.h"
#include "win32/top_view_bitmap.h"
#include "win32/top_view_panel.h"
#include "win32/utf16_text.h"

namespace tavrine::win32::test {
namespace {

using tavrine::test::TempDir;
using tavrine::test::write_file;

// A survey tile of `count` points, KVR in chunks of 500 or LAS.
void write_survey(const std::string& path, size_t count, bool compressed, bool colours) {
    KvrFileBuilder kvr(colours ? 3 : 1, 2);
    kvr.descriptor.chunk_size = 500;
    kvr.las.points = survey_points(count, 5, 200.0);
    const std::vector<uint8_t> bytes = compressed ? kvr.build().bytes : kvr.las.build();
    write_file(path_from_name(path), std::string(bytes.begin(), bytes.end()));
}

// Holds the picture's thread as a picture starts, until the test lets it go
// or the picture is no longer wanted; it tells which thread it held.
class PreviewGate : public tavrine::test::ThreadGate {
public:
    TopViewWorker::Hook hook() {
        return [this](std::stop_token stop) { hold(stop); };
    }
};

// The pixels of the DIB section the panel shows.
std::vector<uint32_t> shown_pixels(const TopViewPanel& panel) {
    DIBSECTION section{};
    if (panel.picture() == nullptr || GetObjectW(panel.picture(), sizeof section, &section) != sizeof section) return {};
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    return std::vector<uint32_t>(bits, bits + size_t(section.dsBm.bmWidth) * size_t(section.dsBm.bmHeight));
}

SIZE shown_size(const TopViewPanel& panel) {
    BITMAP shape{};
    if (panel.picture() == nullptr) return {};
    GetObjectW(panel.picture(), sizeof shape, &shape);
    return {shape.bmWidth, shape.bmHeight};
}

// The library's picture of the file at the control's size in pixels, over
// the dialog's face colour.
std::vector<uint32_t> expected_pixels(HWND control, const std::string& path) {
    RECT area{};
    GetClientRect(control, &area);
    const TopView view = top_view(path_from_name(path), {.width = static_cast<uint32_t>(area.right),
                                                         .height = static_cast<uint32_t>(area.bottom)});
    return pixels_over(view, GetSysColor(COLOR_3DFACE));
}

bool wait_for_top_view(Session& s) {
    return pump_until(s.window(), [&] { return !s.dialog.top_view().waiting(); });
}

struct TileCase {
    const char* name;
    const char* file;
    bool colours;
};

class TopViewTest : public testing::TestWithParam<TileCase> {
protected:
    void SetUp() override { ASSERT_NE(s.window(), nullptr); }
    std::string path(const std::string& file) const { return name_from_path(dir.path()) + "\\" + file; }
    Session s;
    TempDir dir;
};

// The picture's thread is held as the picture starts: the window meanwhile
// shows the summary and that a picture is coming, and answers a posted
// click (on "overwrite"); once the thread goes on, the picture is the
// library's top view of the file at the control's size.
TEST_P(TopViewTest, AppearsWhileTheWindowAnswers) {
    const std::string file = path(GetParam().file);
    write_survey(file, 20'000, std::string_view(GetParam().file).ends_with(".kvr"), GetParam().colours);
    s.browse({file});
    PreviewGate gate;
    s.dialog.set_preview_hook(gate.hook());
    const TopViewPanel& panel = s.dialog.top_view();
    EXPECT_EQ(panel.picture(), nullptr);
    s.click_line(0, false);
    gate.wait_for_arrivals(1);
    EXPECT_NE(gate.thread(), std::this_thread::get_id());
    EXPECT_TRUE(panel.waiting());
    EXPECT_EQ(panel.text(), L"...");
    EXPECT_TRUE(s.info().starts_with(file + "\r\n")) << s.info();  // the summary did not wait

    PostMessageW(s.control(TAVRINE_IDC_OVERWRITE), BM_CLICK, 0, 0);
    EXPECT_TRUE(pump_until(s.window(), [&] { return s.options.overwrite; }));
    EXPECT_EQ(s.info(), "Overwrite existing files.");
    EXPECT_TRUE(panel.waiting());
    EXPECT_EQ(panel.picture(), nullptr);

    gate.release();
    ASSERT_TRUE(wait_for_top_view(s));
    ASSERT_NE(panel.picture(), nullptr);
    RECT area{};
    GetClientRect(s.control(TAVRINE_IDC_PREVIEW), &area);
    EXPECT_EQ(shown_size(panel).cx, area.right);
    EXPECT_EQ(shown_size(panel).cy, area.bottom);
    const std::vector<uint32_t> expected = expected_pixels(s.control(TAVRINE_IDC_PREVIEW), file);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(shown_pixels(panel) == expected);
    EXPECT_EQ(panel.text(), L"");
    EXPECT_EQ(panel.tip(), TopViewPanel::kTip);

    // A selection undone takes the picture away.
    s.click_line(0, true);
    EXPECT_EQ(panel.picture(), nullptr);
    EXPECT_FALSE(panel.waiting());
}

INSTANTIATE_TEST_SUITE_P(Tiles, TopViewTest,
                         testing::Values(TileCase{"kvr_with_colours", "tile.kvr", true},
                                         TileCase{"las_without_colours", "tile.las", false},
                                         TileCase{"kvr_named_beyond_ascii", "caf\xc3\xa9 \xe6\x97\xa5.kvr", true}),
                         [](const testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

class TopViewPanelTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(s.window(), nullptr); }
    std::string path(const std::string& file) const { return name_from_path(dir.path()) + "\\" + file; }
    Session s;
    TempDir dir;
};

// A picture held while another line is selected is never shown: the second
// line's is.
TEST_F(TopViewPanelTest, TheNewestSelectionGetsItsPicture) {
    write_survey(path("first.kvr"), 20'000, true, true);
    write_survey(path("second.las"), 3'000, false, false);
    s.browse({path("first.kvr"), path("second.las")});
    PreviewGate gate;
    s.dialog.set_preview_hook(gate.hook());
    s.click_line(0, false);
    gate.wait_for_arrivals(1);
    s.click_line(1, false);  // stops the first, which the gate lets go
    gate.wait_for_arrivals(2);
    gate.release();
    ASSERT_TRUE(wait_for_top_view(s));
    EXPECT_TRUE(shown_pixels(s.dialog.top_view()) == expected_pixels(s.control(TAVRINE_IDC_PREVIEW), path("second.las")));
}

struct NoPictureCase {
    const char* name;
    const char* contents;  // null: no such file
    bool asked;            // whether the picture's thread is asked at all
};

class NoPictureTest : public TopViewPanelTest, public testing::WithParamInterface<NoPictureCase> {};

// A file that is no point cloud says so, with the reader's message as the
// tip; one that is not there is not even asked for. The picture's thread is
// held until the panel has been seen waiting: a short file's answer could
// otherwise arrive, and be handled, within the click.
TEST_P(NoPictureTest, SaysSo) {
    const NoPictureCase& c = GetParam();
    if (c.contents != nullptr) write_file(path_from_name(path("text.las")), c.contents);
    s.browse({path("text.las")});
    PreviewGate gate;
    s.dialog.set_preview_hook(gate.hook());
    s.click_line(0, false);
    if (c.asked) gate.wait_for_arrivals(1);
    EXPECT_EQ(s.dialog.top_view().waiting(), c.asked);
    gate.release();
    ASSERT_TRUE(wait_for_top_view(s));
    const TopViewPanel& panel = s.dialog.top_view();
    EXPECT_EQ(panel.picture(), nullptr);
    EXPECT_EQ(panel.text(), L"no picture");
    if (c.asked) {
        EXPECT_TRUE(panel.tip().starts_with(L"ERROR: ")) << utf8_from_wide(panel.tip());
    } else {
        EXPECT_EQ(panel.tip(), TopViewPanel::kTip);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, NoPictureTest,
                         testing::Values(NoPictureCase{"not_a_point_cloud", "not a point cloud at all", true},
                                         NoPictureCase{"missing", nullptr, false}),
                         [](const testing::TestParamInfo<NoPictureCase>& info) { return std::string(info.param.name); });

struct ListChangeCase {
    const char* name;
    int button;  // clicked after the picture shows
};

class ListChangeTest : public TopViewPanelTest, public testing::WithParamInterface<ListChangeCase> {};

// A list that changes leaves no line selected: the picture goes.
TEST_P(ListChangeTest, TakesThePictureAway) {
    write_survey(path("a.las"), 3'000, false, false);
    write_survey(path("b.las"), 3'000, false, false);
    s.browse({path("a.las"), path("b.las")});
    s.click_line(0, false);
    ASSERT_TRUE(wait_for_top_view(s));
    ASSERT_NE(s.dialog.top_view().picture(), nullptr);
    s.click(GetParam().button);
    EXPECT_EQ(s.dialog.top_view().picture(), nullptr);
    EXPECT_EQ(s.dialog.top_view().text(), L"");
}

INSTANTIATE_TEST_SUITE_P(Buttons, ListChangeTest,
                         testing::Values(ListChangeCase{"delete", TAVRINE_IDC_DELETE},
                                         ListChangeCase{"clear", TAVRINE_IDC_CLEAR}),
                         [](const testing::TestParamInfo<ListChangeCase>& info) { return std::string(info.param.name); });

// On a shown window the control paints the picture: its middle pixel on
// the screen is the picture's.
TEST(TopViewPainting, PaintsThePicture) {
    Session shown(true);
    ASSERT_NE(shown.window(), nullptr);
    TempDir dir;
    const std::string file = name_from_path(dir.path()) + "\\tile.kvr";
    write_survey(file, 20'000, true, true);
    shown.browse({file});
    shown.click_line(0, false);
    ASSERT_TRUE(wait_for_top_view(shown));
    const HWND control = shown.control(TAVRINE_IDC_PREVIEW);
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump(shown.window());
    RECT area{};
    GetClientRect(control, &area);
    const std::vector<uint32_t> pixels = shown_pixels(shown.dialog.top_view());
    ASSERT_EQ(pixels.size(), size_t(area.right) * size_t(area.bottom));
    const int x = area.right / 2, y = area.bottom / 2;
    const uint32_t expected = pixels[size_t(y) * size_t(area.right) + size_t(x)];
    const HDC dc = GetDC(control);
    const COLORREF painted = GetPixel(dc, x, y);
    ReleaseDC(control, dc);
    EXPECT_EQ(painted, RGB(expected >> 16 & 0xFF, expected >> 8 & 0xFF, expected & 0xFF));
}

}  // namespace
}  // namespace tavrine::win32::test
