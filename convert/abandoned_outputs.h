#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_set>

#include "las/message_sink.h"

namespace tavrine {

// The temporary files that earlier runs ended outright (SIGKILL, taskkill /F)
// left beside their outputs, removed once per folder by the run that writes
// there next (see platform::remove_abandoned_outputs): only outputs' names
// of a form this program writes, only files last written before this run
// began and held by no live run. One line says how many went.
class AbandonedOutputs {
public:
    AbandonedOutputs() : started_(std::chrono::system_clock::now()) {}
    explicit AbandonedOutputs(std::chrono::system_clock::time_point started) : started_(started) {}

    // Before the first output into the folder of `output_name` (UTF-8).
    void clear_folder_of(std::string_view output_name, MessageSink& messages);

private:
    std::chrono::system_clock::time_point started_;
    std::unordered_set<std::string> folders_;  // as platform::comparable_name gives them
};

}  // namespace tavrine
