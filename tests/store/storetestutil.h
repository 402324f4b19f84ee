#pragma once

#include "qstringprinter.h"
#include "table.h"

#include <QFile>
#include <QStringList>
#include <QVariant>
#include <ctime>
#include <memory>
#include <ostream>

namespace pelu::test {

// The four fields of a key row, as the key list of a configuration holds them.
inline QList<FieldDef> keyRowFields()
{
    return {{QStringLiteral("DeviceConfigID"), FieldType::String, 32},
            {QStringLiteral("KeyID"), FieldType::String, 18},
            {QStringLiteral("Group"), FieldType::Word, 0},
            {QStringLiteral("Owner"), FieldType::String, 30}};
}

// The process runs in another time zone (TZ) for the life of the object.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone) : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_wasSet;
    QByteArray m_previous;
};

// Zones whose clocks jump: Belgrade and Lord Howe (a half-hour step) skip a time of night, Sao Paulo
// skipped midnight, Apia skipped the whole of 30 December 2011.
inline const char *const JumpingTimeZones[] = {"Europe/Belgrade", "America/Sao_Paulo", "Australia/Lord_Howe",
                                               "Pacific/Apia", "UTC"};

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::unique_ptr<Table> openKeyTable()
{
    auto table = std::make_unique<Table>(QStringLiteral("cdsKeys"), keyRowFields());
    table->createDataSet();
    return table;
}

inline void appendKey(Table &table, const QVariant &config, const QVariant &keyId, const QVariant &group,
                      const QVariant &owner)
{
    table.append();
    table.setValue(u"DeviceConfigID", config);
    table.setValue(u"KeyID", keyId);
    table.setValue(u"Group", group);
    table.setValue(u"Owner", owner);
    table.post();
}

// One field of every row of the view, in view order, as text ("<null>" for an empty field).
inline QStringList viewColumn(const Table &table, const QString &field)
{
    QStringList values;
    const int index = table.fieldIndex(field);
    for (int row = 0; row < table.recordCount(); ++row) {
        const QVariant value = table.valueAt(row, index);
        values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
    }
    return values;
}

} // namespace pelu::test
