#pragma once

#include "table.h"

#include <QString>
#include <QVariant>

namespace pelu {

// Converts a value given to a field into the field's own type: Word and Integer to int within
// their range, String (cut to its width) and Memo to QString, DateTime to QDateTime. A null value
// and an empty text for a number or a date-time give null. Throws CommandError when it does not convert.
QVariant toFieldValue(const FieldDef &field, const QVariant &value);

// Orders two values of one field: nulls first, numbers and date-times by value, texts by their
// UTF-16 code units. Negative, zero or positive.
int compareFieldValues(FieldType type, const QVariant &left, const QVariant &right);

// The text of a value as filters compare it: empty for null, numbers in decimal, a date-time in ISO form.
QString filterText(const QVariant &value);

// A held QString without a copy; nullptr when the value holds no text.
inline const QString *heldString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? static_cast<const QString *>(value.constData()) : nullptr;
}

} // namespace pelu
