#include "gui/widget_progress_bar.h"

#include <QProgressBar>
#include <algorithm>
#include <limits>

namespace tavrine {

namespace {

// The widget counts in int; a point count from a file header can exceed it.
int to_widget_value(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

void WidgetProgressBar::set_range(int64_t low, int64_t high) {
    bar_.setRange(to_widget_value(low), to_widget_value(high));
    bar_.update();
}

void WidgetProgressBar::set_position(int64_t position) {
    bar_.setValue(to_widget_value(position));
    bar_.update();
}

}  // namespace tavrine
