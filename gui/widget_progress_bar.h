#pragma once

#include <cstdint>


class QProgressBar;

namespace tavrine {

// The run's progress shown in a progress bar, on the dialog's thread.
class WidgetProgressBar {
public:
    explicit WidgetProgressBar(QProgressBar& bar) : bar_(bar) {}
    void set_range(int64_t low, int64_t high);
    void set_position(int64_t position);

private:
    QProgressBar& bar_;  // borrowed; owned by the dialog
};

}  // namespace tavrine
