#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace pelu {

// A small window with a fixed single border and only the system menu (and the close box, unless it
// is left out).
enum class CloseBox { Shown, Hidden };
void setUpDialogFrame(QWidget *window, const QString &objectName, const QString &caption,
                      CloseBox closeBox = CloseBox::Shown);

// Escape anywhere in the window clicks the button.
void clickOnEscape(QWidget *window, QPushButton *button);

} // namespace pelu
