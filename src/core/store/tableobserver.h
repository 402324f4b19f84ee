#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <span>

namespace pelu {

// Told of every change of a table's stored rows and of its change log, right after the table made
// it, so that the changes can be kept elsewhere and made again on a table that held the same rows.
// Row ids count the rows in the order they were added, from 0; a deleted row keeps its id, and
// emptying or closing the table starts the count again. Values are in field order, each of its
// field's type (null where the field is empty).
class TableObserver
{
public:
    virtual ~TableObserver() = default;

    // Rows with the ids from firstRowId on were added, their values one row after the other; logged
    // says whether each is an insert in the change log (otherwise the rows were loaded).
    virtual void rowsAdded(int firstRowId, std::span<const QVariant> values, bool logged) = 0;
    virtual void rowEdited(int rowId, std::span<const QVariant> values) = 0;
    // Rows were deleted, each one change log entry, in this order (many in one step of the user).
    virtual void rowsRemoved(std::span<const int> rowIds) = 0;
    // The change log's entry with this id, a change of the row with this id, was taken back
    // (Table::undoChange); told once the row is as the undo left it.
    virtual void changeUndone(quint64 changeId, int rowId) = 0;
    virtual void changeLogMerged() = 0;
    // Every row and the change log are gone (emptied, closed or created again).
    virtual void rowsCleared() = 0;
    // The index fields changed; the order of equal rows stays the order of their ids.
    virtual void indexChanged(const QString &fieldNames) = 0;
};

} // namespace pelu
