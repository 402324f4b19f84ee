#pragma once

class QPushButton;
class QWidget;

namespace pelu {

// Escape anywhere in the window clicks the button (its "Odustani").
void clickOnEscape(QWidget *window, QPushButton *button);

} // namespace pelu
