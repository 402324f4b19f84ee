/*
 * Edits the current configuration's key rows through the store's tables and keeps the undo list
 * and the clipboard in step with them. A change that can be undone is made in the table first and
 * pushed second, because the entry stores the change id that the table logged for it. Copy and cut
 * fill the shared clipboard that paste reads. Undo looks the logged changes up again by id, holds
 * back the deletions that would collide with present rows, and reverses the others.
 */
#include "keylistcommands.h"

#include "configstore.h"
#include "longwork.h"
#include "tableguards.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace pelu {

KeyListCommands::KeyListCommands(ConfigStore &store, KeyClipboard &clipboard, KeyUndoList &undoList)
    : m_store(store), m_clipboard(clipboard), m_undoList(undoList)
{
}

QString KeyListCommands::currentConfiguration() const
{
    return m_store.settingsRows().current().DeviceConfigID.value_or(QString());
}

bool KeyListCommands::configurationHoldsKey(const QString &name, const QString &keyId) const
{
    // Both terms must hold in the same row, so a key held only by another configuration does not
    // count.
    return m_store.cdsConfigKeys().anyStoredRowMatches(ConfigStore::configurationFilter(name) +
                                                       QStringLiteral(" and KeyID = ") + quotedFilterValue(keyId));
}

bool KeyListCommands::hasRoomForKey() const
{
    // An unset MaxKeys counts as 0 and so leaves no room. With MaxKeys 30, a list of 29 keys has
    // room and one of 30 has none.
    return m_store.cdsConfigKeys().recordCount() < m_store.settingsRows().current().MaxKeys.value_or(0);
}

bool KeyListCommands::keyIdInUse(const QString &keyId) const
{
    return m_store.cdsConfigKeys().anyStoredRowMatches(QStringLiteral("[KeyID] = ") + quotedFilterValue(keyId));
}

void KeyListCommands::addKey(const QString &keyId, int group, const QString &owner)
{
    m_store.keyRows().append(
        KeyRecord{.DeviceConfigID = currentConfiguration(), .KeyID = keyId, .Group = group, .Owner = owner});
}

void KeyListCommands::changeCurrentKey(const QString &owner, int group)
{
    RecordTable<KeyRecord> &keys = m_store.keyRows();
    // The whole record is read, altered and posted back, so its other fields, the identifier among
    // them, keep their values.
    KeyRecord key = keys.current();
    key.Owner = owner;
    key.Group = group;
    keys.postCurrent(key);
    // Read after the post: the caption shows the new owner, and the last change id is that of this
    // edit.
    m_undoList.push(kUndoEditPrefix, keys.current().Owner.value_or(QString()), keys.table().lastChangeId());
}

void KeyListCommands::deleteCurrentKey()
{
    Table &keys = m_store.cdsConfigKeys();
    if (keys.isEmpty())
        return;
    // Taken before the removal, since the deleted row is no longer the current one afterwards.
    const QString owner = m_store.keyRows().current().Owner.value_or(QString());
    keys.remove();
    m_undoList.push(kUndoDeletePrefix, owner, keys.lastChangeId());
}

void KeyListCommands::deleteAllKeys()
{
    {
        const LongWork work(QStringLiteral("Brisanje kljuceva..."));
        // Removes the rows of the view only, so the keys of other configurations stay.
        m_store.cdsConfigKeys().removeViewRows();
    }
    m_undoList.clear();
    m_clipboard.held = false;
}

void KeyListCommands::copyCurrentKey()
{
    if (m_store.cdsConfigKeys().isEmpty())
        return;
    const KeyRecord key = m_store.keyRows().current();
    m_clipboard.keyId = key.KeyID.value_or(QString());
    m_clipboard.group = key.Group;
    m_clipboard.owner = key.Owner.value_or(QString());
    m_clipboard.held = true;
}

