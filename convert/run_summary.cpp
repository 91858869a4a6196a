/*
 * Tallies a run's file outcomes and words its last status line. Each outcome passed to count()
 * raises one counter or marks the run cancelled; closing_line() then tries the cancelled form
 * first, next the short form for a fully converted run, and last the form with counts.
 */
#include "convert/run_summary.h"

#include <cstdio>

namespace tavrine {

void RunSummary::count(FileOutcome outcome) {
    switch (outcome) {
        case FileOutcome::converted: ++converted; break;
        case FileOutcome::incomplete: ++incomplete; break;
        case FileOutcome::failed: ++failed; break;
        case FileOutcome::skipped: ++skipped; break;
        // Raises no counter, so finished() leaves the stopped file out: a stop during the third of
        // 8 files reports 2 of 8.
        case FileOutcome::cancelled: cancelled = true; break;
    }
}

std::string closing_line(const RunSummary& summary) {
    if (summary.cancelled) {
        return "run cancelled after " + std::to_string(summary.finished()) + " of " + std::to_string(summary.files) +
               " files.";
    }
    char took[64];
    // snprintf cuts the text at the array's size and still ends it with a NUL, however large the
    // number of seconds.
    std::snprintf(took, sizeof took, "took %.1f secs.", summary.seconds);
    const std::string kept = std::to_string(summary.points_kept) + " of " + std::to_string(summary.points_read) +
                             " points kept";
    if (summary.all_converted()) return summary.selection ? kept + " - " + took : std::string(took);

    std::string line = std::to_string(summary.converted) + " of " + std::to_string(summary.files) +
                       (summary.files == 1 ? " file converted" : " files converted");
    const struct {
        int32_t count;
        const char* what;
    } others[] = {{summary.incomplete, " incomplete"},
                  {summary.failed, " failed"},
                  {summary.skipped, " skipped (existing output)"}};
    for (const auto& other : others) {
        if (other.count == 0) continue;
        line += ", ";
        line += std::to_string(other.count);
        line += other.what;
    }
    if (summary.selection) {
        line += ", ";
        line += kept;
    }
    // ASCII, as every message is: standard error may go to a log or a
    // terminal of any character set.
    line += " - ";
    line += took;
    return line;
}

}  // namespace tavrine
