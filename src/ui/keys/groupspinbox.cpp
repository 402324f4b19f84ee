/*
 * Holds the number field to the group rule: validate turns refused text away and valueFromText
 * reads the number with the same GroupOfField.
 */
#include "groupspinbox.h"

#include "devicekeyrecord.h"

#include <QLineEdit>

namespace pelu {

namespace {
constexpr int kGroupDigits = 2;
}

GroupSpinBox::GroupSpinBox(EntryRefused refused, QWidget *parent) : QSpinBox(parent), m_refused(std::move(refused))
{
    setRange(0, kMaxGroup);
    lineEdit()->setMaxLength(kGroupDigits);
}

QValidator::State GroupSpinBox::validate(QString &input, int &) const
{
    const FieldEntry entry = GroupFieldEntry(input);
    if (!entry.accepted()) {
        m_refused(entry);
        return QValidator::Invalid;
    }
    // A text that the rule accepts but whose number passes the maximum is Invalid too, without a
    // call to m_refused.
    return GroupOfField(input) <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
}

int GroupSpinBox::valueFromText(const QString &text) const
{
    return GroupOfField(text);
}

} // namespace pelu
