/*
 * A press during a run only cancels it; otherwise it starts one, and a std::exception from the
 * start reaches `failed` as a line of text.
 */
#include "tavrine/app/run_button.h"

#include <exception>

#include "tavrine/printable_text.h"

namespace tavrine {

void press_run_button(bool running, const std::function<void()>& cancel, const std::function<void()>& start,
                      const std::function<void(const std::string& line)>& failed) {
    if (running) {
        cancel();
        return;
    }
    try {
        start();
    } catch (const std::exception& error) {
        failed("ERROR: " + printable_text(error.what()));
    }
}

}  // namespace tavrine
