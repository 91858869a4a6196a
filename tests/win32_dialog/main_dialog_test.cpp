// The dialog's controls, options and list, on the real window.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrine/header_summary.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/win32_dialog/dialog_session.h"
#include "win32/resource_ids.h"

namespace tavrine::win32::test {
namespace {

constexpr const char* kDescription =
    "The Tavrine decompressor turns KVR\r\nor LAS files back into verbose PTS, PTX,\r\n"
    "or TXT files for easier handling with ASCII\r\nbased processing workflows.";

constexpr int kParseRadios[] = {TAVRINE_IDC_PARSE_XYZ, TAVRINE_IDC_PARSE_XYZI, TAVRINE_IDC_PARSE_XYZIRGB,
                                TAVRINE_IDC_PARSE_XYZRGB, TAVRINE_IDC_PARSE_ORIGINAL};
constexpr int kPrecisionRadios[] = {TAVRINE_IDC_PRECISION_CM,          TAVRINE_IDC_PRECISION_MM,
                                    TAVRINE_IDC_PRECISION_TENTH_MM,    TAVRINE_IDC_PRECISION_HUNDREDTH_MM,
                                    TAVRINE_IDC_PRECISION_THOUSANDTH_MM, TAVRINE_IDC_PRECISION_ORIGINAL};

// A LAS 1.2 file of `count` points of format 0, scale factors 0.01.
bool write_las(const std::string& path, int count) {
    LasFileBuilder builder(2, 0);
    for (int i = 0; i < count; ++i) builder.add_point({.x = i, .y = 2 * i, .z = 3 * i, .intensity = 7});
    return builder.write(path);
}

// Where each control of the layout sits, in dialog units, and its text; a
// text control may have grown to the right to show its text whole. First
// the original table's, in the template's left 320 units, then the strip
// beside them.
struct Placement {
    int id;
    int x, y, width, height;
    const wchar_t* text;  // null: not compared
    bool may_grow;
};

constexpr Placement kLayout[] = {
    {TAVRINE_IDC_UNZIP, 263, 186, 50, 14, L"UNZIP", false},
    {TAVRINE_IDC_BROWSE, 7, 7, 40, 15, L"&Browse ...", false},
    {TAVRINE_IDC_DELETE, 75, 7, 28, 15, L"Delete", false},
    {TAVRINE_IDC_CLEAR, 106, 7, 23, 15, L"Clear", false},
    {TAVRINE_IDC_FILE_LIST, 7, 25, 122, 175, nullptr, false},
    {TAVRINE_IDC_PARSE_LABEL, 135, 6, 40, 10, L"parse string", true},
    {TAVRINE_IDC_PARSE_XYZ, 136, 16, 29, 10, L"xyz", true},
    {TAVRINE_IDC_PARSE_XYZI, 136, 27, 30, 10, L"xyzi", true},
    {TAVRINE_IDC_PARSE_XYZIRGB, 136, 38, 40, 10, L"xyziRGB", true},
    {TAVRINE_IDC_PARSE_XYZRGB, 136, 49, 40, 10, L"xyzRGB", true},
    {TAVRINE_IDC_PARSE_ORIGINAL, 136, 60, 38, 10, L"original", true},
    {TAVRINE_IDC_PRECISION_LABEL, 135, 77, 40, 10, L"xyz precision", true},
    {TAVRINE_IDC_PRECISION_CM, 136, 87, 29, 10, L"cm", true},
    {TAVRINE_IDC_PRECISION_MM, 136, 98, 30, 10, L"mm", true},
    {TAVRINE_IDC_PRECISION_TENTH_MM, 136, 109, 34, 10, L"0.1 mm", true},
    {TAVRINE_IDC_PRECISION_HUNDREDTH_MM, 136, 120, 38, 10, L"0.01 mm", true},
    {TAVRINE_IDC_PRECISION_THOUSANDTH_MM, 136, 131, 39, 10, L"0.001 mm", true},
    {TAVRINE_IDC_PRECISION_ORIGINAL, 136, 142, 39, 10, L"original", true},
    {TAVRINE_IDC_INFO_BOX, 186, 25, 127, 106, nullptr, false},
    {TAVRINE_IDC_OVERWRITE, 188, 134, 39, 8, L"overwrite", true},
    {TAVRINE_IDC_LINE_END_LF, 188, 145, 56, 10, L"LF line ends", true},
    {TAVRINE_IDC_FORCE_LABEL, 246, 134, 35, 10, L"force to ...", true},
    {TAVRINE_IDC_FORCE_PTS, 248, 144, 29, 10, L"PTS", true},
    {TAVRINE_IDC_FORCE_TXT, 248, 155, 30, 10, L"TXT", true},
    {TAVRINE_IDC_FORCE_CSV, 280, 144, 30, 10, L"CSV", true},
    {TAVRINE_IDC_FORCE_XYZ, 280, 155, 29, 10, L"XYZ", true},
    // Two lines across the table, so that nothing it says is cut, and the
    // bar's row below it.
    {TAVRINE_IDC_STATUS_LINE, 135, 166, 178, 18, L"", false},
    {TAVRINE_IDC_PROGRESS_BAR, 134, 186, 124, 14, nullptr, false},
    {TAVRINE_IDC_ABOUT, 286, 7, 27, 15, L"&About", false},
};

constexpr Placement kStripLayout[] = {
    {TAVRINE_IDC_ADD_FOLDER, 320, 7, 56, 15, L"Add &folder ...", false},
    {TAVRINE_IDC_PREVIEW, 320, 25, 103, 64, L"", false},
    {TAVRINE_IDC_OUTPUT_LABEL, 320, 134, 60, 10, L"write outputs to:", true},
    {TAVRINE_IDC_OUTPUT_BESIDE, 321, 144, 66, 10, L"beside the input", true},
    {TAVRINE_IDC_OUTPUT_FOLDER, 321, 155, 45, 10, L"folder ...", true},
    {TAVRINE_IDC_OUTPUT_FOLDER_PATH, 321, 166, 102, 10, L"", false},
    {TAVRINE_IDC_OPEN_FOLDER, 320, 186, 50, 14, L"Open folder", false},
    {TAVRINE_IDC_CLASSES_LABEL, 320, 94, 50, 10, L"keep classes", true},
    {TAVRINE_IDC_KEEP_CLASSES, 372, 92, 51, 12, L"", false},
    {TAVRINE_IDC_RETURNS_LABEL, 320, 108, 50, 10, L"returns", true},
    // Its height is the list's, dropped down, as the template gives it.
    {TAVRINE_IDC_RETURNS, 372, 106, 51, 60, L"all", false},
    {TAVRINE_IDC_EVERY_LABEL, 320, 122, 50, 10, L"every Nth", true},
    {TAVRINE_IDC_EVERY, 372, 120, 51, 12, L"", false},
};

constexpr int kOriginalWidth = 320;
constexpr int kLayoutWidth = 430, kLayoutHeight = 207;

// A rectangle of dialog units in the window's pixels.
RECT pixels_of(HWND dialog, RECT units) {
    MapDialogRect(dialog, &units);
    return units;
}

// A control's place in its dialog's client area.
RECT place_of(HWND dialog, HWND control) {
    RECT area{};
    GetWindowRect(control, &area);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

// The window's size for a client area of `client` pixels without scroll bars.
SIZE window_for_client(HWND dialog, SIZE client) {
    RECT area{0, 0, client.cx, client.cy};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)) & ~DWORD{WS_HSCROLL | WS_VSCROLL};
    AdjustWindowRectExForDpi(&area, style, FALSE, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)),
                             GetDpiForWindow(dialog));
    return {area.right - area.left, area.bottom - area.top};
}

