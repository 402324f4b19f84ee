#pragma once

class QPushButton;
class QWidget;

namespace pelu {

// Escape anywhere in the window clicks the button (its "Odustani").
void clickOnEscape(QWidget *window, QPushButton *button);

// Escape anywhere in the window closes it, as its close box does (a window without a cancel button).
void closeOnEscape(QWidget *window);

} // namespace pelu
