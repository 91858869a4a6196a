/*
 * Checks which path names are refused on Windows and with what message, and that other systems
 * refuse none of them. One table serves both: the build picks whether the expected message or an
 * empty string is compared. An empty result means the name is taken.
 */
#include "platform/name_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrine {
namespace {

using platform::name_refusal;

// What Windows would do with each name, and on POSIX nothing: there every
// name is a file's, whatever it ends in.
TEST(NameRules, DevicesAndNamesWindowsWouldChangeAreRefusedThereOnly) {
    // The message quotes only the offending part of the path, not the whole: out/CON/a.pts is
    // refused for 'CON', so folders are checked as well as the last name.
    struct Case {
        const char* path;
        const char* windows;  // the refusal on Windows; "" when taken
    };
    // A device name is recognised without regard to case, by what stands before the first dot with
    // trailing spaces dropped: "con .las" and "prn.tar.gz" both count. The digits run from 1 to 9,
    // superscript ones included, so COM0 and COM10 are ordinary names. The device refusal comes
    // before the one for a trailing dot, as "aux.las." shows, and for "a.las. " the very last
    // character decides the wording.
    const Case cases[] = {
        {"aux.las", "'aux.las' is a device name on Windows"},
        {"AUX", "'AUX' is a device name on Windows"},
        {"Con.Las", "'Con.Las' is a device name on Windows"},
        {"prn.tar.gz", "'prn.tar.gz' is a device name on Windows"},
        {"NUL.kvr", "'NUL.kvr' is a device name on Windows"},
        {"nul:", "'nul:' is a device name on Windows"},
        {"con .las", "'con .las' is a device name on Windows"},
        {"COM1.las", "'COM1.las' is a device name on Windows"},
        {"com9", "'com9' is a device name on Windows"},
        {"LPT5.kvr", "'LPT5.kvr' is a device name on Windows"},
        {"COM\xC2\xB9.las", "'COM\xC2\xB9.las' is a device name on Windows"},
        {"lpt\xC2\xB3", "'lpt\xC2\xB3' is a device name on Windows"},
        {"CONIN$", "'CONIN$' is a device name on Windows"},
        {"tiles\\aux.las", "'aux.las' is a device name on Windows"},
        {"C:\\data\\com1.las", "'com1.las' is a device name on Windows"},
        {"C:aux.las", "'aux.las' is a device name on Windows"},
        {"\\\\.\\COM1", "'COM1' is a device name on Windows"},
        {"out/CON/a.pts", "'CON' is a device name on Windows"},
        {"aux.las.", "'aux.las.' is a device name on Windows"},
        {"a.las.", "'a.las.' ends in a dot, which Windows drops from names"},
        {"a.las...", "'a.las...' ends in a dot, which Windows drops from names"},
        {"out2 ", "'out2 ' ends in a space, which Windows drops from names"},
        {"out2 \\a.pts", "'out2 ' ends in a space, which Windows drops from names"},
        {"tiles./a.las", "'tiles.' ends in a dot, which Windows drops from names"},
        {"a.las. ", "'a.las. ' ends in a space, which Windows drops from names"},
        // Taken: no device's name, or the name as the system spells it.
        {"a.las", ""},
        {"auxiliary.las", ""},
        {"console.las", ""},
        {"COM0.las", ""},
        {"COM10.las", ""},
        {"LPT.las", ""},
        {"xcon.las", ""},
        {"my tiles\\", ""},
        {".\\a.las", ""},
        {"..\\tiles\\a.las", ""},
        {"C:", ""},
        {"Z:out", ""},
        {".hidden.las", ""},
        {"\\\\server\\share\\a.las", ""},
        // Taken by the system exactly as spelled.
        {"\\\\?\\C:\\data\\aux.las", ""},
        {"\\\\?\\C:\\data\\a.las.", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
#ifdef _WIN32
        EXPECT_EQ(name_refusal(c.path), c.windows);
#else
        EXPECT_EQ(name_refusal(c.path), "");
#endif
    }
}

}  // namespace
}  // namespace tavrine
