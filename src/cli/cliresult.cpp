#include "cliresult.h"

#include <QJsonDocument>

namespace pelu {

QString CliResult::escapedField(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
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
        line << escapedField(value.isNull() ? QString() : value.toString());
        record.insert(name, QJsonValue::fromVariant(value));
    }
    m_lines << line.join(u'\t');
    m_records.append(record);
}

void CliResult::setObject(const QJsonObject &object, const QString &recordsName)
{
    m_object = object;
    m_recordsName = recordsName;
}

void CliResult::print(QIODevice &stream) const
{
    QByteArray out;
    if (m_json) {
        QJsonDocument document;
        if (m_recordsName.isEmpty()) {
            document.setArray(m_records);
        } else {
            QJsonObject object = m_object;
            object.insert(m_recordsName, m_records);
            document.setObject(object);
        }
        out = document.toJson(QJsonDocument::Indented);
    } else {
        for (const QString &line : m_lines)
            out += line.toUtf8() + '\n';
    }
    stream.write(out);
}

} // namespace pelu
