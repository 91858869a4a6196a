#pragma once

#include <functional>
#include <string>

namespace tavrine {

// What a dialog's one run button does when pressed: cancels the run that is
// on, else starts one. A start that fails (a thread or memory the system
// refuses) reaches `failed` as the status line to show ("ERROR: ..."),
// since the window's event loop cannot carry an exception.
void press_run_button(bool running, const std::function<void()>& cancel, const std::function<void()>& start,
                      const std::function<void(const std::string& line)>& failed);

}  // namespace tavrine
