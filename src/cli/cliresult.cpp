/*
 * Keeps each record in two forms, an escaped line and a JSON object, and lets print choose between
 * them by m_json. Commands can therefore add records without asking which form is wanted.
 */
#include "cliresult.h"

#include "commanderror.h"

#include <QJsonDocument>

namespace pelu {

QString CliResult::escapedField(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash is escaped too, so that a real tab (\t) and the two characters backslash
        // and t (\\t) stay distinct.
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void CliResult::add(const QList<std::pair<QString, QVariant>> &fields)
{
    QStringList line;
    QJsonObject record;
    for (const auto &[name, value] : fields) {
        // A null value still takes its place as an empty field, so the fields after it keep their
        // columns.
        line << escapedField(value.isNull() ? QString() : value.toString());
        if (!name.isEmpty())
            record.insert(name, QJsonValue::fromVariant(value));
    }
    m_lines << line.join(u'\t');
    m_records.append(record);
}

void CliResult::setObject(const QJsonObject &object, const QString &recordsName)
{
    m_isObject = true;
    m_object = object;
    m_recordsName = recordsName;
}

void CliResult::addOutcome(const QList<std::pair<QString, QVariant>> &fields, const QJsonObject &members)
{
    add(fields);
    QJsonObject object = members;
    const QJsonObject record = m_records.last().toObject();
    // Put in after the members, so a field of the record wins over a member of the same name.
    for (auto field = record.begin(); field != record.end(); ++field)
        object.insert(field.key(), field.value());
    setObject(object);
}

void CliResult::print(QIODevice &stream) const
{
    QByteArray out;
    if (m_json) {
        QJsonDocument document;
        if (m_isObject) {
            QJsonObject object = m_object;
            if (!m_recordsName.isEmpty())
                object.insert(m_recordsName, m_records);
            document.setObject(object);
        } else {
            // With no records this prints an empty array, while the line form prints nothing at
            // all.
            document.setArray(m_records);
        }
        out = document.toJson(QJsonDocument::Indented);
    } else {
        for (const QString &line : m_lines)
            out += line.toUtf8() + '\n';
    }
    send(stream, out);
}

void CliResult::send(QIODevice &out, const QByteArray &bytes)
{
    // A failed write returns -1 and a partial one a smaller count; both differ from the size.
    if (out.write(bytes) != bytes.size())
        throw CommandError(QStringLiteral("Rezultat nije upisan na standardni izlaz: %1").arg(out.errorString()));
}

} // namespace pelu
