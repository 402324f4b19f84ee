/*
 * Gives controls their accessible names, from a label's text or from a shared prefix.
 */
#include "labelname.h"

#include <QLabel>
#include <QString>

namespace pelu {

void nameByLabel(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    // "&Naziv: " becomes "Naziv": simplified trims the ends, so the colon is the last character
    // when it is tested.
    QString name = label->text().simplified().remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name);
}

void nameKeyIdParts(const QString &whose, QWidget *crc, QWidget *serial, QWidget *family)
{
    crc->setAccessibleName(whose + QStringLiteral(": CRC"));
    serial->setAccessibleName(whose + QStringLiteral(": serijski broj"));
    family->setAccessibleName(whose + QStringLiteral(": familija"));
}

} // namespace pelu
