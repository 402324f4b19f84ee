/*
 * Sizes the register grid from the widest texts its columns have to hold, fixing two columns,
 * stretching the owner and setting a minimum width for the whole grid.
 */
#include "registercolumns.h"

#include "devicekeyrecord.h"
#include "gridcellwidth.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace pelu {

namespace {

// The values are used as column numbers, so their order must match the grid model's columns.
enum Column { KeyIdColumn, OwnerColumn, CreatedColumn };

} // namespace

void shareRegisterColumns(QTableView *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(OwnerColumn, QHeaderView::Stretch);
    const int keyId = gridCellWidth(grid, widestDigitsText(grid, QStringLiteral("00-000000000000-00")));
    const int createdTitle =
        header->fontMetrics().horizontalAdvance(grid->model()->headerData(CreatedColumn, Qt::Horizontal).toString()) +
        2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    // The wider of the time and its title wins, so neither is cut off.
    const int created =
        qMax(gridCellWidth(grid, widestDigitsText(grid, QStringLiteral("00.00.0000 00:00:00"))), createdTitle);
    grid->setColumnWidth(KeyIdColumn, keyId);
    grid->setColumnWidth(CreatedColumn, created);
    // The widest owner there can be: every character the widest letter.
    const int owner = gridCellWidth(grid, QString(kMaxOwnerLength, QLatin1Char('W')));
    // Room for the scroll bar is counted even while it is hidden, so its appearance does not
    // squeeze the owner.
    const int frame = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    grid->setMinimumWidth(keyId + owner + created + frame);
}

} // namespace pelu
