#pragma once

#include <cstdint>

#include "convert/status_line.h"

class QProgressBar;

namespace tavrine {

// The run's progress shown in a progress bar, on the dialog's thread.
class WidgetProgressBar : public ProgressBar {
public:
    explicit WidgetProgressBar(QProgressBar& bar) : bar_(bar) {}
    void set_range(int64_t low, int64_t high) override;
    void set_position(int64_t position) override;

private:
    QProgressBar& bar_;  // borrowed; owned by the dialog
};

}  // namespace tavrine
