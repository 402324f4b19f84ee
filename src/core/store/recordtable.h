#pragma once

#include "records.h"
#include "table.h"

#include <QStringView>
#include <span>
#include <utility>
#include <vector>

namespace pelu {

// The field names of a record, in the order of its members.
template <typename Record> std::span<const QStringView> recordFieldNames();

// A table seen as rows of one record type. The positions of the record's fields in the table are
// found once, when it is made, so reading and writing rows looks up no names.
template <typename Record> class RecordTable
{
public:
    // fill: values for fields of the table outside the record, put into every row appended (such as
    // the row kind of a store row). Throws CommandError when the table lacks a field of the record
    // or of fill.
    explicit RecordTable(Table &table, const QList<std::pair<QString, QVariant>> &fill = {});

    Table &table() const { return m_table; }

    // The current row (its edit buffer while it is being inserted or edited); a record without
    // values when the view is empty.
    Record current() const;
    Record at(int viewPosition) const;
    // Every row of the view, in view order.
    std::vector<Record> rows() const;
    // A stored row (Table::forEachStoredRow) or a row's values in the table's field order
    // (Table::Change) as a record.
    Record of(RowView row) const;
    Record of(const RowValues &row) const;

    // Appends the records as append, setting every field and post would, one after the other: the
    // last becomes current when the view shows it. A pending edit is posted first; nothing happens
    // for no records. Throws CommandError, adding nothing, when a value does not fit its field.
    void append(const Record &record);
    void append(const std::vector<Record> &records);

    // Stores the record as the current row through an edit (the one in progress, when there is one)
    // and posts it. When a value does not fit its field the edit is cancelled and CommandError thrown.
    void postCurrent(const Record &record);

private:
    Table &m_table;
    std::vector<int> m_positions; // per record field, its position in the table
    RowValues m_fill;             // a whole row: the fill values, null at the record's positions
};

extern template class RecordTable<ConfigurationRecord>;
extern template class RecordTable<KeyRecord>;
extern template class RecordTable<RegisterRecord>;

} // namespace pelu
