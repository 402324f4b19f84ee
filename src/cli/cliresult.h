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
// a record stays one line. The JSON names are the same words in every command (README, "JSON").
class CliResult
{
public:
    explicit CliResult(bool json) : m_json(json) {}
    bool json() const { return m_json; }

    // A record: its fields in order, with the names the JSON form gives them; a field without a name
    // is only in the line.
    void add(const QList<std::pair<QString, QVariant>> &fields);
    // The JSON form as one object instead of a list of records: its members, and the records added
    // under recordsName (none when it is empty).
    void setObject(const QJsonObject &object, const QString &recordsName = {});
    // The one record of a command's outcome: a line, and as JSON one object of its named fields and
    // the members given beside them.
    void addOutcome(const QList<std::pair<QString, QVariant>> &fields, const QJsonObject &members = {});
    // Throws CommandError when the stream does not take it all (a full disk, a closed stream, a pipe
    // whose reader is gone): the results are lost, which is a failure.
    void print(QIODevice &out) const;

    static QString escapedField(const QString &text);
    // Writes bytes of a result on out; throws CommandError when out does not take them all.
    static void send(QIODevice &out, const QByteArray &bytes);

private:
    bool m_json;
    QStringList m_lines;
    QJsonArray m_records;
    bool m_isObject = false;
    QJsonObject m_object;
    QString m_recordsName;
};

} // namespace pelu
