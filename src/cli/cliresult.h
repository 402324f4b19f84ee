#pragma once

#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pelu {

// What a subcommand prints for a script: one record a line with tab-separated fields, or with --json
// one JSON document. A field's tab, line break and backslash are written \t, \n, \r and \\, so that
// a record stays one line.
class CliResult
{
public:
    explicit CliResult(bool json) : m_json(json) {}
    bool json() const { return m_json; }

    // A record: its fields in order, with the names the JSON form gives them.
    void add(const QList<std::pair<QString, QVariant>> &fields);
    // The JSON form as one object instead of a list of records (show): its members, and the records
    // added, under recordsName.
    void setObject(const QJsonObject &object, const QString &recordsName);
    void print(QIODevice &out) const;

    static QString escapedField(const QString &text);

private:
    bool m_json;
    QStringList m_lines;
    QJsonArray m_records;
    QJsonObject m_object;
    QString m_recordsName;
};

} // namespace pelu
