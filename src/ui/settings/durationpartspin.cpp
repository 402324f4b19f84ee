/*
 * A spin field that limits typing by the number of digits and corrects the value afterwards:
 * validate lets a number that is too large stand for the moment, and fixup and valueFromText bring
 * it into range.
 */
#include "durationpartspin.h"

namespace pelu {

// The digit limit is the length of the maximum: 59 allows two digits, 100 would allow three.
DurationPartSpin::DurationPartSpin(const QString &name, int maximum, QWidget *parent)
    : QSpinBox(parent), m_digits(int(QString::number(maximum).size()))
{
    setObjectName(name);
    setRange(0, maximum);
    setAlignment(Qt::AlignRight);
    // Each typed digit counts at once, so the group's limits follow the typing.
    setKeyboardTracking(true);
}

// With a maximum of 23, "12" is acceptable, "45" and an empty field are intermediate, and "240" or
// a letter is refused as it is typed.
QValidator::State DurationPartSpin::validate(QString &input, int &) const
{
    if (input.size() > m_digits)
        return QValidator::Invalid;
    bool isNumber = false;
    const int typed = input.toInt(&isNumber);
    if (!isNumber)
        return input.isEmpty() ? QValidator::Intermediate : QValidator::Invalid;
    return typed <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void DurationPartSpin::fixup(QString &input) const
{
    input = QString::number(valueFromText(input));
}

int DurationPartSpin::valueFromText(const QString &text) const
{
    bool isNumber = false;
    const int typed = text.toInt(&isNumber);
    if (!isNumber)
        return minimum();
    return qBound(minimum(), typed, maximum());
}

} // namespace pelu
