#pragma once

#include <QObject>

class QTableView;

namespace pelu {

class Table;

// Ties a grid to its table: the grid's current row is the table's current row, in both directions,
// rows have a fixed height, and the grid never starts an edit by itself.
class TableViewBinding : public QObject
{
    Q_OBJECT

public:
    TableViewBinding(QTableView *view, Table &table);

private:
    void showTableRow();
    void takeViewRow();

    QTableView *m_view;
    Table &m_table;
    bool m_following = false;
};

} // namespace pelu
