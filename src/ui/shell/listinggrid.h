#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;

namespace pelu {

// A read-only grid of lines of a listing (the write history, the devices): whole rows selected one
// at a time, no row numbers, texts on one line, the last column taking the room left; Tab leaves it.
QTableWidget *listingGrid(const QString &name, const QString &accessibleName, const QStringList &columnTitles);

// Fills a row of the grid with texts, each also its tool tip (a long text is cut in its column).
void setListingRow(QTableWidget *grid, int row, const QStringList &texts);

// Widens the grid, never narrowing it, to show each of its columns whole as they are sized now, as
// far as the screen's width allows beside `besides` pixels of the window around the grid.
void widenToColumns(QTableWidget *grid, int besides);

} // namespace pelu
