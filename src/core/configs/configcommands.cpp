#include "configcommands.h"

#include "configstore.h"
#include "settingsvalues.h"
#include "tableguards.h"

#include <QLocale>
#include <QRegularExpression>

namespace pelu {

namespace {

const QStringList kSettingsFields = {QStringLiteral("DeviceConfigID"), QStringLiteral("Memo"),
                                     QStringLiteral("DeviceModel"),    QStringLiteral("MaxKeys"),
                                     QStringLiteral("Mode"),           QStringLiteral("OnTime"),
                                     QStringLiteral("MinOffTime")};
const QStringList kKeyFields = {QStringLiteral("DeviceConfigID"), QStringLiteral("KeyID"), QStringLiteral("Group"),
                                QStringLiteral("Owner")};

// The system's short date and long time, without a time zone.
QString systemDateTime(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat.trimmed());
}

void copyFields(const Table &from, Table &to, const QStringList &fields)
{
    for (const QString &field : fields)
        to.setValue(field, from.value(field));
}

} // namespace

QString CopyHeader(const QString &copiedName, const QDateTime &when)
{
    const QString rule = QLatin1Char('>') + QString(64, QLatin1Char('*'));
    const QChar cr = QLatin1Char('\r');
    return rule + cr + QStringLiteral("> Nastala kopiranjem konfiguracije: ") + copiedName + cr +
           QStringLiteral("> Vreme kopiranja: ") + systemDateTime(when) + cr + rule + cr + cr;
}

void NewConfiguration(ConfigStore &store, const QString &name, const QString &description)
{
    Table &settings = store.cdsConfigSettings();
    settings.append();
    settings.setValue(u"DeviceConfigID", name);
    settings.setValue(u"Memo", description);
    settings.setValue(u"DeviceModel", QString::fromLatin1(kDefaultDeviceModel));
    settings.setValue(u"MaxKeys", kDefaultMaxKeys);
    settings.setValue(u"Mode", ModeNotSet);
    settings.setValue(u"OnTime", kDefaultOnTime);
    settings.setValue(u"MinOffTime", kDefaultMinOffTime);
    settings.post();
}

void CopyCurrentConfiguration(ConfigStore &store, const QString &newName, const QDateTime &when)
{
    Table &settings = store.cdsConfigSettings();
    Table &keys = store.cdsConfigKeys();
    if (settings.isEmpty())
        return;
    // The copy is staged in the scratch table, left empty and closed on every path.
    Table &staged = store.cdsConfigs();
    staged.close();
    staged.createDataSet();
    TableClosing stagedClosing(staged);

    staged.append();
    staged.setValue(u"DataType", QStringLiteral("Settings"));
    copyFields(settings, staged, kSettingsFields);
    staged.post();
    for (int row = 0; row < keys.recordCount(); ++row) {
        staged.append();
        staged.setValue(u"DataType", QStringLiteral("Keys"));
        for (const QString &field : kKeyFields)
            staged.setValue(field, keys.valueAt(row, keys.fieldIndex(field)));
        staged.post();
    }

    staged.setFilter(ConfigStore::settingsFilter());
    staged.setFiltered(true);
    staged.first();
    settings.append();
    copyFields(staged, settings, kSettingsFields);
    settings.setValue(u"DeviceConfigID", newName);
    settings.setValue(u"Memo",
                      CopyHeader(staged.value(u"DeviceConfigID").toString(), when) + staged.value(u"Memo").toString());
    settings.post();

    staged.setFilter(ConfigStore::keysFilter());
    ControlsSuspension quiet(keys);
    for (staged.first(); !staged.eof(); staged.next()) {
        keys.append();
        copyFields(staged, keys, kKeyFields);
        keys.setValue(u"DeviceConfigID", newName);
        keys.post();
    }
}

void DeleteCurrentConfiguration(ConfigStore &store)
{
    Table &settings = store.cdsConfigSettings();
    Table &keys = store.cdsConfigKeys();
    if (settings.isEmpty())
        return;
    {
        ControlsSuspension quiet(keys);
        for (keys.first(); !keys.isEmpty(); keys.first())
            keys.remove();
    }
    settings.remove();
}

} // namespace pelu
