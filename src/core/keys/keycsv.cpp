#include "keycsv.h"

#include "codepage.h"

#include <QStringDecoder>

namespace pelu {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");
constexpr QChar kSeparator = u';';

// Begins with =, +, - or @, which a spreadsheet takes for a formula, or with an apostrophe, which
// some spreadsheets take as a text mark and drop.
bool needsTextMark(QStringView text)
{
    return !text.isEmpty() && QStringView(u"=+-@'").contains(text.front());
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString quotedWhenNeeded(const QString &field)
{
    // A comma calls for quotes too, although the separator written is a semicolon, so the field
    // stays whole for a reader that splits at commas. Outer spaces are quoted against readers that
    // trim.
    const bool needsQuotes = field.contains(kSeparator) || field.contains(u',') || field.contains(u'"') ||
                             field.contains(u'\n') || field.contains(u'\r') ||
                             (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!needsQuotes)
        return field;
    QString quoted = field;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString DecodeCsvText(const QByteArray &bytes)
{
    // The mark settles the encoding: invalid bytes after it become replacement characters and do
    // not lead to windows-1250.
    if (bytes.startsWith(kByteOrderMark))
        return QString::fromUtf8(bytes.constData() + kByteOrderMark.size(), bytes.size() - kByteOrderMark.size());
    // Stateless makes a sequence cut off at the end an error instead of something to be continued.
    // A text ending in the single byte C8, a letter in windows-1250, therefore goes to the
    // fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return CodePage::windows1250().decode(bytes.constData(), bytes.size());
}

std::vector<CsvRecord> ParseCsv(QStringView text, QChar separator)
{
    std::vector<CsvRecord> records;
    int line = 1;
    qsizetype at = 0;
    const qsizetype end = text.size();
    const auto takeLineEnd = [&] {
        if (text[at] == u'\r' && at + 1 < end && text[at + 1] == u'\n')
            ++at;
        ++at;
        ++line;
    };
    while (at < end) {
        CsvRecord record;
        record.line = line;
        QString field;
        bool recordEnded = false;
        while (!recordEnded) {
            // Blanks around a field are not part of it (a hand-written "a; b"); inside quotes they are.
            while (at < end && isBlank(text[at]))
                ++at;
            if (at < end && text[at] == u'"') {
                // A quoted field, up to the quote that is not doubled.
                ++at;
                for (;;) {
                    if (at >= end) {
                        record.unterminatedQuote = true;
                        break;
                    }
                    const QChar c = text[at];
                    if (c == u'"') {
                        if (at + 1 < end && text[at + 1] == u'"') {
                            field += u'"';
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    if (c == u'\n' || (c == u'\r' && !(at + 1 < end && text[at + 1] == u'\n')))
                        ++line;
                    field += c;
                    ++at;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the separator or the line end.
            const qsizetype start = at;
            while (at < end && text[at] != separator && text[at] != u'\n' && text[at] != u'\r')
                ++at;
            qsizetype textEnd = at;
            while (textEnd > start && isBlank(text[textEnd - 1]))
                --textEnd;
            field += text.mid(start, textEnd - start);
            record.fields << field;
            field.clear();
            if (at >= end) {
                recordEnded = true;
            } else if (text[at] == separator) {
                ++at;
            } else {
                takeLineEnd();
                recordEnded = true;
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

// =1 becomes '=1 and '=1 becomes ''=1, while 'abc stays as it is because no formula character
// follows its apostrophe.
QString CsvOwnerText(const QString &owner)
{
    if (needsTextMark(owner))
        return u'\'' + owner;
    return owner;
}

QString OwnerFromCsvText(const QString &text)
{
    // An apostrophe is taken off only where CsvOwnerText would have put one, so 'abc keeps its
    // own.
    if (text.startsWith(u'\'') && needsTextMark(QStringView(text).mid(1)))
        return text.mid(1);
    return text;
}

QByteArray KeyListCsv(const std::vector<KeyRecord> &keys)
{
    QString text = QStringLiteral("KeyID;Group;Owner\r\n");
    for (const KeyRecord &key : keys) {
        // A missing identifier, group or owner becomes an empty field, so a missing group stays
        // distinct from group 0.
        text += quotedWhenNeeded(key.KeyID.value_or(QString())) + kSeparator +
                (key.Group ? QString::number(*key.Group) : QString()) + kSeparator +
                quotedWhenNeeded(CsvOwnerText(key.Owner.value_or(QString()))) + QLatin1String("\r\n");
    }
    return kByteOrderMark + text.toUtf8();
}

} // namespace pelu
