#include "keylistcommands.h"

#include "configstore.h"

namespace pelu {

KeyListCommands::KeyListCommands(ConfigStore &store, KeyClipboard &clipboard, KeyUndoList &undoList)
    : m_store(store), m_clipboard(clipboard), m_undoList(undoList)
{
}

QString KeyListCommands::currentConfiguration() const
{
    return m_store.settingsRows().current().DeviceConfigID.value_or(QString());
}

bool KeyListCommands::configurationExists(const QString &name) const
{
    for (const ConfigurationRecord &configuration : m_store.settingsRows().rows()) {
        if (configuration.DeviceConfigID.value_or(QString()) == name)
            return true;
    }
    return false;
}

bool KeyListCommands::configurationHoldsKey(const QString &name, const QString &keyId) const
{
    return m_store.cdsConfigKeys().anyStoredRowMatches(ConfigStore::configurationFilter(name) +
                                                       QStringLiteral(" and KeyID = ") + quotedFilterValue(keyId));
}

bool KeyListCommands::hasRoomForKey() const
{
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
    KeyRecord key = keys.current();
    key.Owner = owner;
    key.Group = group;
    keys.postCurrent(key);
    m_undoList.push(kUndoEditPrefix, keys.current().Owner.value_or(QString()), keys.table().lastChangeId());
}

void KeyListCommands::deleteCurrentKey()
{
    Table &keys = m_store.cdsConfigKeys();
    if (keys.isEmpty())
        return;
    const QString owner = m_store.keyRows().current().Owner.value_or(QString());
    keys.remove();
    m_undoList.push(kUndoDeletePrefix, owner, keys.lastChangeId());
}

void KeyListCommands::deleteAllKeys()
{
    m_store.cdsConfigKeys().removeViewRows();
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
    copyCurrentKey();
    keys.remove();
    m_undoList.push(kUndoCutPrefix, m_clipboard.owner, keys.lastChangeId());
}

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
    const std::optional<Table::Change> change = keys.change(newest->change);
    bool takeBack = change.has_value();
    if (change && change->kind == Table::ChangeKind::Delete) {
        const KeyRecord deleted = m_store.keyRows().of(change->before);
        const QString config = deleted.DeviceConfigID.value_or(QString());
        takeBack = configurationExists(config) && !configurationHoldsKey(config, deleted.KeyID.value_or(QString()));
    }
    // The log holds the entry (change() found it), so the undo cannot miss it.
    if (takeBack)
        static_cast<void>(keys.undoChange(newest->change));
    m_clipboard.held = false;
}

} // namespace pelu
