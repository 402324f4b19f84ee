/*
 * Builds and fills read-only listing tables. listingGrid returns a grid without rows or parent, so
 * the caller places it in a window and adds rows before setListingRow fills them. widenToColumns
 * reads the column widths of the moment, so it comes after they are sized.
 */
#include "listinggrid.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>

namespace pelu {

QTableWidget *listingGrid(const QString &name, const QString &accessibleName, const QStringList &columnTitles)
{
    auto *grid = new QTableWidget(0, int(columnTitles.size()));
    grid->setObjectName(name);
    grid->setAccessibleName(accessibleName);
    grid->setHorizontalHeaderLabels(columnTitles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    // Tab goes on to the buttons; the arrow keys move through the rows.
    grid->setTabKeyNavigation(false);
    return grid;
}

void setListingRow(QTableWidget *grid, int row, const QStringList &texts)
{
    for (int column = 0; column < texts.size(); ++column) {
        // The grid owns the item once it is set, and deletes the one that stood in the cell
        // before.
        auto *item = new QTableWidgetItem(texts[column]);
        item->setToolTip(texts[column]);
        grid->setItem(row, column, item);
    }
}

void widenToColumns(QTableWidget *grid, int besides)
{
    const int columns = grid->horizontalHeader()->length();
    const int wanted = columns + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth();
    const int room = grid->screen()->availableGeometry().width() - besides;
    // Columns of 600, a scroll bar of 16 and a frame of 1 want 618; with room for 500 the minimum
    // becomes 500, unless it was larger already.
    grid->setMinimumWidth(std::max(grid->minimumWidth(), std::min(wanted, room)));
}

} // namespace pelu
