/*
 * Keeps the undo captions as a stack, each entry with the log changes it names; a push of a single
 * change wraps its id and goes through the push for several.
 */
#include "keyundolist.h"

namespace pelu {

void KeyUndoList::push(const QString &prefix, const QString &owner, Table::ChangeId change)
{
    push(prefix, owner, std::vector<Table::ChangeId>{change});
}

void KeyUndoList::push(const QString &prefix, const QString &owner, std::vector<Table::ChangeId> changes)
{
    m_entries.push_back({prefix + quotedFilterValue(owner), std::move(changes)});
}

QString KeyUndoList::newestCaption() const
{
    return m_entries.empty() ? QString() : m_entries.back().caption;
}

std::optional<KeyUndoList::Entry> KeyUndoList::takeNewest()
{
    if (m_entries.empty())
        return std::nullopt;
    // Moved out first, because pop_back destroys the element.
    Entry newest = std::move(m_entries.back());
    m_entries.pop_back();
    return newest;
}

} // namespace pelu