bool has_style(HWND window, DWORD style) { return (GetWindowLongPtrW(window, GWL_STYLE) & style) != 0; }

class DialogTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(s.window(), nullptr) << "no window: " << GetLastError(); }
    Session s;
};

TEST_F(DialogTest, StartsWithTheDefaultsAndTheDescription) {
    EXPECT_EQ(window_text(s.window()), "Tavrine");
    for (const int id : kParseRadios) EXPECT_EQ(s.checked(id), id == TAVRINE_IDC_PARSE_ORIGINAL) << id;
    for (const int id : kPrecisionRadios) EXPECT_EQ(s.checked(id), id == TAVRINE_IDC_PRECISION_ORIGINAL) << id;
    for (const int id : {TAVRINE_IDC_FORCE_PTS, TAVRINE_IDC_FORCE_TXT, TAVRINE_IDC_FORCE_CSV, TAVRINE_IDC_FORCE_XYZ,
                         TAVRINE_IDC_OVERWRITE, TAVRINE_IDC_LINE_END_LF}) {
        EXPECT_FALSE(s.checked(id)) << id;
    }
    EXPECT_FALSE(s.options.line_end.has_value());
    EXPECT_TRUE(s.enabled(TAVRINE_IDC_FORCE_PTS));
    EXPECT_FALSE(s.enabled(TAVRINE_IDC_FORCE_XYZ));
    EXPECT_EQ(s.info(), kDescription);
    EXPECT_EQ(s.status(), "");
    EXPECT_TRUE(s.lines().empty());
    EXPECT_EQ(s.options.precision, "original");
    EXPECT_EQ(s.options.parse, "original");
    EXPECT_FALSE(s.options.force.has_value());
    EXPECT_FALSE(s.options.overwrite);
    // The outputs go beside their inputs; nothing to open or to look at yet.
    EXPECT_TRUE(s.checked(TAVRINE_IDC_OUTPUT_BESIDE));
    EXPECT_FALSE(s.checked(TAVRINE_IDC_OUTPUT_FOLDER));
    EXPECT_FALSE(s.options.output_dir.has_value());
    EXPECT_FALSE(has_style(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH), WS_VISIBLE));
    EXPECT_TRUE(s.enabled(TAVRINE_IDC_ADD_FOLDER));
    EXPECT_FALSE(s.enabled(TAVRINE_IDC_OPEN_FOLDER));
    EXPECT_EQ(s.dialog.top_view().picture(), nullptr);
    EXPECT_EQ(s.dialog.top_view().text(), L"");
    EXPECT_FALSE(s.dialog.top_view().waiting());
    // The focus starts on the list, where Enter presses "UNZIP".
    EXPECT_EQ(GetFocus(), s.control(TAVRINE_IDC_FILE_LIST));
    EXPECT_EQ(SendMessageW(s.window(), DM_GETDEFID, 0, 0), MAKELRESULT(TAVRINE_IDC_UNZIP, DC_HASDEFID));
    EXPECT_NE(SendMessageW(s.window(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(s.window(), WM_GETICON, ICON_SMALL, 0), 0);
}

// The information box, where a file's summary shows, speaks in the face and
// size of every other control.
TEST_F(DialogTest, EveryTextIsInTheDialogsFont) {
    const auto dialog_font = SendMessageW(s.window(), WM_GETFONT, 0, 0);
    ASSERT_NE(dialog_font, 0);
    std::vector<Placement> every(std::begin(kLayout), std::end(kLayout));
    every.insert(every.end(), std::begin(kStripLayout), std::end(kStripLayout));
    for (const Placement& at : every) {
        if (at.id == TAVRINE_IDC_PROGRESS_BAR) continue;  // it draws no text
        EXPECT_EQ(SendMessageW(s.control(at.id), WM_GETFONT, 0, 0), dialog_font) << at.id;
    }
}

TEST_F(DialogTest, ControlsSitWhereTheLayoutPutsThem) {
    const RECT client = pixels_of(s.window(), {0, 0, kLayoutWidth, kLayoutHeight});
    RECT actual{};
    GetClientRect(s.window(), &actual);
    EXPECT_EQ(actual.right, client.right);
    EXPECT_EQ(actual.bottom, client.bottom);
    const LONG strip_start = pixels_of(s.window(), {kOriginalWidth, 0, 0, 0}).left;
    std::vector<Placement> every(std::begin(kLayout), std::end(kLayout));
    every.insert(every.end(), std::begin(kStripLayout), std::end(kStripLayout));
    for (const Placement& at : every) {
        SCOPED_TRACE(at.id);
        const RECT area = place_of(s.window(), s.control(at.id));
        // The original controls keep the original area, grown or not, and
        // the strip's stay in the layout.
        const bool original = &at - every.data() < static_cast<std::ptrdiff_t>(std::size(kLayout));
        EXPECT_EQ(area.left < strip_start, original);
        EXPECT_LE(area.right, original ? strip_start : client.right);
        // As the dialog manager places a control: its place and its size
        // each converted, so that the four fields map one by one.
        RECT expected{at.x, at.y, at.width, at.height};
        MapDialogRect(s.window(), &expected);
        EXPECT_EQ(area.left, expected.left);
        EXPECT_EQ(area.top, expected.top);
        if (at.id == TAVRINE_IDC_RETURNS) {
            // Closed, a drop-down list takes the height its font gives it:
            // it must leave the row below free.
            EXPECT_LE(area.bottom - area.top, pixels_of(s.window(), {0, 0, 0, 14}).bottom);
        } else {
            EXPECT_EQ(area.bottom - area.top, expected.bottom);
        }
        if (at.may_grow) {
            EXPECT_GE(area.right - area.left, expected.right);
        } else {
            EXPECT_EQ(area.right - area.left, expected.right);
        }
        if (at.text != nullptr) {
            EXPECT_EQ(s.text(at.id), at.text);
        }
    }
    const auto list_style = static_cast<DWORD>(GetWindowLongPtrW(s.control(TAVRINE_IDC_FILE_LIST), GWL_STYLE));
    EXPECT_TRUE(list_style & LBS_EXTENDEDSEL);
    EXPECT_FALSE(list_style & LBS_SORT);
    EXPECT_TRUE(list_style & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongPtrW(s.control(TAVRINE_IDC_PROGRESS_BAR), GWL_STYLE) & PBS_SMOOTH);
    const auto info_style = static_cast<DWORD>(GetWindowLongPtrW(s.control(TAVRINE_IDC_INFO_BOX), GWL_STYLE));
    EXPECT_TRUE(info_style & ES_READONLY);
    EXPECT_TRUE(info_style & ES_MULTILINE);
    const auto preview_style = static_cast<DWORD>(GetWindowLongPtrW(s.control(TAVRINE_IDC_PREVIEW), GWL_STYLE));
    EXPECT_EQ(preview_style & SS_TYPEMASK, DWORD{SS_OWNERDRAW});
    EXPECT_TRUE(preview_style & SS_NOTIFY);  // the mouse reaches it, for its tip
    const auto path_style = static_cast<DWORD>(GetWindowLongPtrW(s.control(TAVRINE_IDC_OUTPUT_FOLDER_PATH), GWL_STYLE));
    EXPECT_EQ(path_style & SS_ELLIPSISMASK, DWORD{SS_PATHELLIPSIS});
}

// At 100 % (96 dots per inch, as on this display) the whole window, frame
// and all, fits a screen of 800 by 600 less a task bar of 40 pixels, and
// needs no scroll bar.
TEST_F(DialogTest, TheWholeWindowFitsAnEightHundredBySixHundredScreen) {
    ASSERT_EQ(GetDpiForWindow(s.window()), 96u);
    RECT window{};
    GetWindowRect(s.window(), &window);
    EXPECT_LE(window.right - window.left, 800);
    EXPECT_LE(window.bottom - window.top, 560);
    EXPECT_FALSE(has_style(s.window(), WS_HSCROLL));
    EXPECT_FALSE(has_style(s.window(), WS_VSCROLL));
}

struct ScrollCase {
    const char* name;
    int width, height;  // the client area without bars, in dialog units
    bool across, down;  // the bars it gets
};

class ScrollTest : public testing::TestWithParam<ScrollCase> {
protected:
    Session s;
};

// A window smaller than the layout (a screen too small for it at 200 %,
// say) gets the scroll bars it needs; at their far ends the last control
// of the strip is in sight, back at their start every control is where the
// layout puts it, the focus moved to a control brings it into sight, and
// at full size again the bars go.
TEST_P(ScrollTest, KeepsEveryControlWithinReach) {
    const ScrollCase& c = GetParam();
    const HWND dialog = s.window();
    ASSERT_NE(dialog, nullptr);
    const RECT layout = pixels_of(dialog, {0, 0, kLayoutWidth, kLayoutHeight});
    const RECT client = pixels_of(dialog, {0, 0, c.width, c.height});
    const SIZE small = window_for_client(dialog, {client.right, client.bottom});
    SetWindowPos(dialog, nullptr, 0, 0, small.cx, small.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump(dialog);
    EXPECT_EQ(has_style(dialog, WS_VSCROLL), c.down);

    if (c.across) SendMessageW(dialog, WM_HSCROLL, SB_BOTTOM, 0);
    if (c.down) SendMessageW(dialog, WM_VSCROLL, SB_BOTTOM, 0);
    pump(dialog);
    RECT shown{};
    GetClientRect(dialog, &shown);
    const POINT offset = s.dialog.scroller().offset();
    EXPECT_EQ(offset.x, c.across ? layout.right - shown.right : 0);
    EXPECT_EQ(offset.y, c.down ? layout.bottom - shown.bottom : 0);
    const RECT last = place_of(dialog, s.control(TAVRINE_IDC_OPEN_FOLDER));
    EXPECT_LE(last.right, shown.right);
    EXPECT_LE(last.bottom, shown.bottom);
    EXPECT_GE(last.left, 0);

    SendMessageW(dialog, WM_HSCROLL, SB_TOP, 0);
    SendMessageW(dialog, WM_VSCROLL, SB_TOP, 0);
    pump(dialog);
    EXPECT_EQ(place_of(dialog, s.control(TAVRINE_IDC_UNZIP)).left, pixels_of(dialog, {263, 186, 0, 0}).left);
    EXPECT_EQ(place_of(dialog, s.control(TAVRINE_IDC_UNZIP)).top, pixels_of(dialog, {263, 186, 0, 0}).top);

    // The keyboard's focus brings its control into sight: the strip's
    // corner, the original area's, and back to the first.
    for (const int id : {TAVRINE_IDC_ADD_FOLDER, TAVRINE_IDC_UNZIP, TAVRINE_IDC_BROWSE}) {
        SCOPED_TRACE(id);
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(s.control(id)), TRUE);
        pump(dialog);
        EXPECT_EQ(GetFocus(), s.control(id));
        const RECT focused = place_of(dialog, s.control(id));
        EXPECT_GE(focused.left, 0);
        EXPECT_GE(focused.top, 0);
        EXPECT_LE(focused.right, shown.right);
        EXPECT_LE(focused.bottom, shown.bottom);
    }
    // So does Tab, as the dialog manager moves the focus for it.
    s.key(s.control(TAVRINE_IDC_UNZIP), VK_TAB);
    ASSERT_NE(GetFocus(), s.control(TAVRINE_IDC_UNZIP));
    const RECT tabbed = place_of(dialog, GetFocus());
    EXPECT_GE(tabbed.left, 0);
    EXPECT_GE(tabbed.top, 0);
    EXPECT_LE(tabbed.right, shown.right);
    EXPECT_LE(tabbed.bottom, shown.bottom);

    // Scrolled and then enlarged: the controls come back to their places.
    if (c.across) SendMessageW(dialog, WM_HSCROLL, SB_BOTTOM, 0);
    if (c.down) SendMessageW(dialog, WM_VSCROLL, SB_BOTTOM, 0);
    const SIZE whole = window_for_client(dialog, {layout.right, layout.bottom});
    SetWindowPos(dialog, nullptr, 0, 0, whole.cx, whole.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump(dialog);
    EXPECT_FALSE(has_style(dialog, WS_HSCROLL));
    EXPECT_FALSE(has_style(dialog, WS_VSCROLL));
    EXPECT_EQ(s.dialog.scroller().offset().x, 0);
    EXPECT_EQ(s.dialog.scroller().offset().y, 0);
    EXPECT_EQ(place_of(dialog, s.control(TAVRINE_IDC_BROWSE)).left, pixels_of(dialog, {7, 7, 0, 0}).left);
    EXPECT_EQ(place_of(dialog, s.control(TAVRINE_IDC_BROWSE)).top, pixels_of(dialog, {7, 7, 0, 0}).top);
}

// A bar takes room from the other direction: the original area's height
// less a bar is too low for the layout.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ScrollTest,
    testing::Values(ScrollCase{"the_whole_layout", kLayoutWidth, kLayoutHeight, false, false},
                    ScrollCase{"narrower_by_the_strip", kOriginalWidth, kLayoutHeight + 30, true, false},
                    ScrollCase{"the_original_area", kOriginalWidth, kLayoutHeight, true, true},
                    ScrollCase{"lower", kLayoutWidth + 30, kLayoutHeight / 2, false, true},
                    ScrollCase{"half_each_way", kLayoutWidth / 2, kLayoutHeight / 2, true, true}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, TheSystemMenuOffersTheAboutCommand) {
    const HMENU menu = GetSystemMenu(s.window(), FALSE);
    ASSERT_NE(menu, nullptr);
    wchar_t text[64] = {};
    ASSERT_GT(GetMenuStringW(menu, TAVRINE_IDM_ABOUT, text, 64, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, L"&About tavrine...");
    EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), static_cast<UINT>(TAVRINE_IDM_ABOUT));
}

struct OptionCase {
    const char* name;
    int radio;
    bool is_precision;
    const char* value;
    const char* text;
};

class OptionControlTest : public testing::TestWithParam<OptionCase> {
protected:
    Session s;
};

// Each radio sets its own option only, explains itself, and stays the one
// checked radio of its group without touching the other group. The
// "original" rows click an already checked radio, which sets its value again.
TEST_P(OptionControlTest, SetsItsOptionAndExplainsIt) {
    const OptionCase& c = GetParam();
    ASSERT_NE(s.window(), nullptr);
    s.options.precision = "unchanged";
    s.options.parse = "unchanged";
    s.click(c.radio);
    EXPECT_EQ(s.info(), c.text);
    EXPECT_EQ(c.is_precision ? s.options.precision : s.options.parse, c.value);
    EXPECT_EQ(c.is_precision ? s.options.parse : s.options.precision, "unchanged");
    for (const int id : kPrecisionRadios) {
        EXPECT_EQ(s.checked(id), c.is_precision ? id == c.radio : id == TAVRINE_IDC_PRECISION_ORIGINAL) << id;
    }
    for (const int id : kParseRadios) {
        EXPECT_EQ(s.checked(id), c.is_precision ? id == TAVRINE_IDC_PARSE_ORIGINAL : id == c.radio) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Radios, OptionControlTest,
    testing::Values(
        OptionCase{"cm", TAVRINE_IDC_PRECISION_CM, true, "cm",
                   "Coordinates are written with 1 centimeter\r\nprecision, which equals 0.01 meters."},
        OptionCase{"mm", TAVRINE_IDC_PRECISION_MM, true, "mm",
                   "Coordinates are written with 1 millimeter\r\nprecision, which equals 0.001 meters."},
        OptionCase{"tenth_mm", TAVRINE_IDC_PRECISION_TENTH_MM, true, "0.1mm",
                   "Coordinates are written with 0.1 millimeter\r\nprecision, which equals 0.0001 meters."},
        OptionCase{"hundredth_mm", TAVRINE_IDC_PRECISION_HUNDREDTH_MM, true, "0.01mm",
                   "Coordinates are written with 10 micrometer\r\nprecision, which equals 0.00001 meters."},
        OptionCase{"thousandth_mm", TAVRINE_IDC_PRECISION_THOUSANDTH_MM, true, "0.001mm",
                   "Coordinates are written with 1 micrometer\r\nprecision, which equals 0.000001 meters."},
        OptionCase{"precision_original", TAVRINE_IDC_PRECISION_ORIGINAL, true, "original",
                   "The coordinates are written with the full\r\nprecision stored in the KVR/LAS files."},
        OptionCase{"xyz", TAVRINE_IDC_PARSE_XYZ, false, "xyz", "Only the xyz coordinates are written."},
        OptionCase{"xyzi", TAVRINE_IDC_PARSE_XYZI, false, "xyzi",
                   "Only the xyz coordinates and the\r\nintensities are written."},
        OptionCase{"xyzirgb", TAVRINE_IDC_PARSE_XYZIRGB, false, "xyziRGB",
                   "The xyz coordinates, the intensities, and\r\nthe RGB colors are written."},
        OptionCase{"xyzrgb", TAVRINE_IDC_PARSE_XYZRGB, false, "xyzRGB",
                   "The xyz coordinates and the RGB colors\r\nare written."},
        OptionCase{"parse_original", TAVRINE_IDC_PARSE_ORIGINAL, false, "original",
                   "The xyziRGB information actually stored\r\nin the KVR/LAS file is written."}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

struct ForcedCase {
    const char* name;
    std::vector<int> clicks;
    bool pts_checked, txt_checked, csv_checked;
    const char* forced;  // empty: none
    const char* text;
};

class ForcedFormatGroupTest : public testing::TestWithParam<ForcedCase> {
protected:
    Session s;
};

TEST_P(ForcedFormatGroupTest, KeepsAtMostOneBoxChecked) {
    const ForcedCase& c = GetParam();
    ASSERT_NE(s.window(), nullptr);
    for (const int box : c.clicks) s.click(box);
    EXPECT_EQ(s.checked(TAVRINE_IDC_FORCE_PTS), c.pts_checked);
    EXPECT_EQ(s.checked(TAVRINE_IDC_FORCE_TXT), c.txt_checked);
    EXPECT_EQ(s.checked(TAVRINE_IDC_FORCE_CSV), c.csv_checked);
    EXPECT_FALSE(s.checked(TAVRINE_IDC_FORCE_XYZ));
    EXPECT_EQ(s.options.force.value_or(""), c.forced);
    EXPECT_EQ(s.options.force.has_value(), *c.forced != '\0');
    EXPECT_EQ(s.info(), c.text);
}

constexpr int kPts = TAVRINE_IDC_FORCE_PTS, kTxt = TAVRINE_IDC_FORCE_TXT, kCsv = TAVRINE_IDC_FORCE_CSV;
constexpr const char* kCsvHelp = "Force unzipping to CSV, with a\r\nfirst line of column names.";

INSTANTIATE_TEST_SUITE_P(
    Boxes, ForcedFormatGroupTest,
    testing::Values(ForcedCase{"pts", {kPts}, true, false, false, "pts", "Force unzipping to PTS."},
                    ForcedCase{"txt", {kTxt}, false, true, false, "txt", "Force unzipping to TXT."},
                    ForcedCase{"pts_then_txt", {kPts, kTxt}, false, true, false, "txt", "Force unzipping to TXT."},
                    ForcedCase{"txt_then_pts", {kTxt, kPts}, true, false, false, "pts", "Force unzipping to PTS."},
                    ForcedCase{"txt_twice", {kTxt, kTxt}, false, false, false, "", "Unzipping to original format."},
                    ForcedCase{"pts_twice", {kPts, kPts}, false, false, false, "", "Unzipping to original format."},
                    ForcedCase{"csv", {kCsv}, false, false, true, "csv", kCsvHelp},
                    ForcedCase{"txt_then_csv", {kTxt, kCsv}, false, false, true, "csv", kCsvHelp},
                    ForcedCase{"csv_then_pts", {kCsv, kPts}, true, false, false, "pts", "Force unzipping to PTS."},
                    ForcedCase{"csv_twice", {kCsv, kCsv}, false, false, false, "", "Unzipping to original format."}),
    [](const testing::TestParamInfo<ForcedCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, OverwriteBoxSetsTheOption) {
    s.click(TAVRINE_IDC_OVERWRITE);
    EXPECT_TRUE(s.checked(TAVRINE_IDC_OVERWRITE));
    EXPECT_TRUE(s.options.overwrite);
    EXPECT_EQ(s.info(), "Overwrite existing files.");
    s.click(TAVRINE_IDC_OVERWRITE);
    EXPECT_FALSE(s.checked(TAVRINE_IDC_OVERWRITE));
    EXPECT_FALSE(s.options.overwrite);
    EXPECT_EQ(s.info(), "Do not overwrite existing files.");
}

TEST_F(DialogTest, LineEndBoxSetsTheOption) {
    s.click(TAVRINE_IDC_LINE_END_LF);
    EXPECT_TRUE(s.checked(TAVRINE_IDC_LINE_END_LF));
    EXPECT_EQ(s.options.line_end, std::optional<std::string>("lf"));
    EXPECT_EQ(s.info(), "Lines end in LF alone, as Unix tools expect.");
    s.click(TAVRINE_IDC_LINE_END_LF);
    EXPECT_FALSE(s.checked(TAVRINE_IDC_LINE_END_LF));
    EXPECT_FALSE(s.options.line_end.has_value());
    EXPECT_EQ(s.info(), "Lines end in CR LF (default).");
}

TEST_F(DialogTest, BrowseAddsEachFileOnce) {
    s.browse({"C:\\data\\north\\a.kvr", "C:\\data\\south\\b.las"});
    s.browse({"C:\\data\\north\\a.kvr", "C:\\data\\south\\b.las"});
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"a.kvr", "b.las"}));
    // A same-named file of another folder is another entry, in the order of adding.
    s.browse({"C:\\data\\south\\a.kvr", "C:\\data\\north\\a.kvr"});
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"a.kvr \xe2\x80\x94 north", "b.las", "a.kvr \xe2\x80\x94 south"}));
    ASSERT_EQ(s.list.size(), 3u);
    EXPECT_EQ(s.list.path(2), "C:\\data\\south\\a.kvr");
    s.browse({});  // cancelled
    EXPECT_EQ(s.browse_count, 4);
    EXPECT_EQ(s.lines().size(), 3u);
}

