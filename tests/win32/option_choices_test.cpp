// The option controls' values, labels and texts, which the library owns.

#include "win32/option_choices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tavrine/app/option_help.h"
#include "tavrine/option_values.h"
#include "win32/resource_ids.h"

namespace tavrine::win32 {
namespace {

// Every radio stands for a value the conversion takes, with a label and a
// help text to show.
TEST(OptionChoices, EveryRadioIsAValueOfTheLibrary) {
    // Each group pairs the radios of one option with the library's values for it, and with the
    // option name under which option_help finds their texts.
    const struct {
        std::span<const ValueChoice> choices;
        std::span<const OptionValue> values;
        std::string_view option;
    } groups[] = {{parse_string_choices(), parse_string_values(), "parse"},
                  {precision_choices(), precision_values(), "precision"}};
    for (const auto& group : groups) {
        for (const ValueChoice& choice : group.choices) {
            const OptionValue& value = value_named(group.values, choice.value);
            // value_named answers an unknown name with a value whose name is empty, as "km" shows
            // below. This comparison therefore fails for a radio whose value the library does not
            // have.
            EXPECT_EQ(value.name, choice.value);
            EXPECT_FALSE(value.label.empty()) << choice.value;
            EXPECT_FALSE(option_help(group.option, choice.value).empty()) << choice.value;
        }
    }
    // The loops above would pass on an empty list, so the counts are fixed here. Adding or
    // removing a radio means changing them.
    EXPECT_EQ(parse_string_choices().size(), 5u);
    EXPECT_EQ(precision_choices().size(), 6u);
    EXPECT_EQ(value_named(precision_values(), "0.1mm").label, "0.1 mm");
    EXPECT_TRUE(value_named(precision_values(), "km").name.empty());
}

// One click on a box of the forced formats: which box, its state after the click, and the format
// and text that must follow. An empty force means that no format is forced and the original one is
// used.
struct ForcedCase {
    const char* name;
    int box;
    bool checked;  // after the click
    std::optional<std::string> force;
    std::string info;
};

class ForcedFormatTest : public testing::TestWithParam<ForcedCase> {};

TEST_P(ForcedFormatTest, FollowsTheClick) {
    const ForcedFormat forced = forced_format_after_click(GetParam().box, GetParam().checked);
    EXPECT_EQ(forced.force, GetParam().force);
    EXPECT_EQ(forced.info, GetParam().info);
}

// Unchecking PTS, TXT or CSV gives the same answer, no forced format. The XYZ box differs: even
// unchecked it forces "txt", with a text of its own. A text of two lines breaks with CR LF inside
// the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForcedFormatTest,
    testing::Values(ForcedCase{"pts_checked", TAVRINE_IDC_FORCE_PTS, true, "pts", "Force unzipping to PTS."},
                    ForcedCase{"txt_checked", TAVRINE_IDC_FORCE_TXT, true, "txt", "Force unzipping to TXT."},
                    ForcedCase{"pts_unchecked", TAVRINE_IDC_FORCE_PTS, false, std::nullopt,
                               "Unzipping to original format."},
                    ForcedCase{"txt_unchecked", TAVRINE_IDC_FORCE_TXT, false, std::nullopt,
                               "Unzipping to original format."},
                    ForcedCase{"csv_checked", TAVRINE_IDC_FORCE_CSV, true, "csv",
                               "Force unzipping to CSV, with a\r\nfirst line of column names."},
                    ForcedCase{"csv_unchecked", TAVRINE_IDC_FORCE_CSV, false, std::nullopt,
                               "Unzipping to original format."},
                    ForcedCase{"xyz_whatever_its_state", TAVRINE_IDC_FORCE_XYZ, false, "txt", "Unzipping to XYZ."}),
    [](const testing::TestParamInfo<ForcedCase>& info) { return std::string(info.param.name); });

// The checked box gives the value "lf". The unchecked one gives no value rather than a name for CR
// LF, and only its text says that this is the default.
TEST(LineEndChoice, FollowsTheClick) {
    const LineEndChoice on = line_end_after_click(true);
    EXPECT_EQ(on.line_end, std::optional<std::string>("lf"));
    EXPECT_EQ(on.info, "Lines end in LF alone, as Unix tools expect.");
    const LineEndChoice off = line_end_after_click(false);
    EXPECT_EQ(off.line_end, std::nullopt);
    EXPECT_EQ(off.info, "Lines end in CR LF (default).");
}

// The box has a text for either state, so the line is never left blank or showing the previous
// state's words.
TEST(OverwriteInfo, SaysWhatTheBoxMeans) {
    EXPECT_EQ(overwrite_info(true), "Overwrite existing files.");
    EXPECT_EQ(overwrite_info(false), "Do not overwrite existing files.");
}

// The Qt dialog's words, the folder on a line of its own.
TEST(OutputInfo, SaysWhereTheOutputsGo) {
    EXPECT_EQ(output_beside_info(), "Outputs are written beside their inputs.");
    // The folder is put in as it was given, between two CR LF breaks, so a long path does not
    // share its line with other words. The whole text has four lines.
    EXPECT_EQ(output_folder_info("C:\\survey\\text"),
              "Outputs are written into the folder\r\nC:\\survey\\text\r\n(made when missing), under the names "
              "they\r\nwould have beside their inputs.");
}

}  // namespace
}  // namespace tavrine::win32
