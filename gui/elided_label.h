#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

namespace tavrine {

// A one-line label that shows as much of its text as its width holds, cut
// where the text carries least: in the middle by default, so that a status
// line keeps both its message at the start and its counts or time at the
// end, or at the start for a path, whose end names the file. text() is the
// whole text; a layout may make the label as narrow as it likes.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

    void set_elide_mode(Qt::TextElideMode mode);
    // What the label shows at its present width.
    QString shown_text() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode mode_;
};

}  // namespace tavrine