struct DeleteCase {
    const char* name;
    std::vector<int> selected;
    std::vector<std::string> remaining;
};

class DeleteTest : public testing::TestWithParam<DeleteCase> {
protected:
    Session s;
};

TEST_P(DeleteTest, RemovesTheSelectedLines) {
    ASSERT_NE(s.window(), nullptr);
    s.browse({"C:\\d\\a.las", "C:\\d\\b.las", "C:\\d\\c.las", "C:\\d\\d.las", "C:\\d\\e.las"});
    for (const int line : GetParam().selected) s.click_line(line, true);
    s.click(TAVRINE_IDC_DELETE);
    EXPECT_EQ(s.lines(), GetParam().remaining);
    ASSERT_EQ(s.list.size(), GetParam().remaining.size());
    for (size_t i = 0; i < GetParam().remaining.size(); ++i) {
        EXPECT_EQ(s.list.path(i), "C:\\d\\" + GetParam().remaining[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, DeleteTest,
    testing::Values(DeleteCase{"lines_2_and_4_of_five", {1, 3}, {"a.las", "c.las", "e.las"}},
                    DeleteCase{"first_and_last", {0, 4}, {"b.las", "c.las", "d.las"}},
                    DeleteCase{"all_five", {0, 1, 2, 3, 4}, {}},
                    DeleteCase{"nothing_selected", {}, {"a.las", "b.las", "c.las", "d.las", "e.las"}}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// Each line's tip is its whole path; lines of one name show their folders.
TEST_F(DialogTest, LinesOfEqualNamesShowTheirFolders) {
    s.browse({"C:\\survey\\north\\a.las", "C:\\survey\\south\\a.las", "C:\\s\\b.las"});
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"a.las \xe2\x80\x94 north", "a.las \xe2\x80\x94 south", "b.las"}));
    EXPECT_EQ(s.dialog.file_list().tip(0), L"C:\\survey\\north\\a.las");
    EXPECT_EQ(s.dialog.file_list().tip(2), L"C:\\s\\b.las");
}

TEST_F(DialogTest, TheDeleteKeyRemovesTheSelectedLines) {
    s.browse({"C:\\d\\a.las", "C:\\d\\b.las", "C:\\d\\c.las"});
    s.click_line(1, false);
    s.key(s.control(TAVRINE_IDC_FILE_LIST), VK_DELETE);
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"a.las", "c.las"}));
    EXPECT_EQ(s.list.size(), 2u);
}

