#pragma once

#include "table.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace pelu {

// Converts a value given to a field into the field's own type: Word and Integer to int within
// their range, String (as storeText gives it, cut to its width) and Memo (as storeText gives it) to
// QString, DateTime to a wall-clock date-time (see wallClock). A null value and an empty text for a
// number or a date-time give null. Throws CommandError when it does not convert.
QVariant toFieldValue(const FieldDef &field, const QVariant &value);
// True when toFieldValue would give the value back unchanged: no value at all, or one already of the
// field's type and within its width or range.
[[nodiscard]] bool isFieldValue(const FieldDef &field, const QVariant &value);

// A text as the store holds it, whatever gave it (a window, a paste, the device, an imported file):
// control characters other than CR, LF and TAB are dropped (the device pads owners with NUL bytes),
// and half of a surrogate pair, which no file can hold, becomes U+FFFD.
QString storeText(const QString &text);
[[nodiscard]] bool isStoreText(QStringView text);

// A date-time as the store holds it: the date and the time of day as given, in a QDateTime of spec
// Qt::UTC, so that no time zone ever shifts it or refuses it (a time in a summer-time gap included).
// The zone of the given date-time is dropped, not converted. Invalid (a null QDateTime) when the
// date is none or outside the years 1 to 9999 that the files can hold.
QDateTime wallClock(const QDateTime &moment);

// The text of a value as filters compare it: empty for null, numbers in decimal, a date-time in ISO
// form without a zone.
QString filterText(FieldType type, const CellView &value);

// A held QString without a copy; nullptr when the value holds no text.
inline const QString *heldString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? static_cast<const QString *>(value.constData()) : nullptr;
}

// A held int read in place (numbers are read for every row of a sort); nullptr when the value holds none.
inline const int *heldInt(const QVariant &value)
{
    return value.typeId() == QMetaType::Int ? static_cast<const int *>(value.constData()) : nullptr;
}

} // namespace pelu
