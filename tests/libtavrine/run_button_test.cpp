// A dialog's run button: cancel while a run is on, else start, and a start
// that throws becomes the status line instead of leaving the event loop.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tavrine/app/run_button.h"

namespace tavrine {
namespace {

TEST(RunButton, CancelsStartsOrSaysWhyTheStartFailed) {
    const struct {
        const char* name;
        bool running;
        const char* thrown;  // by the start; null: it starts
        const char* did;     // what was called, in order
        const char* line;    // the status line handed to `failed`
    } cases[] = {
        {"a run is on", true, nullptr, "cancel", ""},
        {"no run is on", false, nullptr, "start", ""},
        {"the start fails", false, "Resource temporarily unavailable", "start failed",
         "ERROR: Resource temporarily unavailable"},
        {"its text holds a line break", false, "no\nthread", "start failed", "ERROR: no\\nthread"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string did, line;
        press_run_button(
            c.running, [&] { did += "cancel"; },
            [&] {
                did += "start";
                if (c.thrown != nullptr) throw std::runtime_error(c.thrown);
            },
            [&](const std::string& text) {
                did += " failed";
                line = text;
            });
        EXPECT_EQ(did, c.did);
        EXPECT_EQ(line, c.line);
    }
}

}  // namespace
}  // namespace tavrine
