#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace tavrine {

// Converts dialog units to pixels for one font: a horizontal unit is a
// quarter of the font's average character width, a vertical unit an eighth
// of its character height, so a layout keeps its proportions at any font size.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // From base units in pixels (each clamped to at least 1).
    DialogUnits(int base_width, int base_height);

    int x(int units) const;
    int y(int units) const;
    QRect rect(int x, int y, int width, int height) const;
    QSize size(int width, int height) const;

    int base_width() const { return base_width_; }
    int base_height() const { return base_height_; }

private:
    int base_width_;   // average character width in pixels, >= 1
    int base_height_;  // character height in pixels, >= 1
};

}  // namespace tavrine