TEST_F(DialogTest, ClearEmptiesTheList) {
    s.browse({"C:\\d\\a.las", "C:\\d\\b.las"});
    s.click(TAVRINE_IDC_CLEAR);
    EXPECT_TRUE(s.lines().empty());
    EXPECT_EQ(s.list.size(), 0u);
    s.browse({"C:\\d\\b.las"});
    EXPECT_EQ(s.lines(), std::vector<std::string>{"b.las"});
}

struct SummaryCase {
    const char* name;
    std::vector<int> clicks;  // the first plain, the others with Ctrl
    int moved_away;           // line whose file goes after listing, or -1
    int focus;                // line summarised, or -1 for an empty box
    const char* report;       // what follows the path line
};

class SummaryTest : public testing::TestWithParam<SummaryCase> {
protected:
    Session s;
};

// The box shows the focus line's path, a line break and its report; the
// files' point counts differ, so a report of the wrong line shows.
TEST_P(SummaryTest, ShowsTheFocusLine) {
    const SummaryCase& c = GetParam();
    ASSERT_NE(s.window(), nullptr);
    tavrine::test::TempDir dir;
    const std::string paths[] = {dir.file("a.las"), dir.file("b.las")};
    const int counts[] = {3, 5};
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(write_las(paths[i], counts[i]));
    s.browse({paths[0], paths[1]});
    if (c.moved_away >= 0) std::filesystem::rename(paths[c.moved_away], dir.file("elsewhere.las"));
    for (size_t i = 0; i < c.clicks.size(); ++i) s.click_line(c.clicks[i], i > 0);
    if (c.focus < 0) {
        EXPECT_EQ(s.info(), "");
        return;
    }
    const std::string start = paths[c.focus] + "\r\n" + c.report;
    EXPECT_TRUE(s.info().starts_with(start)) << s.info();
    if (c.moved_away >= 0) {
        EXPECT_EQ(s.info(), start);
        return;
    }
    EXPECT_NE(s.info().find("\r\nnumber of point records " + std::to_string(counts[c.focus]) + "\r\n"),
              std::string::npos)
        << s.info();
    std::string full;
    summarize(s.list, static_cast<size_t>(c.focus), full);
    // Under the report, the file's coordinate system: these state none.
    EXPECT_EQ(s.info(), paths[c.focus] + "\r\n" + full + "coordinate system: none\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SummaryTest,
    testing::Values(SummaryCase{"one_selected", {0}, -1, 0, "LAS version: 1.2\r\n"},
                    SummaryCase{"two_selected_focus_on_the_second", {0, 1}, -1, 1, "LAS version: 1.2\r\n"},
                    SummaryCase{"moved_away_after_listing", {1}, 1, 1, "ERROR: cannot open file."},
                    SummaryCase{"selection_undone", {0, 0}, -1, -1, ""}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// Paths dropped on the list and given on the command line are expanded as
// the command line expands them: a folder stands for its .las and .kvr files.
TEST_F(DialogTest, DroppedFilesAndFoldersAreListed) {
    tavrine::test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    for (const char* name : {"one.las", "folder/b.kvr", "folder/a.las", "folder/notes.txt", "two.LAS"}) {
        tavrine::test::write_file(dir.path() / name, "");
    }
    s.dialog.add_inputs({dir.file("one.las"), dir.file("folder")});
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"one.las", "a.las", "b.kvr"}));
    s.drop({(dir.path() / "two.LAS").wstring(), (dir.path() / "folder").wstring()});
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"one.las", "a.las", "b.kvr", "two.LAS"}));
}

