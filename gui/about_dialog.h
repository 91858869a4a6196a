#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace tavrine {

// The modal about box: icon, program name and version, two credit lines, "OK".
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

private:
    // Children held by value, destroyed before the QDialog base.
    QLabel icon_{this};
    QLabel title_{this};
    QLabel credit_first_{this};
    QLabel credit_second_{this};
    QPushButton ok_{this};
};

}  // namespace tavrine
