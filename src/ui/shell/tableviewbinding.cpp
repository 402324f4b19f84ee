/*
 * Keeps the current row of a grid and of its table equal by answering each side's change signals
 * with a move of the other. m_following is set during such a move, so the signal it causes comes
 * back to a slot that returns at once. The view needs its model before the binding is made, since
 * setModel replaces the selection model connected here.
 */
#include "tableviewbinding.h"

#include "table.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace pelu {

TableViewBinding::TableViewBinding(QTableView *view, Table &table) : QObject(view), m_view(view), m_table(table)
{
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();

    connect(&m_table, &Table::currentChanged, this, &TableViewBinding::showTableRow);
    connect(&m_table, &Table::viewReset, this, &TableViewBinding::showTableRow);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TableViewBinding::takeViewRow);
    showTableRow();
}

void TableViewBinding::showTableRow()
{
    if (m_following || !m_view->model())
        return;
    m_following = true;
    // An inactive table, or a record beyond the model's rows, leaves the grid without a current
    // row.
    const int row = m_table.isActive() ? m_table.recNo() : -1;
    if (row < 0 || row >= m_view->model()->rowCount()) {
        m_view->selectionModel()->clearCurrentIndex();
    } else {
        // The grid stays in its column; without a current index column() is -1 and column 0 is
        // taken.
        const int column = qMax(0, m_view->currentIndex().column());
        const QModelIndex index = m_view->model()->index(row, column);
        m_view->selectionModel()->setCurrentIndex(index,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
    m_following = false;
}

void TableViewBinding::takeViewRow()
{
    if (m_following)
        return;
    const int row = m_view->currentIndex().row();
    // The table is moved only in its Browse state; in another state a click in the grid leaves it
    // on its record.
    if (row < 0 || row == m_table.recNo() || m_table.state() != Table::State::Browse)
        return;
    m_following = true;
    m_table.moveTo(row);
    m_following = false;
}

} // namespace pelu
