/*
 * Turns each call a run makes on its status, progress, message and report interfaces into one call
 * on the observer, all of it through tell(). Results are gathered in file_done() whether or not an
 * observer listens, for the owner to take once the run has ended.
 */
#include "observer_bridge.h"

#include <algorithm>
#include <utility>

#include "engine_path.h"

namespace tavrine {

namespace {

ConvertOutcome outcome_of(FileOutcome outcome) {
    switch (outcome) {
        case FileOutcome::converted: return ConvertOutcome::converted;
        case FileOutcome::incomplete: return ConvertOutcome::incomplete;
        case FileOutcome::skipped: return ConvertOutcome::skipped;
        case FileOutcome::cancelled: return ConvertOutcome::cancelled;
        case FileOutcome::failed: break;
    }
    // A value outside the enumeration also ends here and counts as failed.
    return ConvertOutcome::failed;
}

}  // namespace

template <typename Call>
void ObserverBridge::tell(Call&& call) {
    // After the first exception the observer hears nothing more, even while the run is still
    // winding down.
    if (observer_ == nullptr || failure_) return;
    try {
        call(*observer_);
    } catch (...) {
        failure_ = std::current_exception();
        halt_.request_stop();
    }
}

void ObserverBridge::set_text(std::string_view text) {
    tell([&](ConvertObserver& observer) { observer.status(text); });
}

void ObserverBridge::begin_file(int32_t index, int32_t count) {
    tell([&](ConvertObserver& observer) {
        observer.file_started(static_cast<size_t>(index), static_cast<size_t>(count));
    });
}

void ObserverBridge::set_points(int64_t done, int64_t total) {
    tell([&](ConvertObserver& observer) {
        // A negative count would wrap when made unsigned, -1 becoming 2^64 - 1, so it is told as
        // 0.
        observer.progress(static_cast<uint64_t>(std::max<int64_t>(done, 0)),
                          static_cast<uint64_t>(std::max<int64_t>(total, 0)));
    });
}

void ObserverBridge::line(std::string_view text) {
    tell([&](ConvertObserver& observer) { observer.message(text); });
}

void ObserverBridge::file_done(const FileReport& report) {
    // Stored before the observer is told, so an observer that throws does not lose the file's
    // result.
    ConvertResult& result = results_.emplace_back();
    result.input = public_path(report.path);
    result.outcome = outcome_of(report.outcome);
    result.ok = report.outcome == FileOutcome::converted;
    // For a skipped, cancelled or failed file the output stays empty, even if the report names
    // one.
    if ((report.outcome == FileOutcome::converted || report.outcome == FileOutcome::incomplete) &&
        !report.output.empty()) {
        result.output = public_path(report.output);
    }
    for (const std::string& message : report.messages) {
        result.messages += message;
        result.messages += '\n';
    }
    tell([&](ConvertObserver& observer) { observer.file_finished(static_cast<size_t>(report.index), result); });
}

}  // namespace tavrine
