#include "convert/output_clash.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_system_traits.h"

namespace tavrine {
namespace {

TEST(OutputClash, SameNameBelowTheFolderButForTheExtension) {
    struct Case {
        std::vector<InputFile> files;
        int first;  // -1: no clash
        int second;
    };
    // Letter case counts where the file system tells it apart, not on Windows.
    const int case_twin_first = test::kNamesDifferByCase ? -1 : 0;
    const int case_twin_second = test::kNamesDifferByCase ? -1 : 1;
    const Case cases[] = {
        {{}, -1, -1},
        {{{"x/a.las", 2}, {"y/b.las", 2}, {"x/sub/a.las", 2}}, -1, -1},
        {{{"x/a.las", 2}, {"y/b.las", 2}, {"y/a.las", 2}}, 0, 2},
        {{{"x/a.las", 2}, {"x/a.kvr", 2}}, 0, 1},
        {{{"x/a.las", 2}, {"x/A.las", 2}}, case_twin_first, case_twin_second},
        {{{"t/sub/a.las", 2}, {"u/sub/a.KVR", 2}}, 0, 1},
        {{{"t/sub/a.las", 2}, {"u/sub/a.las", 6}}, -1, -1},  // sub/a and a
        {{{"d/ab", 2}, {"e/ab.las", 2}}, 0, 1},   // "ab" becomes ab.pts too
        {{{"p/b.las", 2}, {"q/c.las", 2}, {"r/c.kvr", 2}, {"s/b.kvr", 2}}, 1, 2},  // the first pair found in order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.empty() ? std::string("none") : c.files.back().path);
        const auto clash = find_output_clash(c.files);
        if (c.first < 0) {
            EXPECT_FALSE(clash);
        } else {
            ASSERT_TRUE(clash);
            EXPECT_EQ(clash->first, &c.files[static_cast<size_t>(c.first)]);
            EXPECT_EQ(clash->second, &c.files[static_cast<size_t>(c.second)]);
        }
    }
}

}  // namespace
}  // namespace tavrine
