#pragma once

#include "keyclipboard.h"
#include "keyundolist.h"

#include <QString>

namespace pelu {

class ConfigStore;

// The commands that change the key list of the current configuration (the key rows the key table's
// filter shows), with the undo captions and the key clipboard the main window holds. Look-ups over
// the key rows of every configuration read the stored rows and leave the key list as it is.
class KeyListCommands
{
public:
    KeyListCommands(ConfigStore &store, KeyClipboard &clipboard, KeyUndoList &undoList);

    // The key list holds fewer keys than the current configuration's capacity.
    [[nodiscard]] bool hasRoomForKey() const;
    // Some key row of any configuration has this identifier.
    [[nodiscard]] bool keyIdInUse(const QString &keyId) const;
    // Appends a key to the current configuration; no undo caption.
    void addKey(const QString &keyId, int group, const QString &owner);
    // Gives the current key another owner and group.
    void changeCurrentKey(const QString &owner, int group);
    void deleteCurrentKey();
    // Deletes every key of the key list; nothing of it or before it can be undone afterwards.
    void deleteAllKeys();
    void copyCurrentKey();
    // Copies the current key, then deletes it. Nothing to do for an empty key list.
    void cutCurrentKey();
    // Appends the clipboard's key to the current configuration; false when that configuration
    // already holds its identifier.
    [[nodiscard]] bool pasteKey();
    // Takes back the change the newest caption names, and only that change: a key whose
    // configuration no longer exists, or that holds its identifier again, is not brought back.
    // The clipboard then holds nothing.
    void undo();

private:
    QString currentConfiguration() const;
    [[nodiscard]] bool configurationHoldsKey(const QString &name, const QString &keyId) const;

    ConfigStore &m_store;
    KeyClipboard &m_clipboard;
    KeyUndoList &m_undoList;
};

} // namespace pelu
