#pragma once

#include <QString>

class QPushButton;

namespace pelu {

// A push button of a command window, with its name as objectName. Like a dialog's buttons, Enter
// clicks it while it has the focus (a plain widget's buttons take only the space bar).
QPushButton *windowButton(const QString &name, const QString &text);

} // namespace pelu
