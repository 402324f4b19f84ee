/*
 * Creates, copies and deletes configurations in the store's working tables. A configuration is one
 * settings row plus the key rows that carry its name in DeviceConfigID, so each command must keep
 * both sides in step. Copying goes through the scratch table, which holds both kinds of row and is
 * read back through one filter for each kind.
 */
#include "configcommands.h"

#include "configstore.h"
#include "datetimetext.h"
#include "longwork.h"
#include "settingsvalues.h"
#include "tableguards.h"

namespace pelu {

QString CopyHeader(const QString &copiedName, const QDateTime &when)
{
    // 65 characters in all: the ">" and 64 asterisks.
    const QString rule = QLatin1Char('>') + QString(64, QLatin1Char('*'));
    const QChar cr = QLatin1Char('\r');
    return rule + cr + QStringLiteral("> Nastala kopiranjem konfiguracije: ") + copiedName + cr +
           QStringLiteral("> Vreme kopiranja: ") + systemDateTimeText(when) + cr + rule + cr + cr;
}

void NewConfiguration(ConfigStore &store, const QString &name, const QString &description)
{
    // Only a settings row is added; the new configuration starts without keys.
    store.settingsRows().append(ConfigurationRecord{.DeviceConfigID = name,
                                                    .Memo = description,
                                                    .DeviceModel = QString::fromLatin1(kDefaultDeviceModel),
                                                    .MaxKeys = kDefaultMaxKeys,
                                                    .Mode = ModeNotSet,
                                                    .OnTime = kDefaultOnTime,
                                                    .MinOffTime = kDefaultMinOffTime});
}

void CopyCurrentConfiguration(ConfigStore &store, const QString &newName, const QDateTime &when)
{
    if (store.cdsConfigSettings().isEmpty())
        return;
    // The copy is staged in the scratch table, left empty and closed on every path, so that the
    // working tables are never read and appended to at once.
    Table &staged = store.cdsConfigs();
    // Made anew so that no rows or filter results of an earlier use mix with this copy.
    staged.close();
    staged.createDataSet();
    TableClosing stagedClosing(staged);
    // Settings and keys go into the same table; the filters below tell them apart.
    store.stagedSettingsRows().append(store.settingsRows().current());
    store.stagedKeyRows().append(store.keyRows().rows());

    staged.setFilter(ConfigStore::settingsFilter());
    staged.setFiltered(true);
    staged.first();
    ConfigurationRecord copy = store.stagedSettingsRows().current();
    // Made while the row still has its old name, so the label names the configuration copied from.
    const ChangeLabel label(store.sessionChanges(),
                            QStringLiteral("kopiranje konfiguracije %1").arg(copy.DeviceConfigID.value_or(QString())));
    // Must come before the renaming below, since the header tells the source's name. The old
    // description follows the header, so a copy of a copy carries both headers, the newest on top.
    copy.Memo = CopyHeader(copy.DeviceConfigID.value_or(QString()), when) + copy.Memo.value_or(QString());
    copy.DeviceConfigID = newName;
    store.settingsRows().append(copy);

    // From here the scratch table shows the key rows instead of the settings row.
    staged.setFilter(ConfigStore::keysFilter());
    std::vector<KeyRecord> keys = store.stagedKeyRows().rows();
    // The new name ties the keys to the copied settings row; with the old one they would belong to
    // the source.
    for (KeyRecord &key : keys)
        key.DeviceConfigID = newName;
    store.keyRows().append(keys);
}

void DeleteCurrentConfiguration(ConfigStore &store)
{
    Table &settings = store.cdsConfigSettings();
    Table &keys = store.cdsConfigKeys();
    if (settings.isEmpty())
        return;
    const LongWork work(QStringLiteral("Brisanje konfiguracije..."));
    const ChangeLabel label(store.sessionChanges(), QStringLiteral("brisanje konfiguracije"));
    // The keys go first, while their configuration is still the current one; removing the settings
    // row makes the next one current, and the key list would no longer stand for the deleted one.
    keys.removeViewRows();
    settings.remove();
}

} // namespace pelu