TEST_F(DialogTest, NamesBeyondAsciiAreListedAndShown) {
    s.drop({L"C:\\caf\u00e9\\\u65e5\u672c.las"});
    s.browse({"C:\\d\\t\xc3\xa4 le.las"});
    EXPECT_EQ(s.lines(), (std::vector<std::string>{"\xe6\x97\xa5\xe6\x9c\xac.las", "t\xc3\xa4 le.las"}));
    ASSERT_EQ(s.list.size(), 2u);
    EXPECT_EQ(s.list.path(0), "C:\\caf\xc3\xa9\\\xe6\x97\xa5\xe6\x9c\xac.las");
}

struct AboutCase {
    const char* name;
    bool from_menu;
};

class AboutBoxTest : public testing::TestWithParam<AboutCase> {
protected:
    Session s;
};

TEST_P(AboutBoxTest, NamesTheVersion) {
    ASSERT_NE(s.window(), nullptr);
    std::string title;
    bool has_icon = false;
    {
        ModalInspector inspector(L"About Tavrine", [&](HWND about) {
            title = window_text(GetDlgItem(about, TAVRINE_IDC_ABOUT_TITLE));
            for (HWND child = GetWindow(about, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
                has_icon = has_icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
            }
        });
        if (GetParam().from_menu) {
            SendMessageW(s.window(), WM_SYSCOMMAND, TAVRINE_IDM_ABOUT, 0);
        } else {
            s.click(TAVRINE_IDC_ABOUT);
        }
        EXPECT_TRUE(inspector.seen());
    }
    EXPECT_EQ(title, "Tavrine 1.0");
    EXPECT_TRUE(has_icon);
    EXPECT_TRUE(s.dialog.is_open());
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxTest,
                         testing::Values(AboutCase{"about_button", false}, AboutCase{"system_menu", true}),
                         [](const testing::TestParamInfo<AboutCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, EscapeClosesTheWindow) {
    s.key(s.control(TAVRINE_IDC_FILE_LIST), VK_ESCAPE);
    EXPECT_FALSE(s.dialog.is_open());
}

TEST_F(DialogTest, UnzipOnAnEmptyListChangesNothing) {
    SetWindowTextW(s.control(TAVRINE_IDC_STATUS_LINE), L"earlier message");
    s.click(TAVRINE_IDC_UNZIP);
    EXPECT_FALSE(s.dialog.running());
    EXPECT_EQ(s.status(), "earlier message");
    EXPECT_TRUE(s.dialog.is_open());
}

}  // namespace
}  // namespace tavrine::win32::test
