#include "gui/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace tavrine {

namespace {

// The average is taken over the 52 Latin letters and rounded to nearest, the
// customary measure for dialog layouts; a font's own "average width" field
// varies too much between font files to reproduce a layout.
int average_character_width(const QFontMetrics& metrics) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int total = metrics.horizontalAdvance(QString::fromLatin1(letters));
    return (total + 26) / 52;
}

// units * base / divisor, rounded half away from zero.
int scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

}  // namespace

DialogUnits::DialogUnits(int base_width, int base_height)
    : base_width_(std::max(1, base_width)), base_height_(std::max(1, base_height)) {}

DialogUnits::DialogUnits(const QFont& font)
    : DialogUnits(average_character_width(QFontMetrics(font)), QFontMetrics(font).height()) {}

int DialogUnits::x(int units) const { return scale(units, base_width_, 4); }

int DialogUnits::y(int units) const { return scale(units, base_height_, 8); }

QRect DialogUnits::rect(int x_units, int y_units, int width, int height) const {
    return QRect(x(x_units), y(y_units), x(width), y(height));
}

QSize DialogUnits::size(int width, int height) const { return QSize(x(width), y(height)); }

}  // namespace tavrine
