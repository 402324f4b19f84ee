/*
 * Builds a push button without a parent; the caller's layout places it.
 */
#include "windowbutton.h"

#include <QPushButton>

namespace pelu {

QPushButton *windowButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    return button;
}

} // namespace pelu
