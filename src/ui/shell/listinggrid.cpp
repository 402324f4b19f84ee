#include "listinggrid.h"

#include <QHeaderView>
#include <QTableWidget>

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
        auto *item = new QTableWidgetItem(texts[column]);
        item->setToolTip(texts[column]);
        grid->setItem(row, column, item);
    }
}

} // namespace pelu
