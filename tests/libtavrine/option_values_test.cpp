// The option vocabulary the programs offer is what the conversion takes.

#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tavrine/app/option_help.h"
#include "tavrine/convert.h"
#include "tavrine/option_values.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

// Every listed value converts a file; every name is unique and labelled.
TEST(OptionValues, EveryValueListedIsTakenByTheConversion) {
    test::TempDir dir;
    ASSERT_TRUE(dir.ok());
    // One small file serves every conversion below, so a failure points to the option value and
    // not to the input.
    LasFileBuilder las(2, 0);
    for (int i = 0; i < 3; ++i) las.add_point({.x = i, .y = i, .z = i, .intensity = 7});
    ASSERT_TRUE(las.write(dir.file("a.las")));
    const std::vector<fs::path> input = {dir.path() / "a.las"};

    // The size is checked first, so results[0] is read only when the single input gave exactly one
    // result. The callers set overwrite because they convert the same file again and again.
    auto converts = [&](const ConvertOptions& options) {
        const std::vector<ConvertResult> results = convert(input, options);
        return results.size() == 1 && results[0].ok;
    };
    for (const OptionValue& value : precision_values()) {
        EXPECT_TRUE(converts({.precision = std::string(value.name), .overwrite = true})) << value.name;
        EXPECT_FALSE(value.label.empty());
        EXPECT_FALSE(option_help("precision", value.name).empty());
        // An empty optional means the value is accepted; a refusal would hold the text to print.
        EXPECT_FALSE(option_value_refusal("precision", value.name));
    }
    for (const OptionValue& value : form_values()) {
        EXPECT_TRUE(converts({.force = std::string(value.name), .overwrite = true})) << value.name;
        EXPECT_FALSE(option_help("force", value.name).empty());
    }
    for (const OptionValue& value : separator_values()) {
        EXPECT_TRUE(converts({.force = "txt", .overwrite = true, .separator = std::string(value.name)})) << value.name;
    }
    for (const OptionValue& value : parse_string_values()) {
        EXPECT_TRUE(converts({.parse = std::string(value.name), .overwrite = true})) << value.name;
        EXPECT_FALSE(option_help("parse", value.name).empty());
    }
    // Each symbol is one character, so the names joined together form a single parse string that
    // uses every listed symbol at once. A longer name would break that, hence the ASSERT.
    std::string letters;
    for (const OptionValue& value : parse_symbol_values()) {
        ASSERT_EQ(value.name.size(), 1u);
        letters += value.name;
        EXPECT_FALSE(value.description.empty());
    }
    EXPECT_TRUE(converts({.parse = letters, .force = "txt", .overwrite = true})) << letters;
    // Pins the entry that ends each list: a value added after it fails here even if the conversion
    // takes it.
    EXPECT_EQ(precision_values().back().name, "original");
    EXPECT_EQ(separator_values().back().name, "space");
    EXPECT_EQ(parse_string_values().back().name, "original");
}

// The conversion refuses a value with the very words of the refusal, which
// the command line prints too.
TEST(OptionValues, ARefusedValueIsRefusedInOneWording) {
    // said is the whole text of the exception: the option with its dashes, a colon, then the
    // refusal.
    struct Case {
        ConvertOptions options;
        std::string said;
    };
    const Case cases[] = {
        {{.precision = "km"}, "--precision: " + *option_value_refusal("precision", "km")},
        {{.force = "ptx"}, "--force: " + *option_value_refusal("force", "ptx")},
        {{.separator = "pipe"}, "--separator: " + *option_value_refusal("separator", "pipe")},
        {{.threads = kMostThreads + 1}, "--threads: " + threads_refusal(std::to_string(kMostThreads + 1))},
    };
    // The input list is empty, so the exception can come only from the check of the options, not
    // from a file. An exception of another type is not caught and fails the test.
    for (const Case& c : cases) {
        try {
            convert(std::vector<fs::path>{}, c.options);
            ADD_FAILURE() << "taken: " << c.said;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.said);
        }
    }
    // The cases above build their expected text with the same function, so this literal is what
    // fixes the wording itself.
    EXPECT_EQ(*option_value_refusal("force", "ptx"), "ptx not in {pts,txt,csv}");
    // Parse strings are not held to the listed names, since symbols can be combined freely, as
    // letters is above.
    EXPECT_FALSE(option_value_refusal("parse", "anything"));
}

}  // namespace
}  // namespace tavrine
