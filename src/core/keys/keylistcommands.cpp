#include "keylistcommands.h"

#include "configstore.h"
#include "tableguards.h"

namespace pelu {

namespace {

// Field positions of the key rows, found once per command.
struct KeyFields
{
    explicit KeyFields(const Table &keys)
        : config(keys.fieldIndex(u"DeviceConfigID")), keyId(keys.fieldIndex(u"KeyID")),
          group(keys.fieldIndex(u"Group")), owner(keys.fieldIndex(u"Owner"))
    {
    }
    int config;
    int keyId;
    int group;
    int owner;
};

bool anyKeyRow(const Table &keys, const std::function<bool(RowView, const KeyFields &)> &matches)
{
    const KeyFields fields(keys);
    bool found = false;
    keys.forEachStoredRow([&](RowView row, Table::RowChange) {
        if (!found && matches(row, fields))
            found = true;
    });
    return found;
}

void appendKeyRow(Table &keys, const QString &config, const QString &keyId, const QVariant &group, const QString &owner)
{
    const KeyFields fields(keys);
    keys.append();
    keys.setValue(fields.config, config);
    keys.setValue(fields.keyId, keyId);
    keys.setValue(fields.group, group);
    keys.setValue(fields.owner, owner);
    keys.post();
}

} // namespace

KeyListCommands::KeyListCommands(ConfigStore &store, KeyClipboard &clipboard, KeyUndoList &undoList)
    : m_store(store), m_clipboard(clipboard), m_undoList(undoList)
{
}

QString KeyListCommands::currentConfiguration() const
{
    return m_store.cdsConfigSettings().value(u"DeviceConfigID").toString();
}

bool KeyListCommands::configurationExists(const QString &name) const
{
    const Table &settings = m_store.cdsConfigSettings();
    const int field = settings.fieldIndex(u"DeviceConfigID");
    for (int row = 0; row < settings.recordCount(); ++row) {
        if (settings.valueAt(row, field).toString() == name)
            return true;
    }
    return false;
}

bool KeyListCommands::configurationHoldsKey(const QString &name, const QString &keyId) const
{
    return anyKeyRow(m_store.cdsConfigKeys(), [&](RowView row, const KeyFields &fields) {
        return row[size_t(fields.keyId)].toString() == keyId && row[size_t(fields.config)].toString() == name;
    });
}

bool KeyListCommands::hasRoomForKey() const
{
    return m_store.cdsConfigKeys().recordCount() < m_store.cdsConfigSettings().value(u"MaxKeys").toInt();
}

bool KeyListCommands::keyIdInUse(const QString &keyId) const
{
    return anyKeyRow(m_store.cdsConfigKeys(), [&](RowView row, const KeyFields &fields) {
        return row[size_t(fields.keyId)].toString() == keyId;
    });
}

void KeyListCommands::addKey(const QString &keyId, int group, const QString &owner)
{
    appendKeyRow(m_store.cdsConfigKeys(), currentConfiguration(), keyId, group, owner);
}

void KeyListCommands::changeCurrentKey(const QString &owner, int group)
{
    Table &keys = m_store.cdsConfigKeys();
    const KeyFields fields(keys);
    keys.edit();
    keys.setValue(fields.owner, owner);
    keys.setValue(fields.group, group);
    keys.post();
    m_undoList.push(kUndoEditPrefix, owner, keys.lastChangeId());
}

void KeyListCommands::deleteCurrentKey()
{
    Table &keys = m_store.cdsConfigKeys();
    const QString owner = keys.value(u"Owner").toString();
    keys.remove();
    m_undoList.push(kUndoDeletePrefix, owner, keys.lastChangeId());
}

void KeyListCommands::deleteAllKeys()
{
    Table &keys = m_store.cdsConfigKeys();
    {
        ControlsSuspension quiet(keys);
        for (keys.first(); !keys.isEmpty(); keys.first())
            keys.remove();
    }
    m_undoList.clear();
    m_clipboard.held = false;
}

void KeyListCommands::copyCurrentKey()
{
    const Table &keys = m_store.cdsConfigKeys();
    if (keys.isEmpty())
        return;
    m_clipboard.keyId = keys.value(u"KeyID").toString();
    m_clipboard.group = keys.value(u"Group");
    m_clipboard.owner = keys.value(u"Owner").toString();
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
    Table &keys = m_store.cdsConfigKeys();
    appendKeyRow(keys, config, m_clipboard.keyId, m_clipboard.group, m_clipboard.owner);
    m_undoList.push(kUndoPastePrefix, m_clipboard.owner, keys.lastChangeId());
    return true;
}

void KeyListCommands::undo()
{
    const std::optional<KeyUndoList::Entry> newest = m_undoList.takeNewest();
    if (!newest)
        return;
    Table &keys = m_store.cdsConfigKeys();
    const std::optional<Table::Change> change = keys.change(newest->change);
    if (change && change->kind == Table::ChangeKind::Delete) {
        const KeyFields fields(keys);
        const QString config = change->before[size_t(fields.config)].toString();
        const QString keyId = change->before[size_t(fields.keyId)].toString();
        if (configurationExists(config) && !configurationHoldsKey(config, keyId))
            keys.undoChange(newest->change);
    } else if (change) {
        keys.undoChange(newest->change);
    }
    m_clipboard.held = false;
}

} // namespace pelu