void KeyListCommands::cutCurrentKey()
{
    Table &keys = m_store.cdsConfigKeys();
    if (keys.isEmpty())
        return;
    // The copy has to come first: it reads the current row, which the removal takes away. The
    // caption below then uses the owner kept in the clipboard.
    copyCurrentKey();
    keys.remove();
    m_undoList.push(kUndoCutPrefix, m_clipboard.owner, keys.lastChangeId());
}

// Does not look at the clipboard's held flag, so the caller must have checked it. On false,
// neither the table nor the undo list has changed.
bool KeyListCommands::pasteKey()
{
    const QString config = currentConfiguration();
    if (configurationHoldsKey(config, m_clipboard.keyId))
        return false;
    m_store.keyRows().append(KeyRecord{
        .DeviceConfigID = config, .KeyID = m_clipboard.keyId, .Group = m_clipboard.group, .Owner = m_clipboard.owner});
    m_undoList.push(kUndoPastePrefix, m_clipboard.owner, m_store.cdsConfigKeys().lastChangeId());
    return true;
}

void KeyListCommands::undo()
{
    const std::optional<KeyUndoList::Entry> newest = m_undoList.takeNewest();
    if (!newest)
        return;
    Table &keys = m_store.cdsConfigKeys();
    // A deleted key comes back only into a configuration that still exists and does not hold its
    // identifier again; what the configurations hold is looked up once for all the entry's changes.
    const size_t idField = size_t(keys.fieldIndex(u"KeyID"));
    const size_t configField = size_t(keys.fieldIndex(u"DeviceConfigID"));
    std::vector<std::pair<Table::ChangeId, KeyRecord>> deleted;
    // The deleted keys' identifiers as their column's texts: a deleted row keeps its values, and
    // rows holding the same text hold the same id, so the rows are told apart without reading a text.
    std::vector<TextPool::Id> deletedIds;
    for (Table::ChangeId id : newest->changes) {
        const std::optional<Table::Change> change = keys.change(id);
        // Only deletions need the collision check, because undoing one adds a row. Inserts and
        // edits go straight to the reversal below.
        if (change && change->kind == Table::ChangeKind::Delete) {
            deleted.emplace_back(id, m_store.keyRows().of(change->before));
            deletedIds.push_back(keys.storedRow(change->rowId).textId(idField));
        }
    }
    // The binary search in the scan below needs sorted ids.
    std::sort(deletedIds.begin(), deletedIds.end());
    QSet<QString> existing;
    for (const ConfigurationRecord &configuration : m_store.settingsRows().rows())
        existing.insert(configuration.DeviceConfigID.value_or(QString()));
    // Pairs of configuration and identifier, since several configurations may hold the same key.
    // If a key was deleted from A while B still holds it, only the pair with B is in the set, and
    // the key returns to A.
    QSet<std::pair<QString, QString>> held;
    if (!deleted.empty()) {
        keys.forEachStoredRow([&](RowView row, Table::RowChange) {
            if (std::binary_search(deletedIds.begin(), deletedIds.end(), row.textId(idField)))
                held.insert({row.text(configField).toString(), row.text(idField).toString()});
        });
    }
    QSet<Table::ChangeId> refused;
    for (const auto &[id, key] : deleted) {
        const std::pair<QString, QString> pair{key.DeviceConfigID.value_or(QString()), key.KeyID.value_or(QString())};
        if (!existing.contains(pair.first) || held.contains(pair))
            refused.insert(id);
        else
            held.insert(pair); // the same key twice in one entry comes back once
    }
    {
        ControlsSuspension quiet(keys);
        // Newest change first, so that each is reversed on the state it left: ids 7, 8 and 9 are
        // undone as 9, 8, 7. The result is dropped on purpose, so one change that cannot be undone
        // does not stop the rest.
        for (auto id = newest->changes.rbegin(); id != newest->changes.rend(); ++id) {
            if (!refused.contains(*id))
                static_cast<void>(keys.undoChange(*id));
        }
    }
    m_clipboard.held = false;
}

} // namespace pelu
