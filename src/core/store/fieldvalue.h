#pragma once

#include "table.h"

#include <QString>
#include <QVariant>

namespace pelu {

// Converts a value given to a field into the field's own type: Word and Integer to int within
// their range, String (cut to its width) and Memo to QString, DateTime to QDateTime. A null value
// and an empty text for a number or a date-time give null. Throws CommandError when it does not convert.
QVariant toFieldValue(const FieldDef &field, const QVariant &value);
// True when toFieldValue would give the value back unchanged: no value at all, or one already of the
// field's type and within its width or range.
bool isFieldValue(const FieldDef &field, const QVariant &value);

// A value taken apart once for ordering many comparisons (sorting a whole table): null, a number
// (date-times in milliseconds), or a text with its first four code units packed into the number so
// that most comparisons never reach the text. It points into the value, which must outlive it.
struct SortKey
{
    bool null = true;
    quint64 number = 0; // offset so that unsigned order is numeric order
    const char16_t *text = nullptr;
    qsizetype size = 0;
};
SortKey sortKey(FieldType type, const QVariant &value);
int compareSortKeys(const SortKey &left, const SortKey &right);
int compareSortKeys(const SortKey &left, const SortKey &right);

// Orders two values of one field: nulls first, numbers and date-times by value, texts by their
// UTF-16 code units. Negative, zero or positive.
inline int compareFieldValues(FieldType type, const QVariant &left, const QVariant &right)
{
    return compareSortKeys(sortKey(type, left), sortKey(type, right));
}

// The text of a value as filters compare it: empty for null, numbers in decimal, a date-time in ISO form.
QString filterText(const QVariant &value);

// A held QString without a copy; nullptr when the value holds no text.
inline const QString *heldString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? static_cast<const QString *>(value.constData()) : nullptr;
}

} // namespace pelu
