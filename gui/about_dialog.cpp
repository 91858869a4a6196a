/*
 * Lays out a fixed-size box once, in the constructor, from positions in dialog units that are
 * turned into pixels with the metrics of the dialog's own font.
 */
#include "gui/about_dialog.h"

#include <QFont>

#include "gui/app_icon.h"
#include "gui/dialog_units.h"

namespace tavrine {

namespace {

constexpr int kIdOk = 1;
constexpr int kIconSide = 32;     // pixels, the customary large icon
constexpr int kLineHeight = 8;    // one line of text, in dialog units
constexpr int kLineWidth = 134;   // up to the "OK" button, in dialog units

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("about_dialog"));
    setWindowTitle(QStringLiteral("About Tavrine"));
    // The font comes before the units and the geometry: the children inherit it, so the pixels
    // computed from it fit the text they draw.
    QFont dialog_font = font();
    dialog_font.setPointSize(8);
    setFont(dialog_font);
    const DialogUnits units(dialog_font);
    setFixedSize(units.size(235, 55));

    icon_.setObjectName(QStringLiteral("about_icon"));
    // The position scales with the font, but the side stays in pixels.
    icon_.setGeometry(units.x(11), units.y(17), kIconSide, kIconSide);
    icon_.setPixmap(app_icon().pixmap(kIconSide, kIconSide));

    // The reference member makes the loop below write to the dialog's own labels.
    const struct {
        QLabel& label;
        const char* object_name;
        const char* text;
        int y;
    } lines[] = {
        {title_, "about_title", "Tavrine 1.0", 10},
        {credit_first_, "about_credit_1", "Lidar points back into plain text.", 22},
        {credit_second_, "about_credit_2", "Written by the Tavrine developers.", 35},
    };
    for (const auto& line : lines) {
        line.label.setObjectName(QString::fromLatin1(line.object_name));
        line.label.setText(QString::fromLatin1(line.text));
        line.label.setGeometry(units.rect(40, line.y, kLineWidth, kLineHeight));
    }

    ok_.setObjectName(QStringLiteral("about_ok"));
    ok_.setProperty("control_id", kIdOk);
    ok_.setText(QStringLiteral("OK"));
    ok_.setDefault(true);
    // The text ends at 40 + 134 = 174 units, 4 short of this button, whose right edge at 228
    // leaves 7 of the 235.
    ok_.setGeometry(units.rect(178, 7, 50, 14));
    connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tavrine
