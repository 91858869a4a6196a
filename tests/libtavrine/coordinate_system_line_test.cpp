// The dialogs' line under a file's report names its coordinate system.

#include "tavrine/app/coordinate_system_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crs/coordinate_system.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

// The trailing zero byte ends the text inside the record payload, so "PROJCS[nonsense", 15
// characters, becomes 16 bytes.
std::vector<uint8_t> text_bytes(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

TEST(CoordinateSystemLine, NamesTheSystemOrSaysWhyNot) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::vector<LasBuilderVlr> records;
        std::string line;  // on a build with the coordinate library
    };
    const std::vector<Case> cases = {
        {"none.las", {}, "coordinate system: none\r\n"},
        {"keys.las",
         {{.user_id = "LASF_Projection", .record_id = 34735,
           .payload = {1, 0, 1, 0, 0, 0, 1, 0, 0x00, 0x0C, 0, 0, 1, 0, 0x79, 0x7F}}},
         "coordinate system: WGS 84 / UTM zone 33N (EPSG:32633)\r\n"},
        {"nonsense.las",
         {{.user_id = "LASF_Projection", .record_id = 2112, .payload = text_bytes("PROJCS[nonsense")}},
         "coordinate system: in a WKT record that cannot be read\r\n"},
    };
    // The list and the cases are filled in the same order and the names all differ, so one index
    // serves both below. A file that cannot be written ends the test before the two could be
    // compared.
    InputList list;
    for (const Case& c : cases) {
        LasFileBuilder b;
        for (const LasBuilderVlr& record : c.records) b.add_vlr(record);
        ASSERT_TRUE(b.write(dir.file(c.name)));
        list.add(dir.file(c.name));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Without the coordinate library only the case with no records has a line to compare; the
        // other two are skipped there.
        const bool readable = coordinate_systems_available() || cases[i].records.empty();
        if (readable) {
            EXPECT_EQ(coordinate_system_line(list, i), cases[i].line);
        }
    }
    // The list holds three entries, so index 3 is the first beyond the end and gives an empty
    // line, not an error text.
    EXPECT_EQ(coordinate_system_line(list, cases.size()), "");
}

}  // namespace
}  // namespace tavrine
