#pragma once

#include "table.h"

#include <QString>
#include <optional>
#include <vector>

namespace pelu {

// The captions of the undoable key list changes, newest last, each with the changes of the key
// table's log that it names (one for a command on one key, several for one on many keys).
class KeyUndoList
{
public:
    struct Entry
    {
        QString caption;
        std::vector<Table::ChangeId> changes; // oldest first
    };

    // The caption is the prefix followed by the owner (or another name) in quotes, a quote inside
    // doubled.
    void push(const QString &prefix, const QString &owner, Table::ChangeId change);
    void push(const QString &prefix, const QString &owner, std::vector<Table::ChangeId> changes);
    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    // Empty when the list is empty.
    QString newestCaption() const;
    [[nodiscard]] std::optional<Entry> takeNewest();
    void clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

// Caption prefixes of the commands that can be undone.
inline const QString kUndoEditPrefix = QStringLiteral("Otkazi (Undo) -> Izmeni (Edit) -> Vlasnik: ");
inline const QString kUndoDeletePrefix = QStringLiteral("Otkazi (Undo) -> Izbrisi (Delete) -> Vlasnik: ");
inline const QString kUndoCutPrefix = QStringLiteral("Otkazi (Undo) -> Iseci (Cut) -> Vlasnik: ");
inline const QString kUndoPastePrefix = QStringLiteral("Otkazi (Undo) -> Nalepi (Paste) -> Vlasnik: ");
// Followed by the key's identifier, and by the file's name.
inline const QString kUndoRevokePrefix = QStringLiteral("Otkazi (Undo) -> Povuci kljuc (Revoke) -> Kljuc: ");
inline const QString kUndoCsvImportPrefix = QStringLiteral("Otkazi (Undo) -> Uvezi CSV (Import) -> Datoteka: ");

} // namespace pelu
