#pragma once

#include <QString>

class QPushButton;

namespace pelu {

// A push button of a command window, with its name as objectName. Return presses it while it has
// the focus (see confirmOnReturn).
QPushButton *windowButton(const QString &name, const QString &text);

} // namespace pelu
