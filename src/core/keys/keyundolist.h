#pragma once

#include "table.h"

#include <QString>
#include <optional>
#include <vector>

namespace pelu {

// The captions of the undoable key list changes, newest last, each with the change of the key
// table's log that it names.
class KeyUndoList
{
public:
    struct Entry
    {
        QString caption;
        Table::ChangeId change = 0;
    };

    // The caption is the prefix followed by the owner in quotes, a quote inside doubled.
    void push(const QString &prefix, const QString &owner, Table::ChangeId change);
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

} // namespace pelu
