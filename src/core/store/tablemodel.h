#pragma once

#include "table.h"

#include <QAbstractTableModel>
#include <QList>

namespace pelu {

struct TableColumn
{
    QString field;
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Shows a table's view (its rows as filtered and ordered) in a grid. The model follows the table
// by resetting in one step whenever the table reports that its view changed.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Throws CommandError when a column names a field the table does not have.
    TableModel(Table &table, QList<TableColumn> columns, QObject *parent = nullptr);

    Table &table() const { return m_table; }
    const QList<TableColumn> &columns() const { return m_columns; }
    // The field shown in a column, -1 outside the columns.
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void tableViewReset();

    Table &m_table;
    QList<TableColumn> m_columns;
    QList<int> m_fields;
    int m_rowCount = 0;
};

// A value as a grid shows it: empty for null, numbers in decimal, a date-time as day.month.year and
// the 24-hour time, whatever the locale.
QString displayText(const QVariant &value);

} // namespace pelu
