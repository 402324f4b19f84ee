/*
 * Makes the control the label's buddy and derives its accessible name: "&Naziv:" gives "Naziv".
 */
#include "labelname.h"

#include <QLabel>

namespace pelu {

void nameByLabel(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    QString name = label->text().simplified().remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name);
}

} // namespace pelu
