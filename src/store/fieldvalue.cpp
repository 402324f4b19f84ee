/*
 * Brings loosely typed QVariant values into the type of a table field, and orders or prints values
 * of such fields. toFieldValue picks the conversion by field type, and a value that cannot be
 * converted ends in a CommandError naming the field. compareFieldValues uses the same types to
 * choose how two values are ordered, and filterText gives one text form whatever the type.
 */
#include "fieldvalue.h"

#include "commanderror.h"

#include <QDateTime>
#include <limits>

namespace pelu {

namespace {

[[noreturn]] void throwNotConvertible(const FieldDef &field, const QVariant &value)
{
    throw CommandError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), field.name));
}

// Accepts integer types and decimal text. Other types, such as double or bool, leave ok false and
// are refused rather than rounded.
QVariant toNumber(const FieldDef &field, const QVariant &value, qint64 minimum, qint64 maximum)
{
    qint64 number = 0;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        number = value.toLongLong(&ok);
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        // Blank text means no value, not zero and not an error.
        if (text.isEmpty())
            return {};
        number = text.toLongLong(&ok);
        break;
    }
    default:
        break;
    }
    if (!ok)
        throwNotConvertible(field, value);
    if (number < minimum || number > maximum)
        throw CommandError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                               .arg(number)
                               .arg(field.name)
                               .arg(minimum)
                               .arg(maximum));
    // The cast cannot lose digits, because both callers pass a range that lies within 32 bits: 0
    // to 65535 for Word, the full qint32 range for Integer.
    return int(number);
}

QVariant toDateTime(const FieldDef &field, const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value;
    // A date alone becomes midnight at the start of that day.
    if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
    }
    throwNotConvertible(field, value);
}

} // namespace

QVariant toFieldValue(const FieldDef &field, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::String: {
        const QString text = value.toString();
        // A size of 0 or less means no limit. Longer text is cut without an error, counted in
        // UTF-16 code units.
        return field.size > 0 && text.size() > field.size ? text.left(field.size) : text;
    }
    case FieldType::Memo:
        return value.toString();
    case FieldType::Word:
        return toNumber(field, value, 0, std::numeric_limits<quint16>::max());
    case FieldType::Integer:
        return toNumber(field, value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case FieldType::DateTime:
        return toDateTime(field, value);
    }
    return {};
}

int compareFieldValues(FieldType type, const QVariant &left, const QVariant &right)
{
    const bool leftNull = left.isNull();
    const bool rightNull = right.isNull();
    // With only the left null this gives 0 - 1 = -1, with only the right null 1, and with both 0,
    // so nulls sort first and equal each other.
    if (leftNull || rightNull)
        return int(rightNull) - int(leftNull);
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
        const QString *a = heldString(left);
        const QString *b = heldString(right);
        // Comparing through the held pointers spares two QString copies per comparison; other
        // types take the slower conversion below.
        if (a && b)
            return QString::compare(*a, *b, Qt::CaseSensitive);
        return QString::compare(left.toString(), right.toString(), Qt::CaseSensitive);
    }
    case FieldType::Word:
    case FieldType::Integer: {
        const int a = left.toInt();
        const int b = right.toInt();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    case FieldType::DateTime: {
        const QDateTime a = left.toDateTime();
        const QDateTime b = right.toDateTime();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    }
    return 0;
}

QString filterText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (const QString *text = heldString(value))
        return *text;
    // Uses the same ISO format with milliseconds that toDateTime parses, so the text converts
    // back.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return value.toString();
}

} // namespace pelu
