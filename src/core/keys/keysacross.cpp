#include "keysacross.h"

#include "configstore.h"
#include "fieldvalue.h"
#include "filterexpression.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace pelu {

namespace {

QSet<QString> shownConfigurations(ConfigStore &store)
{
    QSet<QString> names;
    for (const ConfigurationRecord &configuration : store.settingsRows().rows())
        names.insert(configuration.DeviceConfigID.value_or(QString()));
    return names;
}

// The keys that pass the expression, compared without regard to letter case, with their slots.
std::vector<KeyHolding> findAcross(ConfigStore &store, const QString &expression)
{
    Table &keys = store.cdsConfigKeys();
    const FilterExpression filter = FilterExpression::parse(expression, keys.fields());
    const QSet<QString> shown = shownConfigurations(store);
    const size_t configField = size_t(keys.fieldIndex(u"DeviceConfigID"));
    const size_t idField = size_t(keys.fieldIndex(u"KeyID"));
    const size_t groupField = size_t(keys.fieldIndex(u"Group"));
    const size_t ownerField = size_t(keys.fieldIndex(u"Owner"));

    // The rows that match are few: the slot count is kept only for their configurations.
    QHash<QString, int> rowsSeen;
    QSet<const QVariant *> matching; // the rows stay where they are between the two visits
    keys.forEachStoredRow([&](RowView row, Table::RowChange) {
        if (!filter.matches(row.data(), Qt::CaseInsensitive))
            return;
        const QString configuration = row[configField].toString();
        if (!shown.contains(configuration))
            return;
        rowsSeen.insert(configuration, 0);
        matching.insert(row.data());
    });
    std::vector<KeyHolding> found;
    if (rowsSeen.isEmpty())
        return found;
    keys.forEachIndexedRow([&](RowView row) {
        const QString *configuration = heldString(row[configField]);
        if (!configuration)
            return;
        const auto seen = rowsSeen.find(*configuration);
        if (seen == rowsSeen.end())
            return;
        ++*seen;
        if (matching.contains(row.data()))
            found.push_back(
                {seen.key(), row[idField].toString(), row[groupField].toInt(), row[ownerField].toString(), *seen});
    });
    std::stable_sort(found.begin(), found.end(), [](const KeyHolding &a, const KeyHolding &b) {
        return a.configuration != b.configuration ? a.configuration < b.configuration : a.slot < b.slot;
    });
    return found;
}

} // namespace

std::vector<KeyHolding> FindKeyAcross(ConfigStore &store, const QString &keyId)
{
    return findAcross(store, exactFilterTerm(QStringLiteral("KeyID"), keyId));
}

std::vector<KeyHolding> FindOwnerAcross(ConfigStore &store, const QString &ownerText)
{
    if (ownerText.isEmpty())
        return {};
    return findAcross(store, QStringLiteral("Owner = ") + quotedFilterValue(ownerText + u'*'));
}

std::vector<QString> RevokeKeyAcross(ConfigStore &store, KeyUndoList &undoList, const QString &keyId)
{
    Table &keys = store.cdsConfigKeys();
    const QSet<QString> shown = shownConfigurations(store);
    const size_t configField = size_t(keys.fieldIndex(u"DeviceConfigID"));
    const size_t idField = size_t(keys.fieldIndex(u"KeyID"));
    QSet<QString> changed;
    std::vector<Table::ChangeId> changes = keys.removeStoredRows([&](RowView row) {
        if (row[idField].toString().compare(keyId, Qt::CaseInsensitive) != 0)
            return false;
        const QString configuration = row[configField].toString();
        if (!shown.contains(configuration))
            return false;
        changed.insert(configuration);
        return true;
    });
    if (changes.empty())
        return {};
    undoList.push(kUndoRevokePrefix, keyId.toUpper(), std::move(changes));
    std::vector<QString> names(changed.begin(), changed.end());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pelu
