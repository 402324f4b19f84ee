#pragma once

#include <QString>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pelu {

// What the new and copy windows share: a fixed single border with only the system menu, the name
// field of at most 32 characters, and the "Potvrdi" / "Odustani" buttons (Escape is "Odustani").
namespace configwindow {

void setUpFrame(QWidget *window, const QString &objectName, const QString &caption);
QLineEdit *addNameField(QBoxLayout *layout, const QString &label);
struct Buttons
{
    QPushButton *ok;
    QPushButton *abort;
};
// Adds "Potvrdi" and "Odustani" to the layout; Escape in the window clicks "Odustani".
Buttons addButtons(QBoxLayout *layout, QWidget *window, const QString &okName, const QString &abortName);

} // namespace configwindow
} // namespace pelu
