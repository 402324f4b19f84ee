/*
 * Looks keys up by identifier or owner over all configurations, and takes one key out of all of
 * them at once. Both look-ups only build a filter expression; findAcross finds the matching rows
 * in one pass over the table and works out their slots in a second. Revoking compares the
 * identifiers itself and pushes its deletions as a single undo entry. Searching and revoking share
 * the same set of configuration names, so they agree on which rows count.
 */
#include "keysacross.h"

#include "configstore.h"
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

    // The rows that match are few: the slot count is kept only for their configurations, each known
    // by its name's id among the names of the column.
    QHash<TextPool::Id, int> rowsSeen;
    QSet<size_t> matching;
    keys.forEachStoredRow([&](RowView row, Table::RowChange) {
        // A row without a configuration name belongs to no list and could not be given a slot.
        if (row.isNull(configField) || !filter.matches(row, Qt::CaseInsensitive))
            return;
        if (!shown.contains(row.text(configField).toString()))
            return;
        // Starts the configuration's counter for the second pass. A further match in the same
        // configuration sets it to 0 again, which is harmless because counting has not begun.
        rowsSeen.insert(row.textId(configField), 0);
        matching.insert(row.rowId());
    });
    std::vector<KeyHolding> found;
    if (rowsSeen.isEmpty())
        return found;
    // Relies on the rows coming in key list order. Every row of a noted configuration raises its
    // counter, matching or not: if only the third key of a list matches, the counter runs 1, 2, 3
    // and the key gets slot 3.
    keys.forEachIndexedRow([&](RowView row) {
        const auto seen = rowsSeen.find(row.textId(configField));
        if (seen == rowsSeen.end())
            return;
        ++*seen;
        if (matching.contains(row.rowId()))
            found.push_back({row.text(configField).toString(), row[idField].toString(), row[groupField].toInt(),
                             row[ownerField].toString(), *seen});
    });
    // The rows of several configurations may come interleaved. Names compare by character code, so
    // "Z" sorts before "a".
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
    // An empty text would leave a lone asterisk as the pattern.
    if (ownerText.isEmpty())
        return {};
    // The asterisk goes inside the quoted value, so "Mar" searches for Mar* and finds "Marko".
    return findAcross(store, QStringLiteral("Owner = ") + quotedFilterValue(ownerText + u'*'));
}

std::vector<QString> RevokeKeyAcross(ConfigStore &store, KeyUndoList &undoList, const QString &keyId)
{
    Table &keys = store.cdsConfigKeys();
    const QSet<QString> shown = shownConfigurations(store);
    const size_t configField = size_t(keys.fieldIndex(u"DeviceConfigID"));
    const size_t idField = size_t(keys.fieldIndex(u"KeyID"));
    QSet<QString> changed;
    const ChangeLabel label(store.sessionChanges(), QStringLiteral("povlacenje kljuca"));
    // The test also notes the configuration's name, but only just before it accepts a row, so the
    // set holds exactly the configurations that lose one. Stored rows are read, so the key list's
    // filter does not limit the removal.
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
    // The set holds a name once even when a configuration had the key twice, but in no fixed
    // order, hence the sort.
    std::vector<QString> names(changed.begin(), changed.end());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pelu
