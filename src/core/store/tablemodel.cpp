/*
 * Serves a table's filtered and ordered records to Qt views as a flat, read-only grid. The
 * constructor turns each column's field name into a field index once, so that drawing a cell needs
 * no lookup by name. Cell values are read from the table at each request, while the row count is a
 * copy taken at construction and at every reset. The table's viewReset signal drives
 * tableViewReset, which renews that copy.
 */
#include "tablemodel.h"

#include "commanderror.h"
#include "datetimetext.h"

#include <QDateTime>

namespace pelu {

TableModel::TableModel(Table &table, QList<TableColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
    for (const TableColumn &column : std::as_const(m_columns)) {
        const int field = m_table.fieldIndex(column.field);
        if (field < 0)
            throw CommandError(QStringLiteral("Field '%1' not found").arg(column.field));
        // Stays parallel to m_columns: entry i is the field index that column i shows.
        m_fields.append(field);
    }
    m_rowCount = m_table.recordCount();
    connect(&m_table, &Table::viewReset, this, &TableModel::tableViewReset);
}

int TableModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : -1;
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // While the table's updates are suspended the view may lag behind the table; rows that are
    // gone read as empty until the next reset.
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(m_table.valueAt(index.row(), m_fields.at(index.column())));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(index.column()).alignment);
    return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).alignment);
    return {};
}

void TableModel::tableViewReset()
{
    // The count changes between the two calls, so that views drop their indexes and selections
    // before they meet the new number of rows.
    beginResetModel();
    m_rowCount = m_table.recordCount();
    endResetModel();
}

QString displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // QVariant's own conversion would give ISO text for a date-time.
    if (value.typeId() == QMetaType::QDateTime)
        return dateTimeText(value.toDateTime());
    return value.toString();
}

} // namespace pelu
