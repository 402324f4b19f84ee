#include "fieldvalue.h"

#include "commanderror.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

namespace pelu {

namespace {

[[noreturn]] void throwNotConvertible(const FieldDef &field, const QVariant &value)
{
    throw CommandError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), field.name));
}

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
    return int(number);
}

QVariant toDateTime(const FieldDef &field, const QVariant &value)
{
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

bool isFieldValue(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid())
        return true;
    if (value.isNull())
        return false;
    switch (field.type) {
    case FieldType::String: {
        const QString *held = heldString(value);
        return held && (field.size <= 0 || held->size() <= field.size);
    }
    case FieldType::Memo:
        return heldString(value) != nullptr;
    case FieldType::Word:
        return value.typeId() == QMetaType::Int && value.toInt() >= 0 &&
               value.toInt() <= std::numeric_limits<quint16>::max();
    case FieldType::Integer:
        return value.typeId() == QMetaType::Int;
    case FieldType::DateTime:
        return value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid();
    }
    return false;
}

QVariant toFieldValue(const FieldDef &field, const QVariant &value)
{
    if (isFieldValue(field, value))
        return value;
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::String: {
        const QString text = value.toString();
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

namespace {

int compareCodeUnits(const char16_t *a, qsizetype aSize, const char16_t *b, qsizetype bSize)
{
    // Rows often share one string (a configuration's name); then there is nothing to compare.
    if (a == b && aSize == bSize)
        return 0;
    const qsizetype common = std::min(aSize, bSize);
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return aSize < bSize ? -1 : (aSize > bSize ? 1 : 0);
}

quint64 orderedNumber(qint64 number)
{
    return quint64(number) ^ (quint64(1) << 63);
}

} // namespace

SortKey sortKey(FieldType type, const QVariant &value)
{
    SortKey key;
    if (!value.isValid())
        return key;
    key.null = false;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (const QString *text = heldString(value)) {
            key.text = reinterpret_cast<const char16_t *>(text->constData());
            key.size = text->size();
            for (qsizetype i = 0; i < 4; ++i)
                key.number = (key.number << 16) | (i < key.size ? key.text[i] : 0);
        }
        break;
    case FieldType::Word:
    case FieldType::Integer:
        key.number = orderedNumber(value.toInt());
        break;
    case FieldType::DateTime:
        key.number = orderedNumber(value.toDateTime().toMSecsSinceEpoch());
        break;
    }
    return key;
}

int compareSortKeys(const SortKey &left, const SortKey &right)
{
    if (left.null || right.null)
        return int(right.null) - int(left.null);
    if (left.number != right.number)
        return left.number < right.number ? -1 : 1;
    // Texts with the same first four code units (a shorter text is padded with zeros).
    if (left.text && right.text)
        return compareCodeUnits(left.text, left.size, right.text, right.size);
    return 0;
}

QString filterText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (const QString *text = heldString(value))
        return *text;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return value.toString();
}

} // namespace pelu
