/*
 * Converts variants into the one form each field type stores, and checks whether a value already
 * has that form. toFieldValue returns a fitting value untouched; otherwise it cleans and cuts
 * texts, parses and range-checks numbers, or reduces moments to a date and time labelled UTC.
 * Nulls, and blank texts for numbers and dates, become an invalid QVariant, while numbers and
 * dates that cannot be converted throw CommandError. filterText goes the other way, from a stored
 * cell to text.
 */
#include "fieldvalue.h"

#include "commanderror.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

namespace pelu {

namespace {

// Callers go on to use their result right after calling this, so it must never return.
[[noreturn]] void throwNotConvertible(const FieldDef &field, const QVariant &value)
{
    throw CommandError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), field.name));
}

// Only integer types and texts are taken: a double or a bool leaves ok false and throws, as does
// the text "12.5". Blank text means null. 70000 for a Word field parses but fails the range check.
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
    // The ranges passed in for Word and Integer both lie within int, so nothing is lost here.
    return int(number);
}

QVariant toDateTime(const FieldDef &field, const QVariant &value)
{
    QDateTime moment;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        moment = wallClock(value.toDateTime());
        break;
    case QMetaType::QDate:
        moment = wallClock(QDateTime(value.toDate(), QTime(0, 0)));
        break;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        // A text without a zone is read as UTC, which has no gaps, to keep its date and time as written.
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(text + u'Z', Qt::ISODateWithMs);
        moment = wallClock(parsed);
        break;
    }
    default:
        break;
    }
    if (!moment.isValid())
        throwNotConvertible(field, value);
    return moment;
}

// Control characters but CR, LF and TAB, and halves of surrogate pairs: what storeText replaces.
bool isStrayCodeUnit(char16_t c)
{
    return c < 0x20 ? c != u'\r' && c != u'\n' && c != u'\t' : (c >= 0x7F && c <= 0x9F) || QChar::isSurrogate(c);
}

} // namespace

// The result passes isStoreText and is never longer than the input. Stray control characters
// vanish, a lone surrogate half becomes U+FFFD and a full pair is kept: A, U+0001, B gives AB.
QString storeText(const QString &text)
{
    if (isStoreText(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isStrayCodeUnit(c)) {
            kept += QChar(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += QChar(c);
            // Takes the low half along, or the next round would treat it as a lone one.
            kept += text[++i];
        } else if (QChar::isSurrogate(c)) {
            kept += QChar::ReplacementCharacter;
        }
    }
    return kept;
}

bool isStoreText(QStringView text)
{
    // Almost every text has no stray code unit at all: a test of every unit without a branch,
    // which the compiler makes a vector loop, settles those.
    const char16_t *units = text.utf16();
    unsigned stray = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned c = units[i];
        // Unsigned wraparound makes each range one comparison: 0x41 - 0x7F becomes huge and fails,
        // 0x85 - 0x7F is 6 and matches. Surrogates count as stray here even in proper pairs, so a
        // hit only leads to the slower loop below.
        stray |= (unsigned(c < 0x20u) & unsigned(c != u'\r') & unsigned(c != u'\n') & unsigned(c != u'\t')) |
                 unsigned(c - 0x7Fu <= 0x9Fu - 0x7Fu) | unsigned(c - 0xD800u <= 0xDFFFu - 0xD800u);
    }
    if (!stray)
        return true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isStrayCodeUnit(c))
            continue;
        if (!QChar::isHighSurrogate(c) || i + 1 == text.size() || !text[i + 1].isLowSurrogate())
            return false;
        ++i;
    }
    return true;
}

// Keeps the clock reading and relabels it without converting: 10:00 at offset +02:00 becomes 10:00
// UTC. The result is invalid for an invalid moment or a year outside 1 to 9999.
QDateTime wallClock(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    if (!date.isValid() || date.year() < 1 || date.year() > 9999 || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

bool isFieldValue(const FieldDef &field, const QVariant &value)
{
    // An invalid variant is the stored null; a typed null is refused, so that toFieldValue
    // replaces it with the plain one.
    if (!value.isValid())
        return true;
    if (value.isNull())
        return false;
    switch (field.type) {
    case FieldType::String: {
        const QString *held = heldString(value);
        return held && (field.size <= 0 || held->size() <= field.size) && isStoreText(*held);
    }
    case FieldType::Memo: {
        const QString *held = heldString(value);
        return held && isStoreText(*held);
    }
    case FieldType::Word:
        return heldInt(value) && *heldInt(value) >= 0 && *heldInt(value) <= std::numeric_limits<quint16>::max();
    case FieldType::Integer:
        return value.typeId() == QMetaType::Int;
    case FieldType::DateTime:
        if (value.typeId() != QMetaType::QDateTime)
            return false;
        const QDateTime moment = value.toDateTime();
        return moment.timeSpec() == Qt::UTC && wallClock(moment).isValid();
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
        const QString text = storeText(value.toString());
        // With width 18, a pair at indexes 17 and 18 leaves 17 units. storeText has already run,
        // so a low half found here belongs to a pair.
        if (field.size <= 0 || text.size() <= field.size)
            return text;
        // Cut to the width, but never between the halves of a surrogate pair.
        return text.left(text[field.size].isLowSurrogate() ? field.size - 1 : field.size);
    }
    case FieldType::Memo:
        return storeText(value.toString());
    case FieldType::Word:
        return toNumber(field, value, 0, std::numeric_limits<quint16>::max());
    case FieldType::Integer:
        return toNumber(field, value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case FieldType::DateTime:
        return toDateTime(field, value);
    }
    return {};
}

QString filterText(FieldType type, const CellView &value)
{
    if (value.null)
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.text.toString();
    case FieldType::Word:
    case FieldType::Integer:
        return QString::number(value.number);
    case FieldType::DateTime: {
        // The cell's number counts milliseconds from the epoch in UTC; reading it as local time
        // would shift the text. Zero gives 1970-01-01T00:00:00.000, without a zone mark.
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(value.number, Qt::UTC);
        return moment.date().toString(Qt::ISODate) + u'T' + moment.time().toString(Qt::ISODateWithMs);
    }
    }
    return {};
}

} // namespace pelu
