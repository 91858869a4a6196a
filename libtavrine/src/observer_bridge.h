#pragma once

#include <cstdint>
#include <exception>
#include <stop_token>
#include <string_view>
#include <vector>

#include "convert/run_observer.h"
#include "convert/status_line.h"
#include "las/message_sink.h"
#include "tavrine/convert.h"

namespace tavrine {

// What a run tells its host, passed on to a ConvertObserver (which may be
// absent) and kept as the results a report gives. An exception the observer
// throws is kept, the first one only, and stops the run through `halt`:
// the run's own code must never see it, or it would take it for the
// failure of a file and go on.
class ObserverBridge final : public StatusLine, public ProgressBar, public RunObserver, public MessageSink {
public:
    ObserverBridge(ConvertObserver* observer, std::stop_source& halt) : observer_(observer), halt_(halt) {}

    void set_text(std::string_view text) override;
    // The run's thousands of points: the exact counts below say it better.
    void set_range(int64_t, int64_t) override {}
    void set_position(int64_t) override {}
    void begin_file(int32_t index, int32_t count) override;
    void set_points(int64_t done, int64_t total) override;
    void file_done(const FileReport& report) override;
    void line(std::string_view text) override;

    // What the observer threw, if it did.
    void rethrow_if_failed() const {
        if (failure_) std::rethrow_exception(failure_);
    }
    std::vector<ConvertResult> take_results() { return std::move(results_); }

private:
    template <typename Call>
    void tell(Call&& call);

    ConvertObserver* observer_;  // borrowed; may be null
    std::stop_source& halt_;
    std::exception_ptr failure_;
    std::vector<ConvertResult> results_;
};

}  // namespace tavrine
